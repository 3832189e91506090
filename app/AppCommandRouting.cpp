#include "app/AppCommandRouting.h"
#include "editor/WaveCutListPlayerPane.h"
#include "library/FileListPane.h"
#include "library/FolderTreePane.h"

namespace
{
bool holdsFocus (const juce::Component* pane, const juce::Component* focused)
{
    return pane != nullptr && focused != nullptr && (focused == pane || pane->isParentOf (focused));
}

/** Asks the focused pane, then every pane in order; ask (paneIndex) answers whether it handled it. */
template <typename AskPane>
bool route (const AppCommandRouting& panes, const juce::Component* focused, AskPane&& ask)
{
    const juce::Component* order[] = { panes.folderTree, panes.fileList, panes.player };

    for (int i = 0; i < 3; ++i)
        if (holdsFocus (order[i], focused))
            if (ask (i))
                return true;

    for (int i = 0; i < 3; ++i)
        if (order[i] != nullptr && ask (i))
            return true;

    return false;
}
} // namespace

bool AppCommandRouting::updateCommandInfo (const juce::Component* focused, juce::CommandID id,
                                           juce::ApplicationCommandInfo& info) const
{
    return route (*this, focused, [&] (int pane)
    {
        switch (pane)
        {
            case 0:  return folderTree->updateCommandInfo (id, info);
            case 1:  return fileList->updateCommandInfo (id, info);
            default: return player->updateCommandInfo (id, info);
        }
    });
}

bool AppCommandRouting::perform (const juce::Component* focused,
                                 const juce::ApplicationCommandTarget::InvocationInfo& info) const
{
    return route (*this, focused, [&] (int pane)
    {
        switch (pane)
        {
            case 0:  return folderTree->perform (info);
            case 1:  return fileList->perform (info);
            default: return player->performCommand (info);
        }
    });
}
