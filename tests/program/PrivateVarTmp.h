#pragma once

namespace program_test
{
/** Whether this test process and every process it starts see a /var/tmp of their own (an empty
    tmpfs in a mount namespace of their own), made before main() runs where the system lets it (as
    root). The program's single-instance lock and temporary folders, and the tests' own folders,
    live there; so program tests can run side by side, and what one leaves goes with it. */
bool hasPrivateVarTmp();
} // namespace program_test
