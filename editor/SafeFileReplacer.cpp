/*
 * Gives each target path a hidden new file beside its resolved target, and renames the new files
 * over the targets only on commit. The calls go in order: createNewFiles fills members, the caller
 * takes, writes and closes each stream, and then commit checks them, links backups of existing
 * targets, renames and syncs the folders. discard runs on refusal, on failure and on destruction,
 * and unlinks every new file still named by a member.
 */
#include "editor/SafeFileReplacer.h"
#include "app/DiskName.h"
#include "app/SafeFileOperations.h"
#include "app/FolderChild.h"
#include "editor/WaveTempFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SafeFileReplacer::SafeFileReplacer (const juce::StringArray& paths) : targetPaths (paths) {}

SafeFileReplacer::~SafeFileReplacer()
{
    if (! committed)
        discard();
}

juce::File SafeFileReplacer::resolveTarget (const juce::String& path)
{
    // Replacing a link would leave the file it points to unchanged: write that file instead.
    char resolved[PATH_MAX];
    struct stat info {};

    // lstat sees the link itself, and realpath follows the whole chain; a dangling link, where
    // realpath fails, falls through to the path as given.
    if (::lstat (path.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode)
        && ::realpath (path.toRawUTF8(), resolved) != nullptr)
        return juce::File::createFileWithoutCheckingPath (DiskName::fromBytes (resolved));

    return juce::File (path);
}

juce::File SafeFileReplacer::makeSiblingName (const juce::File& target, const juce::String& tag)
{
    // Hidden, and ending in neither the target's extension nor an audio one, so no listing picks
    // up a half-written file as a recording.
    const auto number = (juce::uint32) WaveTempFolder::getThreadRandom().nextInt();

    // Room for the additions within the file system's 255-byte name limit.
    auto name = target.getFileName();
    // The additions take 23 bytes with a 12-byte tag (three dots, eight hex digits and the tag),
    // so a name trimmed to 200 bytes stays within 223.
    while (name.getNumBytesAsUTF8() > 200)
        name = name.dropLastCharacters (1);

    // The uint32 cast keeps a negative draw to eight digits: -1 prints as ffffffff, and 255 is
    // padded to 000000ff.
    return siblingFile (target, "." + name + "."
                                    + juce::String::toHexString ((juce::int64) number).paddedLeft ('0', 8)
                                    + "." + tag);
}

bool SafeFileReplacer::createNewFiles (juce::String* refusal)
{
    // Clearing first lets a second call start over, deleting any new files an earlier call left.
    discard();

    for (const auto& path : targetPaths)
    {
        Member m;
        m.target = resolveTarget (path);
        const auto targetPath = m.target.getFullPathName();

        // A path that is not valid UTF-8 (the link's target, say) would be written as another file.
        if (! namesAreText (checkNameIsText (m.target, false), refusal))
        {
            discard();
            return false;
        }

        // Two paths resolving to one file would have two new files renamed onto one target, the
        // second replacing the first, so the set is refused.
        for (const auto& other : members)
        {
            if (other.target == m.target)
            {
                discard();
                return false;
            }
        }

        struct stat info {};
        mode_t mode = 0666;   // the umask applies to new targets, as for any new file

        if (::stat (targetPath.toRawUTF8(), &info) == 0)
        {
            if (! S_ISREG (info.st_mode) || ::access (targetPath.toRawUTF8(), W_OK) != 0)
            {
                discard();
                return false;
            }

            m.targetExisted = true;
        }
        else if (errno != ENOENT || ! m.target.getParentDirectory().isDirectory())
        {
            discard();
            return false;
        }

        // Only a taken name (EEXIST) earns another of the 100 tries; any other failure ends the
        // loop without a stream.
        for (int attempt = 0; attempt < 100 && m.stream == nullptr; ++attempt)
        {
            m.newFile = makeSiblingName (m.target, "wavorium-new");
            m.stream = CheckedFileOutputStream::createExclusive (m.newFile, m.targetExisted ? 0600 : mode, true);

            if (m.stream == nullptr && errno != EEXIST)
                break;
        }

        if (m.stream == nullptr)
        {
            discard();
            return false;
        }

        if (m.targetExisted)
        {
            // The replaced file keeps its owner where allowed, and its permission bits.
            const int fd = m.stream->getFileDescriptor();

            // The result is ignored: where changing the owner is not permitted, the new file keeps
            // the writer's ownership.
            if (info.st_uid != ::geteuid() || info.st_gid != ::getegid())
                (void) ::fchown (fd, info.st_uid, info.st_gid);

            // The member is pushed first so that discard unlinks its already-created new file too.
            if (::fchmod (fd, info.st_mode & 07777) != 0)
            {
                members.push_back (std::move (m));
                discard();
                return false;
            }
        }

        // The shared status still reports closing and failure after the caller has taken the
        // stream.
        m.status = m.stream->getStatus();
        members.push_back (std::move (m));
    }

    return ! members.empty();
}

juce::File SafeFileReplacer::getNewFile (int index) const
{
    return juce::isPositiveAndBelow (index, (int) members.size()) ? members[(size_t) index].newFile : juce::File();
}

juce::File SafeFileReplacer::getTarget (int index) const
{
    return juce::isPositiveAndBelow (index, (int) members.size()) ? members[(size_t) index].target : juce::File();
}

std::unique_ptr<CheckedFileOutputStream> SafeFileReplacer::takeStream (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) members.size()))
        return {};

    return std::move (members[(size_t) index].stream);
}

bool SafeFileReplacer::allStreamsClosedCleanly() const
{
    for (const auto& m : members)
        if (m.stream != nullptr || m.status == nullptr || ! m.status->closed || m.status->failed)
            return false;

    return ! members.empty();
}

void SafeFileReplacer::syncFolders() const
{
    juce::StringArray done;

    for (const auto& m : members)
    {
        const auto folder = m.target.getParentDirectory().getFullPathName();

        if (done.contains (folder))
            continue;

        done.add (folder);
        const int fd = ::open (folder.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd >= 0)
        {
            (void) ::fsync (fd);
            ::close (fd);
        }
    }
}

bool SafeFileReplacer::commit()
{
    if (committed || ! allStreamsClosedCleanly())
        return false;

    // A second link to each old target lets a failed rename later in a set put the earlier
    // members back. File systems without links still get the one-by-one replacement.
    for (auto& m : members)
    {
        if (! m.targetExisted)
            continue;

        // Any link failure other than a taken name, such as on a file system without hard links,
        // leaves that member without a backup.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto candidate = makeSiblingName (m.target, "wavorium-old");

            if (::link (m.target.getFullPathName().toRawUTF8(), candidate.getFullPathName().toRawUTF8()) == 0)
            {
                m.backup = candidate;
                break;
            }

            if (errno != EEXIST)
                break;
        }
    }

    size_t replaced = 0;

    // Renames stop at the first failure; with three members and the third rename failing, replaced
    // is 2.
    for (; replaced < members.size(); ++replaced)
    {
        auto& m = members[replaced];

        if (::rename (m.newFile.getFullPathName().toRawUTF8(), m.target.getFullPathName().toRawUTF8()) != 0)
            break;
    }

    if (replaced < members.size())
    {
        // Members 0 and 1 of that example are put back by renaming each backup link over its
        // target; a target that did not exist before is deleted.
        for (size_t i = 0; i < replaced; ++i)
        {
            auto& m = members[i];

            if (m.backup != juce::File())
                ::rename (m.backup.getFullPathName().toRawUTF8(), m.target.getFullPathName().toRawUTF8());
            else if (! m.targetExisted)
                m.target.deleteFile();
        }

        // A backup renamed back is already gone; for a member never replaced the backup is a spare
        // link, and removing it leaves the target untouched.
        for (auto& m : members)
            if (m.backup != juce::File())
                ::unlink (m.backup.getFullPathName().toRawUTF8());

        for (size_t i = replaced; i < members.size(); ++i)
            members[i].newFile.deleteFile();

        // With members cleared, discard and the destructor find nothing left, and commit cannot
        // pass again.
        members.clear();
        return false;
    }

    for (auto& m : members)
        if (m.backup != juce::File())
            ::unlink (m.backup.getFullPathName().toRawUTF8());

    // The folders are synced after every rename, so the renamed entries reach the disk.
    syncFolders();
    committed = true;
    return true;
}

void SafeFileReplacer::discard()
{
    for (auto& m : members)
    {
        m.stream.reset();

        if (m.newFile != juce::File())
            ::unlink (m.newFile.getFullPathName().toRawUTF8());
    }

    members.clear();
}
