/*
 * Tests AlertText::fit, which must break or shorten over-wide words while leaving sentences alone.
 * They also check that question and error boxes showing a long path stay on the primary display,
 * keep every button inside, and keep each message line within the text area.
 */
#include "app/AlertText.h"
#include "app/AppLookAndFeel.h"
#include "app/ErrorBox.h"
#include "app/QuestionBox.h"
#include "support/ComponentTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

namespace
{
using testing_support::ScopedDefaultLookAndFeel;

// Null when nothing is modal or the modal component is not an alert window.
juce::AlertWindow* shownAlertWindow()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** A path of the given length in folders of about 40 characters, or in one name when folderLength is 0. */
juce::String longPath (int length, int folderLength)
{
    // Builds from an empty string: a "/" at each multiple of folderLength, else "W" at multiples
    // of 7, else "a". longPath (10, 4) gives "//aaa/aaW/a"; with folderLength 0, every seventh
    // character is "W" and no slash occurs after the leading one.
    juce::String path;

    while (path.length() < length)
        path << (folderLength > 0 && path.length() % folderLength == 0 ? "/" : (path.length() % 7 == 0 ? "W" : "a"));

    return "/" + path;
}
} // namespace

TEST (AlertText, LongWordsAreBrokenOrShortenedAndSentencesLeftAlone)
{
    const juce::Font font (15.0f);
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    // 251 + 4 gives a single name of 255 characters.
    const auto name255 = juce::String::repeatedString ("n", 251) + ".wav";

    struct Case
    {
        juce::String message;
        int lines;            // lines the fitted message has; 0: unchanged
        bool shortened;
    };

    // The long cases keep their two short lines and may give the path up to four lines. The
    // 255-character name is only broken, while the 4000-character paths are also shortened with an
    // ellipsis.
    const Case cases[] = {
        { "Delete selected files.\n\"/home/a/take.wav\"\nAre you sure?", 0, false },
        { "A sentence with many words that is wider than the box but wraps at its spaces by itself.", 0, false },
        { "Delete selected files.\n\"/home/rec/" + name255 + "\"\nAre you sure?", 2 + 4, false },
        { "Delete selected files.\n" + longPath (4000, 40).quoted() + "\nAre you sure?", 2 + 4, true },
        { "Delete selected files.\n" + longPath (4000, 0).quoted() + "\nAre you sure?", 2 + 4, true },
    };

    const auto maxWidth = 700.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message.substring (0, 60));
        const auto fitted = AlertText::fit (c.message, font, maxWidth);

        if (c.lines == 0)
        {
            EXPECT_EQ (fitted, c.message);
            continue;
        }

        juce::StringArray lines;
        lines.addTokens (fitted, "\n", {});
        EXPECT_LE (lines.size(), c.lines);
        // More than three lines means the path line itself was split.
        EXPECT_GT (lines.size(), 3);

        for (auto& line : lines)
            EXPECT_LE (font.getStringWidthFloat (line), maxWidth) << line;

        // The lines read the message again; a shortened path keeps its start and its end.
        const auto joined = fitted.removeCharacters ("\n");
        const auto original = c.message.removeCharacters ("\n");
        EXPECT_EQ (joined.contains (ellipsis), c.shortened);

        if (c.shortened)
        {
            // The text before the ellipsis must be a prefix of the original, and the text after it
            // a suffix.
            const auto cut = joined.indexOf (ellipsis);
            EXPECT_TRUE (original.startsWith (joined.substring (0, cut)));
            EXPECT_TRUE (original.endsWith (joined.substring (cut + 1)));
            // The closing quote and the question survive the shortening.
            EXPECT_TRUE (joined.endsWith ("\"Are you sure?"));
        }
        else
        {
            EXPECT_EQ (joined, original);
        }
    }
}

TEST (AlertText, QuestionAndErrorBoxesForALongPathStayOnTheScreenWithTheirButtons)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppLookAndFeel lf;
    // The boxes and the width measurement below both use this look-and-feel's message font.
    const ScopedDefaultLookAndFeel useIt (lf);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto screen = display->totalArea;
    const auto messageFont = lf.getAlertWindowMessageFont();

    for (const auto& path : { longPath (4000, 40), longPath (4000, 0), "/home/rec/" + juce::String::repeatedString ("n", 251) + ".wav" })
    {
        for (const bool question : { true, false })
        {
            SCOPED_TRACE ((question ? "question " : "error ") + juce::String (path.length()));
            const auto message = "Delete selected files.\n" + path.quoted() + "\nAre you sure?";
            // The answer stays −1 until the question box calls back.
            int answer = -1;

            if (question)
                showQuestionBox ("Confirm", message, { "Move to trashbin", "Delete", "Cancel" }, [&] (int a) { answer = a; });
            else
                showErrorBox (message);

            // The box appears asynchronously, so messages are pumped until an alert window is
            // modal and showing.
            ASSERT_TRUE (testing_support::pumpUntil ([] { return shownAlertWindow() != nullptr && shownAlertWindow()->isShowing(); }));
            auto* box = shownAlertWindow();
            const auto bounds = box->getScreenBounds();

            EXPECT_LE (bounds.getWidth(), screen.getWidth());
            EXPECT_TRUE (screen.contains (bounds)) << bounds.toString() << " on " << screen.toString();

            int buttons = 0;
            juce::String shownText;

            for (auto* child : box->getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                {
                    ++buttons;
                    EXPECT_TRUE (box->getLocalBounds().contains (button->getBounds())) << button->getButtonText();
                }
                else if (auto* label = dynamic_cast<juce::Label*> (child))
                {
                    // The text of the last label found is taken as the shown message.
                    shownText = label->getText();
                }
            }

            EXPECT_EQ (buttons, question ? 3 : 1);

            // Every line of the message fits beside the icon, within the box.
            juce::StringArray lines;
            lines.addTokens (shownText, "\n", {});
            // At least five lines means the path was spread over several lines.
            EXPECT_GE (lines.size(), 5) << shownText;

            for (auto& line : lines)
                EXPECT_LE (messageFont.getStringWidthFloat (line), (float) box->getWidth() - 80.0f - 40.0f) << line;

            // Closing with 0 should reach the question's callback as answer 0, after the modal
            // state has ended.
            box->exitModalState (0);
            ASSERT_TRUE (testing_support::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));

            if (question)
                EXPECT_TRUE (testing_support::pumpUntil ([&] { return answer == 0; }));
        }
    }
}
