#pragma once

#include "editor/CheckedFileOutputStream.h"

#include <vector>

/** Writes a set of files without ever losing what they held before.

    Each target gets a new file beside it (same folder, so a rename can replace it), created
    exclusively with the target's permission bits. Only when every new file has been written,
    checked and closed does commit() rename them over their targets, every member of a set; a
    failed rename puts back the members already replaced where the file system allows it. Until
    then, and whenever the replacement is abandoned or fails, the new files are deleted and the
    targets are left exactly as they were. A target that is a link is resolved: the file it points
    to is the one replaced. */
class SafeFileReplacer
{
public:
    explicit SafeFileReplacer (const juce::StringArray& targetPaths);

    /** Deletes every new file that was not committed. */
    ~SafeFileReplacer();

    /** Checks the targets and creates a new file beside each; false (with nothing left behind) when
        a target cannot be written: a missing folder, a folder or read-only file in its place, or a
        folder that refuses new files. A target (a link's own target too) whose path holds a name that
        is not valid UTF-8 is refused, and the refusal (checkNameIsText) goes to `refusal` where given. */
    bool createNewFiles (juce::String* refusal = nullptr);

    int getNumFiles() const noexcept { return (int) members.size(); }

    /** The new file written in place of target i, and its stream (until taken). */
    juce::File getNewFile (int index) const;
    std::unique_ptr<CheckedFileOutputStream> takeStream (int index);

    /** The resolved path that target i stands for. */
    juce::File getTarget (int index) const;

    /** True when every stream has been closed without any failure. */
    bool allStreamsClosedCleanly() const;

    /** Renames every new file over its target. False when a rename failed; the targets are then
        restored as far as possible and the new files deleted. */
    bool commit();

    /** Deletes the new files; the targets stay as they were. */
    void discard();

private:
    struct Member
    {
        juce::File target;        // resolved
        juce::File newFile;
        juce::File backup;        // a second link to the old target while committing
        bool targetExisted = false;
        std::unique_ptr<CheckedFileOutputStream> stream;
        std::shared_ptr<const CheckedFileOutputStream::Status> status;
    };

    static juce::File resolveTarget (const juce::String& path);
    static juce::File makeSiblingName (const juce::File& target, const juce::String& tag);
    void syncFolders() const;

    juce::StringArray targetPaths;
    std::vector<Member> members;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeFileReplacer)
};
