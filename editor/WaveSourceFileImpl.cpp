#include "editor/WaveSourceFileImpl.h"

#include "audiofiles/MultiMonoWavAudioFormatReader.h"
#include "audiofiles/RegularFileInputStream.h"

namespace
{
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
    : WaveSourceFile (openReader (formatManager, fileList), fileList, deleteOnRelease)
{
}

WaveSourceFileImpl::~WaveSourceFileImpl()
{
    // The reader may still hold the files open: they leave the disk when it closes them.
    if (deleteFilesOnRelease)
        for (auto& file : files)
            if (file.getFullPathName().isNotEmpty() && file.exists())
                file.deleteFile();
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
    return WaveSourceFile::create (formatManager, files, false);
}
