#pragma once

#include <cstdio>

// One line of the benchmark report that bench/report gathers into its table:
// "@report|<figure>|<measured>|<target>|<ratio>". Each benchmark prints its own
// detailed output as well; these lines are the figures the issues ask for.
namespace BenchReport {

inline void row(const char *figure, const char *measured, const char *target, const char *ratio)
{
    std::printf("@report|%s|%s|%s|%s\n", figure, measured, target, ratio);
    std::fflush(stdout);
}

// printf-style helper for the measured and ratio columns.
template <typename... Args>
const char *format(char (&buffer)[128], const char *pattern, Args... args)
{
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

} // namespace BenchReport
