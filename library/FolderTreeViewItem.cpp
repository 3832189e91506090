/*
 * One folder's row in the tree. It paints the folder's icon and shown name, dims the name while
 * the folder is cut, and gives the row a Layer that turns its clicks and drags into calls to the
 * owning view. It also shows the inline name editor for renaming. The owner is found by casting
 * the owner view to OwnerMethods, so an item outside such a view reports nothing. The icon and the
 * font are made once, on first use, and the measured width is kept until setFolder changes the
 * folder.
 */
#include "library/FolderTreeViewItem.h"
#include "app/DiskName.h"
#include "app/AppLookAndFeel.h"

namespace
{
constexpr int iconSize = 18;
constexpr float boxCornerSize = 3.0f;
} // namespace

//==============================================================================
FolderTreeViewItem::SharedResources::SharedResources() = default;
FolderTreeViewItem::SharedResources::~SharedResources() = default;

const juce::Image& FolderTreeViewItem::SharedResources::getFolderIcon()
{
    // The flag is set before the attempt, so a missing default image is not looked for at every
    // paint; the icon then stays invalid and paintItem leaves it out.
    if (! iconMade)
    {
        iconMade = true;

        if (auto* image = juce::LookAndFeel::getDefaultLookAndFeel().getDefaultFolderImage())
        {
            // A transparent 18 by 18 image: a larger drawable is scaled down and centred, and a
            // smaller one keeps its own size.
            folderIcon = juce::Image (juce::Image::ARGB, iconSize, iconSize, true);
            juce::Graphics g (folderIcon);
            image->drawWithin (g, juce::Rectangle<float> ((float) iconSize, (float) iconSize),
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    }

    return folderIcon;
}

const juce::Font& FolderTreeViewItem::SharedResources::getItemFont()
{
    if (! fontMade)
    {
        fontMade = true;
        itemFont = AppLookAndFeel::pointFont (14.0f);
    }

    return itemFont;
}

//==============================================================================
FolderTreeViewItem::Layer::Layer (FolderTreeViewItem& itemToUse)
    : item (itemToUse)
{
    setOpaque (false);
}

void FolderTreeViewItem::Layer::mouseDrag (const juce::MouseEvent& e)
{
    // Only the framework's drag gesture (a few pixels, or a held press): a click that wobbles a
    // pixel or two is still a click.
    if (e.mods.isPopupMenu() || ! e.mouseWasDraggedSinceMouseDown())
        return;

    // Called at each move once the drag gesture has begun; the owner decides whether a drag
    // starts.
    if (auto* owner = item.getOwnerMethods())
        owner->itemDragged (&item);
}

void FolderTreeViewItem::Layer::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // A right click asks for the menu and leaves the selection as it is.
        if (auto* owner = item.getOwnerMethods())
            owner->itemMenuRequested (&item);

        return;
    }

    // A press that wandered off is a drag, not a click.
    if (e.getDistanceFromDragStart() < 4)
        item.setSelected (true, true);
}

//==============================================================================
FolderTreeViewItem::FolderTreeViewItem (const juce::File& folderToShow)
    : folder (folderToShow)
{
}

FolderTreeViewItem::~FolderTreeViewItem()
{
    // The editor does not outlive its item.
    if (renameEditor != nullptr)
        renameEditor->dismiss();
}

void FolderTreeViewItem::setFolder (const juce::File& newFolder)
{
    folder = newFolder;
    // The new name may have another width, so it is measured again and the tree lays out anew.
    cachedWidth = -1;
    treeHasChanged();
}

juce::String FolderTreeViewItem::getDisplayName() const
{
    return DiskName::shown (folder.getFileName());
}

void FolderTreeViewItem::startRename (RenameCallback callback)
{
    auto* tree = getOwnerView();
    // Only a shown row can hold the editor; an item that is inside a closed parent or scrolled
    // away has no row, and nothing starts.
    auto* row = tree != nullptr ? tree->getItemComponent (this) : nullptr;

    if (row == nullptr)
        return;

    if (renameEditor != nullptr)
        renameEditor->dismiss();

    const auto rowHeight = row->getHeight();
    // The editor starts after the icon square, which is as wide as the row is high. An item at x
    // 40 with a 22-pixel row puts it at 62.
    const auto start = getItemPosition (false).getX() + rowHeight;
    auto* viewport = tree->getViewport();

    // Scrolls left when the start of the name is out of view.
    if (start < viewport->getViewPositionX())
        viewport->setViewPosition (start, viewport->getViewPositionY());

    const auto right = viewport->getViewPositionX() + viewport->getViewWidth();

    // The call carries the folder, not the item: the tree may be rebuilt before it runs.
    renameEditor = InlineRenameLabel::show (*row, { juce::jmin (right, start), 0, right - start, rowHeight }, getDisplayName(),
                                            [folderToRename = folder, callback] (const juce::String& text)
                                            {
                                                // The rename runs after the editor has finished its
                                                // own report.
                                                juce::MessageManager::callAsync ([folderToRename, callback, text]
                                                {
                                                    if (callback)
                                                        callback (folderToRename, text);
                                                });
                                            });
}

FolderTreeViewItem::OwnerMethods* FolderTreeViewItem::getOwnerMethods() const
{
    // Null when the item is not in a tree or its tree is not one with OwnerMethods.
    return dynamic_cast<OwnerMethods*> (getOwnerView());
}

bool FolderTreeViewItem::mightContainSubItems()
{
    // Only items given children show an opener; an item built without them looks empty.
    return getNumSubItems() > 0;
}

juce::String FolderTreeViewItem::getUniqueName() const
{
    // The full path names the item, so the tree's saved openness goes by folder path.
    return folder.getFullPathName();
}

int FolderTreeViewItem::getItemWidth() const
{
    // The tree asks for every item it adds and lays out; the name does not change meanwhile.
    if (cachedWidth < 0)
        cachedWidth = juce::roundToInt (resources->getItemFont().getStringWidthFloat (getDisplayName()))
                      + getItemHeight() + 4;

    return cachedWidth;
}

bool FolderTreeViewItem::canBeSelected() const
{
    return true;
}

std::unique_ptr<juce::Component> FolderTreeViewItem::createItemComponent()
{
    return std::make_unique<Layer> (*this);
}

void FolderTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto* tree = getOwnerView();

    if (tree == nullptr)
        return;

    const auto isHighlighted = isSelected();
    const auto background = tree->findColour (isHighlighted ? (int) juce::PopupMenu::highlightedBackgroundColourId
                                                            : (int) juce::ListBox::backgroundColourId);
    auto textColour = tree->findColour (isHighlighted ? (int) juce::PopupMenu::highlightedTextColourId
                                                      : (int) juce::Label::textColourId);

    if (auto* owner = getOwnerMethods(); owner != nullptr && owner->isCutFolder (folder.getFullPathName()))
        textColour = textColour.withAlpha ((juce::uint8) 0x80);

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, boxCornerSize);

    // A one-pixel inset; the icon square's side is the smaller of the inner width and height, and
    // the rest is for the text. Width 106 and height 22 give 104 and 20, so the side is 20 and the
    // rest 84.
    const auto w2 = juce::jmax (width - 2, 0);
    const auto h2 = juce::jmax (height - 2, 0);
    const auto side = juce::jmin (w2, h2);
    const auto rest = w2 - side;

    if (const auto& icon = resources->getFolderIcon(); icon.isValid())
    {
        const juce::Rectangle<int> iconArea (2, 2, juce::jmax (side - 2, 0), juce::jmax (h2 - 2, 0));
        // Centred in the square at its own 18-pixel size, not scaled.
        g.drawImageAt (icon, iconArea.getCentreX() - icon.getWidth() / 2, iconArea.getCentreY() - icon.getHeight() / 2);
    }

    // Up to 2 pixels between the square and the text; with the example's numbers the text starts
    // at 23 and is 82 wide, and a longer name ends in an ellipsis.
    const auto gap = juce::jmin (rest, 2);
    g.setColour (textColour);
    g.setFont (resources->getItemFont());
    g.drawText (getDisplayName(), juce::Rectangle<int> (side + 1 + gap, 1, rest - gap, h2), juce::Justification::left, true);
}

void FolderTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    // The view drops repeated reports.
    if (auto* owner = getOwnerMethods())
        owner->itemSelectionChanged (this, isNowSelected);
}
