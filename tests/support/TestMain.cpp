#include "support/PrivateXServer.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <dlfcn.h>

/** The system's libvorbisenc keeps 2848 bytes of every 5.1 encoder set-up however the encoder is
    cleared (vorbis_info_clear does not free them); the leak checker would fail each test that
    writes a six-channel Ogg Vorbis file. */
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_encode_setup_init\n";
}

namespace
{
/** Turns a JUCE assertion hit during a test into a failure of that test. */
class AssertionFailingLogger : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;

        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};

/** The framework ignores X errors only in a stand-alone application; in this runner Xlib's default
    handler would end the process when a window of another test process (a progress dialog that
    held the focus, say) is gone by the time this one asks about it. Ignore them as the program does. */
void ignoreXErrors()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return;

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL))
    {
        using Handler = int (*) (void*, void*);
        using SetErrorHandler = Handler (*) (Handler);

        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
    }
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Listing the tests needs no display; running them gets one of their own when asked for.
    std::unique_ptr<testing_support::PrivateXServer> xServer;

    if (! testing::GTEST_FLAG (list_tests))
    {
        xServer = std::make_unique<testing_support::PrivateXServer>();

        if (xServer->isRunning())
            testing_support::detail::createWindowManagerAtoms();
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ignoreXErrors();
    AssertionFailingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    const auto result = RUN_ALL_TESTS();

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
