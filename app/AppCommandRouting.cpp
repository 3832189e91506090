#include "app/AppCommandRouting.h"
#include "app/AppCommands.h"
#include "editor/WaveCutListPlayerPane.h"
#include "library/FileListPane.h"
#include "library/FolderTreePane.h"

namespace
{
bool holdsFocus (const juce::Component* pane, const juce::Component* focused)
{
    return pane != nullptr && focused != nullptr && (focused == pane || pane->isParentOf (focused));
}

int findPane (const AppCommandRouting& panes, const juce::Component* component)
{
    const juce::Component* order[] = { panes.folderTree, panes.fileList, panes.player };

    for (int i = 0; i < 3; ++i)
        if (holdsFocus (order[i], component))
            return i;

    return -1;
}

/** Asks the focused pane (else the last focused one), then every pane in order; ask (paneIndex)
    answers whether it handled it. */
template <typename AskPane>
bool route (const AppCommandRouting& panes, const juce::Component* focused, AskPane&& ask)
{
    const juce::Component* order[] = { panes.folderTree, panes.fileList, panes.player };
    int first = -1;

    for (int i = 0; i < 3 && first < 0; ++i)
        if (holdsFocus (order[i], focused))
            first = i;

    for (int i = 0; i < 3 && first < 0; ++i)
        if (order[i] != nullptr && order[i] == panes.lastFocusedPane)
            first = i;

    if (first >= 0 && ask (first))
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
    return route (*this, focused, [&] (int pane) { return askUpdate (pane, id, info); });
}

bool AppCommandRouting::askUpdate (int pane, juce::CommandID id, juce::ApplicationCommandInfo& info) const
{
    switch (pane)
    {
        case 0:  return folderTree->updateCommandInfo (id, info);
        case 1:  return fileList->updateCommandInfo (id, info);
        default: return player->updateCommandInfo (id, info);
    }
}

bool AppCommandRouting::askPerform (int pane, const juce::ApplicationCommandTarget::InvocationInfo& info) const
{
    switch (pane)
    {
        case 0:  return folderTree->perform (info);
        case 1:  return fileList->perform (info);
        default: return player->performCommand (info);
    }
}

bool AppCommandRouting::perform (const juce::Component* focused,
                                 const juce::ApplicationCommandTarget::InvocationInfo& info) const
{
    // The settings and mixer windows pass their keys on for F5, zoom and play; there the user sees
    // neither the selected folder nor the recording, so nothing is changed behind their back. The
    // key is used up: the command was offered as enabled.
    if (isKeyFromAnotherWindow (info) && AppCommands::changesFilesOrRecording (info.commandID))
        return true;

    // A button acts in the pane it belongs to (the editor's toolbars), wherever the focus went
    // between the click and the command, and only when that pane offers the command.
    if (info.invocationMethod == juce::ApplicationCommandTarget::InvocationInfo::fromButton)
    {
        if (const int pane = findPane (*this, info.originatingComponent); pane >= 0)
        {
            juce::ApplicationCommandInfo state (info.commandID);

            if (askUpdate (pane, info.commandID, state))
                return (state.flags & juce::ApplicationCommandInfo::isDisabled) != 0 || askPerform (pane, info);
        }
    }

    return route (*this, focused, [&] (int pane) { return askPerform (pane, info); });
}

bool AppCommandRouting::isKeyFromAnotherWindow (const juce::ApplicationCommandTarget::InvocationInfo& info) const
{
    const auto* origin = info.originatingComponent;

    return info.invocationMethod == juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress
        && origin != nullptr && window != nullptr
        && origin != window && ! window->isParentOf (origin);
}
