#pragma once

// Sizes and peak memory of the whole-file benchmarks.
//
// The frame count of a log benchmark is 1,000,000 unless the environment
// variable CANSUITE_BENCH_FRAMES names another (10000000 for the large rows,
// run by hand: they take minutes and gigabytes). The peak memory of one load
// or save is the process's resident peak after the peak was reset, less
// what was resident before; python's figures come from its own
// getrusage() the same way (its peak cannot be reset, so it is read before
// the work and after).

#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace NS_BenchScale {

inline int frames()
{
    bool ok = false;
    int const n = qEnvironmentVariableIntValue("CANSUITE_BENCH_FRAMES", &ok);
    return ok && n > 0 ? n : 1000000;
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when missing.
inline qint64 statusBytes(char const* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    QByteArray const key = QByteArray(field) + ':';
    for (QByteArray const& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Resets the resident peak to what is resident now, after the heap's free
// memory went back to the system (else an earlier run's freed memory, reused,
// would hide a later run's need).
class TPeakMemory
{
public:
    TPeakMemory()
    {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_base = statusBytes("VmRSS");
    }
    // Bytes the peak rose above the resident size at construction.
    qint64 rise() const { return qMax<qint64>(0, statusBytes("VmHWM") - m_base); }
    // Bytes resident now above that size, once the heap's free memory went
    // back to the system.
    qint64 resident() const
    {
        malloc_trim(0);
        return qMax<qint64>(0, statusBytes("VmRSS") - m_base);
    }

private:
    qint64 m_base = 0;
};

// The largest rise seen over the iterations, in MB, as a counter; beside it
// the size of the records a load returns, when given.
inline void reportPeak(benchmark::State& state, qint64 bytes, qint64 recordBytes = 0)
{
    state.counters["peak_MB"] = double(bytes) / (1 << 20);
    if (recordBytes > 0)
        state.counters["records_MB"] = double(recordBytes) / (1 << 20);
}

} // namespace NS_BenchScale
