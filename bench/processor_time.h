// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// Figures in processor time beside a reference measured in the same run
// (reference_ms, and ratio = processor time per run / reference), so the
// ratios hold on another machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace tarvok::bench {

// Processor time in milliseconds: on a shared machine wall time measures the
// neighbours as much as the code.
inline double cpuMs()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Best of a few runs, in processor milliseconds.
inline double referenceMs(const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const double start = cpuMs();
        work();
        best = std::min(best, cpuMs() - start);
    }
    return best;
}

// Times the benchmark loop itself, so the ratio compares like with like.
class LoopTimer {
public:
    LoopTimer() : m_start(cpuMs()) {}
    // Call right after the loop.
    double meanMs(const benchmark::State& state) const
    {
        return (cpuMs() - m_start) /
               static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    }

private:
    double m_start;
};

// The counters reference_ms and ratio beside a figure.
inline void setReference(benchmark::State& state, double meanMs, double referenceMillis)
{
    state.counters["reference_ms"] = referenceMillis;
    state.counters["ratio"] = meanMs / referenceMillis;
}

} // namespace tarvok::bench
