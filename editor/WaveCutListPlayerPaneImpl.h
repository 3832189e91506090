#pragma once

#include "editor/WaveCutListPlayerPane.h"

class AppContext;
class WaveCutListDocument;
class WaveCutListPlayer;

/** The player pane: the editor's toolbars and read-outs above the ruler, channel header and waveform. */
class WaveCutListPlayerPaneImpl : public WaveCutListPlayerPane
{
public:
    WaveCutListPlayerPaneImpl (AppContext* context, WaveCutListDocument* document, WaveCutListPlayer* player);
    ~WaveCutListPlayerPaneImpl() override;

    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool performCommand (const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    juce::int64 getCursorPositionInSamples() const override;
    juce::Range<juce::int64> getSelectionInSamples() const override;

    void paint (juce::Graphics& g) override;

private:
    AppContext* const context;
    WaveCutListDocument* const document;
    WaveCutListPlayer* const player;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListPlayerPaneImpl)
};
