/*
 * Declares the application object. It owns the quit-signal catcher, the temporary-folder cleaner,
 * the shared context and the four main objects, and it listens to the key mappings and the audio
 * device to store their changes in the settings. initialise builds the objects; shutdown destroys
 * the main objects before the context they were given.
 */
#pragma once

#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "app/AppTooltipWindow.h"
#include "app/SystemQuitRequests.h"
#include "editor/WaveCutListDocumentImpl.h"
#include "editor/WaveCutListPlayerImpl.h"
#include "editor/WaveTempFolderCleaner.h"
#include "library/FileListModelImpl.h"
#include "library/LibraryRepositoryImpl.h"

#include <memory>

/** The application object: owns the services and the main objects, runs start-up and shutdown. */
class WVRApplication : public juce::JUCEApplication,
                       public juce::ChangeListener
{
public:
    WVRApplication();
    ~WVRApplication() override;

    /** The name and version the application reports; the About box shows them too. */
    static const char* const productName;
    static const char* const productVersion;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    /* Quits without asking to save, unlike systemRequestedQuit. */
    void quitAtTheSystemsRequest();
    void closeMainWindow();
    void dismissOpenDialogs();
    void createMainObjects();
    void destroyMainObjects();
    void setUpKeyMappings();
    juce::File getThumbnailsFile() const;

    /* Declared first, so it is destroyed last and the signals keep this object's handling until
       every other member is gone. */
    std::unique_ptr<SystemQuitRequests> systemQuitRequests;
    std::unique_ptr<WaveTempFolderCleaner> tempFolderCleaner;
    /* Declared before the main objects, which hold context.get(): member destruction runs in
       reverse, so they go first. */
    std::unique_ptr<AppContext> context;
    std::unique_ptr<LibraryRepositoryImpl> libraryRepository;
    std::unique_ptr<FileListModelImpl> fileListModel;
    std::unique_ptr<WaveCutListDocumentImpl> document;
    std::unique_ptr<WaveCutListPlayerImpl> player;
    /* Becomes null once the window component is deleted, which shutdown checks before closing it. */
    juce::Component::SafePointer<MainWindow> mainWindow;
    AppTooltipWindow tooltipWindow { 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WVRApplication)
};
