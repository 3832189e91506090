/*
 * Makes WVRApplication the JUCE application that the program's entry point runs.
 */
#include "app/WVRApplication.h"

START_JUCE_APPLICATION (WVRApplication)
