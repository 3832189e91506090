/*
 * Gives the abstract document its framework base with empty strings and makes the framework's file
 * entry points inert.
 */
#include "editor/WaveCutListDocument.h"

WaveCutListDocument::WaveCutListDocument()
    : juce::FileBasedDocument ({}, {}, {}, {})
{
}

WaveCutListDocument::~WaveCutListDocument() = default;

namespace
{
// The single failure result returned by both framework load and save.
juce::Result unusedEntryPoint()
{
    return juce::Result::fail ("do not use the method");
}
} // namespace

juce::Result WaveCutListDocument::loadDocument (const juce::File&) { return unusedEntryPoint(); }
juce::Result WaveCutListDocument::saveDocument (const juce::File&) { return unusedEntryPoint(); }
juce::File WaveCutListDocument::getLastDocumentOpened()            { return {}; }
void WaveCutListDocument::setLastDocumentOpened (const juce::File&) {}
