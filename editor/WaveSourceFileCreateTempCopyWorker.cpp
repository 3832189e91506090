#include "editor/WaveSourceFileCreateTempCopyWorker.h"
#include "editor/WaveTempFileWriter.h"
#include "editor/WaveWorkerResult.h"

namespace
{
constexpr int blockFrames = 16384;
}

WaveSourceFileCreateTempCopyWorker::WaveSourceFileCreateTempCopyWorker (juce::AudioFormatManager& manager,
                                                                        WaveSourceFile::Ptr sourceToCopy)
    : AsyncProgressWorker ("WaveSourceFileCreateTempCopy"),
      formatManager (&manager),
      source (std::move (sourceToCopy))
{
}

WaveSourceFileCreateTempCopyWorker::~WaveSourceFileCreateTempCopyWorker() = default;

juce::Component::SafePointer<AsyncProgressDialog>
WaveSourceFileCreateTempCopyWorker::launch (juce::AudioFormatManager& formatManager, WaveSourceFile::Ptr source,
                                            const juce::String& message, Callback onFinished)
{
    Ptr job (new WaveSourceFileCreateTempCopyWorker (formatManager, std::move (source)));
    return AsyncProgressDialog::launchJob<WaveSourceFileCreateTempCopyWorker> (std::move (job), message,
                                                                                std::move (onFinished));
}

juce::String WaveSourceFileCreateTempCopyWorker::process()
{
    if (source == nullptr || formatManager == nullptr)
        return WaveWorkerResult::invalidParameter();

    // A reader of this thread's own; files rewritten since they were opened are not the source.
    auto own = source->reopen (*formatManager);

    if (own == nullptr || own->numChannels != source->numChannels || own->sampleRate != source->sampleRate
        || own->getLengthInFrames() != source->getLengthInFrames())
        return WaveWorkerResult::readFailed();

    const auto length = own->getLengthInFrames();
    const auto numChannels = own->numChannels;

    WaveTempFileWriter writer;

    if (! writer.open (own->files.size(), own->sampleRate, numChannels))
        return WaveWorkerResult::writerCreationFailed();

    juce::AudioBuffer<float> buffer (numChannels, (int) juce::jlimit ((juce::int64) 1, (juce::int64) blockFrames, length));

    for (juce::int64 done = 0; done < length;)
    {
        if (threadShouldExit())
            return WaveWorkerResult::canceled();

        const auto n = (int) juce::jmin ((juce::int64) blockFrames, length - done);

        if (! own->read (buffer.getArrayOfWritePointers(), numChannels, done, n))
            return WaveWorkerResult::readFailed();

        if (! writer.write (buffer.getArrayOfReadPointers(), n))
            return WaveWorkerResult::writeFailed();

        done += n;
        setProgress ((double) done / (double) length);
    }

    if (! writer.close())
        return WaveWorkerResult::writeFailed();

    auto copy = writer.createSource (*formatManager, length);

    if (copy == nullptr)
        return WaveWorkerResult::readerCreationFailed();

    setProgress (1.0);
    tempSource = std::move (copy);
    return {};
}
