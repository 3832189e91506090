#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace text_audio_format_test
{
/** A read-only test format whose files are a small text of fields, the first two "channels length",
    read as 24-bit audio at 48 kHz. A file with fewer fields than the format needs does not open. */
class TextAudioFormat : public juce::AudioFormat
{
public:
    TextAudioFormat (const juce::String& name, const juce::String& extension, int minFields)
        : juce::AudioFormat (name, extension), minimumFields (minFields)
    {
    }

    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 24 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        const auto fields = juce::StringArray::fromTokens (stream->readEntireStreamAsString(), true);

        if (fields.size() < minimumFields)
        {
            if (deleteStreamIfOpeningFails)
                delete stream;
            return nullptr;
        }

        auto* reader = createTextReader (stream, fields);
        reader->numChannels = (unsigned int) fields[0].getIntValue();
        reader->lengthInSamples = fields[1].getLargeIntValue();
        return reader;
    }

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    struct TextReader : juce::AudioFormatReader
    {
        TextReader (juce::InputStream* in, const juce::String& name) : juce::AudioFormatReader (in, name)
        {
            sampleRate = 48000.0;
            bitsPerSample = 24;
        }
    };

protected:
    /** The reader over the stream, given the file's fields (the channels and length are set after). */
    virtual TextReader* createTextReader (juce::InputStream* stream, const juce::StringArray& fields) = 0;

private:
    const int minimumFields;
};
} // namespace text_audio_format_test
