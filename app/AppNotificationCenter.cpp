/*
 * Passes each kind of file notice to the registered listeners. Each notify method hands the
 * caller's array to every listener in turn through the list.
 */
#include "app/AppNotificationCenter.h"

void AppNotificationCenter::addListener (NotificationListener* listener)
{
    // ListenerList adds a listener only when it is not already present, so registering twice still
    // gives one call per notice.
    listeners.add (listener);
}

void AppNotificationCenter::removeListener (NotificationListener* listener)
{
    listeners.remove (listener);
}

void AppNotificationCenter::notifyFilesCreated (const juce::Array<juce::File>& files)
{
    // The lambda captures by reference, so listeners receive the caller's own array.
    listeners.call ([&] (NotificationListener& l) { l.filesCreated (files); });
}

void AppNotificationCenter::notifyFilesDeleted (const juce::Array<juce::File>& files)
{
    listeners.call ([&] (NotificationListener& l) { l.filesDeleted (files); });
}

void AppNotificationCenter::notifyFilesMoved (const juce::Array<FilePair>& moves)
{
    listeners.call ([&] (NotificationListener& l) { l.filesMoved (moves); });
}

void AppNotificationCenter::notifyFilesChanged (const juce::Array<juce::File>& files)
{
    listeners.call ([&] (NotificationListener& l) { l.filesChanged (files); });
}
