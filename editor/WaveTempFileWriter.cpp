/*
 * Writes a temporary 32-bit float WAV copy into new files from WaveTempFolder and hands them over
 * as a source that deletes them on release. Calls go open, then write or writeInterleaved, then
 * close, then createSource. Until createSource succeeds, deleteFiles removes the files on a new
 * open, on failure or on destruction.
 */
#include "editor/WaveTempFileWriter.h"
#include "editor/WaveTempFolder.h"

#include "audiofiles/WavAudioFormat.h"

WaveTempFileWriter::~WaveTempFileWriter()
{
    deleteFiles();
}

void WaveTempFileWriter::deleteFiles()
{
    // The output is closed before the files are removed. With statuses cleared, close returns
    // false until the next successful open.
    output.close();

    for (auto& f : files)
        f.deleteFile();

    files.clear();
    statuses.clear();
}

bool WaveTempFileWriter::open (int numFiles, double rate, int channels)
{
    deleteFiles();
    sampleRate = rate;
    numChannels = channels;

    // Either one file for all channels or one mono file per channel: 3 files for 3 channels
    // passes, 2 files for 3 channels fails.
    if (numFiles <= 0 || channels <= 0 || (numFiles > 1 && numFiles != channels))
        return false;

    auto created = WaveTempFolder::createFiles (numFiles);

    if (created.empty())
        return false;

    std::vector<std::unique_ptr<juce::OutputStream>> streams;

    for (auto& c : created)
    {
        files.add (c.file);
        // Each status is kept apart from its stream, which moves into the output, so close can
        // still tell whether that file's writes and close succeeded.
        statuses.push_back (c.stream->getStatus());
        streams.push_back (std::move (c.stream));
    }

    // Temporary copies keep every value as the editor reads it: 32-bit float.
    if (! output.open (std::make_unique<juce::mod::WavAudioFormat>(), std::move (streams), rate, channels, 32, {}))
    {
        deleteFiles();
        return false;
    }

    return true;
}

bool WaveTempFileWriter::close()
{
    output.close();

    for (auto& s : statuses)
        if (s == nullptr || ! s->closed || s->failed)
            return false;

    return ! statuses.empty();
}

WaveSourceFile::Ptr WaveTempFileWriter::createSource (juce::AudioFormatManager& formatManager, juce::int64 expectedFrames)
{
    output.close();

    auto source = WaveSourceFile::create (formatManager, files, true);

    // The rates are compared as whole numbers, so 44100.0 and 44100.4 count as equal.
    if (source == nullptr || source->numChannels != numChannels
        || (juce::int64) source->sampleRate != (juce::int64) sampleRate
        || source->getLengthInFrames() != expectedFrames)
    {
        source = nullptr;   // a temporary source deletes its files; a failed one leaves them to us
        deleteFiles();
        return {};
    }

    // The source owns the files now.
    files.clear();
    statuses.clear();
    return source;
}
