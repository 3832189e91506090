/*
 * Stores a sort order as "columnId,1" (forwards) or "columnId,0"; when parsing, a missing part
 * falls back to column 1 or to forwards.
 */
#include "library/FileListSortOrder.h"

juce::String FileListSortOrder::toString() const
{
    return juce::String (columnId) + "," + (forwards ? "1" : "0");
}

FileListSortOrder FileListSortOrder::fromString (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, ",", {});

    FileListSortOrder order;
    order.columnId = parts.size() > 0 ? parts[0].getIntValue() : 1;
    order.forwards = parts.size() > 1 ? parts[1].getIntValue() != 0 : true;
    return order;
}
