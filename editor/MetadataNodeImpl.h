#pragma once

#include "editor/MetadataNode.h"

#include <functional>

class WaveCutListDocument;

/** The metadata node embedded in the editor document, which lends it its undo history and its map. */
class MetadataNodeImpl : public MetadataNode
{
public:
    MetadataNodeImpl (WaveCutListDocument& document, juce::StringPairArray& metadata);
    ~MetadataNodeImpl() override;

    void addListener (Listener* listener) override;
    void removeListener (Listener* listener) override;
    bool isLoaded() const override { return loaded; }
    juce::String getValue (const juce::String& key) const override;
    bool setValue (const juce::String& key, const juce::String& value) override;

    /** Tells every listener that any value may have changed (empty key). */
    void notifyListeners();

    void setLoaded (bool isNowLoaded) noexcept { loaded = isNowLoaded; }

    /** Called after every successful set; the document marks itself changed through it. */
    std::function<void()> onChange;

    /** Called inside the set's transaction once the value is set, with whether the key existed and
        what it held before: the document makes the same change in a set's other members. */
    std::function<void (const juce::String& key, bool existed, const juce::String& oldValue,
                        const juce::String& newValue)> onValueSet;

private:
    void callListeners (const juce::String& key);

    WaveCutListDocument& document;
    juce::StringPairArray& metadata;
    juce::ListenerList<Listener> listeners;
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetadataNodeImpl)
};
