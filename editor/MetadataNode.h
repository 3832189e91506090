#pragma once

#include <juce_core/juce_core.h>

/** The editor document's window onto the open recording's metadata: reads values, changes them as
    undoable actions in the document's undo history and tells its listeners what changed.
    Keys compare ignoring case. Message thread only. */
class MetadataNode
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** An empty key means that any value may have changed (a load, an undo or a redo). */
        virtual void metadataChanged (MetadataNode*, const juce::String& /*key*/) {}
    };

    virtual ~MetadataNode() = default;

    /** Null and a listener already present are ignored. */
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;

    /** True once a recording's metadata has been taken over; false after a reset. */
    virtual bool isLoaded() const = 0;

    /** The value under the key, or an empty text when the key is absent. */
    virtual juce::String getValue (const juce::String& key) const = 0;

    /** Sets the value as one undoable step. True when the value is set (or already was); false when
        the undo manager refused the action, in which case nothing changed. */
    virtual bool setValue (const juce::String& key, const juce::String& value) = 0;
};

/** The key of the BWF time reference: the recording's first sample as a sample count since midnight. */
inline constexpr const char* bwfTimeReferenceKey = "bwav time reference";

/** The time reference parsed like a signed 64-bit decimal (leading white space and a sign allowed,
    parsing stops at the first other character, no digits give 0, values out of range saturate);
    0 when the key is absent. */
juce::int64 getBwfTimeReference (const MetadataNode& node);

/** The same parse for any text. */
juce::int64 parseBwfTimeReference (const juce::String& text);
