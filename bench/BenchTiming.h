#pragma once

#include <chrono>

/** Wall-clock seconds from the given start until now. */
inline double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
