#pragma once

#include "library/FileListModel.h"

/** The sentence for the error box when some planned files of a rename were not renamed (it names the
    first that failed, and those that could not get their old names back), or an empty text when
    every planned file was renamed. */
juce::String describeFailedRename (const FileListModel::RenameItemsContext& plan);
