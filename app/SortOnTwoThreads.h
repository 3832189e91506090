#pragma once

#include <algorithm>
#include <future>
#include <iterator>
#include <system_error>

namespace sort_detail
{
/** Sorts each half with sortPart, the first on a helper thread, then merges them (stably). */
template <typename Iterator, typename Less, typename SortPart>
void sortHalvesOnTwoThreads (Iterator begin, Iterator end, Less less, SortPart sortPart)
{
    constexpr std::ptrdiff_t smallestToSplit = 4096;
    const auto size = std::distance (begin, end);

    if (size < smallestToSplit)
    {
        sortPart (begin, end, less);
        return;
    }

    const auto middle = begin + size / 2;
    std::future<void> firstHalf;

    try
    {
        firstHalf = std::async (std::launch::async, [&] { sortPart (begin, middle, less); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the list is still sorted, only on this thread.
        sortPart (begin, end, less);
        return;
    }

    sortPart (middle, end, less);
    firstHalf.wait();
    std::inplace_merge (begin, middle, end, less);
}
} // namespace sort_detail

/** One sort's result, sooner: a helper thread sorts the first half while this thread sorts the
    second, then the halves merge. Only for elements no two of which compare equal, which have
    exactly one sorted order, so the result never depends on how the work was split. */
template <typename Iterator, typename Less>
void sortOnTwoThreads (Iterator begin, Iterator end, Less less)
{
    sort_detail::sortHalvesOnTwoThreads (begin, end, less, [] (Iterator b, Iterator e, Less l) { std::sort (b, e, l); });
}

/** The same by merging: stable, and much quicker than sortOnTwoThreads on lists made of a few
    runs already in order (a list re-sorted by another column, a few rows out of place). */
template <typename Iterator, typename Less>
void stableSortOnTwoThreads (Iterator begin, Iterator end, Less less)
{
    sort_detail::sortHalvesOnTwoThreads (begin, end, less, [] (Iterator b, Iterator e, Less l) { std::stable_sort (b, e, l); });
}
