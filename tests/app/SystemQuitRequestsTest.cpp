#include "app/SystemQuitRequests.h"
#include "support/TestSupport.h"

#include <csignal>
#include <thread>

namespace
{
void (*currentHandler (int signalNumber)) (int)
{
    struct sigaction action {};
    ::sigaction (signalNumber, nullptr, &action);
    return action.sa_handler;
}
} // namespace

// Run in a child process: a signal not caught ends the process it is sent to.
TEST (SystemQuitRequests, DISABLED_ChildSignalsBecomeOneQuitOnTheMessageThread)
{
    const auto formerTerm = currentHandler (SIGTERM);
    ::signal (SIGHUP, SIG_IGN);   // started under nohup

    int quits = 0;
    bool onMessageThread = false;

    {
        SystemQuitRequests requests ([&]
        {
            ++quits;
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });

        EXPECT_EQ (currentHandler (SIGHUP), SIG_IGN) << "an ignored hang-up stays ignored";

        // From another thread too, as the system may deliver it to any.
        ASSERT_EQ (::raise (SIGTERM), 0);
        std::thread ([] { ::raise (SIGTERM); }).join();
        EXPECT_EQ (quits, 0) << "nothing runs inside the handler";

        ASSERT_TRUE (testing_support::pumpUntil ([&] { return quits > 0; }));
        testing_support::pumpFor (100);
        EXPECT_EQ (quits, 1);
        EXPECT_TRUE (onMessageThread);
    }

    EXPECT_EQ (currentHandler (SIGTERM), formerTerm) << "the former action is back";
    EXPECT_EQ (currentHandler (SIGHUP), SIG_IGN);
}

TEST (SystemQuitRequests, SignalsBecomeOneQuitOnTheMessageThread)
{
    testing_support::runChildTest ("SystemQuitRequests.DISABLED_ChildSignalsBecomeOneQuitOnTheMessageThread");
}
