/*
 * Checks the notification hub: posts of created, deleted, moved and changed files reach each
 * registered listener with the files posted, a second registration of the same listener is
 * ignored, and listeners may remove or add listeners while a post is under way. RecordingListener
 * logs its id on filesCreated and can run a callback, which is how the table-driven test changes
 * the list mid-post. Listeners are passed to the hub as raw pointers and are owned by the tests.
 */
#include "app/AppNotificationCenter.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace
{
// Appends its id to the shared log on each filesCreated, then runs onCall if set, so a listener
// can act on the hub while it is being told.
struct RecordingListener : AppNotificationCenter::NotificationListener
{
    RecordingListener (std::vector<int>& logToUse, int idToUse) : log (logToUse), id (idToUse) {}

    void filesCreated (const juce::Array<juce::File>&) override
    {
        log.push_back (id);
        if (onCall)
            onCall();
    }

    // Refers to the test's log, which must outlive the listener.
    std::vector<int>& log;
    int id;
    std::function<void()> onCall;
};

using Files = juce::Array<juce::File>;
} // namespace

// Posts of every kind, including empty lists, are accepted when no listener is registered.
TEST (AppNotificationCenter, PostingWithNoListenersDoesNothing)
{
    AppNotificationCenter hub;
    hub.notifyFilesCreated (Files { juce::File ("/tmp/a.wav") });
    hub.notifyFilesDeleted ({});
    hub.notifyFilesMoved ({});
    hub.notifyFilesChanged ({});
    EXPECT_EQ (hub.getNumListeners(), 0);
}

TEST (AppNotificationCenter, EachNoticeReachesItsOperationWithItsFiles)
{
    // Keeps the last arguments of each kind, so the test can compare them with what was posted.
    struct Listener : AppNotificationCenter::NotificationListener
    {
        void filesCreated (const Files& f) override { created = f; }
        void filesDeleted (const Files& f) override { deleted = f; }
        void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& m) override { moved = m; }
        void filesChanged (const Files& f) override { changed = f; }
        Files created, deleted, changed;
        juce::Array<AppNotificationCenter::FilePair> moved;
    } listener;

    AppNotificationCenter hub;
    hub.addListener (&listener);

    const juce::File a ("/x/a.wav"), b ("/x/b.wav");
    hub.notifyFilesCreated ({ a });
    hub.notifyFilesDeleted ({ b });
    juce::Array<AppNotificationCenter::FilePair> moves;
    moves.add ({ a, b });
    hub.notifyFilesMoved (moves);
    hub.notifyFilesChanged ({ a, b });

    EXPECT_EQ (listener.created, Files ({ a }));
    EXPECT_EQ (listener.deleted, Files ({ b }));
    ASSERT_EQ (listener.moved.size(), 1);
    // The pair reaches the listener with its first and second in the order they were added.
    EXPECT_EQ (listener.moved[0].first, a);
    EXPECT_EQ (listener.moved[0].second, b);
    EXPECT_EQ (listener.changed, Files ({ a, b }));
    hub.removeListener (&listener);
}

TEST (AppNotificationCenter, RegisteringTwiceKeepsOneEntry)
{
    std::vector<int> log;
    RecordingListener l (log, 1);
    AppNotificationCenter hub;
    hub.addListener (&l);
    // The second add is a duplicate, so one post logs the id only once.
    hub.addListener (&l);
    EXPECT_EQ (hub.getNumListeners(), 1);
    hub.notifyFilesCreated ({});
    EXPECT_EQ (log, std::vector<int> ({ 1 }));
    hub.removeListener (&l);
    EXPECT_EQ (hub.getNumListeners(), 0);
}

// Three listeners registered as 0, 1, 2 (so told 2, 1, 0). During the call of `caller`, the
// listeners in `removes` are unregistered and `adds` registers a fresh one.
struct RemovalCase
{
    const char* name;
    int caller;
    std::vector<int> removes;
    bool addsNew;
    std::vector<int> expectedCalls;
};

TEST (AppNotificationCenter, ListenersChangingTheListDuringAPost)
{
    // Listeners are told newest first. Removing one not yet told skips it in this post; removing
    // oneself or one already told changes nothing for this post; a listener added mid-post is not
    // told in that post.
    const RemovalCase cases[] = {
        { "newest first",                  -1, {},        false, { 2, 1, 0 } },
        { "removes itself first",           2, { 2 },     false, { 2, 1, 0 } },
        { "removes itself in the middle",   1, { 1 },     false, { 2, 1, 0 } },
        { "removes itself last",            0, { 0 },     false, { 2, 1, 0 } },
        { "removes the next in line",       2, { 1 },     false, { 2, 0 } },
        { "removes one already called",     1, { 2 },     false, { 2, 1, 0 } },
        { "removes itself and the next",    2, { 2, 1 },  false, { 2, 0 } },
        { "removes all",                    2, { 0, 1, 2 }, false, { 2 } },
        { "adds one during the post",       1, {},        true,  { 2, 1, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> log;
        AppNotificationCenter hub;
        std::vector<std::unique_ptr<RecordingListener>> listeners;

        for (int i = 0; i < 3; ++i)
        {
            listeners.push_back (std::make_unique<RecordingListener> (log, i));
            hub.addListener (listeners.back().get());
        }

        // Registered only in the adding case; its id 99 marks it in the log.
        RecordingListener added (log, 99);

        if (c.caller >= 0)
        {
            // The callback clears itself, so the list is changed only on its first call.
            listeners[(size_t) c.caller]->onCall = [&]
            {
                for (auto r : c.removes)
                    hub.removeListener (listeners[(size_t) r].get());

                if (c.addsNew)
                    hub.addListener (&added);

                listeners[(size_t) c.caller]->onCall = nullptr;
            };
        }

        hub.notifyFilesCreated ({});
        EXPECT_EQ (log, c.expectedCalls);

        if (c.addsNew)
        {
            log.clear();
            hub.notifyFilesCreated ({});
            // Added last, the new listener is the newest, so it is told first on the next post.
            EXPECT_EQ (log.front(), 99) << "a listener added during a post hears the next one first";
        }
    }
}
