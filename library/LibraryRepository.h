#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** The library: the user's root folders, in the user's order, each with the tree of its subfolders as
    found on disk. Users re-read it when its change broadcast arrives; nodes and the array of roots are
    valid only until the next change. Message thread only. */
class LibraryRepository : public juce::ChangeBroadcaster
{
public:
    /** One folder of a tree; a node without parent is a root. */
    struct Node
    {
        Node* parent = nullptr;
        juce::File folder;
        juce::OwnedArray<Node> children;   // natural, case-insensitive order of the folder names

        JUCE_LEAK_DETECTOR (Node)
    };

    ~LibraryRepository() override = default;

    virtual const juce::OwnedArray<Node>& getFolders() const = 0;
    virtual void clear() = 0;
    virtual void refresh() = 0;
    virtual bool canAddFolder (const juce::File& folder, juce::String* error) const = 0;
    virtual bool addFolder (const juce::File& folder, juce::String* error) = 0;
    virtual bool removeFolder (const juce::File& folder) = 0;
    virtual bool moveFolder (int from, int to) = 0;
    virtual bool isRootFolder (const juce::File& folder) const = 0;
    virtual int indexOfFolder (const juce::File& folder) const = 0;

    /** The folder operations: on false, the sentence to show goes to `error` where given (the
        refusal of a path that holds a name that is not valid UTF-8, or what could not be done). */
    virtual bool createFolder (const juce::File& parent, const juce::String& name, juce::String* error = nullptr) = 0;
    virtual bool renameFolder (const juce::File& from, const juce::File& to, juce::String* error = nullptr) = 0;
    virtual bool deleteFolder (const juce::File& folder, bool toTrash, juce::String* error = nullptr) = 0;

    virtual bool restoreFromXml (const juce::XmlElement* xml) = 0;
    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;

    /** Scans a folder and all its subfolders (directories only, hidden ones skipped) into a new node
        without parent. A directory link whose real target is already on the way down from the root
        (or above it) is listed but not entered, so link loops end. */
    static std::unique_ptr<Node> buildNode (const juce::File& folder);

    /** The node of the folder among the roots and their trees, or null. */
    static Node* findNode (const juce::OwnedArray<Node>& roots, const juce::File& folder);
};
