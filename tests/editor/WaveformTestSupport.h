#pragma once

#include "editor/TextAudioFormatTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstring>

namespace waveform_test
{
/** A mouse event on the component as the framework would deliver it: position and press point in
    the component's coordinates. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::Point<float> mouseDownPosition, juce::ModifierKeys mods,
                                    int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, mouseDownPosition, now, clicks, dragged);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

/** The component painted with its children into an image of its size, or of the clip only. */
inline juce::Image paintComponent (juce::Component& component, juce::Rectangle<int> clip = {})
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);

    if (! clip.isEmpty())
        g.reduceClipRegion (clip);

    component.paintEntireComponent (g, false);
    return image;
}
/** A level file (".lvl") is a small text "channels length id shift" read as a float signal whose
    sample at (channel, frame) is ((((frame >> shift) + 37 × channel) mod 201) - 100) / 128: with
    shift 0 every frame differs from its neighbours, with shift 7 every 128-frame entry is flat.
    The frames read are counted per id (0 to 15). */
class LevelFormat : public text_audio_format_test::TextAudioFormat
{
public:
    LevelFormat() : TextAudioFormat ("Test level", ".lvl", 4) {}

    static float sample (int shift, int channel, juce::int64 frame)
    {
        return (float) ((((frame >> shift) + 37 * channel) % 201) - 100) / 128.0f;
    }

    static std::atomic<juce::int64>& framesRead (int id)
    {
        static std::atomic<juce::int64> counts[16];
        return counts[id & 15];
    }

    struct Reader : TextReader
    {
        Reader (juce::InputStream* in, int readerId, int readerShift)
            : TextReader (in, "Test level"), id (readerId), shift (readerShift)
        {
            bitsPerSample = 32;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* dest, int numDestChannels, int startOffset, juce::int64 startFrame,
                          int numFrames) override
        {
            for (int c = 0; c < numDestChannels; ++c)
                if (auto* d = dest[c])
                    for (int i = 0; i < numFrames; ++i)
                    {
                        const auto frame = startFrame + i;
                        const auto value = frame >= 0 && frame < lengthInSamples ? sample (shift, c, frame) : 0.0f;
                        std::memcpy (d + startOffset + i, &value, sizeof (value));
                    }

            framesRead (id) += numFrames;
            return true;
        }

        const int id, shift;
    };

    static juce::File write (const juce::File& file, int channels, juce::int64 length, int id, int shift)
    {
        file.replaceWithText (juce::String (channels) + " " + juce::String (length) + " " + juce::String (id) + " "
                              + juce::String (shift));
        return file;
    }

protected:
    TextReader* createTextReader (juce::InputStream* stream, const juce::StringArray& fields) override
    {
        return new Reader (stream, fields[2].getIntValue(), fields[3].getIntValue());
    }
};

/** The 8-bit levels the framework stores for a range of samples (a flat range gets one step). */
inline std::pair<int, int> quantized (float lo, float hi)
{
    auto a = juce::jlimit (-128, 127, juce::roundToInt (lo * 127.0f));
    auto b = juce::jlimit (-128, 127, juce::roundToInt (hi * 127.0f));

    if (a == b)
    {
        if (b == 127)
            --a;
        else
            ++b;
    }

    return { a, b };
}
} // namespace waveform_test
