#include "editor/WaveSourceFileImpl.h"

#include "audiofiles/MultiMonoWavAudioFormatReader.h"
#include "audiofiles/RegularFileInputStream.h"

#include <algorithm>

namespace
{
using OpenFiles = std::vector<std::unique_ptr<RegularFileInputStream>>;

std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formatManager,
                                                     const juce::Array<juce::File>& files)
{
    if (files.size() >= 2)
    {
        auto reader = std::make_unique<MultiMonoWavAudioFormatReader> (files);
        if (reader->isValid())
            return reader;
        return {};
    }

    if (files.size() == 1)
        return RegularFileInputStream::createReaderFor (formatManager, files.getReference (0));

    return {};
}

/** A reader through copies of streams held open, one per file. */
std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formatManager,
                                                     const juce::Array<juce::File>& files, const OpenFiles& open)
{
    if (open.empty())
        return openReader (formatManager, files);

    if ((int) open.size() != files.size() || std::find (open.begin(), open.end(), nullptr) != open.end())
        return {};

    if (files.size() == 1)
        return RegularFileInputStream::createReaderFor (formatManager, files.getReference (0), *open.front());

    std::vector<std::unique_ptr<juce::InputStream>> streams;

    for (auto& stream : open)
        streams.push_back (stream->reopen());

    auto reader = std::make_unique<MultiMonoWavAudioFormatReader> (files, std::move (streams));
    return reader->isValid() ? std::move (reader) : nullptr;
}

/** Each file opened once; a file that cannot be opened leaves a null in its place. */
OpenFiles openEach (const juce::Array<juce::File>& files)
{
    OpenFiles open;

    for (auto& file : files)
    {
        auto stream = std::make_unique<RegularFileInputStream> (file);
        open.push_back (stream->openedOk() ? std::move (stream) : nullptr);
    }

    return open;
}

/** Another stream on each file held open; empty when one cannot be made. */
OpenFiles reopenEach (const OpenFiles& open)
{
    OpenFiles copies;

    for (auto& stream : open)
    {
        auto copy = stream != nullptr ? stream->reopen() : nullptr;

        if (copy == nullptr)
            return {};

        copies.push_back (std::move (copy));
    }

    return copies;
}

void clearChannels (float* const* destChannels, int numChannels, int numFrames)
{
    if (destChannels == nullptr || numFrames <= 0)
        return;

    for (int c = 0; c < numChannels; ++c)
        if (auto* d = destChannels[c])
            juce::FloatVectorOperations::clear (d, numFrames);
}
} // namespace

WaveSourceFileImpl::WaveSourceFileImpl (juce::AudioFormatManager& formatManager,
                                        const juce::Array<juce::File>& fileList, bool deleteOnRelease)
    : WaveSourceFileImpl (formatManager, fileList, deleteOnRelease ? openEach (fileList) : OpenFiles(), deleteOnRelease)
{
}

WaveSourceFileImpl::WaveSourceFileImpl (juce::AudioFormatManager& formatManager, const juce::Array<juce::File>& fileList,
                                        OpenFiles open, bool deleteOnRelease)
    : WaveSourceFile (openReader (formatManager, fileList, open), fileList, deleteOnRelease),
      openFiles (std::move (open))
{
}

WaveSourceFileImpl::~WaveSourceFileImpl()
{
    // The reader may still hold the files open: they leave the disk when it closes them. A name
    // that now stands for another file (its folder removed and made again) is left alone.
    if (! deleteFilesOnRelease)
        return;

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);
        const auto* held = i < (int) openFiles.size() ? openFiles[(size_t) i].get() : nullptr;

        if (file.getFullPathName().isNotEmpty() && file.exists() && (held == nullptr || held->isFileAt (file)))
            file.deleteFile();
    }
}

bool WaveSourceFileImpl::read (float* const* destChannels, int numDestChannels, juce::int64 startFrame,
                               int numFrames)
{
    if (numFrames <= 0)
        return reader != nullptr && numDestChannels == numChannels;

    // A failed read leaves silence, never what the buffer held before.
    if (reader == nullptr || numDestChannels != numChannels)
    {
        clearChannels (destChannels, numDestChannels, numFrames);
        return false;
    }

    // The float buffers serve as 32-bit integer buffers, converted in place below.
    auto* const* intChannels = reinterpret_cast<int* const*> (destChannels);

    if (! reader->read (intChannels, numDestChannels, startFrame, numFrames, false))
    {
        clearChannels (destChannels, numDestChannels, numFrames);
        return false;
    }

    if (! reader->usesFloatingPointData)
        for (int c = 0; c < numDestChannels; ++c)
            if (auto* d = destChannels[c])
                juce::FloatVectorOperations::convertFixedToFloat (d, reinterpret_cast<const int*> (d),
                                                                  1.0f / (float) 0x7fffffff, numFrames);

    return true;
}

WaveSourceFile::Ptr WaveSourceFileImpl::reopen (juce::AudioFormatManager& formatManager)
{
    if (openFiles.empty())
        return WaveSourceFile::create (formatManager, files, false);

    // Through the files held open, whatever became of their names.
    auto copies = reopenEach (openFiles);

    if (copies.empty())
        return {};

    Ptr source (new WaveSourceFileImpl (formatManager, files, std::move (copies), false));
    return source->reader != nullptr ? source : nullptr;
}
