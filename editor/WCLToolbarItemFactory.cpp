/*
 * Builds each toolbar button from a fixed table that pairs a command id with a name and SVG icons,
 * built once and shared by every factory. getAllToolbarItemIds offers every table id plus the
 * spacer and separator, and getDefaultItemSet picks a layout by kind. createItem looks the id up
 * in the table, recolours its icons with the look and feel's button text colour and wires the
 * button to the command of the same id.
 */
#include "editor/WCLToolbarItemFactory.h"

#include "app/IconDrawable.h"
#include "editor/EditorIcon.h"

#include <vector>

namespace
{
// One row of the table; commandId is both the toolbar item id and the command the button triggers.
struct ToolbarItem
{
    int commandId;
    juce::String name;
    juce::String normalSvg;
    juce::String onSvg;   // empty: the button has no "on" image
};

// Passed to makeSvg for the "on" icons of the rows that have one.
constexpr const char* onColour = "#00c080";

// Parts shared by several icons.
const char* const selectBox = "<rect x=\"0.8\" y=\"0.8\" width=\"4.2\" height=\"4.2\" rx=\"0.6\"/>";
// Carries its own fill, so the "click to play" on icon repeats the triangle without that fill
// instead of using this part.
const char* const playSmall = "<path d=\"M1,0.9 L5,2.95 L1,5 Z\" fill=\"#000\"/>";
// Only the path data, so that pointer() can add a dash pattern or a fill per icon.
const char* const pointerPath = "M4.2,4.2 V7.4 L5,6.6 L5.7,7.6 L6.4,7.2 L5.8,6.2 L7,6.2 Z";

juce::String pointer (const juce::String& extra)
{
    // pointer ({}) adds nothing but a space, leaving the arrow with no fill or dash of its own.
    return juce::String ("<path d=\"") + pointerPath + "\" " + extra + "/>";
}

juce::String floppy (float x, float y, float size)
{
    // A square with its top-right corner cut, a label area at the bottom and a shutter at the top.
    auto p = [&] (float v) { return juce::String (v, 4); };
    // For save, floppy (1, 1, 5.9) gives a cut of 1.003, so the outline runs from (1, 1) to x
    // 5.897, slants to (6.9, 2.003) and closes along the bottom; the label starts at (2.298,
    // 4.422) and is 3.304 by 2.478, and the shutter starts at (2.475, 1) and is 2.478 by 1.652.
    const auto cut = size * 0.17f;
    return "<path d=\"M" + p (x) + "," + p (y) + " H" + p (x + size - cut) + " L" + p (x + size) + "," + p (y + cut)
         + " V" + p (y + size) + " H" + p (x) + " Z\"/>"
         + "<rect x=\"" + p (x + size * 0.22f) + "\" y=\"" + p (y + size * 0.58f) + "\" width=\"" + p (size * 0.56f)
         + "\" height=\"" + p (size * 0.42f) + "\"/>"
         + "<rect x=\"" + p (x + size * 0.25f) + "\" y=\"" + p (y) + "\" width=\"" + p (size * 0.42f)
         + "\" height=\"" + p (size * 0.28f) + "\"/>";
}

std::vector<ToolbarItem> makeItems()
{
    using EditorIcon::makeSvg;

    // Shared by both loop icons, which differ only in the on colour.
    const juce::String loopShape = "<path d=\"M4.44,6.63 A2.7,2.7 0 1 1 5.88,5.88\"/>"
                                   "<path d=\"M7.08,5.66 L5.88,5.88 L6.1,4.68\"/>";

    // Redo and goto end mirror undo and rewind: redo's x values are 7.9375 minus undo's (1.6
    // becomes 6.3375) with the arc's sweep flag turned from 1 to 0, and goto end's are 7.9 minus
    // rewind's.
    return {
        { 8, "cut", makeSvg ("<circle cx=\"2.3\" cy=\"6.2\" r=\"0.95\"/><circle cx=\"5.6\" cy=\"6.2\" r=\"0.95\"/>"
                             "<path d=\"M2.9,5.45 L5.6,0.8 M5,5.45 L2.3,0.8\"/>"), {} },
        { 9, "copy", makeSvg ("<rect x=\"0.9\" y=\"0.9\" width=\"4\" height=\"4.8\" rx=\"0.5\"/>"
                              "<rect x=\"3\" y=\"2.2\" width=\"4\" height=\"4.8\" rx=\"0.5\" fill=\"#000\"/>"), {} },
        { 10, "paste", makeSvg ("<rect x=\"1.1\" y=\"1.3\" width=\"4.6\" height=\"5.8\" rx=\"0.4\"/>"
                                "<rect x=\"2.3\" y=\"0.7\" width=\"2.2\" height=\"1.2\" rx=\"0.2\" fill=\"#000\"/>"
                                "<rect x=\"3.8\" y=\"3.9\" width=\"3.3\" height=\"3.3\" rx=\"0.4\" fill=\"#000\"/>"), {} },
        { 11, "delete", makeSvg ("<path d=\"M1.5,1.5 L6.4,6.4 M6.4,1.5 L1.5,6.4\"/>"), {} },
        { 19, "save", makeSvg (floppy (1.0f, 1.0f, 5.9f)), {} },
        { 20, "save as", makeSvg ("<path d=\"M2.7,2.6 V0.7 H6.4 L7.2,1.5 V5.3 H5.5\"/>" + floppy (0.8f, 2.6f, 4.6f)), {} },
        { 21, "undo", makeSvg ("<path d=\"M1.6,4.2 A2.6,2.6 0 1 1 6,6.1\"/><path d=\"M0.7,3.2 L1.6,4.2 L2.6,3.3\"/>"), {} },
        { 22, "redo", makeSvg ("<path d=\"M6.3375,4.2 A2.6,2.6 0 1 0 1.9375,6.1\"/>"
                               "<path d=\"M7.2375,3.2 L6.3375,4.2 L5.3375,3.3\"/>"), {} },
        { 23, "pick", makeSvg ("<path d=\"M2.6,6.4 V2 H5.3 V6.4 Z\"/>"
                               "<path d=\"M0.6,6.4 H2 M5.9,6.4 H7.3\" stroke-dasharray=\"0.05,0.6\"/>"), {} },
        { 24, "mute", makeSvg ("<path d=\"M0.8,3 H2.6 V6.9 H5.3 V3 H7.1\"/>"), {} },
        { 25, "tctrim", makeSvg ("<path d=\"M2.8,1.2 H1.2 V6.7 H2.8\" stroke-dasharray=\"0.6,0.6\"/>"
                                 "<path d=\"M4.4,1.2 H6.7 V6.7 H4.4\"/>"), {} },
        { 26, "fadein", makeSvg ("<path d=\"M0.8,7 L7.1,1 V7 Z\"/>"), {} },
        { 27, "fadeout", makeSvg ("<path d=\"M0.8,1 L7.1,7 H0.8 Z\"/>"), {} },
        { 28, "normalize", makeSvg ("<path d=\"M0.8,3.97 H7.1\"/>"
                                    "<path d=\"M3.97,0.6 V2.9 M3.1,2 L3.97,2.9 L4.8,2\"/>"
                                    "<path d=\"M3.97,7.3 V5.05 M3.1,5.9 L3.97,5.05 L4.8,5.9\"/>"), {} },
        { 33, "rewind", makeSvg ("<path d=\"M1.3,1.3 V6.6\"/><path d=\"M6.6,1.3 L2.3,3.97 L6.6,6.6 Z\" fill=\"#000\"/>"), {} },
        { 34, "goto end", makeSvg ("<path d=\"M6.6,1.3 V6.6\"/><path d=\"M1.3,1.3 L5.6,3.97 L1.3,6.6 Z\" fill=\"#000\"/>"), {} },
        { 35, "play/stop", makeSvg ("<path d=\"M2,1.2 L6.6,3.97 L2,6.7 Z\" fill=\"#000\"/>"),
                           makeSvg ("<rect x=\"1.6\" y=\"1.6\" width=\"4.7\" height=\"4.7\" rx=\"0.6\" fill=\"#000\"/>", onColour) },
        { 36, "loop", makeSvg (loopShape), makeSvg (loopShape, onColour) },
        { 37, "inactive", makeSvg (selectBox + pointer ("stroke-dasharray=\"0.5,0.45\"")),
                          makeSvg (selectBox + pointer ("stroke-dasharray=\"0.5,0.45\""), onColour) },
        { 38, "click to load", makeSvg (selectBox + pointer ("fill=\"#000\"")),
                               makeSvg (selectBox + pointer ({}), onColour) },
        { 39, "click to play", makeSvg (playSmall + pointer ("fill=\"#000\"")),
                               makeSvg ("<path d=\"M1,0.9 L5,2.95 L1,5 Z\"/>" + pointer ({}), onColour) },
        { 40, "mixer", makeSvg ("<g fill=\"#000\" stroke=\"none\">"
                                "<rect x=\"1.2\" y=\"3.3\" width=\"0.9\" height=\"3.9\" rx=\"0.2\"/><circle cx=\"1.65\" cy=\"2.2\" r=\"0.65\"/>"
                                "<rect x=\"3.52\" y=\"4.8\" width=\"0.9\" height=\"2.4\" rx=\"0.2\"/><circle cx=\"3.97\" cy=\"3.7\" r=\"0.65\"/>"
                                "<rect x=\"5.84\" y=\"2.1\" width=\"0.9\" height=\"5.1\" rx=\"0.2\"/><circle cx=\"6.29\" cy=\"1\" r=\"0.65\"/>"
                                "</g>"), {} },
    };
}

const std::vector<ToolbarItem>& getItems()
{
    // Built on the first call and kept from then on; C++ makes this one-time initialisation
    // thread-safe.
    static const std::vector<ToolbarItem> items = makeItems();
    return items;
}
} // namespace

// The look and feel is held by reference and must outlive the factory.
WCLToolbarItemFactory::WCLToolbarItemFactory (juce::LookAndFeel& lf, juce::ApplicationCommandManager* manager, int k)
    : lookAndFeel (lf), commandManager (manager), kind (k)
{
}

WCLToolbarItemFactory::~WCLToolbarItemFactory() = default;

void WCLToolbarItemFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    // Each of the 22 table ids appears once; fadein and fadeout, which are in no default set, are
    // offered only here.
    ids.addArray (std::initializer_list<int> { spacerId, separatorBarId, 37, 38, 39, 19, 20, 21, 22, 8, 9, 10, 11,
                    23, 24, 25, 26, 27, 28, 33, 34, 35, 36, 40 });
}

void WCLToolbarItemFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    // An unknown kind leaves ids empty, giving an empty default toolbar.
    switch (kind)
    {
        case 0:
            ids.addArray (std::initializer_list<int> { spacerId, 33, 35, 34, 36, separatorBarId, 37, 38, 39, separatorBarId,
                            19, 20, spacerId, 21, 22, spacerId });
            break;
        case 1:
            ids.addArray (std::initializer_list<int> { 8, 9, 10, 11 });
            break;
        case 2:
            ids.addArray (std::initializer_list<int> { spacerId, 23, 24, 25, spacerId, 28, separatorBarId, 40 });
            break;
        default:
            break;
    }
}

juce::ToolbarItemComponent* WCLToolbarItemFactory::createItem (int itemId)
{
    const auto& items = getItems();
    const auto row = std::find_if (items.begin(), items.end(), [itemId] (const ToolbarItem& i) { return i.commandId == itemId; });

    // Ids outside the table, the spacer and separator included, give null.
    if (row == items.end())
        return nullptr;

    // The colour is read at each creation, so buttons built after the look and feel's colours
    // change take the new text colour.
    const auto colour = lookAndFeel.findColour (juce::TextButton::textColourOffId);
    auto normal = createRecolouredIcon (row->normalSvg, colour);
    // A row with an empty on icon makes a button with only its normal image.
    auto on = row->onSvg.isNotEmpty() ? createRecolouredIcon (row->onSvg, colour) : nullptr;

    auto* button = new juce::ToolbarButton (itemId, row->name, std::move (normal), std::move (on));
    // The last argument has the button take its tooltip from the command manager.
    button->setCommandToTrigger (commandManager, itemId, true);
    // The caller takes ownership of the new button.
    return button;
}
