#include "app/AlertText.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
float widthOf (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

/** The most characters from the start of the text that fit the width; at least one. */
int fittingPrefix (const juce::String& text, const juce::Font& font, float maxWidth)
{
    int low = 1, high = text.length();

    while (low < high)
    {
        const auto middle = (low + high + 1) / 2;

        if (widthOf (font, text.substring (0, middle)) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }

    return low;
}

juce::String shortenInTheMiddle (const juce::String& word, const juce::Font& font, float maxWidth)
{
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    int low = 0, high = word.length() / 2;

    while (low < high)
    {
        const auto keep = (low + high + 1) / 2;

        if (widthOf (font, word.substring (0, keep) + ellipsis + word.substring (word.length() - keep)) <= maxWidth)
            low = keep;
        else
            high = keep - 1;
    }

    return word.substring (0, low) + ellipsis + word.substring (word.length() - low);
}

juce::StringArray breakIntoLines (juce::String word, const juce::Font& font, float maxWidth)
{
    juce::StringArray lines;

    while (word.isNotEmpty())
    {
        auto length = fittingPrefix (word, font, maxWidth);

        if (length < word.length())
        {
            // A path breaks after one of its slashes when one lies in the line's second half.
            const auto slash = word.substring (0, length).lastIndexOfChar ('/');

            if (slash >= length / 2)
                length = slash + 1;
        }

        lines.add (word.substring (0, length));
        word = word.substring (length);
    }

    return lines;
}

juce::String breakWord (const juce::String& word, const juce::Font& font, float maxWidth, int maxLines)
{
    if (widthOf (font, word) <= maxWidth)
        return word;

    auto lines = breakIntoLines (word, font, maxWidth);

    // Too long even in lines: shortened in the middle until its lines are few enough (breaks after
    // slashes leave lines part empty, so the first guess may not do).
    for (auto room = maxWidth * (float) maxLines * 0.9f; lines.size() > maxLines && room >= maxWidth; room *= 0.85f)
        lines = breakIntoLines (shortenInTheMiddle (word, font, room), font, maxWidth);

    return lines.joinIntoString ("\n");
}
} // namespace

juce::String AlertText::fit (const juce::String& message, const juce::Font& font, float maxWidth, int maxLines)
{
    if (maxWidth < 1.0f || maxLines < 1)
        return message;

    juce::StringArray lines;
    lines.addTokens (message, "\n", {});

    for (auto& line : lines)
    {
        juce::StringArray words;
        words.addTokens (line, " ", {});

        for (auto& word : words)
            word = breakWord (word, font, maxWidth, maxLines);

        line = words.joinIntoString (" ");
    }

    return lines.joinIntoString ("\n");
}

juce::String AlertText::fitToScreen (const juce::String& message)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return message;

    // The box is at most 0.7 of the screen wide; its icon takes 80 pixels and its edges 40 more.
    const auto maxBoxWidth = (float) display->userArea.getWidth() * 0.7f;
    const auto font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
    return fit (message, font, juce::jmax (100.0f, maxBoxWidth - 80.0f - 40.0f - 20.0f));
}
