#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Shows one sentence to the user as an error. Components that report errors hold one, so tests
    can put their own in place of the box. */
using ErrorBox = std::function<void (const juce::String& message)>;

/** The program's error box: an asynchronous warning box titled "ERROR" with the one sentence. */
void showErrorBox (const juce::String& message);

/** The given box, or the program's when it is empty. */
ErrorBox errorBoxOrDefault (ErrorBox box);
