#pragma once

#include <juce_core/juce_core.h>

/*  Names read from disk as bytes.

    The framework's text holds UTF-8. A name whose bytes are not valid UTF-8 (written by an older
    system in Latin-1 or a Windows code page) decodes into other characters: a lead byte swallows the
    bytes after it, two names become one text, and a path built from that text names another file.
    Such a byte is carried here as the character U+DC00 + byte instead, which valid UTF-8 never
    gives: different names stay different texts, no text of a real name is reached, and every path
    that holds one is recognised and refused before a file call.
*/
struct DiskName
{
    /** True for well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF and no
        sequence cut short. */
    static bool isUtf8 (const char* bytes, size_t size) noexcept;

    /** The text of a name or path given as bytes (up to the first zero byte): valid UTF-8 as it is,
        else with each byte outside a valid sequence carried as U+DC00 + byte. */
    static juce::String fromBytes (const char* bytes);
    static juce::String fromBytes (const char* bytes, size_t size);

    /** True when the text cannot name a file on disk as it stands: it holds bytes that are not valid
        UTF-8, or bytes carried as above. */
    static bool isUnreadable (const juce::String& text) noexcept;
    static bool isUnreadable (const juce::File& file) noexcept { return isUnreadable (file.getFullPathName()); }

    /** The first of the files that isUnreadable, or juce::File() when there is none. */
    static juce::File firstUnreadable (const juce::Array<juce::File>& files);
    static juce::File firstUnreadable (const juce::StringArray& paths);

    /** The first entry below the folder, at any depth (links not followed), whose name is not valid
        UTF-8; juce::File() when there is none. The framework's own walks (a recursive delete) would
        turn such a name into another path. */
    static juce::File firstUnreadableBelow (const juce::File& folder);

    /** The text to show: every carried or invalid byte becomes the replacement mark U+FFFD. */
    static juce::String shown (const juce::String& text);

    /** The refusal for a file whose path isUnreadable: names the first such name and its folder. */
    static juce::String refusal (const juce::File& file);
};
