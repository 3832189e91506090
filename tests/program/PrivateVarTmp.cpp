#include "program/PrivateVarTmp.h"

#include <sched.h>
#include <sys/mount.h>

namespace program_test
{
namespace
{
bool enterPrivateVarTmp()
{
    if (unshare (CLONE_NEWNS) != 0)
        return false;

    // Without this a mount below would show in the namespace the process came from.
    if (mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;

    return mount ("wavorium-test", "/var/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
}

// Before main(): no thread, no X server, no temporary folder exists yet.
const bool privateVarTmp = enterPrivateVarTmp();
} // namespace

bool hasPrivateVarTmp()
{
    return privateVarTmp;
}
} // namespace program_test
