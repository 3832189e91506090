/*
 * Builds an asynchronous alert with the question icon, the message fitted to the screen and one
 * button per given name, in the order given.
 */
#include "app/QuestionBox.h"
#include "app/AlertText.h"

#include <juce_gui_basics/juce_gui_basics.h>

void showQuestionBox (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                      std::function<void (int)> onAnswer)
{
    auto options = juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                            .withTitle (title)
                                            .withMessage (AlertText::fitToScreen (message));

    for (auto& button : buttons)
        options = options.withButton (button);

    juce::AlertWindow::showAsync (options, [onAnswer = std::move (onAnswer)] (int answer)
    {
        // An empty callback is allowed; the answer is then dropped.
        if (onAnswer)
            onAnswer (answer);
    });
}
