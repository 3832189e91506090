#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <thread>

namespace testing_support
{
/** An output device without hardware: the test pulls its callback, one block at a time with
    process(), or from a thread of its own with startPulling(), as a sound card's thread would.

    Add it to a device manager before anything scans for devices (addAudioDeviceType); the manager
    then offers only this type and opens its one device by default.
*/
class TestAudioDevice : public juce::AudioIODevice
{
public:
    TestAudioDevice (const juce::String& deviceTypeName, double rate, int blockSize, int numOutputs)
        : juce::AudioIODevice ("Test Output", deviceTypeName),
          sampleRate (rate), bufferSize (blockSize), outputCount (numOutputs)
    {
    }

    ~TestAudioDevice() override
    {
        stopPulling();
        close();
    }

    juce::StringArray getOutputChannelNames() override
    {
        juce::StringArray names;
        for (int i = 0; i < outputCount; ++i)
            names.add ("Out " + juce::String (i + 1));
        return names;
    }

    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { bufferSize }; }
    int getDefaultBufferSize() override { return bufferSize; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputChannels, double, int) override
    {
        activeOutputs = outputChannels;
        activeOutputs.setRange (outputCount, juce::jmax (0, activeOutputs.getHighestBit() + 1 - outputCount), false);
        output.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), juce::jmax (1, bufferSize) * 4);
        isOpenFlag = true;
        return {};
    }

    void close() override
    {
        stop();
        isOpenFlag = false;
    }

    bool isOpen() override { return isOpenFlag; }

    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (newCallback == nullptr || callback != nullptr)
            return;

        newCallback->audioDeviceAboutToStart (this);
        const juce::ScopedLock sl (callbackLock);
        callback = newCallback;
    }

    void stop() override
    {
        stopPulling();
        juce::AudioIODeviceCallback* old = nullptr;

        {
            const juce::ScopedLock sl (callbackLock);
            std::swap (old, callback);
        }

        if (old != nullptr)
            old->audioDeviceStopped();
    }

    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    int getNumActiveOutputs() const { return activeOutputs.countNumberOfSetBits(); }

    /** Pulls one block of numSamples (the buffer size when 0) into the output, filled with a marker
        first so that a callback that leaves a channel alone shows. Returns the output: one channel
        per active output, the block in samples [0, numSamples). */
    const juce::AudioBuffer<float>& process (int numSamples = 0)
    {
        numSamples = numSamples > 0 ? numSamples : bufferSize;
        const auto outputs = getNumActiveOutputs();
        jassert (numSamples <= output.getNumSamples());

        for (int c = 0; c < output.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (output.getWritePointer (c), untouched, output.getNumSamples());

        const juce::ScopedLock sl (callbackLock);

        if (callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (nullptr, 0, output.getArrayOfWritePointers(), outputs,
                                                        numSamples, {});
        return output;
    }

    /** A thread of its own pulls block after block, as fast as it can, until stopPulling(). */
    void startPulling()
    {
        stopPulling();
        keepPulling = true;
        puller = std::thread ([this]
        {
            while (keepPulling)
            {
                process();
                ++blocksPulled;
            }
        });
    }

    void stopPulling()
    {
        keepPulling = false;

        if (puller.joinable())
            puller.join();
    }

    /** A sample value no callback writes on its own. */
    static constexpr float untouched = 12345.0f;

    std::atomic<int> blocksPulled { 0 };

private:
    const double sampleRate;
    const int bufferSize;
    const int outputCount;
    juce::BigInteger activeOutputs;
    juce::AudioBuffer<float> output;
    juce::CriticalSection callbackLock;
    juce::AudioIODeviceCallback* callback = nullptr;
    bool isOpenFlag = false;
    std::atomic<bool> keepPulling { false };
    std::thread puller;

    JUCE_DECLARE_NON_COPYABLE (TestAudioDevice)
};

/** A device type with one output device of the given rate, buffer size and channel count. */
class TestAudioDeviceType : public juce::AudioIODeviceType
{
public:
    TestAudioDeviceType (double rate, int blockSize, int numOutputs)
        : juce::AudioIODeviceType ("Test"), sampleRate (rate), bufferSize (blockSize), outputCount (numOutputs)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray ("Test Output");
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return asInput || device == nullptr ? -1 : getDeviceNames (false).indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        if (outputName.isNotEmpty() && outputName != "Test Output")
            return nullptr;

        return new TestAudioDevice (getTypeName(), sampleRate, bufferSize, outputCount);
    }

private:
    const double sampleRate;
    const int bufferSize;
    const int outputCount;
};

/** Gives the manager only the test type and opens its device with the given outputs (no inputs).
    Returns the open device, or null. */
inline TestAudioDevice* openTestAudioDevice (juce::AudioDeviceManager& manager, double rate, int blockSize,
                                             int numOutputs)
{
    manager.addAudioDeviceType (std::make_unique<TestAudioDeviceType> (rate, blockSize, numOutputs));
    manager.setCurrentAudioDeviceType ("Test", false);
    const auto error = manager.initialise (0, numOutputs, nullptr, false);
    jassert (error.isEmpty());
    return dynamic_cast<TestAudioDevice*> (manager.getCurrentAudioDevice());
}
} // namespace testing_support
