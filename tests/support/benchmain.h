/*
 * Defines two macros, each expanding to a main() that runs every benchmark registered in the
 * program inside a Qt application object. The application object is a local of main(), so it
 * exists before benchmark::Initialize and lives until benchmark::Shutdown has returned; every
 * benchmark therefore runs with it in place. Use exactly one macro per program, since each defines
 * main(). The widgets variant must set QT_QPA_PLATFORM before QApplication is constructed, because
 * the platform plugin is chosen in that constructor.
 */
#pragma once

// main() of a benchmark program whose code needs a Qt application object
// (threads with event loops, queued signals, file and text codecs), or a
// widgets application object.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

// QCoreApplication takes argc by reference, so it may consume options of its own before Google
// Benchmark parses the rest. Any argument that neither of them recognises makes the program return
// 1 before a single benchmark runs.
#define CANSUITE_BENCHMARK_MAIN()                                                                                      \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                        \
            return 1;                                                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }

// The same for benchmarks that paint or build widgets; they run on the
// offscreen platform unless QT_QPA_PLATFORM names another.
#define CANSUITE_BENCHMARK_WIDGETS_MAIN()                                                                              \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                                   \
        QApplication app(argc, argv);                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                        \
            return 1;                                                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
