#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// One row of a table of figures: the name in a column of nameWidth, then the minimum, median and
// maximum of the values, each multiplied by scale.
inline void printSpreadRow(const char* name, int nameWidth, const std::vector<double>& values, double scale, int decimals)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("%-*s", nameWidth, name);
    for (const double value : {*low, median(values), *high})
        std::printf(" %8.*f", decimals, value * scale);
    std::printf("\n");
}

// The number of rounds: "--rounds N" as the only arguments, else fallback.
inline int roundsOption(int argc, char** argv, int fallback)
{
    if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0)
        return std::max(1, std::atoi(argv[2]));
    return fallback;
}
