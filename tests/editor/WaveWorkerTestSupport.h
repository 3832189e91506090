#pragma once

#include "audiofiles/WavAudioFormat.h"
#include "editor/WaveCutList.h"
#include "support/JobTestSupport.h"
#include "support/TestSupport.h"


#include <random>
#include <sys/stat.h>
#include <optional>
#include <string>
#include <vector>

namespace worker_test
{
/** The formats the program registers, in its order. */
inline void registerFormats (juce::AudioFormatManager& manager)
{
    manager.registerFormat (new juce::mod::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

/** Left-aligned 32-bit samples of the given depth, random but reproducible, with the extremes. */
inline std::vector<std::vector<int>> makeIntSignal (int channels, int frames, int bits, unsigned seed)
{
    std::mt19937 random (seed);
    const auto shift = 32 - bits;
    const auto maxValue = (1 << (bits - 1)) - 1;
    std::uniform_int_distribution<int> value (-maxValue - 1, maxValue);
    std::vector<std::vector<int>> data ((size_t) channels, std::vector<int> ((size_t) frames));

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            data[(size_t) c][(size_t) i] = (int) ((juce::uint32) value (random) << shift);

    if (frames >= 3)
        for (auto& ch : data)
        {
            ch[0] = (int) ((juce::uint32) (-maxValue - 1) << shift);
            ch[1] = (int) ((juce::uint32) maxValue << shift);
            ch[2] = 0;
        }

    return data;
}

/** Writes integer samples with the framework's own WAV writer (an independent writer). */
inline bool writeIntWav (const juce::File& file, const std::vector<std::vector<int>>& data, int bits,
                         double rate = 48000.0)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate,
                                                     (unsigned int) data.size(), bits, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    std::vector<const int*> pointers;

    for (auto& ch : data)
        pointers.push_back (ch.data());

    pointers.push_back (nullptr);
    return writer->write (pointers.data(), data.empty() ? 0 : (int) data[0].size());
}

/** Writes float samples as a 32-bit float WAV with the framework's writer. */
inline bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate = 48000.0)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate,
                                                     (unsigned int) buffer.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** Reads a whole file as floats through the framework's reader for its format. */
inline juce::AudioBuffer<float> readAll (juce::AudioFormatManager& manager, const juce::File& file,
                                         double* rate = nullptr)
{
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));

    if (reader == nullptr)
        return {};

    if (rate != nullptr)
        *rate = reader->sampleRate;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
    return buffer;
}

inline WaveCutList wholeSource (const WaveSourceFile::Ptr& source)
{
    WaveCutList list;
    list.push_back ({ source, 0, source->getLengthInFrames() });
    return list;
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}

/** The names in a folder (files only, hidden ones too). */
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

/** True when sndfile-cmp finds the same PCM data in both files. */
inline bool sndfileSame (const juce::File& a, const juce::File& b, juce::String* output = nullptr)
{
    auto r = testing_support::runProgram ({ "sndfile-cmp", a.getFullPathName(), b.getFullPathName() });

    if (output != nullptr)
        *output = r.output;

    return r.started && r.exitCode == 0;
}
} // namespace worker_test

#include "editor/TextAudioFormatTestSupport.h"
#include "editor/WaveTempFolder.h"

#include <atomic>
#include <cstdlib>

namespace worker_test
{
/** A gate file (".gate", text "channels length gateFrame") reads as a constant 0.25; a read that
    reaches the gate frame stops there until its thread is asked to exit, so a test can cancel a
    job at a known point. */
class GateFormat : public text_audio_format_test::TextAudioFormat
{
public:
    GateFormat() : TextAudioFormat ("Gate", ".gate", 3) {}

    static std::atomic<bool>& gateReached()
    {
        static std::atomic<bool> reached { false };
        return reached;
    }

    static juce::File write (const juce::File& file, int channels, juce::int64 length, juce::int64 gate)
    {
        file.replaceWithText (juce::String (channels) + " " + juce::String (length) + " " + juce::String (gate));
        return file;
    }

protected:
    TextReader* createTextReader (juce::InputStream* stream, const juce::StringArray& fields) override
    {
        auto* reader = new Reader (stream);
        reader->gate = fields[2].getLargeIntValue();
        return reader;
    }

private:
    struct Reader : TextReader
    {
        explicit Reader (juce::InputStream* in) : TextReader (in, "Gate") {}

        bool readSamples (int* const* dest, int numDestChannels, int startOffset, juce::int64 startFrame,
                          int numFrames) override
        {
            if (startFrame + numFrames > gate)
            {
                gateReached() = true;

                for (int i = 0; i < 2000 && ! juce::Thread::currentThreadShouldExit(); ++i)
                    juce::Thread::sleep (10);
            }

            for (int c = 0; c < numDestChannels; ++c)
                if (auto* d = dest[c])
                    for (int i = 0; i < numFrames; ++i)
                        d[startOffset + i] = 0x20000000;

            return true;
        }

        juce::int64 gate = 0;
    };
};

/** Cancels a running job as the user does: "Cancel" on its dialog, or its exit flag when there is
    no display to show the dialog. */
inline void cancelJob (juce::Component::SafePointer<AsyncProgressDialog> dialog, AsyncProgressWorker& job)
{
    if (dialog != nullptr)
        dialog->cancel();
    else
        job.signalThreadShouldExit();
}

/** Runs each test with its own temporary-files folder (so the private folder of temporary copies
    is the test's alone) and a format manager with the program's formats. */
class WorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("TMPDIR"))
            previousTmp = old;

        ::setenv ("TMPDIR", tmpRoot.getFolder().getFullPathName().toRawUTF8(), 1);
        registerFormats (manager);
        manager.registerFormat (new GateFormat(), false);
        GateFormat::gateReached() = false;
    }

    void TearDown() override
    {
        if (previousTmp.has_value())
            ::setenv ("TMPDIR", previousTmp->c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
    }

    /** The files now in the private folder of temporary copies. */
    juce::StringArray tempFiles() const
    {
        juce::File folder;

        if (WaveTempFolder::getFolder (folder).failed())
            return { "<no folder>" };

        return namesIn (folder);
    }

    testing_support::TempFolder tmpRoot;
    testing_support::TempFolder work;
    juce::AudioFormatManager manager;

private:
    std::optional<std::string> previousTmp;
};
} // namespace worker_test
