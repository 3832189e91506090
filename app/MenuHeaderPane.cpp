/*
 * Lays out two stretched icon buttons side by side and wires them to the showMenu and setupLibrary
 * commands of the shared command manager. It redraws their icons in the current button text colour
 * whenever the look and feel changes.
 */
#include "app/MenuHeaderPane.h"
#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/IconDrawable.h"

#include <BinaryData.h>

MenuHeaderPane::MenuHeaderPane (AppContext* context, bool showMenu)
    : showMenuButton (showMenu)
{
    menuButton.setEdgeIndent (3);
    addButton.setEdgeIndent (3);
    setOpaque (true);

    if (showMenuButton)
    {
        addAndMakeVisible (menuButton);
        // true asks the framework to build the tooltip from the command's description and key.
        menuButton.setCommandToTrigger (&context->commandManager, AppCommandIDs::showMenu, true);
    }

    addAndMakeVisible (addButton);
    addButton.setCommandToTrigger (&context->commandManager, AppCommandIDs::setupLibrary, true);

    // Called here once so the icons exist before the first paint.
    lookAndFeelChanged();
}

MenuHeaderPane::~MenuHeaderPane() = default;

void MenuHeaderPane::lookAndFeelChanged()
{
    const auto colour = getLookAndFeel().findColour (juce::TextButton::textColourOffId);

    auto menuIcon = createRecolouredIcon (BinaryData::menu_svg, (size_t) BinaryData::menu_svgSize, colour);
    // setImages copies the drawable, so the local icon may be destroyed at the end of this
    // function.
    menuButton.setImages (menuIcon.get());

    auto addIcon = createRecolouredIcon (BinaryData::add_svg, (size_t) BinaryData::add_svgSize, colour);
    addButton.setImages (addIcon.get());

    repaint();
}

void MenuHeaderPane::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void MenuHeaderPane::resized()
{
    // Two-pixel margin; side is one square icon, e.g. 100 by 30 gives w 96, h 26, side 26.
    const int w = juce::jmax (0, getWidth() - 4);
    const int h = juce::jmax (0, getHeight() - 4);
    const int side = juce::jmin (w, h);

    if (menuButton.isVisible() && menuButton.getParentComponent() == this)
    {
        menuButton.setBounds (2, 2, side, h);
        // With w 96 and side 26 the gap is 2, x is 30 and the add button gets min (68, 26) = 26
        // pixels.
        const int gap = juce::jmin (2, w - side);
        const int x = 2 + side + gap;
        addButton.setBounds (x, 2, juce::jmin (w - side - gap, h), h);
    }
    else
    {
        addButton.setBounds (2, 2, side, h);
    }
}
