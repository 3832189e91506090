#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define WAVORIUM_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define WAVORIUM_ALLOCATION_HOOKS 1
 #endif
#endif
#ifndef WAVORIUM_ALLOCATION_HOOKS
 #define WAVORIUM_ALLOCATION_HOOKS 0
#endif

#if WAVORIUM_ALLOCATION_HOOKS
// The sanitizer runtimes call these hooks on every allocation and release, operator new included.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                         void (*freeHook) (const volatile void*));
#endif

namespace testing_support
{
/** Counts the allocations and releases the calling thread makes inside allocationsDuring(). Works
    in the sanitizer builds only: install() says whether it does. */
struct AllocationCounter
{
    static inline thread_local bool counting = false;
    static inline thread_local long count = 0;

    static bool install()
    {
       #if WAVORIUM_ALLOCATION_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks (
            [] (const volatile void*, size_t) { if (counting) ++count; },
            [] (const volatile void* p) { if (counting && p != nullptr) ++count; }) != 0;
        return installed;
       #else
        return false;
       #endif
    }

    template <typename Fn>
    static long allocationsDuring (Fn&& fn)
    {
        count = 0;
        counting = true;
        fn();
        counting = false;
        return count;
    }
};
} // namespace testing_support
