#pragma once

#include "app/AppContext.h"
#include "app/KeyMappingSettings.h"
#include "app/MainWindowImpl.h"
#include "editor/WaveCutListDocumentImpl.h"
#include "editor/WaveCutListPlayerImpl.h"
#include "library/FileListModelImpl.h"
#include "library/LibraryRepositoryImpl.h"
#include "support/TestAudioDeviceType.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <memory>

namespace testing_support
{
/** The program's services on a settings file in a temporary folder, with a test sound device and
    the four main objects, built in start-up order and destroyed in shutdown order. GUI tests open
    the main window on it (under Xvfb) as start-up does; restart() keeps the settings folder, so a
    test can check what the next start reads back. Nothing reaches the real settings folder.

        testing_support::AppRig rig;
        auto& window = rig.openMainWindow();
        ...
        rig.restart();                         // writes and re-reads settings.xml
*/
class AppRig
{
public:
    AppRig() { start(); }
    ~AppRig() { stop(); }

    /** Builds the services and the four main objects, if they do not exist. */
    void start()
    {
        if (context != nullptr)
            return;

        context = std::make_unique<AppContext> (getSettingsFile(), AppContext::makeSettingsOptions(), 16);
        AppContext::registerAudioFormats (context->formatManager);
        device = openTestAudioDevice (context->deviceManager, 48000.0, 512, 2);

        juce::Desktop::getInstance().setDefaultLookAndFeel (&context->lookAndFeel);
        context->lookAndFeel.setColourScheme (context->settings.getIntValue ("ColourScheme", 0));

        libraryRepository = std::make_unique<LibraryRepositoryImpl> (context.get());
        fileListModel = std::make_unique<FileListModelImpl> (context.get());
        document = std::make_unique<WaveCutListDocumentImpl> (context.get());
        player = std::make_unique<WaveCutListPlayerImpl> (context.get(), document.get());
    }

    /** Closes the main window, destroys the main objects and the services; the settings file is written. */
    void stop()
    {
        if (context == nullptr)
            return;

        closeMainWindow();
        player.reset();
        document.reset();
        fileListModel.reset();
        libraryRepository.reset();
        context->deviceManager.closeAudioDevice();
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        device = nullptr;
        context.reset();
    }

    void restart()
    {
        stop();
        start();
    }

    /** Opens the main window as start-up does (then the key mappings: defaults, then the saved ones).
        Its quit request only counts in quitRequests. */
    MainWindowImpl& openMainWindow()
    {
        if (mainWindow == nullptr)
        {
            mainWindow = new MainWindowImpl ("OMBRIX Wavorium", context.get(), libraryRepository.get(),
                                             fileListModel.get(), document.get(), player.get());
            mainWindow->quitRequested = [this] { ++quitRequests; };

            if (auto* mappings = context->commandManager.getKeyMappings())
                restoreKeyMappings (*mappings, context->settings);
        }

        return *mainWindow;
    }

    /** Closes the main window as shutdown does, if it is open. */
    void closeMainWindow()
    {
        if (mainWindow != nullptr)
            mainWindow->closeWindow();
    }

    juce::File getSettingsFile() const { return folder["settings.xml"]; }

    /** The settings file as written so far (saves pending changes first). */
    std::unique_ptr<juce::PropertiesFile> readSavedSettings()
    {
        if (context != nullptr)
            context->settings.saveIfNeeded();

        return std::make_unique<juce::PropertiesFile> (getSettingsFile(), AppContext::makeSettingsOptions());
    }

    TempFolder folder;
    std::unique_ptr<AppContext> context;
    TestAudioDevice* device = nullptr;
    std::unique_ptr<LibraryRepositoryImpl> libraryRepository;
    std::unique_ptr<FileListModelImpl> fileListModel;
    std::unique_ptr<WaveCutListDocumentImpl> document;
    std::unique_ptr<WaveCutListPlayerImpl> player;
    juce::Component::SafePointer<MainWindowImpl> mainWindow;
    int quitRequests = 0;

    JUCE_DECLARE_NON_COPYABLE (AppRig)
};
} // namespace testing_support
