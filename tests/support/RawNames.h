#pragma once

#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace raw_names
{
/** Paths as bytes: names that are not valid UTF-8 cannot pass through the framework's text. */
inline std::string bytesOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

/** The bytes as the framework's text holds them when it is built from them without a check (a drop's
    path, a chooser's answer): the bytes kept as they are, whatever they decode into. */
inline juce::String heldAsText (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

inline bool writeFile (const std::string& path, const std::string& content)
{
    const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);

    if (fd < 0)
        return false;

    const auto ok = ::write (fd, content.data(), content.size()) == (ssize_t) content.size();
    return ::close (fd) == 0 && ok;
}

inline bool makeFolder (const std::string& path) { return ::mkdir (path.c_str(), 0755) == 0; }

inline bool exists (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0;
}

inline std::string readFile (const std::string& path)
{
    std::string content;

    if (auto* f = std::fopen (path.c_str(), "rb"))
    {
        char buffer[4096];

        for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), f)) > 0;)
            content.append (buffer, n);

        std::fclose (f);
    }

    return content;
}

/** The names in a folder, as bytes, sorted. */
inline std::vector<std::string> namesIn (const std::string& folder)
{
    std::vector<std::string> names;

    if (DIR* dir = ::opendir (folder.c_str()))
    {
        while (auto* entry = ::readdir (dir))
            if (std::string (entry->d_name) != "." && std::string (entry->d_name) != "..")
                names.emplace_back (entry->d_name);

        ::closedir (dir);
    }

    std::sort (names.begin(), names.end());
    return names;
}

/** Every file below the folder by relative path (bytes) with its content. */
inline std::map<std::string, std::string> snapshot (const std::string& folder, const std::string& prefix = {})
{
    std::map<std::string, std::string> files;

    for (const auto& name : namesIn (folder))
    {
        const auto path = folder + "/" + name;
        struct stat info {};

        if (::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode))
        {
            files[prefix + name + "/"] = {};

            for (auto& [p, c] : snapshot (path, prefix + name + "/"))
                files[p] = c;
        }
        else
        {
            files[prefix + name] = readFile (path);
        }
    }

    return files;
}

/** Removes a tree by its bytes, links never followed (the framework's recursive delete would turn
    such names into other paths). */
inline void removeTree (const std::string& path)
{
    struct stat info {};

    if (::lstat (path.c_str(), &info) != 0)
        return;

    if (S_ISDIR (info.st_mode))
    {
        ::chmod (path.c_str(), 0700);

        for (const auto& name : namesIn (path))
            removeTree (path + "/" + name);

        ::rmdir (path.c_str());
    }
    else
    {
        ::unlink (path.c_str());
    }
}

/** Removes what a folder holds by its bytes when the scope ends, so that a folder holding names
    that are not valid UTF-8 is empty before the framework deletes it. */
class ScopedRawCleanup
{
public:
    explicit ScopedRawCleanup (const juce::File& folderToUse) : folder (bytesOf (folderToUse)) {}

    ~ScopedRawCleanup()
    {
        for (const auto& name : namesIn (folder))
            removeTree (folder + "/" + name);
    }

private:
    const std::string folder;
    JUCE_DECLARE_NON_COPYABLE (ScopedRawCleanup)
};

/** A temporary folder whose contents are removed by their bytes before the folder goes. */
class RawTempFolder
{
public:
    RawTempFolder() = default;

    const juce::File& getFolder() const noexcept { return temp.getFolder(); }
    std::string path() const { return bytesOf (temp.getFolder()); }

private:
    testing_support::TempFolder temp;
    ScopedRawCleanup cleanup { temp.getFolder() };
    JUCE_DECLARE_NON_COPYABLE (RawTempFolder)
};
} // namespace raw_names
