#pragma once

#include "app/AppContext.h"
#include "library/LibraryRepository.h"

/** The library kept in the settings under "Library" (the list of roots only; the trees are rescanned
    from disk) and kept current through the notification hub. */
class LibraryRepositoryImpl : public LibraryRepository,
                              public AppNotificationCenter::NotificationListener
{
public:
    /** Reads "Library" from the settings and registers with the notification hub. */
    explicit LibraryRepositoryImpl (AppContext* context);

    /** Unregisters and writes "Library" (which every change of the roots writes too). */
    ~LibraryRepositoryImpl() override;

    const juce::OwnedArray<Node>& getFolders() const override;
    void clear() override;
    void refresh() override;
    bool canAddFolder (const juce::File& folder, juce::String* error) const override;
    bool addFolder (const juce::File& folder, juce::String* error) override;
    bool removeFolder (const juce::File& folder) override;
    bool moveFolder (int from, int to) override;
    bool isRootFolder (const juce::File& folder) const override;
    int indexOfFolder (const juce::File& folder) const override;
    bool createFolder (const juce::File& parent, const juce::String& name, juce::String* error = nullptr) override;
    bool renameFolder (const juce::File& from, const juce::File& to, juce::String* error = nullptr) override;
    bool deleteFolder (const juce::File& folder, bool toTrash, juce::String* error = nullptr) override;
    bool restoreFromXml (const juce::XmlElement* xml) override;
    std::unique_ptr<juce::XmlElement> createXml() const override;

    void filesCreated (const juce::Array<juce::File>& files) override;
    void filesDeleted (const juce::Array<juce::File>& files) override;
    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves) override;

private:
    void rootsChanged();
    void storeLibrary();

    AppContext* context;
    juce::OwnedArray<Node> roots;
    bool restoring = false;   // restoreFromXml adds what the settings already hold

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryRepositoryImpl)
};
