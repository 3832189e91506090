/*
 * Pulls frames from a reader into readBuffer, at most one prepared block at a time, and copies
 * them into the output, wrapping the reader to position 0 at the end while looping. Buffer sizing
 * happens in prepareToPlay, setCutList and swapCutList, never in getNextAudioBlock.
 */
#include "editor/WaveCutListAudioSourceImpl.h"

WaveCutListAudioSourceImpl::WaveCutListAudioSourceImpl()
    : reader (new WaveCutListReaderImpl())
{
}

void WaveCutListAudioSourceImpl::prepareToPlay (int samplesPerBlockExpected, double)
{
    blockSize = juce::jmax (0, samplesPerBlockExpected);
    // Emptying first drops the old memory, so sizeReadBuffer allocates afresh at the new block
    // size.
    readBuffer.setSize (0, 0);
    sizeReadBuffer();
}

void WaveCutListAudioSourceImpl::releaseResources()
{
    readBuffer.setSize (0, 0);
    blockSize = 0;
}

void WaveCutListAudioSourceImpl::setCutList (const WaveCutList& list)
{
    reader->setCutList (list);
    sizeReadBuffer();
}

void WaveCutListAudioSourceImpl::swapCutList (WaveCutList& list)
{
    reader->swapCutList (list);
    sizeReadBuffer();
}

void WaveCutListAudioSourceImpl::sizeReadBuffer()
{
    const auto channels = reader->getNumChannels();

    // Keeps its memory when the new size fits, so a swap under the callback lock allocates nothing.
    if (readBuffer.getNumChannels() != channels || readBuffer.getNumSamples() != blockSize)
        readBuffer.setSize (channels, blockSize, false, false, true);
}

void WaveCutListAudioSourceImpl::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const auto numReadChannels = readBuffer.getNumChannels();
    const auto numCopyChannels = juce::jmin (info.buffer->getNumChannels(), numReadChannels);
    int done = 0;

    while (done < info.numSamples)
    {
        const auto total = reader->getTotalLength();
        const auto pos = reader->getPosition();

        // With nothing to play or no buffer, the loop stops and the rest of the output is left as
        // it was.
        if (total < 1 || blockSize == 0 || numReadChannels == 0)
            break;

        // n is the smallest of the block size, the frames still wanted and the frames left before
        // the end: a block of 512, 1000 frames wanted and position 900 of 1000 give 100.
        const auto n = (int) juce::jmin ((juce::int64) juce::jmin (blockSize, info.numSamples - done), total - pos);

        if (n > 0 && ! reader->read (readBuffer.getArrayOfWritePointers(), numReadChannels, n))
        {
            // Frames the reader did not produce play as silence, never as the previous block.
            const auto produced = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, reader->getPosition() - pos);
            readBuffer.clear (produced, n - produced);
        }

        // Output channels beyond the list's channels are not written.
        for (int c = 0; c < numCopyChannels; ++c)
            info.buffer->copyFrom (c, info.startSample + done, readBuffer, c, 0, n);

        // A position already at the end gives an n of 0 and goes straight to the wrap.
        if (pos + n >= total)
        {
            if (! isLooping())
                break;

            reader->setPosition (0);
        }

        done += n;
    }
}
