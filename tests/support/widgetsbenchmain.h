/*
 * Supplies the main() of a widget benchmark program as one macro, so that each benchmark source
 * ends with a single line. The application is always built before Google Benchmark reads the
 * command line.
 */
#pragma once

// main() of a benchmark program that shows widgets: a QApplication on the
// offscreen platform unless another is asked for.

#include <benchmark/benchmark.h>

#include <QApplication>

// QT_QPA_PLATFORM must be set before QApplication is built, because the platform is chosen during
// construction. QApplication takes argc by reference and strips the Qt options it knows, so
// benchmark::Initialize only sees what is left. Any argument that neither of them consumed is
// reported, and the program ends with exit code 1 before any benchmark runs.
#define CANSUITE_WIDGETS_BENCHMARK_MAIN()                                                                              \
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
