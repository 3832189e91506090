/*
 * The libFuzzer entry point: a broken invariant is printed and aborts, which the fuzzer treats as
 * a finding.
 */
#include "fuzz/WavReaderFuzzCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto problem = checkWavReaderOnBytes (data, size);

    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "invariant broken: %s\n", problem.toRawUTF8());
        std::abort();
    }

    return 0;
}
