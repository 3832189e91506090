#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Asks a question with the given buttons; the answer is the framework's: 1 for the first button,
    2 for the second of three, 0 for the last (and for closing the box with Escape). Components
    that ask hold one, so tests can answer in place of the user. */
using QuestionBox = std::function<void (const juce::String& title, const juce::String& message,
                                        const juce::StringArray& buttons, std::function<void (int)> onAnswer)>;

/** The program's question box: an asynchronous box with the question icon. */
void showQuestionBox (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                      std::function<void (int)> onAnswer);
