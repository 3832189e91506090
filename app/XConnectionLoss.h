#pragma once

/** At logout the X server goes away. Xlib then ends the process from inside whichever call found the
    connection gone, just after the framework's handler asked the message loop to stop; here Xlib
    returns instead (its calls on the dead connection return at once from then on), so that stop runs
    the program's quit path. Needs an Xlib with XSetIOErrorExitHandler (1.7 and later); without one, or
    before the framework has opened its connection, nothing changes. Message thread. */
void keepRunningWhenTheXConnectionCloses();

/** True once the X connection was found closed: window sizes read from it since then are nothing. */
bool hasTheXConnectionClosed();
