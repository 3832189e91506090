/*
 * Checks that KeyMapSettingsPane holds a key mapping editor that takes its colours from the look
 * and feel and fills the pane inside a 16-pixel margin. TwoCommands registers commands 1 and 2
 * without default keys, which gives the editor a tree and a reset button to show. Colours are
 * checked under schemes 3 and 0, layout at a normal size and at one smaller than the margins, and
 * the paint at a margin pixel.
 */
#include "app/AppLookAndFeel.h"
#include "app/KeyMapSettingsPane.h"
#include "support/ComponentTestSupport.h"

using namespace testing_support;

namespace
{
struct TwoCommands : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.addArray ({ 1, 2 }); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("Command " + juce::String (id), {}, "Test", 0);
    }
    bool perform (const InvocationInfo&) override { return true; }
};
} // namespace

TEST (KeyMapSettingsPane, EditorFillsThePageInsideAMarginInTheSchemesColours)
{
    TwoCommands commands;
    juce::ApplicationCommandManager manager;
    manager.registerAllCommandsForTarget (&commands);
    AppLookAndFeel lf;

    KeyMapSettingsPane pane (*manager.getKeyMappings());
    pane.setLookAndFeel (&lf);
    auto& editor = pane.getEditor();
    auto* tree = findComponent<juce::TreeView> (editor);
    ASSERT_NE (tree, nullptr);
    EXPECT_NE (findComponent<juce::TextButton> (editor), nullptr) << "the reset button";

    for (int scheme : { 3, 0 })
    {
        SCOPED_TRACE (scheme);
        lf.setColourScheme (scheme);
        // This makes the pane pass the scheme's colours on to the editor and its tree.
        pane.sendLookAndFeelChange();
        const auto background = lf.findColour (juce::KeyMappingEditorComponent::backgroundColourId);
        EXPECT_EQ (editor.findColour (juce::KeyMappingEditorComponent::backgroundColourId), background);
        EXPECT_EQ (editor.findColour (juce::KeyMappingEditorComponent::textColourId),
                   lf.findColour (juce::KeyMappingEditorComponent::textColourId));
        // The tree takes the same background as the editor around it.
        EXPECT_EQ (tree->findColour (juce::TreeView::backgroundColourId), background);
    }

    for (auto size : { juce::Point<int> (400, 300), juce::Point<int> (20, 40) })
    {
        pane.setSize (size.x, size.y);
        // At 400 by 300 the editor is (16, 16, 368, 268). At 20 by 40 the width 20 - 32 is clamped
        // to 0 and the height is 8.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (16, 16, juce::jmax (0, size.x - 32), juce::jmax (0, size.y - 32)));
    }

    juce::Image image (juce::Image::ARGB, 400, 300, true);
    pane.setSize (400, 300);
    juce::Graphics g (image);
    pane.paintEntireComponent (g, false);
    // The pixel (4, 4) lies in the margin, which is painted in the window background colour.
    EXPECT_EQ (image.getPixelAt (4, 4), lf.findColour (juce::ResizableWindow::backgroundColourId));

    pane.setLookAndFeel (nullptr);
}
