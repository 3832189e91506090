#pragma once

#include "app/AsyncProgressDialog.h"
#include "editor/WaveSourceFile.h"

class WaveTempFileWriter;

namespace juce::mod
{
class WavAudioFormatReader;
}

/** Copies a source into private temporary files (32-bit float WAV, one file per source file) and
    opens them as a temporary source, which deletes them when its last reference goes. */
class WaveSourceFileCreateTempCopyWorker : public AsyncProgressWorker
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveSourceFileCreateTempCopyWorker>;
    using Callback = std::function<void (Ptr)>;

    WaveSourceFileCreateTempCopyWorker (juce::AudioFormatManager& formatManager, WaveSourceFile::Ptr source);
    ~WaveSourceFileCreateTempCopyWorker() override;

    /** Message thread: starts the job behind the progress dialog; the callback receives the
        finished job. */
    static juce::Component::SafePointer<AsyncProgressDialog> launch (juce::AudioFormatManager& formatManager,
                                                                     WaveSourceFile::Ptr source,
                                                                     const juce::String& message,
                                                                     Callback onFinished);

    /** Null until the job succeeded, then the temporary source. Read after completion. */
    WaveSourceFile::Ptr getTempSource() const { return tempSource; }

protected:
    juce::String process() override;

private:
    juce::String copyFrames (juce::mod::WavAudioFormatReader& reader, WaveTempFileWriter& writer, juce::int64 length);
    juce::String copyChannels (WaveSourceFile& own, WaveTempFileWriter& writer, juce::int64 length);

    juce::AudioFormatManager* formatManager;
    WaveSourceFile::Ptr source;
    WaveSourceFile::Ptr tempSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSourceFileCreateTempCopyWorker)
};
