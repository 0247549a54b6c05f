#pragma once

#include <algorithm>
#include <iterator>

// Merges two sorted ranges into `out` exactly as `std::merge` does (the
// first range's element first among equals), but finds where each stretch
// taken from one range ends by searching ahead in growing steps. Merging a
// long run with a short one then costs about as many comparisons as the
// short run's elements times the logarithm of the distances between them,
// rather than one comparison per element; ranges that alternate element by
// element cost about two comparisons each.
template <std::random_access_iterator It, typename Out, typename Less>
Out gallopingMerge(It first1, It last1, It first2, It last2, Out out, Less less)
{
    // The end of the stretch from `first` on whose elements all stand before
    // `value`: those `less` than it with `strictly`, else those not after it.
    const auto stretchEnd = [&less](It first, It last, const auto& value, bool strictly) {
        const auto before = [&](const auto& element) {
            return strictly ? less(element, value) : !less(value, element);
        };
        std::iter_difference_t<It> bound = 1;
        while (bound <= last - first && before(first[bound - 1]))
            bound *= 2;
        const It low = first + bound / 2;
        const It high = first + std::min(bound, last - first);
        return std::partition_point(low, high, before);
    };
    while (first1 != last1 && first2 != last2) {
        const It stop1 = stretchEnd(first1, last1, *first2, false);
        out = std::copy(first1, stop1, out);
        first1 = stop1;
        if (first1 == last1)
            break;
        const It stop2 = stretchEnd(first2, last2, *first1, true);
        out = std::copy(first2, stop2, out);
        first2 = stop2;
    }
    out = std::copy(first1, last1, out);
    return std::copy(first2, last2, out);
}
