#pragma once

#include "editor/ChannelMixerWindow.h"
#include "editor/MetadataNode.h"
#include "editor/WaveCutListDocument.h"
#include "editor/WaveCutListPlayer.h"
#include "editor/WaveCutListPlayerPane.h"
#include "editor/WaveCutListView.h"
#include "editor/WaveformChannelHeaderPane.h"
#include "editor/WaveformScalePane.h"
#include "editor/ZoomDragComponent.h"

class AppContext;

/** The wave editor's pane: three toolbars, the title, the volume slider and the read-outs of the
    cursor and the selection along the top; the time ruler and the channel header around the
    waveform view below. It owns no edit logic: it turns the view's mouse callbacks into player
    positions and selections, hands the editor commands to the document and the player, and keeps
    everything on screen in step with them. */
class WaveCutListPlayerPaneImpl : public WaveCutListPlayerPane,
                                  private juce::Timer,
                                  private WaveCutListDocument::Listener,
                                  private MetadataNode::Listener,
                                  private juce::ChangeListener
{
public:
    WaveCutListPlayerPaneImpl (AppContext* context, WaveCutListDocument* document, WaveCutListPlayer* player);
    ~WaveCutListPlayerPaneImpl() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;

    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool performCommand (const juce::ApplicationCommandTarget::InvocationInfo& info) override;
    juce::int64 getCursorPositionInSamples() const override;
    juce::Range<juce::int64> getSelectionInSamples() const override;

    // For tests.
    juce::Toolbar& getToolbar (int kind) noexcept { return toolbars[juce::jlimit (0, 2, kind)]; }
    WaveCutListView& getView() noexcept { return view; }
    WaveformScalePane& getRuler() noexcept { return ruler; }
    WaveformChannelHeaderPane& getChannelHeader() noexcept { return header; }
    ZoomDragComponent& getZoomButton (int index) noexcept { return zoomButtons[juce::jlimit (0, 1, index)]; }
    juce::Label& getTitleLabel() noexcept { return title; }
    juce::Label& getCursorReadout() noexcept { return cursorReadout; }
    juce::Label& getSelectionStartReadout() noexcept { return selectionStartReadout; }
    juce::Label& getSelectionEndReadout() noexcept { return selectionEndReadout; }
    juce::Slider& getVolumeSlider() noexcept { return volumeSlider; }
    ChannelMixerWindow* getMixerWindow() const noexcept { return mixerWindow.getComponent(); }
    /** Whether the 100 ms read-out timer runs, that is whether the player was last reported playing. */
    bool isFollowingPlayback() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    void documentReset (WaveCutListDocument*) override;
    void sourceReplaced (WaveCutListDocument*, WaveSourceFile::Ptr oldSource, WaveSourceFile::Ptr newSource) override;
    void cutListChanged (WaveCutListDocument*, WaveCutListChangeKind kind, const juce::Range<juce::int64>& range) override;
    void metadataChanged (MetadataNode*, const juce::String& key) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    double getSampleRate() const;
    double getLengthInSeconds() const;
    double getTimeOffset() const;
    bool isLoaded() const;

    void updateCursorReadout (bool follow);
    void updateSelectionReadouts();
    void applySelectionReadouts();
    void updateCutList();
    void updateTimeRange();
    void updateTitle();
    void updateVolumeSlider();
    void commandStatusChanged();
    void updateClipboardToolbar();

    void zoomHorizontally (int steps);
    void zoomVertically (int steps);
    void showContextMenu();
    void normalize();
    void showMixerWindow();

    /** Tells the command manager again when the mixer window it ticks has gone. */
    struct MixerWindowWatcher : public juce::ComponentListener
    {
        explicit MixerWindowWatcher (WaveCutListPlayerPaneImpl& p) : pane (p) {}
        void componentBeingDeleted (juce::Component&) override;
        WaveCutListPlayerPaneImpl& pane;
    };

    /** The focus moving between other parts of the window tells the pane nothing itself. */
    struct FocusWatcher : public juce::FocusChangeListener
    {
        explicit FocusWatcher (WaveCutListPlayerPaneImpl& p) : pane (p) {}
        void globalFocusChanged (juce::Component*) override { pane.updateClipboardToolbar(); }
        WaveCutListPlayerPaneImpl& pane;
    };

    AppContext* const context;
    WaveCutListDocument* const document;
    WaveCutListPlayer* const player;
    ChannelMixerAudioSource::Channel::Ptr masterChannel;

    juce::Toolbar toolbars[3];
    WaveCutListView view;
    WaveformScalePane ruler;
    ZoomDragComponent zoomButtons[2];
    WaveformChannelHeaderPane header;
    juce::Label title, cursorCaption, cursorReadout, selectionCaption, selectionStartReadout, selectionEndReadout;
    juce::Slider volumeSlider;
    juce::Component::SafePointer<ChannelMixerWindow> mixerWindow;
    MixerWindowWatcher mixerWindowWatcher { *this };
    FocusWatcher focusWatcher { *this };
    /** The user works in the editor: it held the focus last within its window. */
    bool workedIn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListPlayerPaneImpl)
};
