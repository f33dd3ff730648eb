#pragma once

#include <algorithm>
#include <cstddef>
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
