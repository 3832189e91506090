#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The wave editor's pane: toolbars, read-outs, ruler, channel header and waveform view. */
class WaveCutListPlayerPane : public juce::Component
{
public:
    ~WaveCutListPlayerPane() override = default;

    /** Sets the disabled and ticked flags of the commands this pane answers; false for any other id. */
    virtual bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) = 0;

    /** Performs a command this pane answers; false for any other id. */
    virtual bool performCommand (const juce::ApplicationCommandTarget::InvocationInfo& info) = 0;

    /** The cursor, in samples of the document. */
    virtual juce::int64 getCursorPositionInSamples() const = 0;

    /** The selection, in samples of the document. */
    virtual juce::Range<juce::int64> getSelectionInSamples() const = 0;
};
