/*
 * Tests the editor's player pane against the program's own services from AppRig. The areas covered
 * are command enable and tick states, the time read-outs and how typed text is clamped, the
 * selection after edits, zoom steps, the title's text, tint and tooltip, toolbar layout and focus,
 * the mixer window, and playback with the read-out timer. The fixture builds the pane on the rig's
 * context, document and player. prepareDocument must be run on the rig's current document so that
 * edits go through the counting job runner and error boxes land in errors. The helpers read
 * command state through updateCommandInfo and act through performCommand, as the command manager
 * would.
 */
#include "app/AppCommands.h"
#include "app/TextHelpers.h"
#include "editor/ChannelMixerWindow.h"
#include "editor/DocumentTestSupport.h"
#include "editor/NormalizeParamsPane.h"
#include "editor/PlayerTestSupport.h"
#include "editor/WaveCutListPlayerPaneImpl.h"
#include "editor/WaveCutListPlotPane.h"
#include "support/AppRig.h"

#include <cmath>

using testing_support::pumpFor;
using testing_support::pumpUntil;

namespace
{
/** The player pane on the program's services (test sound device, the document with the counting
    job runner and a recorded error box), in a window of its own. */
class PlayerPaneTest : public ::testing::Test
{
protected:
    // Each test starts with its document already wired to the counting runner and the recorded
    // error box.
    PlayerPaneTest()
    {
        prepareDocument();
    }

    // Every running job is cancelled and waited for first; then the window is closed before the
    // pane it shows.
    ~PlayerPaneTest() override
    {
        AsyncProgressDialog::cancelAndWaitForAll();
        closePane();
    }

    void prepareDocument()
    {
        // counts and forced are shared_ptrs held by the fixture as well as by the runner, so a
        // test can read counts->peaks after the runner has taken ownership.
        rig.document->setJobRunner (std::make_unique<document_test::CountingJobRunner> (counts, forced));
        rig.document->setErrorBox ([this] (const juce::String& message) { errors.add (message); });
    }

    /** The pane, in a window when a display exists unless inWindow is false. */
    WaveCutListPlayerPaneImpl& openPane (bool inWindow = true)
    {
        // The 1100 by 300 size is what the layout test's expected rectangles are traced from.
        pane = std::make_unique<WaveCutListPlayerPaneImpl> (rig.context.get(), rig.document.get(), rig.player.get());
        pane->setBounds (0, 0, 1100, 300);

        // Without a display, the pane stands alone and nothing is shown.
        if (inWindow && testing_support::hasDisplay())
        {
            window = std::make_unique<juce::DocumentWindow> ("pane", juce::Colours::black, 0, true);
            holder.setSize (1100, 340);
            // The window does not own holder, a fixture member; closePane resets the window before
            // the members are destroyed.
            window->setContentNonOwned (&holder, true);
            holder.addAndMakeVisible (*pane);
            // elsewhere lies below the 300-high pane, at y 310. It is a focus target outside the
            // pane.
            holder.addAndMakeVisible (elsewhere);
            elsewhere.setBounds (0, 310, 200, 24);
            window->setVisible (true);
        }

        return *pane;
    }

    void closePane()
    {
        window.reset();
        pane.reset();
    }

    juce::File writeWav (const juce::String& name, int numChannels, juce::int64 frames, double rate = 48000.0)
    {
        // The sample rate defaults to 48000 Hz, and frames are narrowed to int for makeSignal.
        return player_test::writeWav (rig.folder[name], rate, player_test::makeSignal (numChannels, (int) frames));
    }

    bool load (const juce::Array<juce::File>& files)
    {
        bool done = false, ok = false;
        rig.document->loadFilesAsync (files, [&] (bool result) { done = true; ok = result; });
        // The callback writes through references, so pumpUntil must keep the message loop running
        // until it fires. A timeout or a failed load gives false.
        return pumpUntil ([&] { return done; }) && ok;
    }

    bool waitUntilIdle()
    {
        // The wait is long, up to 30000 ms, so that edit jobs on long recordings can finish.
        return pumpUntil ([this] { return ! rig.document->isBusy(); }, 30000);
    }

    juce::ApplicationCommandInfo info (int id)
    {
        juce::ApplicationCommandInfo result (id);
        // Both flags are preset, so enabled reports true only when the pane clears isDisabled, and
        // ticked reports true unless the pane clears isTicked.
        result.flags = juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked;
        // Every id asked through this helper must be one that the pane claims.
        EXPECT_TRUE (pane->updateCommandInfo (id, result)) << id;
        return result;
    }

    bool enabled (int id) { return (info (id).flags & juce::ApplicationCommandInfo::isDisabled) == 0; }
    bool ticked (int id) { return (info (id).flags & juce::ApplicationCommandInfo::isTicked) != 0; }

    bool perform (int id)
    {
        juce::ApplicationCommandTarget::InvocationInfo invocation (id);
        return pane->performCommand (invocation);
    }

    /** Selects a range as the user does by typing it into the selection read-outs. */
    void typeSelection (const juce::String& start, const juce::String& end)
    {
        // Synchronous notification updates the pane's selection before this returns. The start is
        // set before the end, so an end typed before the start collapses the selection onto the
        // start.
        pane->getSelectionStartReadout().setText (start, juce::sendNotificationSync);
        pane->getSelectionEndReadout().setText (end, juce::sendNotificationSync);
    }

    juce::String selectionText()
    {
        return pane->getSelectionStartReadout().getText() + " - " + pane->getSelectionEndReadout().getText();
    }

    /** A double click in the middle of the waveform. */
    void doubleClickWaveform()
    {
        auto& canvas = pane->getView().getPlotPane();
        // The centre is in the plot pane's own coordinates. The event is built by hand with a
        // click count of 2 and passed straight to mouseDoubleClick, so no real mouse or display is
        // needed.
        const auto centre = juce::Point<float> ((float) canvas.getWidth() / 2.0f, (float) canvas.getHeight() / 2.0f);
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent event (source, centre, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                      0.0f, &canvas, &canvas, time, centre, time, 2, false);
        canvas.mouseDoubleClick (event);
    }

    int countMixerWindows() const
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();

        // This counts every top-level desktop component that is a ChannelMixerWindow, whichever
        // pane made it.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            count += dynamic_cast<ChannelMixerWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;

        return count;
    }

    testing_support::AppRig rig;
    std::shared_ptr<document_test::CountingJobRunner::Counts> counts = std::make_shared<document_test::CountingJobRunner::Counts>();
    std::shared_ptr<document_test::CountingJobRunner::Forced> forced = std::make_shared<document_test::CountingJobRunner::Forced>();
    juce::StringArray errors;
    juce::Component holder;
    juce::TextEditor elsewhere;
    std::unique_ptr<juce::DocumentWindow> window;
    std::unique_ptr<WaveCutListPlayerPaneImpl> pane;
};

using Ids = AppCommandIDs;
} // namespace

TEST_F (PlayerPaneTest, CommandStatesWithoutADocumentWithAMonoOneAndAtTheZoomBounds)
{
    openPane();
    rig.player->setSelectMode (1);
    rig.player->setLooping (true);

    // With no document loaded, each of these commands is disabled.
    for (int id : { 8, 9, 10, 11, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35 })
        EXPECT_FALSE (enabled (id)) << id;

    EXPECT_FALSE (ticked (35));
    EXPECT_TRUE (ticked (36));
    EXPECT_FALSE (ticked (37));
    EXPECT_TRUE (ticked (38));
    EXPECT_FALSE (ticked (39));
    EXPECT_FALSE (ticked (40));

    for (int id : { 36, 37, 38, 39, 40 })
    {
        // When the flags start at zero, these commands stay enabled, because the pane sets only
        // their tick and leaves isDisabled as it was given.
        juce::ApplicationCommandInfo enabledBefore (id);
        ASSERT_TRUE (pane->updateCommandInfo (id, enabledBefore));
        EXPECT_EQ (enabledBefore.flags & juce::ApplicationCommandInfo::isDisabled, 0) << "left as it was: " << id;
        EXPECT_FALSE (enabled (id)) << "left as it was: " << id;
    }

    // For ids the pane does not handle, updateCommandInfo returns false, the flags keep their 0x55
    // pattern, and performCommand refuses.
    for (int id : { 1, 7, 12, 18, 41, 0 })
    {
        juce::ApplicationCommandInfo untouched (id);
        untouched.flags = 0x55;
        EXPECT_FALSE (pane->updateCommandInfo (id, untouched)) << id;
        EXPECT_EQ (untouched.flags, 0x55);
        EXPECT_FALSE (perform (id)) << id;
    }

    EXPECT_EQ (pane->getCursorReadout().getText(), "00:00:00.000");
    EXPECT_EQ (selectionText(), "00:00:00.000 - 00:00:00.000");
    EXPECT_FALSE (pane->getZoomButton (0).isEnabled());
    EXPECT_FALSE (pane->getZoomButton (1).isEnabled());

    // 96000 frames at 48000 Hz make a two-second mono file.
    ASSERT_TRUE (load ({ writeWav ("mono.wav", 1, 96000) }));
    EXPECT_TRUE (pane->getZoomButton (0).isEnabled());

    for (int id : { 20, 28, 30, 33, 34, 35 })
        EXPECT_TRUE (enabled (id)) << id;

    for (int id : { 8, 9, 10, 11, 19, 21, 22, 23, 24, 25, 29, 31, 32 })
        EXPECT_FALSE (enabled (id)) << id;

    typeSelection ("0.5", "1.0");
    EXPECT_EQ (selectionText(), "00:00:00.500 - 00:00:01.000");
    // 0.5 s times 48000 gives 24000, and 1.0 s gives 48000.
    EXPECT_EQ (pane->getSelectionInSamples(), juce::Range<juce::int64> (24000, 48000));

    for (int id : { 8, 9, 11, 23, 24, 28 })
        EXPECT_TRUE (enabled (id)) << id;

    EXPECT_FALSE (enabled (25)) << "a time-code trim starts at 0";
    typeSelection ("0", "1.0");
    EXPECT_TRUE (enabled (25));

    auto& view = pane->getView();
    // At the top of the zoom range, 30 is disabled. One step of 29 divides the zoom by 2^(1/16),
    // after which 30 is enabled again.
    view.setZoom (view.getZoomRange().getEnd(), 0.0);
    EXPECT_FALSE (enabled (30));
    EXPECT_TRUE (enabled (29));
    perform (29);
    EXPECT_TRUE (enabled (30));
    EXPECT_LT (view.getZoom(), view.getZoomRange().getEnd());
    EXPECT_NEAR (view.getZoom(), view.getZoomRange().getEnd() / std::pow (2.0, 1.0 / 16.0), 1e-6 * view.getZoom());

    // A zoom of 1.0 is where 29 turns disabled. One step of 30 from there gives 2^(1/16).
    view.setZoom (1.0, 0.0);
    EXPECT_FALSE (enabled (29));
    perform (30);
    EXPECT_NEAR (view.getZoom(), std::pow (2.0, 1.0 / 16.0), 1e-12);

    EXPECT_FALSE (enabled (31));
    EXPECT_FALSE (enabled (32)) << "a mono recording has one vertical zoom step";
    // Performing the disabled command leaves the vertical zoom index at 0.
    perform (32);
    EXPECT_EQ (view.getVerticalZoomIndex(), 0);
}

TEST_F (PlayerPaneTest, VerticalZoomStepsThroughTheTableOfAMultichannelRecording)
{
    openPane();
    ASSERT_TRUE (load ({ writeWav ("four.wav", 4, 4800) }));
    auto& view = pane->getView();

    EXPECT_TRUE (enabled (32));
    EXPECT_FALSE (enabled (31));
    // Four channels allow indexes 0 to 3. Two steps reach 2, a third reaches 3 and disables 32, a
    // fourth is ignored, and 31 steps back to 2.
    perform (32);
    perform (32);
    EXPECT_EQ (view.getVerticalZoomIndex(), 2);
    perform (32);
    EXPECT_EQ (view.getVerticalZoomIndex(), 3);
    EXPECT_FALSE (enabled (32));
    perform (32);
    EXPECT_EQ (view.getVerticalZoomIndex(), 3);
    perform (31);
    EXPECT_EQ (view.getVerticalZoomIndex(), 2);
    EXPECT_TRUE (enabled (31));
}

TEST_F (PlayerPaneTest, SelectionAfterPasteCutAndUndo)
{
    openPane();
    ASSERT_TRUE (load ({ writeWav ("stereo.wav", 2, 480000) }));

    // The copy takes 1 to 2 s, which is 48000 frames. The cursor at 3 s is 144000, so the paste
    // gives 480000 + 48000 = 528000 frames and selects 144000 to 192000.
    typeSelection ("1", "2");
    ASSERT_TRUE (perform (Ids::copy));
    ASSERT_TRUE (waitUntilIdle());

    pane->getView().onCursorRequested (3.0);
    EXPECT_EQ (pane->getCursorPositionInSamples(), 144000);
    ASSERT_TRUE (enabled (Ids::paste));
    ASSERT_TRUE (perform (Ids::paste));
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_TRUE (pumpUntil ([&] { return rig.document->getTotalLength() == 528000; }));
    EXPECT_EQ (selectionText(), "00:00:03.000 - 00:00:04.000") << "the pasted range is selected";
    EXPECT_EQ (pane->getSelectionInSamples(), juce::Range<juce::int64> (144000, 192000));

    typeSelection ("1", "2");
    // Cutting 1 to 2 s removes 48000 frames again, back to 480000, and leaves an empty selection
    // at 48000.
    ASSERT_TRUE (perform (Ids::cut));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (rig.document->getTotalLength(), 480000);
    EXPECT_EQ (selectionText(), "00:00:01.000 - 00:00:01.000") << "empty at the cut point";

    typeSelection ("5", "6");
    // Undo restores the 528000 frames, and the typed 5 to 6 s selection becomes empty at 5 s.
    ASSERT_TRUE (perform (Ids::undo));
    EXPECT_EQ (rig.document->getTotalLength(), 528000);
    EXPECT_EQ (selectionText(), "00:00:05.000 - 00:00:05.000") << "undo collapses the selection to its start";
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PlayerPaneTest, TypedReadOutsAreClampedToTheRecording)
{
    openPane();
    // 60 × 8000 frames at 8000 Hz are exactly 60 s, the bound for every read-out below.
    ASSERT_TRUE (load ({ writeWav ("minute.wav", 1, 60 * 8000, 8000.0) }));

    // "1:30" is 90 s and is clamped to the 60 s end; the player's position stays within it.
    pane->getCursorReadout().setText ("1:30", juce::sendNotificationSync);
    EXPECT_EQ (pane->getCursorReadout().getText(), "00:01:00.000");
    EXPECT_DOUBLE_EQ (pane->getView().getCursorPosition(), 60.0);
    EXPECT_LE (rig.player->getPositionInSeconds(), 60.0);

    pane->getCursorReadout().setText ("0:12.5", juce::sendNotificationSync);
    EXPECT_EQ (pane->getCursorReadout().getText(), "00:00:12.500");
    EXPECT_DOUBLE_EQ (rig.player->getPositionInSeconds(), 12.5);

    typeSelection ("0:20", "0:10");
    EXPECT_EQ (selectionText(), "00:00:20.000 - 00:00:20.000") << "an end before the start gives an empty selection at the start";

    // An end of 2:00 is clamped to 1:00, while a start within the recording is kept.
    typeSelection ("10", "2:00");
    EXPECT_EQ (selectionText(), "00:00:10.000 - 00:01:00.000");

    // Text without digits reads as 0 s.
    typeSelection ("no digits", "1:00");
    EXPECT_EQ (selectionText(), "00:00:00.000 - 00:01:00.000");
}

TEST_F (PlayerPaneTest, NormalizeWithoutASelectionSelectsAllAndCancelKeepsIt)
{
    // Normalize opens a modal dialog, so this test needs a display.
    WAVORIUM_REQUIRE_DISPLAY();
    openPane();
    ASSERT_TRUE (load ({ writeWav ("two.wav", 1, 96000) }));
    EXPECT_EQ (pane->getSelectionInSamples().getLength(), 0);

    // With no selection, normalize first selects the whole two seconds.
    ASSERT_TRUE (perform (Ids::normalize));
    EXPECT_EQ (selectionText(), "00:00:00.000 - 00:00:02.000");

    NormalizeParamsPane* dialogPane = nullptr;
    // The dialog can show after perform returns, so the test polls modal component 0 until it is a
    // DialogWindow holding a NormalizeParamsPane.
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        auto* dialog = dynamic_cast<juce::DialogWindow*> (modal);
        dialogPane = dialog != nullptr ? dynamic_cast<NormalizeParamsPane*> (dialog->getContentComponent()) : nullptr;
        return dialogPane != nullptr;
    }));

    dialogPane->getCancelButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    pumpFor (50);
    EXPECT_EQ (selectionText(), "00:00:00.000 - 00:00:02.000");
    // Cancel runs no peak job and leaves the document unchanged, with the selection kept.
    EXPECT_EQ (counts->peaks, 0);
    EXPECT_FALSE (rig.document->hasChangedSinceSaved());

    // Normalize this time: the document measures the peak of the selection.
    ASSERT_TRUE (perform (Ids::normalize));
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        dialogPane = dialog != nullptr ? dynamic_cast<NormalizeParamsPane*> (dialog->getContentComponent()) : nullptr;
        return dialogPane != nullptr;
    }));
    dialogPane->getNormalizeButton().triggerClick();
    // Normalize runs exactly one peak measurement, and the edit then marks the document changed.
    ASSERT_TRUE (pumpUntil ([&] { return counts->peaks == 1; }));
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_TRUE (pumpUntil ([&] { return rig.document->hasChangedSinceSaved(); }));
    EXPECT_EQ (selectionText(), "00:00:00.000 - 00:00:02.000");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PlayerPaneTest, MultiMonoSetTitleTintStarAndTooltip)
{
    openPane();
    const auto plainColour = pane->getTitleLabel().findColour (juce::Label::textColourId);

    // One file: its own name, untinted.
    const auto single = writeWav ("single.wav", 2, 4800);
    ASSERT_TRUE (load ({ single }));
    // The title is set after the load completes, so it is polled.
    ASSERT_TRUE (pumpUntil ([&] { return pane->getTitleLabel().getText() == "single.wav"; }));
    EXPECT_EQ (pane->getTitleLabel().findColour (juce::Label::textColourId), plainColour);
    EXPECT_EQ (pane->getTitleLabel().getTooltip(), single.getFullPathName());

    juce::Array<juce::File> files;

    for (int i = 1; i <= 4; ++i)
        files.add (writeWav ("Take_" + juce::String (i) + ".wav", 1, 4800));

    ASSERT_TRUE (load (files));
    // Four mono files named Take_1 to Take_4 share the title "Take_.wav", and the text colour is
    // the plain colour blended halfway toward the tint.
    ASSERT_TRUE (pumpUntil ([&] { return pane->getTitleLabel().getText() == "Take_.wav"; }));
    EXPECT_EQ (pane->getTitleLabel().findColour (juce::Label::textColourId),
               plainColour.interpolatedWith (juce::Colour (0xff008000), 0.5f));

    juce::StringArray paths;

    for (auto& f : files)
        paths.add (f.getFullPathName());

    // The tooltip holds each file's full path in load order, one per line.
    EXPECT_EQ (pane->getTitleLabel().getTooltip(), paths.joinIntoString ("\n"));
    EXPECT_EQ (juce::StringArray::fromLines (pane->getTitleLabel().getTooltip()).size(), 4);

    typeSelection ("0", "0.05");
    ASSERT_TRUE (perform (Ids::mute));
    ASSERT_TRUE (waitUntilIdle());
    // The edit adds the star to the shared title.
    ASSERT_TRUE (pumpUntil ([&] { return pane->getTitleLabel().getText() == "Take_.wav*"; }));
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PlayerPaneTest, ClipboardToolbarFollowsTheFocus)
{
    WAVORIUM_REQUIRE_DISPLAY();
    openPane();
    ASSERT_TRUE (load ({ writeWav ("focus.wav", 1, 4800) }));

    // While focus is elsewhere, the clipboard toolbar, index 1, is disabled; toolbar 0 stays
    // enabled.
    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return elsewhere.hasKeyboardFocus (false); }));
    EXPECT_FALSE (pane->getToolbar (1).isEnabled());
    EXPECT_TRUE (pane->getToolbar (0).isEnabled());

    pane->getView().grabKeyboardFocus();
    // Passing true counts focus held by any child of the pane.
    ASSERT_TRUE (pumpUntil ([&] { return pane->hasKeyboardFocus (true); }));
    EXPECT_TRUE (pane->getToolbar (1).isEnabled());

    elsewhere.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return ! pane->getToolbar (1).isEnabled(); }));

    // A press on a part that takes no focus itself (the ruler, the header, the title) gives the pane
    // the focus, as the framework passes a press's focus up to the first parent that wants it.
    for (auto* part : { static_cast<juce::Component*> (&pane->getRuler()), static_cast<juce::Component*> (&pane->getChannelHeader()),
                        static_cast<juce::Component*> (&pane->getTitleLabel()) })
    {
        // Each part starts from focus held outside the pane, so the toolbar has to be re-enabled
        // by that part's focus.
        elsewhere.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([&] { return elsewhere.hasKeyboardFocus (false); }));
        part->grabKeyboardFocus();
        EXPECT_TRUE (pane->hasKeyboardFocus (true)) << part->getName();
        EXPECT_TRUE (pumpUntil ([&] { return pane->getToolbar (1).isEnabled(); }));
    }

    // A menu, a box or another window takes the focus (nothing in the window holds it then, and
    // without a window manager nothing gives it back): the buttons still act on the editor.
    juce::Component::unfocusAllComponents();
    ASSERT_TRUE (pumpUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }));
    // The pause gives any focus-driven update time to run before the test checks that the toolbar
    // stays enabled.
    pumpFor (100);
    EXPECT_TRUE (pane->getToolbar (1).isEnabled());

    // The user moves on to another part of the window.
    elsewhere.grabKeyboardFocus();
    EXPECT_TRUE (pumpUntil ([&] { return ! pane->getToolbar (1).isEnabled(); }));
}

TEST_F (PlayerPaneTest, ToolbarsHoldTheDefaultItemsAndAreRebuiltWithNewColours)
{
    openPane();
    // These are the default item counts per toolbar, and the clipboard toolbar starts with item id
    // 8.
    EXPECT_EQ (pane->getToolbar (0).getNumItems(), 16);
    EXPECT_EQ (pane->getToolbar (1).getNumItems(), 4);
    EXPECT_EQ (pane->getToolbar (2).getNumItems(), 8);
    EXPECT_EQ (pane->getToolbar (1).getItemId (0), 8);

    auto* before = pane->getToolbar (1).getItemComponent (0);
    // After a scheme change and a look-and-feel notice, the toolbar items are rebuilt, so the
    // first item is a new component.
    rig.context->lookAndFeel.setColourScheme (3);
    pane->sendLookAndFeelChange();
    EXPECT_NE (pane->getToolbar (1).getItemComponent (0), before) << "new buttons with freshly coloured icons";

    // The strip: toolbars from the left, read-outs from the right, all 24 high.
    EXPECT_EQ (pane->getToolbar (0).getX(), 0);
    EXPECT_EQ (pane->getToolbar (1).getX(), pane->getToolbar (0).getRight());
    EXPECT_EQ (pane->getToolbar (2).getX(), pane->getToolbar (1).getRight());
    // The read-outs end 4 px short of the pane's right edge.
    EXPECT_EQ (pane->getSelectionEndReadout().getRight(), 1100 - 4);
    EXPECT_EQ (pane->getVolumeSlider().getWidth(), 64);

    // 1100 px leave the title too little of the strip: it takes a row of its own below it.
    EXPECT_EQ (pane->getTitleLabel().getBounds(), juce::Rectangle<int> (4, 24, 1092, 20));
    EXPECT_EQ (pane->getView().getBounds(), juce::Rectangle<int> (36, 68, 1060, 228));
    EXPECT_EQ (pane->getRuler().getBounds(), juce::Rectangle<int> (36, 44, 1044, 24));
    EXPECT_EQ (pane->getChannelHeader().getBounds(), juce::Rectangle<int> (4, 68, 32, 212));
    EXPECT_EQ (pane->getZoomButton (0).getBounds(), juce::Rectangle<int> (20, 52, 16, 16));
    EXPECT_EQ (pane->getZoomButton (1).getBounds(), juce::Rectangle<int> (1080, 280, 16, 16));
}

TEST_F (PlayerPaneTest, SpaceStartsAndStopsTheReadOutTimer)
{
    WAVORIUM_REQUIRE_DISPLAY();
    // The main window is used so that the space key goes through the command manager's key
    // mappings.
    auto& mainWindow = rig.openMainWindow();
    auto* playerPane = dynamic_cast<WaveCutListPlayerPaneImpl*> (&mainWindow.getMainPane().getPlayerPane());
    ASSERT_NE (playerPane, nullptr);
    ASSERT_TRUE (load ({ writeWav ("play.wav", 2, 480000) }));

    auto* mappings = rig.context->commandManager.getKeyMappings();
    ASSERT_TRUE (mappings->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), &mainWindow));
    ASSERT_TRUE (pumpUntil ([&] { return rig.player->isPlaying() && playerPane->isFollowingPlayback(); }));

    // Twenty device blocks move playback forward, so the timer moves the read-out off zero.
    for (int i = 0; i < 20; ++i)
        rig.device->process();

    ASSERT_TRUE (pumpUntil ([&] { return playerPane->getCursorReadout().getText() != "00:00:00.000"; }));

    ASSERT_TRUE (mappings->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey), &mainWindow));
    ASSERT_TRUE (pumpUntil ([&] { return ! rig.player->isPlaying() && ! playerPane->isFollowingPlayback(); }));
    pumpFor (50);
    // After the stop, the read-out equals the player's formatted position.
    EXPECT_EQ (playerPane->getCursorReadout().getText(),
               formatTime (rig.player->getPositionInSeconds(), false)) << "the read-out stays at the stop position";
}

TEST_F (PlayerPaneTest, MixerCommandMakesOneWindowAndANewOneAfterClosing)
{
    WAVORIUM_REQUIRE_DISPLAY();
    openPane();
    ASSERT_EQ (countMixerWindows(), 0);

    // The first perform opens a window named "Mixer" and ticks the command; a second perform
    // reuses that window.
    ASSERT_TRUE (perform (Ids::mixer));
    ASSERT_NE (pane->getMixerWindow(), nullptr);
    EXPECT_EQ (pane->getMixerWindow()->getName(), "Mixer");
    EXPECT_TRUE (ticked (Ids::mixer));
    auto* first = pane->getMixerWindow();

    ASSERT_TRUE (perform (Ids::mixer));
    EXPECT_EQ (pane->getMixerWindow(), first);
    EXPECT_EQ (countMixerWindows(), 1);

    // Closing the window clears the pane's pointer and the tick, so the next perform makes a new
    // window.
    first->closeButtonPressed();
    EXPECT_EQ (pane->getMixerWindow(), nullptr);
    EXPECT_FALSE (ticked (Ids::mixer));

    ASSERT_TRUE (perform (Ids::mixer));
    EXPECT_NE (pane->getMixerWindow(), nullptr);
    EXPECT_EQ (countMixerWindows(), 1);

    closePane();
    EXPECT_EQ (countMixerWindows(), 0) << "the pane closes the window when it goes";
}

// Mends

TEST_F (PlayerPaneTest, DoubleClickThenDeleteRemovesEveryFrame)
{
    openPane();
    // 480009 frames is an odd count. The double click selects 0 to 480009, and delete must leave
    // nothing.
    ASSERT_TRUE (load ({ writeWav ("odd.wav", 1, 480009) }));

    doubleClickWaveform();
    EXPECT_EQ (pane->getSelectionInSamples(), juce::Range<juce::int64> (0, 480009));

    ASSERT_TRUE (perform (Ids::del));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (rig.document->getTotalLength(), 0);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PlayerPaneTest, TypingIntoTheCursorReadOutSurvivesThePlaybackTimer)
{
    WAVORIUM_REQUIRE_DISPLAY();
    openPane();
    ASSERT_TRUE (load ({ writeWav ("long.wav", 2, 480000) }));

    rig.player->setPlaying (true);
    ASSERT_TRUE (pumpUntil ([&] { return pane->isFollowingPlayback(); }));
    auto& readout = pane->getCursorReadout();

    // Another program's window on a shared test display may take the focus, which closes the
    // editor as it should; only a close while this window keeps the focus counts.
    bool survived = false, lostFocus = false;

    // FocusWatch sets lost on any focus change that comes while the window is not active. The
    // bools it refers to are declared before it, so they outlive it.
    struct FocusWatch : public juce::FocusChangeListener
    {
        FocusWatch (juce::TopLevelWindow& w, bool& l) : window (w), lost (l) { juce::Desktop::getInstance().addFocusChangeListener (this); }
        ~FocusWatch() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
        void globalFocusChanged (juce::Component*) override { lost = lost || ! window.isActiveWindow(); }
        juce::TopLevelWindow& window;
        bool& lost;
    } focusWatch (*window, lostFocus);

    // There are up to five attempts. A retry happens only when the editor closed while the window
    // had lost focus; a close with focus kept breaks out, and the assert then fails.
    for (int attempt = 0; attempt < 5 && ! survived; ++attempt)
    {
        window->toFront (true);
        pumpUntil ([&] { return window->isActiveWindow(); }, 2000);
        readout.showEditor();
        auto* editor = readout.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText ("00:00:07.");
        const auto before = pane->getView().getCursorPosition();
        lostFocus = false;

        // Each pass is ten device blocks plus 100 ms of messages, and the loop stops early once
        // the editor closes.
        for (int tick = 0; tick < 6 && readout.isBeingEdited(); ++tick)   // five ticks of the read-out timer
        {
            for (int i = 0; i < 10; ++i)
                rig.device->process();

            pumpFor (100);
            lostFocus = lostFocus || ! window->isActiveWindow();
        }

        if (readout.isBeingEdited())
        {
            survived = true;
            EXPECT_EQ (readout.getCurrentTextEditor()->getText(), "00:00:07.");
            // The typed text stays while the view's cursor moves on with playback.
            EXPECT_GT (pane->getView().getCursorPosition(), before) << "the view's cursor still follows";
        }
        else if (! lostFocus)
        {
            break;
        }
    }

    ASSERT_TRUE (survived) << "the timer closed the editor";

    // Committing a full time seeks to 7.25 s. Playback runs on until it stops, hence the 0.5 s
    // tolerance.
    readout.getCurrentTextEditor()->setText ("00:00:07.250");
    readout.hideEditor (false);
    rig.player->setPlaying (false);
    ASSERT_TRUE (pumpUntil ([&] { return ! pane->isFollowingPlayback(); }));
    EXPECT_NEAR (rig.player->getPositionInSeconds(), 7.25, 0.5);
}

TEST_F (PlayerPaneTest, SavedVolumeShowsAtOnce)
{
    // The gain is stored before the restart so the new context loads it; prepareDocument runs
    // again for the document the restart gives.
    rig.context->settings.setValue ("PlayerGain", -6.0);
    rig.restart();
    prepareDocument();

    openPane();
    EXPECT_NEAR (pane->getVolumeSlider().getValue(), -6.0, 1e-4);

    // Moving the slider sets the master gain, and the master's changes move the slider.
    pane->getVolumeSlider().setValue (-20.0, juce::sendNotificationSync);
    // -20 dB is 10^(-20/20), which is 0.1.
    EXPECT_NEAR (rig.player->getChannelMixer()->getMasterChannel()->getGain(), 0.1f, 1e-6);
    rig.player->getChannelMixer()->getMasterChannel()->setGain (0.0f);
    // A gain of 0 shows as -60 on the slider, and moving the slider back down to -60 gives a gain
    // of exactly 0.
    ASSERT_TRUE (pumpUntil ([&] { return pane->getVolumeSlider().getValue() == -60.0; }));
    pane->getVolumeSlider().setValue (-12.0, juce::sendNotificationSync);
    pane->getVolumeSlider().setValue (-60.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.player->getChannelMixer()->getMasterChannel()->getGain(), 0.0f);
}

TEST_F (PlayerPaneTest, ReturnInAReadOutKeepsTheFocusSoTheKeysCutTheTypedSelection)
{
    WAVORIUM_REQUIRE_DISPLAY();
    auto& mainWindow = rig.openMainWindow();
    auto* playerPane = dynamic_cast<WaveCutListPlayerPaneImpl*> (&mainWindow.getMainPane().getPlayerPane());
    ASSERT_NE (playerPane, nullptr);
    ASSERT_TRUE (load ({ writeWav ("keys.wav", 2, 480000) }));
    mainWindow.toFront (true);

    // The window's focus arrives from the X server a moment later and puts the focus where it was;
    // the user starts once the window shows as active.
    ASSERT_TRUE (pumpUntil ([&] { return mainWindow.getPeer() != nullptr && mainWindow.getPeer()->isFocused(); }));
    pumpFor (300);

    for (auto* readout : { &playerPane->getSelectionStartReadout(), &playerPane->getSelectionEndReadout() })
    {
        readout->showEditor();
        auto* editor = readout->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (readout == &playerPane->getSelectionStartReadout() ? "00:00:02.000" : "00:00:03.000");
        // Return closes the editor. The pane must keep the focus so that Ctrl+X reaches its
        // command.
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (pumpUntil ([&] { return ! readout->isBeingEdited(); }));
        EXPECT_TRUE (playerPane->hasKeyboardFocus (true)) << "the framework's editor gives the focus away as it closes";
    }

    // 2 s times 48000 is 96000, and 3 s is 144000.
    EXPECT_EQ (playerPane->getSelectionInSamples(), juce::Range<juce::int64> (96000, 144000));

    auto* mappings = rig.context->commandManager.getKeyMappings();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    ASSERT_NE (focused, nullptr);
    ASSERT_TRUE (mappings->keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0), focused));
    // Cutting 48000 frames leaves 480000 - 48000 = 432000.
    ASSERT_TRUE (pumpUntil ([&] { return rig.document->getTotalLength() == 432000; }, 30000)) << "Ctrl+X cut the audio";
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (PlayerPaneTest, TitleHasRoomForTheNameAndItsStarAtTheFirstStartSize)
{
    WAVORIUM_REQUIRE_DISPLAY();
    auto& mainWindow = rig.openMainWindow();   // no stored state: the first start's size
    ASSERT_EQ (mainWindow.getContentComponent()->getWidth(), 1280);
    auto* playerPane = dynamic_cast<WaveCutListPlayerPaneImpl*> (&mainWindow.getMainPane().getPlayerPane());
    ASSERT_NE (playerPane, nullptr);

    auto& title = playerPane->getTitleLabel();
    const auto name = juce::String ("2026-11-12 Interview with the harbour master, take 03.wav*");
    // The needed width is the label font's width for the name with its star, rounded up, plus the
    // label's left and right borders.
    const auto needed = (int) std::ceil (title.getLookAndFeel().getLabelFont (title).getStringWidthFloat (name))
                        + title.getBorderSize().getLeftAndRight();
    EXPECT_GE (title.getWidth(), needed) << "the title is " << title.getBounds().toString().toStdString();
    EXPECT_GE (title.getHeight(), 16);

    // Nothing overlaps it, and the waveform still fills the rest below.
    for (auto* other : std::initializer_list<juce::Component*> { &playerPane->getToolbar (0), &playerPane->getToolbar (2),
                                                                &playerPane->getVolumeSlider(), &playerPane->getCursorReadout(),
                                                                &playerPane->getSelectionEndReadout(), &playerPane->getRuler(),
                                                                &playerPane->getView() })
        EXPECT_FALSE (other->getBounds().intersects (title.getBounds())) << other->getBounds().toString().toStdString();

    // The view reaches down to the pane's 4 px bottom margin.
    EXPECT_EQ (playerPane->getView().getBottom(), playerPane->getHeight() - 4);

    // A wide pane keeps the title in the top strip, between the toolbars and the volume slider.
    playerPane->setSize (2000, 300);
    EXPECT_EQ (title.getY(), 0);
    EXPECT_EQ (title.getX(), playerPane->getToolbar (2).getRight());
    EXPECT_EQ (title.getRight(), playerPane->getVolumeSlider().getX());
    EXPECT_EQ (playerPane->getRuler().getY(), 24);
}

TEST_F (PlayerPaneTest, ReadOutWhoseEditorClosesUnchangedShowsThePositionAfterPlayEnded)
{
    WAVORIUM_REQUIRE_DISPLAY();
    openPane();
    ASSERT_TRUE (load ({ writeWav ("short.wav", 2, 9600) }));
    rig.player->setLooping (false);

    // These are the two ways an editor closes unchanged: discarding it, or committing the same
    // text.
    struct Case { const char* how; bool discard; };

    for (const auto& c : { Case { "Escape", true }, Case { "Return on the same text", false } })
    {
        rig.player->setPositionInSeconds (0.0);
        pumpFor (20);
        auto& readout = pane->getCursorReadout();
        ASSERT_EQ (readout.getText(), "00:00:00.000");
        readout.showEditor();
        ASSERT_TRUE (readout.isBeingEdited());

        // The play runs to the end and stops while the editor is open.
        rig.player->setPlaying (true);
        // 9600 frames are 0.2 s at 48000 Hz, and forty device blocks run playback past that end.
        for (int i = 0; i < 40; ++i)
            rig.device->process();
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.player->isPlaying() && ! pane->isFollowingPlayback(); })) << c.how;

        readout.hideEditor (c.discard);
        // Even though the editor was open when playback stopped, the read-out catches up to the
        // 0.2 s end.
        ASSERT_TRUE (pumpUntil ([&] { return readout.getText() == "00:00:00.200"; }, 2000))
            << c.how << ": the read-out shows " << readout.getText();
        EXPECT_DOUBLE_EQ (rig.player->getPositionInSeconds(), 0.2) << c.how << ": closing changed nothing";
    }
}

TEST_F (PlayerPaneTest, GoToEndThenPlayWithoutLoopStartsFromTheBeginning)
{
    openPane (false);
    ASSERT_TRUE (load ({ writeWav ("odd.wav", 2, 27) }));   // 27 / 48000 × 48000 falls short of 27 in doubles
    rig.player->setLooping (false);

    ASSERT_TRUE (perform (Ids::goToEnd));
    // goToEnd puts the position at exactly the length. Play from the end without looping restarts
    // at 0.
    EXPECT_EQ (rig.player->getPositionInSeconds(), 27.0 / 48000.0);
    pumpFor (20);
    EXPECT_EQ (pane->getCursorReadout().getText(), formatTime (27.0 / 48000.0, false));

    ASSERT_TRUE (perform (Ids::playStop));
    EXPECT_TRUE (rig.player->isPlaying());
    EXPECT_EQ (rig.player->getPositionInSeconds(), 0.0);
    rig.player->setPlaying (false);
}

TEST_F (PlayerPaneTest, PlayWithoutAnOutputDeviceLeavesTheCursorAndThePlayButtonAlone)
{
    openPane (false);
    ASSERT_TRUE (load ({ writeWav ("quiet.wav", 2, 48000) }));
    // The device is closed after the load, and the player's error box is redirected into reported.
    rig.context->deviceManager.closeAudioDevice();
    juce::StringArray reported;
    rig.player->setErrorBox ([&reported] (const juce::String& m) { reported.add (m); });
    ASSERT_TRUE (perform (Ids::goToEnd));
    // goToEnd followed by rewind leaves the cursor at 0, where play must keep it.
    ASSERT_TRUE (perform (Ids::rewind));

    ASSERT_TRUE (perform (Ids::playStop));
    pumpFor (300);
    EXPECT_FALSE (ticked (Ids::playStop)) << "the play button is not left on \"stop\"";
    EXPECT_FALSE (pane->isFollowingPlayback());
    EXPECT_EQ (pane->getView().getCursorPosition(), 0.0);
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&pane->getView().getPlotPane().getCursorBar()))
        << "the cursor does not creep";
    // Exactly one error is reported, and it names the device.
    ASSERT_EQ (reported.size(), 1);
    EXPECT_TRUE (reported[0].contains ("Device")) << reported[0];
}
