#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// The figures every benchmark prints: the middle of a set of timings or ratios, and its spread.

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Spread {
    double min, median, max;
};

// The upper middle for an even count, so the median is always a figure that was measured.
inline Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// Runs a and b one after the other and returns {a's result, b's result}. A benchmark alternates
// which side goes first from round to round, so that a warm cache or a busy neighbour weighs on
// both sides of a pair alike instead of always favouring the second.
template <class A, class B>
auto inTurn(bool aFirst, A&& a, B&& b)
{
    std::pair<decltype(a()), decltype(b())> results;
    if (aFirst) {
        results.first = a();
        results.second = b();
    } else {
        results.second = b();
        results.first = a();
    }
    return results;
}
