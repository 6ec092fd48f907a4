// The firmware update on the simulated adapter: flash and verify of the
// largest application image (96,256 bytes), with the longest time the event
// loop went unserved meanwhile (the dialog keeps its window painted between
// packages and words).

#include "firmwarefile.h"

#include <bexwall/commng.h>
#include <bexwall/flashdialog.h>

#include <platformusbsim/simadapter.h>
#include <platformwin32/win32api.h>
#include <wiskettsim/simboard.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

using namespace NS_CANDriver;

namespace {

// The same hardware type goes to the simulated board, the dialog and the firmware file, so all
// three agree.
constexpr int kType = 2;
// Also the number of bytes credited per iteration in both benchmarks.
constexpr int kImageBytes = 96256;

// The adapter is created by its member initialiser before the constructor body runs, so it can be
// plugged before the board that uses it. The destructor takes down the dialog, then the board,
// then unplugs the adapter.
struct RRig
{
    std::shared_ptr<NS_UsbSim::TSimAdapter> adapter = NS_UsbSim::TSimAdapter::create(0x0002);
    std::unique_ptr<NS_HardDriver::TSimBoard> board;
    TComMng mng;
    std::unique_ptr<TFlashDialog> dialog;
    QTemporaryDir dir;

    RRig()
    {
        adapter->plug();
        board = std::make_unique<NS_HardDriver::TSimBoard>(adapter);
        board->setHwType(kType);
        // The board starts in its bootloader. The flash benchmark sets this again before each
        // pass, and the verify benchmark clears it once flashing is done.
        board->setInBootloader(true);
        dialog = std::make_unique<TFlashDialog>(kType, &mng, nullptr);
        QByteArray image(kImageBytes, '\0');
        // A fixed, non-repeating pattern: byte 300 is (3900 + 1) mod 256 = 61.
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 13 + i / 251);
        const QString path = dir.filePath(QStringLiteral("app.lqafws"));
        writeFirmwareFile(path, QStringLiteral("Merlask"), image, kType, false, 0x000301);
        // The dialog gets the file through its own widgets, as a user's input would. Reboot after
        // flashing stays off.
        dialog->findChild<QLineEdit*>(QStringLiteral("m_pLEPath"))->setText(path);
        dialog->findChild<QCheckBox*>(QStringLiteral("m_pBNRebootAfterFlash"))->setChecked(false);
        dialog->adjustFlashProperty();
    }
    ~RRig()
    {
        dialog.reset();
        board.reset();
        adapter->unplug();
    }
};

// The longest pause between two turns of the event loop while `work` runs.
template <class Work>
qint64 longestUnserved(Work work)
{
    // A 1 ms timer records the time between its ticks. Ticks fire only when `work` lets the event
    // loop run, so the widest gap is the longest stall.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start();
    work();
    // Covers the time after the last tick. If `work` never yields and takes 40 ms, this returns
    // 40.
    return std::max(longest, clock.elapsed() - last);
}

void BM_FlashApplication(benchmark::State& state)
{
    RRig rig;
    qint64 gap = 0;
    for (auto _ : state) {
        // Each pass reloads the file and the flash record from a board in its bootloader, so every
        // iteration flashes the full image.
        rig.board->setInBootloader(true);
        if (!rig.dialog->loadFwDataFrmUserInput(true) || !rig.dialog->loadFwDataFrmFlashRecord()) {
            state.SkipWithError("device or file refused");
            return;
        }
        // Keeps the worst gap over all iterations.
        gap = std::max(gap, longestUnserved([&] {
                           if (!rig.dialog->flash_application())
                               state.SkipWithError("flash failed");
                       }));
    }
    state.counters["gui_gap_ms"] = double(gap);
    state.SetBytesProcessed(state.iterations() * kImageBytes);
}

void BM_VerifyApplication(benchmark::State& state)
{
    RRig rig;
    rig.dialog->loadFwDataFrmUserInput(true);
    rig.dialog->loadFwDataFrmFlashRecord();
    // Flashed once before timing, so each timed verify checks an image already on the board.
    if (!rig.dialog->flash_application()) {
        state.SkipWithError("flash failed");
        return;
    }
    rig.board->setInBootloader(false);
    if (!rig.dialog->loadFwDataFrmFlashRecord()) {
        state.SkipWithError("no record");
        return;
    }
    qint64 gap = 0;
    for (auto _ : state) {
        gap = std::max(gap, longestUnserved([&] {
                           if (!rig.dialog->verify_application())
                               state.SkipWithError("verify failed");
                       }));
    }
    state.counters["gui_gap_ms"] = double(gap);
    state.SetBytesProcessed(state.iterations() * kImageBytes);
}

// A fixed three passes each.
BENCHMARK(BM_FlashApplication)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VerifyApplication)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NS_Win32::LoadLibraryW(QStringLiteral(ZENDRIP_PATH).toStdWString().c_str());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
