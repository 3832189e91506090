/*
 * Renders a cut list into one file or a multi-mono set as a background job. process checks the
 * inputs, picks the format from the first target's name, opens a block reader over the list and
 * has SafeFileReplacer create new files beside the targets; their streams go to WaveFileOutput and
 * the audio goes through writeBlocks. Only after the close, the tag copy and a reread of every new
 * file does commit put them in place. Each early return gives a non-empty result string; an empty
 * string means success.
 */
#include "editor/WaveCutListRenderWorker.h"
#include "audiofiles/FlacTags.h"
#include "audiofiles/OggVorbisComments.h"
#include "editor/BlockWriteThread.h"
#include "editor/SafeFileReplacer.h"
#include "editor/WaveCutListBlockReader.h"
#include "editor/WaveFileOutput.h"
#include "editor/WaveWorkerResult.h"

#include <optional>

namespace
{
// Case-insensitive check for ".wav" or ".bwf"; each member of a multi-mono set must pass it.
bool isWavName (const juce::String& path)
{
    const auto ext = juce::File (path).getFileExtension().toLowerCase();
    return ext == ".wav" || ext == ".bwf";
}
} // namespace

// Delegates with one identical WaveTargetFormat per target path.
WaveCutListRenderWorker::WaveCutListRenderWorker (juce::AudioFormatManager& manager, const WaveCutList& list,
                                                  const juce::StringArray& targetPaths, int bits,
                                                  const juce::StringPairArray& metadataValues,
                                                  const juce::File& openedFile)
    : WaveCutListRenderWorker (manager, list, targetPaths,
                               std::vector<WaveTargetFormat> ((size_t) targetPaths.size(), { bits, metadataValues }),
                               openedFile)
{
}

WaveCutListRenderWorker::WaveCutListRenderWorker (juce::AudioFormatManager& manager, const WaveCutList& list,
                                                  const juce::StringArray& targetPaths,
                                                  std::vector<WaveTargetFormat> formats, const juce::File& openedFile)
    : AsyncProgressWorker ("WaveCutListRender"),
      formatManager (&manager),
      cutList (list),
      targets (targetPaths),
      targetFormats (std::move (formats)),
      originalFile (openedFile)
{
}

WaveCutListRenderWorker::~WaveCutListRenderWorker() = default;

juce::Component::SafePointer<AsyncProgressDialog>
WaveCutListRenderWorker::launch (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                 const juce::StringArray& targets, std::vector<WaveTargetFormat> targetFormats,
                                 const juce::String& message, Callback onFinished, const juce::File& originalFile)
{
    // The job is reference counted through Ptr; ownership moves to the dialog's launcher.
    Ptr job (new WaveCutListRenderWorker (formatManager, cutList, targets, std::move (targetFormats), originalFile));
    return AsyncProgressDialog::launchJob<WaveCutListRenderWorker> (std::move (job), message, std::move (onFinished));
}

juce::String WaveCutListRenderWorker::process()
{
    // Every rendering parameter comes from the first segment's source, so a list whose first
    // source is null is refused.
    if (cutList.empty() || targets.isEmpty() || formatManager == nullptr || cutList.front().source == nullptr
        || (int) targetFormats.size() != targets.size())
        return WaveWorkerResult::invalidParameter();

    const auto numChannels = cutList.front().source->numChannels;
    const auto sampleRate = cutList.front().source->sampleRate;
    // More than one target always means a multi-mono set.
    const auto multiMono = targets.size() > 1;

    for (const auto& t : targets)
        if (t.isEmpty() || ! juce::File::isAbsolutePath (t))
            return WaveWorkerResult::invalidParameter();

    // A set has one mono file per channel.
    if (multiMono && targets.size() != numChannels)
        return WaveWorkerResult::invalidParameter();

    // The format follows the name; a set is always WAV.
    auto format = WaveFileOutput::createFormatForFile (juce::File (targets[0]));

    // The format comes from targets[0] only; in a set, every other name must also be WAV or no
    // writer is created.
    if (format == nullptr || (multiMono && ! std::all_of (targets.begin(), targets.end(), isWavName)))
        return WaveWorkerResult::failedToCreateWriter();

    // A copy, so each depth can be replaced by what chooseBitDepth picks for this format while
    // targetFormats keeps the request.
    auto formats = targetFormats;

    for (auto& f : formats)
        f.bitsPerSample = WaveFileOutput::chooseBitDepth (*format, f.bitsPerSample);

    // An Ogg Vorbis recording saved as Ogg Vorbis keeps every comment it has.
    std::optional<OggVorbisComments::List> vorbisComments;

    // Comments are read only for an Ogg Vorbis target whose original is an Ogg file; a failed read
    // stops the job before any target file is created.
    if (dynamic_cast<juce::OggVorbisAudioFormat*> (format.get()) != nullptr && OggVorbisComments::isOggFile (originalFile))
        if (! OggVorbisComments::read (originalFile, vorbisComments.emplace()))
            return WaveWorkerResult::readFailed();

    WaveCutListBlockReader blocks;

    if (! blocks.open (cutList, *formatManager, 0))
        return WaveWorkerResult::readFailed();

    // The total frame count drives progress and is checked again against every written file.
    const auto total = blocks.getTotalLength();

    SafeFileReplacer replacer (targets);

    // A refused name is said as it is; the document shows the result.
    if (juce::String refusal; ! replacer.createNewFiles (&refusal))
        return refusal.isNotEmpty() ? refusal : WaveWorkerResult::failedToOpen();

    // A lossy recording keeps its quality, saved in place or as a new file.
    auto quality = WaveFileOutput::chooseQualityOption (*format, originalFile);

    // A zero from the original falls back to the option chosen for the new target's name.
    if (quality == 0)
        quality = WaveFileOutput::chooseQualityOption (*format, replacer.getTarget (0));
    WaveFileOutput output;

    {
        // The replacer's streams move into the output; the scope ends the emptied vector.
        std::vector<std::unique_ptr<juce::OutputStream>> streams;

        for (int i = 0; i < replacer.getNumFiles(); ++i)
            streams.push_back (replacer.takeStream (i));

        if (! output.open (std::move (format), std::move (streams), sampleRate, numChannels, formats, quality,
                           vorbisComments ? &*vorbisComments : nullptr))
            return WaveWorkerResult::failedToCreateWriter();
    }

    // A failure from writing is returned before the output is closed or any file checked.
    if (const auto failure = writeBlocks (blocks, output, total); failure.isNotEmpty())
        return failure;

    // The last chance to keep the targets untouched.
    if (threadShouldExit())
        return WaveWorkerResult::canceled();

    // The output is closed before the replacer is asked whether its streams closed cleanly.
    output.close();

    if (! replacer.allStreamsClosedCleanly())
        return WaveWorkerResult::writeFailed();

    // The framework's FLAC writer leaves out the tags; they are put in before the file is checked.
   #if JUCE_USE_FLAC
    if (dynamic_cast<juce::FlacAudioFormat*> (output.getFormat()) != nullptr && originalFile != juce::File()
        && ! FlacTags::copy (originalFile, replacer.getNewFile (0)))
        return WaveWorkerResult::writeFailed();
   #endif

    // Each new file is opened again and must match the rate, the total length, and one channel for
    // a set member or the full count otherwise.
    for (int i = 0; i < replacer.getNumFiles(); ++i)
        if (! WaveFileOutput::verifyFile (*output.getFormat(), replacer.getNewFile (i), sampleRate,
                                          multiMono ? 1 : numChannels, total))
            return WaveWorkerResult::verificationFailed();

    // Commit runs last, after every check above has passed.
    if (! replacer.commit())
        return WaveWorkerResult::replaceFailed();

    // Progress reaches 1.0 only on the success path.
    setProgress (1.0);
    return {};
}

juce::String WaveCutListRenderWorker::writeBlocks (WaveCutListBlockReader& blocks, WaveFileOutput& output, juce::int64 total)
{
    // A frame size of zero selects the direct path, where each block goes to output.write on this
    // thread.
    const auto frameBytes = (size_t) output.getFrameBytes();

    if (frameBytes == 0)
        return blocks.readBlocks (*this, total, [&output] (juce::AudioBuffer<float>& buffer, int n, juce::int64)
        {
            return output.write (buffer.getArrayOfReadPointers(), n) ? juce::String() : WaveWorkerResult::writeFailed();
        });

    // One WAV file: each block is encoded here while a thread of its own writes (and hands to the
    // disk) the one before, so neither the encoding nor the disk waits for the other.
    BlockWriteThread writer (getThreadName() + " writer", frameBytes * WaveCutListBlockReader::blockFrames + 1,
                             [&output, frameBytes] (const char* data, size_t numBytes)
                             {
                                 // numBytes is always a multiple of frameBytes, since submit below
                                 // passes n * frameBytes.
                                 return output.writeFrames (data, (int) (numBytes / frameBytes));
                             });

    const auto failure = blocks.readBlocks (*this, total, [&] (juce::AudioBuffer<float>& buffer, int n, juce::int64)
    {
        // No free block to encode into ends the render as a write failure.
        auto* block = writer.getFreeBlock();

        if (block == nullptr)
            return WaveWorkerResult::writeFailed();

        output.encodeFrames (buffer.getArrayOfReadPointers(), n, block);
        writer.submit ((size_t) n * frameBytes);
        return juce::String();
    });

    // finish runs even after a failed read; its own failure is returned ahead of the read's.
    if (! writer.finish())
        return WaveWorkerResult::writeFailed();

    return failure;
}
