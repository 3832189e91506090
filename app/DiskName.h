#pragma once

#include <juce_core/juce_core.h>

/*  Names read from disk as bytes.

    The framework's text holds UTF-8. A name whose bytes are not valid UTF-8 (written by an older
    system in Latin-1 or a Windows code page) would decode into other characters; the framework is
    built with a patch (cmake/juce-patches/juce_core-utf8-invalid-bytes.patch) that reads each such
    byte as the character U+DC00 + byte and writes that character back as the byte. So the text of such a name
    keeps its bytes, different names stay different texts, and the name is recognised here and
    refused before a file call: it can only be shown with marks, and must be changed with another
    program.
*/
struct DiskName
{
    /** True for well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF and no
        sequence cut short. */
    static bool isUtf8 (const char* bytes, size_t size) noexcept;

    /** The text of a name or path given as bytes (up to the first zero byte): its characters, with
        each byte outside a valid sequence as U+DC00 + byte; the text's bytes are the name's. */
    static juce::String fromBytes (const char* bytes);
    static juce::String fromBytes (const char* bytes, size_t size);

    /** True when the text holds a name that is not valid UTF-8. */
    static bool isUnreadable (const juce::String& text) noexcept;
    static bool isUnreadable (const juce::File& file) noexcept { return isUnreadable (file.getFullPathName()); }

    /** The first of the files that isUnreadable, or juce::File() when there is none. */
    static juce::File firstUnreadable (const juce::Array<juce::File>& files);
    static juce::File firstUnreadable (const juce::StringArray& paths);

    /** The first entry below the folder, at any depth (links not followed), whose name is not valid
        UTF-8; juce::File() when there is none. */
    static juce::File firstUnreadableBelow (const juce::File& folder);

    /** The text to show: every byte outside a valid sequence becomes the replacement mark U+FFFD. */
    static juce::String shown (const juce::String& text);

    /** The refusal for a file whose path isUnreadable: names the first such name and its folder. */
    static juce::String refusal (const juce::File& file);
};
