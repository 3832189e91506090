/*
 * Opens each target file for rewriting and puts a mono WAV writer on it, forming a set that writes
 * one channel per file. The constructor stops at the first file that cannot be opened, truncated
 * or given a writer. The set is valid only when every file got a writer, and create() returns only
 * valid sets, always with quality option 0. write() hands the caller's channels to the member
 * writers in order, and flush() flushes them in the same order.
 */
#include "audiofiles/MultiMonoWavAudioFormatWriter.h"

#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavChannelLayout.h"

MultiMonoWavAudioFormatWriter::MultiMonoWavAudioFormatWriter (const juce::Array<juce::File>& filesToWrite, double rate,
                                                              int bits, const juce::StringPairArray& metadata,
                                                              int qualityOptionIndex)
    : juce::AudioFormatWriter (nullptr, "MultiMonoWav", rate, (unsigned int) filesToWrite.size(), (unsigned int) bits),
      files (filesToWrite)
{
    juce::mod::WavAudioFormat format;

    for (const auto& file : files)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);

        // Rewinding and truncating makes an existing file start empty, so no tail of a longer old
        // file survives.
        if (stream->failedToOpen() || ! stream->setPosition (0) || stream->truncate().failed())
            break;

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate,
                                                                                 juce::mod::canonicalWavChannelSet (1),
                                                                                 bits, metadata, qualityOptionIndex));
        if (writer == nullptr)
            break;

        // The stream is released only once a writer exists, so when the loop breaks on a failed
        // target the unique_ptr still owns that target's stream.
        stream.release(); // now owned by the writer
        writers.add (writer.release());
    }

    // With 32 bits and any quality option other than 1, the samples are taken as floats; create()
    // passes 0, so a 32-bit set from create() writes float data.
    usesFloatingPointData = (bits == 32 && qualityOptionIndex != 1);
    // An empty file list gives an invalid writer rather than one with no channels.
    valid = ! writers.isEmpty() && writers.size() == files.size();
}

MultiMonoWavAudioFormatWriter::~MultiMonoWavAudioFormatWriter()
{
    writers.clear(); // last one first; each rewrites its header and closes its file
}

std::unique_ptr<MultiMonoWavAudioFormatWriter> MultiMonoWavAudioFormatWriter::create (const juce::Array<juce::File>& files,
                                                                                      double rate, int bits,
                                                                                      const juce::StringPairArray& metadata)
{
    auto writer = std::make_unique<MultiMonoWavAudioFormatWriter> (files, rate, bits, metadata, 0);
    return writer->isValid() ? std::move (writer) : nullptr;
}

bool MultiMonoWavAudioFormatWriter::write (const int** samplesToWrite, int numSamples)
{
    if (! valid)
        return false;

    // Once a null entry is met, nothing further is read from the array.
    bool pastEnd = (samplesToWrite == nullptr);

    for (int i = 0; i < writers.size(); ++i)
    {
        // Example with three writers and {a, nullptr, c}: channel 0 gets a, channel 1 meets the
        // null and sets pastEnd, so channel 2 also gets null and c is never read.
        const int* channel = pastEnd ? nullptr : samplesToWrite[i];
        pastEnd = pastEnd || channel == nullptr;
        // The member gets a null-terminated one-channel array that holds either its channel or
        // null.
        const int* single[] = { channel, nullptr };

        // The first member that refuses stops the write, so earlier files may hold more samples
        // than later ones.
        if (! writers.getUnchecked (i)->write (single, numSamples))
            return false;
    }

    return true;
}

bool MultiMonoWavAudioFormatWriter::flush()
{
    for (auto* writer : writers)
        if (! writer->flush())
            return false;

    return true;
}
