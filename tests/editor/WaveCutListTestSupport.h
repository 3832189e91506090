#pragma once

#include "editor/TextAudioFormatTestSupport.h"
#include "editor/WaveCutList.h"
#include "support/TestSupport.h"

#include "audiofiles/WavAudioFormat.h"

#include <cmath>

namespace cut_list_test
{
/** A fresh folder of its own, deleted with its contents: unique across test processes that run
    at the same time. */
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("wavorium-cut-"
                                     + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File operator[] (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

/** A signal file (".sig") is a small text "channels length id [failFrom failTo]" that reads as a
    known signal: every sample tells its source id, channel and frame, so a test can check exactly
    which frame of which source landed where. Frames in [failFrom, failTo) fail to read. */
class SignalFormat : public text_audio_format_test::TextAudioFormat
{
public:
    SignalFormat() : TextAudioFormat ("Test signal", ".sig", 3) {}

    /** The 23-bit code of one sample, stored as a 24-bit sample. */
    static int code (int id, int channel, juce::int64 frame)
    {
        return (id << 19) | (channel << 17) | (int) (frame & 0x1ffff);
    }

    struct Reader : TextReader
    {
        explicit Reader (juce::InputStream* in) : TextReader (in, "Test signal") {}

        bool readSamples (int* const* dest, int numDestChannels, int startOffset, juce::int64 startFrame,
                          int numFrames) override
        {
            if (juce::Range<juce::int64> (startFrame, startFrame + numFrames).intersects (failing))
                return false;

            for (int c = 0; c < numDestChannels; ++c)
                if (auto* d = dest[c])
                    for (int i = 0; i < numFrames; ++i)
                        d[startOffset + i] = startFrame + i < lengthInSamples
                                                 ? code (id, c, startFrame + i) * 256 : 0;
            return true;
        }

        int id = 0;
        juce::Range<juce::int64> failing;
    };

protected:
    TextReader* createTextReader (juce::InputStream* stream, const juce::StringArray& fields) override
    {
        auto* reader = new Reader (stream);
        reader->id = fields[2].getIntValue();
        if (fields.size() >= 5)
            reader->failing = { fields[3].getLargeIntValue(), fields[4].getLargeIntValue() };
        return reader;
    }
};

/** The frame a sample read from a signal file stands for, or -1 for silence. */
struct Decoded
{
    int id = -1, channel = -1;
    juce::int64 frame = -1;
    bool operator== (const Decoded& o) const { return id == o.id && channel == o.channel && frame == o.frame; }
};

inline Decoded decode (float sample)
{
    const auto code = (int) std::lround ((double) sample * 8388608.0);

    if (code == 0)
        return {};

    return { code >> 19, (code >> 17) & 3, code & 0x1ffff };
}

inline float expectedSample (int id, int channel, juce::int64 frame)
{
    return (float) SignalFormat::code (id, channel, frame) / 8388608.0f;
}

/** As the program registers them (its own WAV format first), then the test signal. */
inline void registerFormats (juce::AudioFormatManager& manager)
{
    manager.registerFormat (new juce::mod::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new SignalFormat(), false);
}

inline juce::File writeSignalFile (const juce::File& file, int channels, juce::int64 length, int id,
                                   juce::Range<juce::int64> failing = {})
{
    auto text = juce::String (channels) + " " + juce::String (length) + " " + juce::String (id);
    if (! failing.isEmpty())
        text << " " << failing.getStart() << " " << failing.getEnd();
    file.replaceWithText (text);
    return file;
}

/** One source over a fresh signal file. */
inline WaveSourceFile::Ptr makeSignalSource (juce::AudioFormatManager& manager, const TempFolder& folder,
                                             int id, juce::int64 length, int channels = 1,
                                             juce::Range<juce::int64> failing = {}, bool deleteOnRelease = false)
{
    auto file = writeSignalFile (folder["signal" + juce::String (id) + ".sig"], channels, length, id, failing);
    return WaveSourceFile::create (manager, { file }, deleteOnRelease);
}
} // namespace cut_list_test
