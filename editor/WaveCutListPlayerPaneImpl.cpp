/*
 * Lays out the wave editor pane (three toolbars, a title, cursor and selection read-outs, a volume
 * slider, a ruler, a channel header and the waveform view) and keeps it in step with the document,
 * the player and the mixer's master channel. Document resets, source and cut-list changes,
 * metadata edits, player start and stop, master gain and document change messages each refresh the
 * view, the read-outs or the title. Commands arrive through updateCommandInfo and performCommand,
 * which turn the view's seconds into document samples and act on the document or the player. While
 * the player runs, a 100 ms timer moves the cursor, and the destructor undoes every registration
 * the constructor makes.
 */
#include "editor/WaveCutListPlayerPaneImpl.h"

#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/TextHelpers.h"
#include "audiofiles/MultiMonoFileName.h"
#include "editor/ChannelMixerWindowImpl.h"
#include "editor/DecibelScale.h"
#include "editor/NormalizeParamsPane.h"
#include "editor/SecondsToFrames.h"
#include "editor/WCLToolbarItemFactory.h"
#include "editor/WaveCutListPlotPane.h"

#include <cmath>
#include <functional>

namespace
{
// Thickness of the view's scroll bars; resized reads it back from the view to shorten the ruler
// and the header so they stop where the view's scroll bars begin.
constexpr int scrollBarThickness = 16;
// Left and right margins of the ruler's content pane, in pixels.
constexpr int plotMargin = 8;
// Least width the strip must leave for the title to stay in it; below this the title moves to a
// row of its own.
constexpr int minTitleWidthInStrip = 240;
// Height of the title's own row, further limited by the height left under the strip.
constexpr int titleRowHeight = 20;

// Name shown as the title: empty for no files, the first file's name for one file, and for several
// files the base that parseMultiMonoFileName takes from the first name, plus ".wav", if it parses.
juce::String getDisplayName (const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return {};

    const auto first = files.getReference (0).getFileName();
    juce::String base;

    // A single file never goes through the multi-mono parse, and with several files an unparsable
    // first name falls back to that name unchanged.
    if (files.size() > 1 && parseMultiMonoFileName (first, &base, nullptr))
        return base + ".wav";

    return first;
}

/** An editable read-out. When its editor closes by Return or Escape, the focus stays on the read-out
    (the framework's text editor gives it away as it goes), so the editor's command keys act next. */
void makeEditableReadout (juce::Label& readout, const juce::String& tooltip, std::function<void()> refresh)
{
    readout.setTooltip (tooltip);
    readout.setJustificationType (juce::Justification::centredRight);
    // Edits start on a single click, not a double click, and losing the focus keeps the typed text
    // rather than throwing it away.
    readout.setEditable (true, false, false);
    readout.onEditorHide = [&readout, refresh]
    {
        // The focus is taken back only when the read-out or its editor still holds it, so a click
        // that moved the focus elsewhere keeps it there.
        if (readout.hasKeyboardFocus (true))
            readout.grabKeyboardFocus();

        // An editor closed unchanged (Escape, or Return on the same text) reports no change, and the
        // updates skipped while it was open (a play that ended) would stay missing. The refresh
        // waits until the label has finished with the editor, so it is not taken for an edit.
        juce::MessageManager::callAsync ([safeReadout = juce::Component::SafePointer<juce::Label> (&readout), refresh]
        {
            // The safe pointer covers a label deleted before the call runs, and the editing check
            // keeps a newly opened editor's typing from being overwritten.
            if (safeReadout != nullptr && ! safeReadout->isBeingEdited())
                refresh();
        });
    };
}

/** Sets a read-out's text unless the user is typing into it: setText would close the editor and
    throw the typing away. */
void setReadoutText (juce::Label& readout, const juce::String& text)
{
    if (! readout.isBeingEdited())
        readout.setText (text, juce::dontSendNotification);
}
} // namespace

// The master channel is fetched once from the player's mixer and held for the pane's life; the
// view takes the format manager so it can read the audio files.
WaveCutListPlayerPaneImpl::WaveCutListPlayerPaneImpl (AppContext* contextToUse, WaveCutListDocument* documentToUse,
                                                      WaveCutListPlayer* playerToUse)
    : context (contextToUse), document (documentToUse), player (playerToUse),
      masterChannel (playerToUse->getChannelMixer()->getMasterChannel()),
      view (contextToUse->formatManager)
{
    // Opaque because paint fills the whole pane with the window background.
    setOpaque (true);
    // A press on a part that takes no focus itself (the waveform, the ruler, the header, the title)
    // gives the pane the focus, so the keys act in the editor.
    setWantsKeyboardFocus (true);

    // Toolbars start empty; their items are added in lookAndFeelChanged, which is called at the
    // end of construction.
    for (auto& toolbar : toolbars)
    {
        toolbar.setStyle (juce::Toolbar::iconsOnly);
        addAndMakeVisible (toolbar);
    }

    auto addCaption = [this] (juce::Label& caption, const juce::String& text)
    {
        caption.setJustificationType (juce::Justification::centredRight);
        caption.setText (text, juce::dontSendNotification);
        addAndMakeVisible (caption);
    };

    addAndMakeVisible (title);
    addCaption (cursorCaption, "cursor");

    // The refresh after an unchanged edit does not scroll the view to the cursor.
    makeEditableReadout (cursorReadout, "current cursor position", [this] { updateCursorReadout (false); });
    // A committed edit is parsed and sent to the player, then the read-out is rewritten from the
    // player's position, clamped to the length, so it shows what the player took rather than the
    // raw typing.
    cursorReadout.onTextChange = [this]
    {
        player->setPositionInSeconds (parseTime (cursorReadout.getText()));
        updateCursorReadout (true);
    };
    addAndMakeVisible (cursorReadout);

    addCaption (selectionCaption, "selection");

    // The two selection read-outs share one refresh, which rewrites both from the view's
    // selection.
    makeEditableReadout (selectionStartReadout, "start position of selected region", [this] { updateSelectionReadouts(); });
    makeEditableReadout (selectionEndReadout, "end position of selected region", [this] { updateSelectionReadouts(); });

    for (auto* readout : { &selectionStartReadout, &selectionEndReadout })
    {
        // A change in either read-out applies both, so the pair is parsed together and kept in
        // order.
        readout->onTextChange = [this] { applySelectionReadouts(); };
        addAndMakeVisible (*readout);
    }

    volumeSlider.setTooltip ("volume");
    volumeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    volumeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The top of the range is 0 dB, the bottom is silenceDecibels.
    volumeSlider.setRange (silenceDecibels, 0.0);
    // The slider writes the gain to the master channel; the channel's change message comes back to
    // updateVolumeSlider, which sets the value without notification and so does not write the gain
    // again.
    volumeSlider.onValueChange = [this] { masterChannel->setGain (decibelsToGain (volumeSlider.getValue())); };
    addAndMakeVisible (volumeSlider);

    // The player set the saved volume before anyone listened, so no change message reports it.
    updateVolumeSlider();

    view.setScrollBarThickness (scrollBarThickness);
    // A click in the view moves the player, then the read-out and the view's cursor are rewritten
    // from the player's clamped position.
    view.onCursorRequested = [this] (double seconds)
    {
        player->setPositionInSeconds (seconds);
        updateCursorReadout (true);
    };
    view.onSelectionChanged = [this] (const juce::Range<double>&) { updateSelectionReadouts(); };
    view.onContextMenu = [this] (const juce::MouseEvent&) { showContextMenu(); };
    // Scrolling or zooming the view makes the ruler and the header follow its plot pane, keeping
    // time and channel axes aligned with the waveform.
    view.onViewChanged = [this]
    {
        ruler.followPlotPane (view.getPlotPane());
        header.followPlotPane (view.getPlotPane());
    };
    addAndMakeVisible (view);

    ruler.getContentPane().setMargins (plotMargin, plotMargin);
    ruler.getContentPane().repaint();
    addAndMakeVisible (ruler);
    addAndMakeVisible (header);

    // Zoom buttons stay disabled until documentReset finds a loaded document; it also turns
    // vertical drags on only for more than one channel.
    for (auto& zoom : zoomButtons)
    {
        zoom.setTooltip ("drag to zoom");
        zoom.setEnabled (false);
        zoom.setAxisLocking (true);
        zoom.setHorizontalDragEnabled (true);
        zoom.setVerticalDragEnabled (false);
        zoom.setHorizontalStepSize (8);
        zoom.setVerticalStepSize (32);
        zoom.onHorizontalSteps = [this] (int steps) { zoomHorizontally (steps); };
        zoom.onVerticalSteps = [this] (int steps) { zoomVertically (steps); };
        addAndMakeVisible (zoom);
    }

    // Sets the clipboard toolbar's starting state from the focus as it is now.
    updateClipboardToolbar();

    // Both read-outs are filled before the first document reset so they never show empty text.
    updateSelectionReadouts();
    updateCursorReadout (false);
    // Builds the toolbars, title colour and read-out fonts, and lays everything out.
    lookAndFeelChanged();

    // Each listener added here is removed in the destructor; the document listener brings resets,
    // source and cut-list changes, the change listener brings title updates.
    juce::Desktop::getInstance().addFocusChangeListener (&focusWatcher);
    masterChannel->addChangeListener (this);
    player->addChangeListener (this);
    document->addChangeListener (this);
    document->addListener (this);
    document->getMetadata().addListener (this);
}

WaveCutListPlayerPaneImpl::~WaveCutListPlayerPaneImpl()
{
    // The watcher is removed before the window closes, so its deletion does not call back into a
    // pane that is being destroyed.
    if (auto* window = mixerWindow.getComponent())
    {
        window->removeComponentListener (&mixerWindowWatcher);
        window->closeWindow();
    }

    juce::Desktop::getInstance().removeFocusChangeListener (&focusWatcher);
    document->getMetadata().removeListener (this);
    document->removeListener (this);
    document->removeChangeListener (this);
    player->removeChangeListener (this);
    masterChannel->removeChangeListener (this);
    // Stopped last so no cursor update runs after the listeners are gone.
    stopTimer();
}

//==============================================================================
double WaveCutListPlayerPaneImpl::getSampleRate() const
{
    return document->getSampleRateAndChannels().sampleRate;
}

double WaveCutListPlayerPaneImpl::getLengthInSeconds() const
{
    const auto rate = getSampleRate();
    // Total samples over the rate, 0 while the rate is unknown; 480000 samples at 48000 Hz give 10
    // s.
    return rate > 0.0 ? (double) document->getTotalLength() / rate : 0.0;
}

double WaveCutListPlayerPaneImpl::getTimeOffset() const
{
    const auto rate = getSampleRate();
    // The BWF time reference, in samples, becomes the offset shown by the view and the ruler;
    // 96000 at 48000 Hz gives 2 s, and an unknown rate gives 0.
    return rate > 0.0 ? (double) getBwfTimeReference (document->getMetadata()) / rate : 0.0;
}

bool WaveCutListPlayerPaneImpl::isLoaded() const
{
    return document->isLoaded();
}

juce::int64 WaveCutListPlayerPaneImpl::getCursorPositionInSamples() const
{
    // The view keeps the cursor in seconds; secondsToFrames turns it into document samples at the
    // current rate.
    return secondsToFrames (view.getCursorPosition(), getSampleRate());
}

juce::Range<juce::int64> WaveCutListPlayerPaneImpl::getSelectionInSamples() const
{
    const auto rate = getSampleRate();
    const auto selection = view.getSelection();
    // Both ends are converted separately, at the same rate.
    return { secondsToFrames (selection.getStart(), rate), secondsToFrames (selection.getEnd(), rate) };
}

//==============================================================================
void WaveCutListPlayerPaneImpl::lookAndFeelChanged()
{
    auto& lf = getLookAndFeel();

    // Three toolbars, kinds 0 to 2, are cleared and rebuilt on each call so their icons follow the
    // current look and feel; the factory binds their buttons to the command manager.
    for (int kind = 0; kind < 3; ++kind)
    {
        toolbars[kind].clear();
        WCLToolbarItemFactory factory (lf, &context->commandManager, kind);
        toolbars[kind].addDefaultItems (factory);
    }

    auto titleColour = lf.findColour (juce::Label::textColourId);

    // With several files the title colour is blended halfway towards a fixed colour; a single file
    // keeps the plain label colour.
    if (document->getFiles().size() > 1)
        titleColour = titleColour.interpolatedWith (juce::Colour (0xff008000), 0.5f);

    title.setColour (juce::Label::textColourId, titleColour);

    juce::Font readoutFont;
    // Read-outs use the default font at nine tenths of its height.
    readoutFont.setHeight (readoutFont.getHeight() * 0.9f);

    for (auto* readout : { &cursorReadout, &selectionStartReadout, &selectionEndReadout })
    {
        readout->setColour (juce::Label::backgroundColourId, lf.findColour (juce::TextEditor::backgroundColourId));
        readout->setColour (juce::Label::outlineColourId, lf.findColour (juce::TextEditor::outlineColourId));
        readout->setFont (readoutFont);
    }

    // Layout depends on the read-out font, so it is redone after the fonts change.
    resized();
    repaint();
}

void WaveCutListPlayerPaneImpl::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void WaveCutListPlayerPaneImpl::focusOfChildComponentChanged (FocusChangeType)
{
    updateClipboardToolbar();
}

void WaveCutListPlayerPaneImpl::updateClipboardToolbar()
{
    // The editor's clipboard buttons act only while the user works in the editor: it has the focus,
    // or it had it last while a menu, a box or another window holds it (without a window manager the
    // window does not get it back when they close).
    const auto* focused = getCurrentlyFocusedComponent();
    const auto* window = getTopLevelComponent();

    // The flag is sticky: it turns on whenever the pane or a child holds the focus, and off only
    // when another component of the same window takes it; focus in the window itself, in another
    // window or nowhere leaves it as it was.
    if (hasKeyboardFocus (true))
        workedIn = true;
    else if (focused != nullptr && focused != window && focused->getTopLevelComponent() == window)
        workedIn = false;

    // The middle toolbar holds the clipboard buttons.
    toolbars[1].setEnabled (workedIn);
}

void WaveCutListPlayerPaneImpl::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Strip height is 24 px, or the whole height when the pane is shorter.
    const auto s = juce::jmin (24, h);

    int x = 0;

    // Toolbars run left to right, each first given all remaining width, then shrunk to the right
    // edge of its last item, so the next starts right after it.
    for (auto& toolbar : toolbars)
    {
        toolbar.setBounds (x, 0, juce::jmax (0, w - x), s);
        const auto n = toolbar.getNumItems();
        const auto right = n > 0 ? toolbar.getItemComponent (n - 1)->getRight() : 0;
        toolbar.setSize (juce::jmin (toolbar.getWidth(), juce::jmax (0, right)), s);
        x += toolbar.getWidth();
    }

    auto& lf = getLookAndFeel();
    // Each read-out is wide enough for the widest time text in its font, plus 8 px padding;
    // captions get their text width plus 4 px.
    const auto readoutWidth = (int) std::ceil (lf.getLabelFont (cursorReadout).getStringWidthFloat ("00:00:00.000")) + 8;
    auto captionWidth = [&lf] (juce::Label& caption)
    {
        return (int) std::ceil (lf.getLabelFont (caption).getStringWidthFloat (caption.getText())) + 4;
    };

    // From the right edge leftwards, each width limited to what remains.
    int right = w;
    auto take = [&] (int width)
    {
        // Never negative and never past the space between the toolbars' end and the current right
        // edge; with 50 px left, a 90 px read-out gets 50 and everything to its left gets 0.
        const auto taken = juce::jmin (width, juce::jmax (0, right - x));
        right -= taken;
        return taken;
    };
    auto place = [&] (juce::Component& c, int width)
    {
        const auto taken = take (width);
        c.setBounds (right, 0, taken, s);
    };

    take (4);
    place (selectionEndReadout, readoutWidth);
    take (4);
    place (selectionStartReadout, readoutWidth);
    place (selectionCaption, captionWidth (selectionCaption));
    take (4);
    place (cursorReadout, readoutWidth);
    place (cursorCaption, captionWidth (cursorCaption));
    place (volumeSlider, 64);

    // Where the strip leaves the title too little room for a recording's name and its "*" (at the
    // first-start size it leaves about 20 px), the title takes a row of its own below the strip.
    auto top = s;

    // The title takes the strip's leftover width only when at least minTitleWidthInStrip remains;
    // otherwise it gets a row spanning the pane below the strip.
    if (right - x >= minTitleWidthInStrip)
    {
        title.setBounds (x, 0, right - x, s);
    }
    else
    {
        const auto rowHeight = juce::jmin (titleRowHeight, juce::jmax (0, h - s));
        title.setBounds (4, s, juce::jmax (0, w - 8), rowHeight);
        top += rowHeight;
    }

    const auto w8 = juce::jmax (0, w - 8);
    // Height left under the strip and title row, minus a 4 px bottom margin; the ruler takes up to
    // 24 px of it and the view the rest.
    const auto m = juce::jmax (0, juce::jmax (0, h - top) - 4);
    const auto rh = juce::jmin (24, m);
    const auto vh = m - rh;
    const auto hw = juce::jmin (32, w8);
    const auto t = view.getScrollBarThickness();

    // The ruler begins at x 36, just right of the header column (4 px margin plus up to 32 px),
    // and ends where the view's vertical scroll bar begins.
    ruler.setBounds (36, top, juce::jmax (0, juce::jmax (0, w8 - 32) - t), rh);
    // The header stops above the view's horizontal scroll bar so channel rows line up with the
    // plotted area.
    header.setBounds (4, top + rh, hw, juce::jmax (0, vh - t));
    view.setBounds (hw + 4, top + rh, w8 - hw, vh);
    // Zoom buttons are 16 px squares in the ruler's bottom-left corner and the view's bottom-right
    // corner.
    zoomButtons[0].setBounds (ruler.getX() - 16, ruler.getBottom() - 16, 16, 16);
    zoomButtons[1].setBounds (view.getRight() - 16, view.getBottom() - 16, 16, 16);
}

//==============================================================================
void WaveCutListPlayerPaneImpl::updateCursorReadout (bool follow)
{
    // The player's position is clamped to the document length before it is shown; follow decides
    // whether the view scrolls to the cursor, and the playing state is passed on to the view too.
    const auto c = juce::jlimit (0.0, getLengthInSeconds(), player->getPositionInSeconds());
    setReadoutText (cursorReadout, formatTime (c, false));
    view.setCursorPosition (c, follow, player->isPlaying());
}

void WaveCutListPlayerPaneImpl::updateSelectionReadouts()
{
    const auto selection = view.getSelection();
    // End is clamped to the length first, then start to the range from 0 to end; with a 10 s
    // document a selection from 12 to 15 s becomes 10 to 10 s.
    const auto end = juce::jlimit (0.0, getLengthInSeconds(), selection.getEnd());
    const auto start = juce::jlimit (0.0, end, selection.getStart());

    setReadoutText (selectionStartReadout, formatTime (start, false));
    setReadoutText (selectionEndReadout, formatTime (end, false));
    // The clamped selection is written back, so the view never keeps a selection past the end or
    // reversed.
    view.setSelection ({ start, end });
    // Cut, copy and the other range commands depend on the selection, so their states are
    // re-queried.
    commandStatusChanged();
}

void WaveCutListPlayerPaneImpl::applySelectionReadouts()
{
    const auto start = parseTime (selectionStartReadout.getText());
    const auto end = parseTime (selectionEndReadout.getText());
    // A typed end before the start is raised to the start: 5 and 3 give an empty selection at 5 s;
    // updateSelectionReadouts then clamps it to the length.
    view.setSelection ({ start, juce::jmax (end, start) });
    updateSelectionReadouts();
}

void WaveCutListPlayerPaneImpl::updateCutList()
{
    const auto format = document->getSampleRateAndChannels();
    // Passes false as the last argument, where documentReset passes true.
    view.setCutList (format.sampleRate, format.numChannels, document->getCutList(), false);
}

void WaveCutListPlayerPaneImpl::updateTimeRange()
{
    const auto offset = getTimeOffset();
    view.setTimeOffset (offset);
    ruler.setTimeRange (offset, getLengthInSeconds(), getSampleRate());
}

void WaveCutListPlayerPaneImpl::updateTitle()
{
    const auto& files = document->getFiles();
    title.setText (getDisplayName (files) + (document->hasChangedSinceSaved() ? "*" : ""), juce::dontSendNotification);

    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getFullPathName());

    title.setTooltip (paths.joinIntoString ("\n"));
}

void WaveCutListPlayerPaneImpl::updateVolumeSlider()
{
    volumeSlider.setValue (gainToDecibels (masterChannel->getGain()), juce::dontSendNotification);
}

void WaveCutListPlayerPaneImpl::commandStatusChanged()
{
    context->commandManager.commandStatusChanged();
}

//==============================================================================
void WaveCutListPlayerPaneImpl::zoomHorizontally (int steps)
{
    if (! isLoaded())
        return;

    const auto visible = view.getVisibleTimeRange();
    const auto cursorTime = view.getCursorPosition();
    // Zooming keeps the cursor in place when it is visible, else the middle of the visible range.
    const auto anchor = visible.getStart() <= cursorTime && cursorTime < visible.getEnd()
                            ? cursorTime
                            : (visible.getStart() + visible.getEnd()) / 2.0;

    // Each step scales the zoom by 2 to the power 1/16, so 16 steps double it and one menu command
    // changes it by about 4.4 percent.
    view.setZoom (view.getZoom() * std::pow (2.0, steps / 16.0), anchor);
    commandStatusChanged();
}

void WaveCutListPlayerPaneImpl::zoomVertically (int steps)
{
    if (! isLoaded())
        return;

    const auto range = view.getVerticalZoomIndexRange();
    // The new vertical zoom index is clamped to the view's index range.
    view.setVerticalZoomIndex (juce::jlimit (range.getStart(), range.getEnd(), view.getVerticalZoomIndex() + steps));
    commandStatusChanged();
}

void WaveCutListPlayerPaneImpl::showContextMenu()
{
    juce::PopupMenu menu;
    auto* manager = &context->commandManager;

    using Ids = AppCommandIDs;
    // Id 0 in the list below marks a separator, not a command.
    constexpr juce::CommandID separator = 0;

    for (juce::CommandID id : std::initializer_list<juce::CommandID> {
             Ids::undo, Ids::redo, separator, Ids::cut, Ids::copy, Ids::paste, Ids::del, separator,
             Ids::pick, Ids::mute, Ids::timePreservedTrim, Ids::normalize, separator,
             Ids::zoomOutHorizontally, Ids::zoomInHorizontally, Ids::zoomOutVertically, Ids::zoomInVertically })
    {
        if (id == separator)
            menu.addSeparator();
        else
            menu.addCommandItem (manager, id);
    }

    // Command items take their enabled state from the command manager, which asks
    // updateCommandInfo.
    menu.showMenuAsync (juce::PopupMenu::Options());
}

void WaveCutListPlayerPaneImpl::normalize()
{
    const auto selection = getSelectionInSamples();

    // Without a selection the whole recording is normalized.
    if (selection.getEnd() <= selection.getStart())
    {
        // An empty selection is widened to the whole recording, using the player's length, before
        // the dialog opens, so the user sees what will be normalized.
        view.setSelection ({ 0.0, juce::jmax (0.0, player->getLengthInSeconds()) });
        updateSelectionReadouts();
    }

    // The dialog finishes asynchronously, so the pane may be gone by then.
    juce::Component::SafePointer<WaveCutListPlayerPaneImpl> safeThis (this);

    showNormalizeDialog (context->settings, this, [safeThis] (int result, NormalizeParamsPane* pane)
    {
        // Only result 1 normalizes, and the selection is read again at that moment, so any change
        // made while the dialog was open is used.
        if (result == 1 && safeThis != nullptr && pane != nullptr)
            safeThis->document->normalize (safeThis->getSelectionInSamples(), pane->getLevel());
    });
}

void WaveCutListPlayerPaneImpl::showMixerWindow()
{
    // At most one mixer window; the pointer becomes null when the window is deleted, which also
    // clears the mixer command's tick.
    if (mixerWindow == nullptr)
    {
        mixerWindow = new ChannelMixerWindowImpl ("Mixer", context, player->getChannelMixer());
        mixerWindow->addComponentListener (&mixerWindowWatcher);
        // Refreshes the mixer command's tick now that a window exists.
        commandStatusChanged();
    }

    mixerWindow->toFront (true);
}

void WaveCutListPlayerPaneImpl::MixerWindowWatcher::componentBeingDeleted (juce::Component& window)
{
    window.removeComponentListener (this);
    // Refreshes command states so the mixer command's tick goes off.
    pane.commandStatusChanged();
}

//==============================================================================
bool WaveCutListPlayerPaneImpl::updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // Commands that do not ask the document about a range are gated on whether a document is
    // loaded.
    const auto loaded = isLoaded();

    switch (id)
    {
        case AppCommandIDs::cut:        info.setActive (document->canCut (getSelectionInSamples())); break;
        case AppCommandIDs::copy:       info.setActive (document->canCopy (getSelectionInSamples())); break;
        case AppCommandIDs::paste:      info.setActive (document->canPaste (getCursorPositionInSamples())); break;
        case AppCommandIDs::del:        info.setActive (document->canDelete (getSelectionInSamples())); break;
        case AppCommandIDs::save:       info.setActive (loaded && document->hasChangedSinceSaved()); break;
        case AppCommandIDs::saveAs:
        case AppCommandIDs::rewind:
        case AppCommandIDs::goToEnd:    info.setActive (loaded); break;
        case AppCommandIDs::undo:       info.setActive (document->canUndo()); break;
        case AppCommandIDs::redo:       info.setActive (document->canRedo()); break;
        case AppCommandIDs::pick:       info.setActive (document->canPick (getSelectionInSamples())); break;
        case AppCommandIDs::mute:       info.setActive (document->canMute (getSelectionInSamples())); break;
        case AppCommandIDs::timePreservedTrim: info.setActive (document->canTcTrim (getSelectionInSamples())); break;
        case AppCommandIDs::fadeIn:     info.setActive (document->canFadeIn (getSelectionInSamples())); break;
        case AppCommandIDs::fadeOut:    info.setActive (document->canFadeOut (getSelectionInSamples())); break;
        case AppCommandIDs::normalize:
        {
            auto range = getSelectionInSamples();

            // Mirrors normalize(): an empty selection stands for the whole document, here measured
            // by the document's total length.
            if (range.getEnd() <= range.getStart())
                range = { 0, document->getTotalLength() };

            info.setActive (document->canNormalize (range));
            break;
        }
        case AppCommandIDs::zoomOutHorizontally: info.setActive (loaded && view.getZoom() > view.getZoomRange().getStart()); break;
        case AppCommandIDs::zoomInHorizontally:  info.setActive (loaded && view.getZoom() < view.getZoomRange().getEnd()); break;
        case AppCommandIDs::zoomOutVertically:   info.setActive (loaded && view.getVerticalZoomIndex() > 0); break;
        case AppCommandIDs::zoomInVertically:
            info.setActive (loaded && view.getVerticalZoomIndex() < view.getVerticalZoomIndexRange().getEnd());
            break;
        case AppCommandIDs::playStop:
            info.setActive (loaded);
            info.setTicked (player->isPlaying());
            break;
        case AppCommandIDs::loop:       info.setTicked (player->isLooping()); break;
        // Select modes are compared as the numbers 0, 1 and 2, the same values performCommand
        // passes to the player.
        case AppCommandIDs::selectModeInactive:    info.setTicked (player->getSelectMode() == 0); break;
        case AppCommandIDs::selectModeClickToLoad: info.setTicked (player->getSelectMode() == 1); break;
        case AppCommandIDs::selectModeClickToPlay: info.setTicked (player->getSelectMode() == 2); break;
        case AppCommandIDs::mixer:      info.setTicked (mixerWindow != nullptr); break;
        default:
            return false;
    }

    return true;
}

bool WaveCutListPlayerPaneImpl::performCommand (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // Save results are not acted on here.
    auto nothing = [] (juce::FileBasedDocument::SaveResult) {};

    switch (info.commandID)
    {
        case AppCommandIDs::cut:        document->cut (getSelectionInSamples()); break;
        case AppCommandIDs::copy:       document->copy (getSelectionInSamples()); break;
        case AppCommandIDs::paste:      document->paste (getCursorPositionInSamples()); break;
        case AppCommandIDs::del:        document->deleteRange (getSelectionInSamples()); break;
        case AppCommandIDs::save:       document->saveAsync (nothing); break;
        case AppCommandIDs::saveAs:     document->saveAsAsync (nothing); break;
        case AppCommandIDs::undo:       document->undo(); break;
        case AppCommandIDs::redo:       document->redo(); break;
        case AppCommandIDs::pick:       document->pick (getSelectionInSamples()); break;
        case AppCommandIDs::mute:       document->mute (getSelectionInSamples()); break;
        case AppCommandIDs::timePreservedTrim: document->tcTrim (getSelectionInSamples()); break;
        case AppCommandIDs::fadeIn:     document->fadeIn (getSelectionInSamples()); break;
        case AppCommandIDs::fadeOut:    document->fadeOut (getSelectionInSamples()); break;
        case AppCommandIDs::normalize:  normalize(); break;
        case AppCommandIDs::zoomOutHorizontally: zoomHorizontally (-1); break;
        case AppCommandIDs::zoomInHorizontally:  zoomHorizontally (1); break;
        case AppCommandIDs::zoomOutVertically:   zoomVertically (-1); break;
        case AppCommandIDs::zoomInVertically:    zoomVertically (1); break;
        case AppCommandIDs::rewind:     player->setPositionInSeconds (0.0); break;
        case AppCommandIDs::goToEnd:    player->setPositionInSeconds (player->getLengthInSeconds()); break;
        // Play and loop toggle from the player's current state.
        case AppCommandIDs::playStop:   player->setPlaying (! player->isPlaying()); break;
        case AppCommandIDs::loop:       player->setLooping (! player->isLooping()); break;
        case AppCommandIDs::selectModeInactive:    player->setSelectMode (0); break;
        case AppCommandIDs::selectModeClickToLoad: player->setSelectMode (1); break;
        case AppCommandIDs::selectModeClickToPlay: player->setSelectMode (2); break;
        case AppCommandIDs::mixer:      showMixerWindow(); break;
        default:
            return false;
    }

    return true;
}

//==============================================================================
void WaveCutListPlayerPaneImpl::timerCallback()
{
    // Runs every 100 ms while playing and keeps the cursor in view.
    updateCursorReadout (true);
}

void WaveCutListPlayerPaneImpl::documentReset (WaveCutListDocument*)
{
    // Rebuilds toolbars and the title colour, since the number of files may have changed.
    lookAndFeelChanged();

    const auto format = document->getSampleRateAndChannels();
    view.setCutList (format.sampleRate, format.numChannels, document->getCutList(), true);
    updateTimeRange();
    // The ruler and header follow the plot pane after the new cut list and time range are set, so
    // their axes match the new document.
    ruler.followPlotPane (view.getPlotPane());

    header.getContentPane().setChannelCount (format.numChannels);
    view.repaint();
    header.followPlotPane (view.getPlotPane());

    const auto loaded = isLoaded();

    for (auto& zoom : zoomButtons)
    {
        zoom.setEnabled (loaded);
        // Vertical zoom by drag makes sense only with more than one channel.
        zoom.setVerticalDragEnabled (format.numChannels > 1);
    }

    // Selection and cursor are clamped to the new length and shown again.
    updateSelectionReadouts();
    updateCursorReadout (false);
}

void WaveCutListPlayerPaneImpl::sourceReplaced (WaveCutListDocument*, WaveSourceFile::Ptr oldSource,
                                                WaveSourceFile::Ptr newSource)
{
    view.setSources (oldSource, newSource);
    updateCutList();
}

void WaveCutListPlayerPaneImpl::cutListChanged (WaveCutListDocument*, WaveCutListChangeKind kind,
                                                const juce::Range<juce::int64>& range)
{
    // The cut list and time range are refreshed before the selection, since the length may have
    // changed.
    updateCutList();
    updateTimeRange();

    const auto rate = getSampleRate();
    // The changed range comes in samples and is turned into seconds; an unknown rate makes both
    // ends 0.
    const auto a = rate > 0.0 ? (double) range.getStart() / rate : 0.0;
    const auto b = rate > 0.0 ? (double) range.getEnd() / rate : 0.0;

    switch (kind)
    {
        // A whole-list change collapses the selection to its start.
        case WaveCutListChangeKind::wholeListChanged:
        {
            const auto start = view.getSelection().getStart();
            view.setSelection ({ start, start });
            break;
        }
        case WaveCutListChangeKind::rangeInserted:
        // Inserted or replaced material becomes the selection, kept in order.
        case WaveCutListChangeKind::rangeReplaced:
            view.setSelection ({ a, juce::jmax (b, a) });
            break;
        case WaveCutListChangeKind::rangeRemoved:
            // After a removal the selection collapses to where the removed range began.
            view.setSelection ({ a, a });
            break;
        default:
            break;
    }

    // Clamps the new selection to the new length and updates the read-outs.
    updateSelectionReadouts();
}

void WaveCutListPlayerPaneImpl::metadataChanged (MetadataNode*, const juce::String& key)
{
    // An empty key is taken as a change of any key, so the time range is refreshed then as well.
    if (key.isEmpty() || key.equalsIgnoreCase (bwfTimeReferenceKey))
        updateTimeRange();
}

void WaveCutListPlayerPaneImpl::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == player)
    {
        // Start of play starts the 100 ms cursor timer once; a stop ends it and shows the final
        // position, so a play that ended on its own is seen.
        if (player->isPlaying())
        {
            if (! isTimerRunning())
                startTimer (100);
        }
        else
        {
            if (isTimerRunning())
                stopTimer();

            updateCursorReadout (true);
        }

        // The play command's tick follows the player's state.
        commandStatusChanged();
    }
    else if (source == masterChannel.get())
    {
        updateVolumeSlider();
    }
    else if (source == document)
    {
        // Document change messages keep the title's trailing "*" in step with unsaved changes.
        updateTitle();
    }
}
