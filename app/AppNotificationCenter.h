#pragma once

#include <juce_core/juce_core.h>
#include <utility>

/** Tells every registered listener that files were created, deleted, moved or rewritten.
    Listeners are called newest first; one removed during a post before its turn is not called,
    one added during a post is not called for that notice, and no listener is called twice. */
class AppNotificationCenter
{
public:
    using FilePair = std::pair<juce::File, juce::File>;   // old location, new location

    class NotificationListener
    {
    public:
        virtual ~NotificationListener() = default;
        virtual void filesCreated (const juce::Array<juce::File>&) {}
        virtual void filesDeleted (const juce::Array<juce::File>&) {}
        virtual void filesMoved (const juce::Array<FilePair>&) {}
        virtual void filesChanged (const juce::Array<juce::File>&) {}
    };

    AppNotificationCenter() = default;

    void addListener (NotificationListener* listener);
    void removeListener (NotificationListener* listener);
    int getNumListeners() const noexcept { return listeners.size(); }

    void notifyFilesCreated (const juce::Array<juce::File>& files);
    void notifyFilesDeleted (const juce::Array<juce::File>& files);
    void notifyFilesMoved (const juce::Array<FilePair>& moves);
    void notifyFilesChanged (const juce::Array<juce::File>& files);

private:
    // ListenerList walks from the last added to the first and re-checks the list after every call.
    juce::ListenerList<NotificationListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppNotificationCenter)
};
