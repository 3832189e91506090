/*
 * Builds the one error sentence for a rename plan from its failed, planned, done and
 * notRenamedBack lists, naming only the first entry of a list and counting the rest.
 */
#include "library/FileRenameFailure.h"

namespace
{
juce::String quotedName (const juce::File& file)
{
    return file.getFileName().quoted();
}

juce::String otherFiles (int count)
{
    return juce::String (count) + (count == 1 ? " other file" : " other files");
}
} // namespace

juce::String describeFailedRename (const FileListModel::RenameItemsContext& plan)
{
    if (plan.failed.isEmpty())
        return {};

    const auto& first = plan.failed.getReference (0);
    auto text = quotedName (first.first) + " could not be renamed to " + quotedName (first.second);

    // Files renamed back after a member of their row failed keep their old names as well.
    const auto keptNames = plan.planned.size() - plan.done.size();

    // With 4 planned, 0 done and 1 failed, keptNames is 4 and the set clause is used; with 2
    // failed the text goes on ", nor could 3 other files".
    if (plan.failed.size() == 1 && keptNames > 1)
        text << ", so no file of its set was renamed";
    else if (keptNames > 1)
        text << ", nor could " << otherFiles (keptNames - 1);

    if (! plan.notRenamedBack.isEmpty())
    {
        text << "; " << quotedName (plan.notRenamedBack.getReference (0).second);

        if (plan.notRenamedBack.size() > 1)
            text << " and " << otherFiles (plan.notRenamedBack.size() - 1) << " could not get their old names back";
        else
            text << " could not get its old name back";
    }

    return text + ".";
}
