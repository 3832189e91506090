/*
 * Checks names read from disk as raw bytes for UTF-8 validity, and turns them into text, refusal
 * messages and display strings. validSequenceAt is the single decoding step. isUtf8 walks a byte
 * range with it, isUnreadable applies it to a text's own stored bytes, and shown uses it to keep
 * valid sequences and mark every other byte. firstUnreadableBelow walks a folder tree with the
 * POSIX directory calls. refusal splits a path at '/' to find the first failing component.
 */
#include "app/DiskName.h"

#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
/** The length of the valid UTF-8 sequence at bytes [0, size), or 0 when none starts there. */
size_t validSequenceAt (const unsigned char* s, size_t size) noexcept
{
    // Callers always pass a size of at least 1, because s[0] is read before size is checked.
    const auto b = s[0];

    if (b < 0x80)
        return 1;

    size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;   // the second byte's range, narrowed against overlongs and surrogates

    // Bytes 0xc0 and 0xc1 fall to the final else, since they could only begin overlong two-byte
    // forms. For example, 0xe0 0x9f 0x80 fails below because 0x9f is under the narrowed low of
    // 0xa0.
    if (b >= 0xc2 && b <= 0xdf)      { length = 2; }
    else if (b == 0xe0)              { length = 3; low = 0xa0; }
    else if (b == 0xed)              { length = 3; high = 0x9f; }
    else if (b >= 0xe1 && b <= 0xef) { length = 3; }
    else if (b == 0xf0)              { length = 4; low = 0x90; }
    else if (b >= 0xf1 && b <= 0xf3) { length = 4; }
    else if (b == 0xf4)              { length = 4; high = 0x8f; }
    else                             return 0;

    // A sequence cut off by the end of the range counts as invalid, not as a shorter one.
    if (size < length || s[1] < low || s[1] > high)
        return 0;

    // Only the bytes after the second need the plain 10xxxxxx continuation test; the second byte
    // was already checked against the narrowed range.
    for (size_t i = 2; i < length; ++i)
        if ((s[i] & 0xc0) != 0x80)
            return 0;

    return length;
}

/** The text's bytes as the framework holds them, which are the name's own. */
std::pair<const unsigned char*, size_t> rawBytes (const juce::String& text) noexcept
{
    const auto* raw = text.toRawUTF8();
    // strlen stops at the first zero byte, so a text holding U+0000 is measured only up to it.
    return { reinterpret_cast<const unsigned char*> (raw), std::strlen (raw) };
}

} // namespace

bool DiskName::isUtf8 (const char* bytes, size_t size) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (bytes);

    for (size_t i = 0; i < size;)
    {
        // Each step advances by a whole sequence, so a continuation byte is never taken as the
        // start of one.
        const auto length = validSequenceAt (s + i, size - i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

juce::String DiskName::fromBytes (const char* bytes)
{
    // A null pointer gives the empty text instead of being passed to strlen.
    return bytes == nullptr ? juce::String() : fromBytes (bytes, std::strlen (bytes));
}

juce::String DiskName::fromBytes (const char* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return {};

    // The end pointer bounds the decoding, so exactly size bytes are read.
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size));
}

bool DiskName::isUnreadable (const juce::String& text) noexcept
{
    const auto [bytes, size] = rawBytes (text);
    // Checks the text's stored UTF-8 bytes rather than its decoded characters.
    return ! isUtf8 (reinterpret_cast<const char*> (bytes), size);
}

juce::File DiskName::firstUnreadable (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
        if (isUnreadable (file))
            return file;

    return {};
}

juce::File DiskName::firstUnreadable (const juce::StringArray& paths)
{
    for (const auto& path : paths)
        if (isUnreadable (path))
            return juce::File::createFileWithoutCheckingPath (path);

    return {};
}

juce::File DiskName::firstUnreadableBelow (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    // An empty or unreadable folder path gives no result and is never opened.
    if (path.isEmpty() || isUnreadable (path))
        return {};

    DIR* dir = ::opendir (path.toRawUTF8());

    if (dir == nullptr)
        return {};

    juce::File found;
    juce::Array<juce::File> subfolders;   // entered once this folder is closed, so few stay open

    while (auto* entry = ::readdir (dir))
    {
        const auto* name = entry->d_name;

        // Skipping the self and parent entries keeps the walk from climbing back up or looping.
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        // The child path is built before the check, so an unreadable entry is returned by its full
        // path. A folder path that already ends in '/', as the root does, does not get a second
        // one.
        const auto child = juce::File::createFileWithoutCheckingPath ((path.endsWithChar ('/') ? path : path + "/") + fromBytes (name));

        // The raw entry name is checked, not the joined text.
        if (! isUtf8 (name, std::strlen (name)))
        {
            found = child;
            break;
        }

        struct stat info {};
        // When the file system does not report the entry type, fstatat on the open directory
        // decides it without following a link, so a link to a folder is not entered.
        const auto isFolder = entry->d_type == DT_DIR
                           || (entry->d_type == DT_UNKNOWN && ::fstatat (::dirfd (dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0
                               && S_ISDIR (info.st_mode));

        if (isFolder)
            subfolders.add (child);
    }

    ::closedir (dir);

    // Subfolders are searched depth first in readdir order, and the search stops at the first
    // find. An unreadable entry in this folder itself skips the subfolders entirely, because found
    // is already set.
    for (int i = 0; i < subfolders.size() && found == juce::File(); ++i)
        found = firstUnreadableBelow (subfolders.getReference (i));

    return found;
}

juce::String DiskName::shown (const juce::String& text)
{
    if (! isUnreadable (text))
        return text;

    std::string marked;
    const auto [bytes, size] = rawBytes (text);

    // Walks the bytes like isUtf8, but on a failure it advances one byte, so each invalid byte
    // gets its own mark. For example, 'a', 0xff, 'b' gives a, mark, b.
    for (size_t i = 0; i < size;)
    {
        if (const auto length = validSequenceAt (bytes + i, size - i); length > 0)
        {
            marked.append (reinterpret_cast<const char*> (bytes + i), length);
            i += length;
        }
        else
        {
            marked += "\xef\xbf\xbd";   // U+FFFD
            ++i;
        }
    }

    return juce::String::fromUTF8 (marked.data(), (int) marked.size());
}

juce::String DiskName::refusal (const juce::File& file)
{
    // The outermost name that is not valid UTF-8: the one to change.
    const auto path = file.getFullPathName();
    juce::String folder, name;
    int start = 0;

    // The test start <= length lets the part after the final '/' be examined. The leading '/'
    // yields an empty first part, which is readable.
    while (start <= path.length())
    {
        auto end = path.indexOfChar (start, '/');

        if (end < 0)
            end = path.length();

        const auto part = path.substring (start, end);

        if (isUnreadable (part))
        {
            // A failing part right after the leading '/' has start 1, and its folder is the root.
            // For "/a/X" with X unreadable, start is 3 and the folder is "/a".
            folder = start > 1 ? path.substring (0, start - 1) : juce::String ("/");
            name = part;
            break;
        }

        start = end + 1;
    }

    // When no single component fails, the whole path is named.
    if (name.isEmpty())
        name = path;

    return "The name " + shown (name).quoted() + " in the folder " + shown (folder).quoted()
         + " is not valid UTF-8. Change it with another program first.";
}
