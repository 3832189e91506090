#include "app/WVRApplication.h"
#include "app/AppSettingsFolder.h"
#include "app/AsyncProgressDialog.h"
#include "app/DeviceStateSettings.h"
#include "app/ErrorBox.h"
#include "app/KeyMappingSettings.h"
#include "app/MainWindowImpl.h"
#include "app/ThumbnailCacheFile.h"
#include "app/XConnectionLoss.h"

WVRApplication::WVRApplication() = default;

WVRApplication::~WVRApplication() = default;

const char* const WVRApplication::productName = "OMBRIX Wavorium";
const char* const WVRApplication::productVersion = "1.0.0.11";

const juce::String WVRApplication::getApplicationName()    { return productName; }
const juce::String WVRApplication::getApplicationVersion() { return productVersion; }
bool WVRApplication::moreThanOneInstanceAllowed()          { return false; }
void WVRApplication::anotherInstanceStarted (const juce::String&) {}

juce::File WVRApplication::getThumbnailsFile() const
{
    return getAppSettingsFolder().getChildFile ("thumbnails.dat");
}

void WVRApplication::initialise (const juce::String&)
{
    // Caught from the start: a shutdown request during start-up quits once the message loop runs.
    systemQuitRequests = std::make_unique<SystemQuitRequests> ([this] { quitAtTheSystemsRequest(); });

    // The single-instance lock is held: what a killed run left in the temporary folder is no one's.
    tempFolderCleaner = std::make_unique<WaveTempFolderCleaner>();

    auto folder = getAppSettingsFolder();
    folder.createDirectory();

    context.reset();
    context = std::make_unique<AppContext> (folder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions(), 1024);

    AppContext::registerAudioFormats (context->formatManager);

    readThumbnailCacheFile (context->thumbnailCache, getThumbnailsFile());

    openAudioDevice (context->deviceManager, context->settings);

    context->deviceManager.addChangeListener (this);

    juce::Desktop::getInstance().setDefaultLookAndFeel (&context->lookAndFeel);
    context->lookAndFeel.setColourScheme (context->settings.getIntValue ("ColourScheme", 0));

    tooltipWindow.setOpaque (false);

    createMainObjects();

    mainWindow = new MainWindowImpl (getApplicationName(), context.get(), libraryRepository.get(), fileListModel.get(),
                                    document.get(), player.get());

    setUpKeyMappings();

    // Settings that could not be read went aside, and the program runs on defaults: the user is told.
    if (const auto& problem = context->settings.getOpeningProblem(); problem.isNotEmpty())
        showErrorBox (problem);

    // At logout the X connection closes: the framework stops the message loop, and the quit path runs.
    keepRunningWhenTheXConnectionCloses();
}

void WVRApplication::createMainObjects()
{
    // In this order: library repository, file list model, editor document, player.
    libraryRepository = std::make_unique<LibraryRepositoryImpl> (context.get());
    fileListModel = std::make_unique<FileListModelImpl> (context.get());
    document = std::make_unique<WaveCutListDocumentImpl> (context.get());
    player = std::make_unique<WaveCutListPlayerImpl> (context.get(), document.get());
}

void WVRApplication::destroyMainObjects()
{
    // In this order: player, document, file list model, library repository. The player takes its
    // callback off the device, which closes later.
    player.reset();
    document.reset();
    fileListModel.reset();
    libraryRepository.reset();
}

void WVRApplication::setUpKeyMappings()
{
    auto* mappings = context->commandManager.getKeyMappings();

    if (mappings == nullptr)
        return;

    restoreKeyMappings (*mappings, context->settings);
    mappings->addChangeListener (this);
}

void WVRApplication::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (context == nullptr)
        return;

    if (auto* mappings = context->commandManager.getKeyMappings(); source == mappings)
    {
        storeKeyMappings (*mappings, context->settings);
    }
    else if (source == &context->deviceManager)
    {
        storeDeviceState (context->deviceManager, context->settings);
    }
}

void WVRApplication::systemRequestedQuit()
{
    // Until the editor document exists there is nothing to save.
    if (document == nullptr)
    {
        quit();
        return;
    }

    // Only a saved, unchanged or discarded document lets the quit go on.
    document->saveIfNeededAsync ([] (juce::FileBasedDocument::SaveResult result)
    {
        if (result == juce::FileBasedDocument::savedOk)
            juce::MessageManager::callAsync ([] { juce::JUCEApplicationBase::quit(); });
    });
}

void WVRApplication::quitAtTheSystemsRequest()
{
    // The machine shuts down or the session ends: nobody can be asked any more. The shutdown steps
    // still write the settings, the library and the thumbnail cache; an edited document's changes
    // are dropped with its temporary copy, and the recording itself was never touched.
    quit();
}

void WVRApplication::closeMainWindow()
{
    if (! hasTheXConnectionClosed())
    {
        mainWindow->closeWindow();
        return;
    }

    // With the X connection gone the window's sizes read as nothing, and the framework has already
    // laid the window out to that: what the window and its panes store as they close would be
    // nonsense, so the states stored before stay.
    const auto before = context->settings.getAllProperties();
    mainWindow->closeWindow();
    const auto after = context->settings.getAllProperties();

    for (const auto& key : after.getAllKeys())
    {
        if (! before.containsKey (key))
            context->settings.removeValue (key);
        else if (before[key] != after[key])
            context->settings.setValue (key, before[key]);
    }
}

void WVRApplication::dismissOpenDialogs()
{
    // A quit at the system's request (or with the X connection gone) comes with dialogs still open:
    // a file chooser, a question. Each is dismissed as if cancelled and its callback runs now, while
    // what it touches still exists; left open, the framework would delete a file chooser's box it
    // does not own as it shuts down. The manager finishes dismissed dialogs in its update, which
    // no turn of the message loop runs any more; its own class names it for calling here.
    struct Finisher : juce::ModalComponentManager
    {
        using juce::ModalComponentManager::handleAsyncUpdate;
    };

    if (auto* modals = juce::ModalComponentManager::getInstanceWithoutCreating(); modals != nullptr && modals->cancelAllModalComponents())
        (modals->*(&Finisher::handleAsyncUpdate))();
}

void WVRApplication::shutdown()
{
    if (context == nullptr)
        return;

    if (auto* mappings = context->commandManager.getKeyMappings())
        mappings->removeChangeListener (this);

    // A quit may come while a job runs: its completion callback must run before what it touches is
    // deleted. Only then are the other dialogs dismissed (the progress dialogs are gone by then, and
    // are never finished before their job); a dismissed dialog's callback may start a job of its own.
    AsyncProgressDialog::cancelAndWaitForAll();
    dismissOpenDialogs();
    AsyncProgressDialog::cancelAndWaitForAll();

    if (mainWindow != nullptr)
        closeMainWindow();

    destroyMainObjects();

    context->deviceManager.removeChangeListener (this);
    context->deviceManager.closeAudioDevice();

    writeThumbnailCacheFile (context->thumbnailCache, getThumbnailsFile());

    tempFolderCleaner.reset();

    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
