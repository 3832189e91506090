#include "app/WVRApplication.h"
#include "app/AppSettingsFolder.h"
#include "app/AsyncProgressDialog.h"
#include "app/DeviceStateSettings.h"
#include "app/KeyMappingSettings.h"
#include "app/MainWindowImpl.h"
#include "app/ThumbnailCacheFile.h"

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

void WVRApplication::shutdown()
{
    if (context == nullptr)
        return;

    if (auto* mappings = context->commandManager.getKeyMappings())
        mappings->removeChangeListener (this);

    // A quit may come while a job runs: its completion callback must run before what it touches is deleted.
    AsyncProgressDialog::cancelAndWaitForAll();

    if (mainWindow != nullptr)
        mainWindow->closeWindow();

    destroyMainObjects();

    context->deviceManager.removeChangeListener (this);
    context->deviceManager.closeAudioDevice();

    writeThumbnailCacheFile (context->thumbnailCache, getThumbnailsFile());

    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
