// Preloaded into the analyser program (LD_PRELOAD) by analyser_idle.sh: a few
// seconds after the event loop began it sets the scene a user would set by
// hand, then runs "dev start" as a click on the tool bar would, unless
// TREVONIX_DEVSTART is 0. In this order:
// - TREVONIX_HARDWARE: the adapter model chosen in the top panel by its text
//   ("Merlask": the two-channel board, both channels at their rate);
// - TREVONIX_WINDOW: "maximized" shows the main window maximised (on a
//   server without a window manager, as the bench's Xvfb, it is also given
//   the whole screen); "minimized" minimises it once the scene is set, and
//   unmaps it as a window manager would where there is none;
// - TREVONIX_OSC_CURVES: that many curves (up to 4) of slowly changing
//   signals of the simulated boards' traffic added to the real-time
//   oscilloscope, which opens, as "Add to OscRTVal" would; with
//   TREVONIX_OSC_SIGNALS=live the curves are of signals that change with
//   every frame of their message instead, as a user's live values do;
// - TREVONIX_COMMANDS: command ids, separated by blanks (10112 opens the
//   trace; a view opened later stands in front of the earlier ones).
// TREVONIX_PAINTLOG names a file that receives, every 10 s of the run, the
// paint events the widgets got in that time by class and object name, with
// the pixels they were asked to paint: what the screen costs per tick.
// TREVONIX_GRAB names a PNG file that receives a picture of the main window
// TREVONIX_GRAB_DELAY_MS (default 10000) after the start, to see the scene.
// The program measured is the one users start; nothing of it is changed.
//
// The module links none of the suite's libraries: the program's own ones
// serve it, so one preload measures builds of other trees as well.

#include "shell/commandids.h"

#include <bexwall/apvdetail.h>
#include <bexwall/candataid.h>
#include <gvxclass/dispatch.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

namespace {

// A signal of the simulated boards' traffic (every frame carries a 32-bit
// counter, least significant byte first): the higher its bits, the slower
// it changes.
struct RSignal
{
    char const* name;
    unsigned int id;
    int bytePos;
    int bitPos;
    int len;
};

constexpr RSignal kSignals[] = {{"cnt120_hi", 0x120, 1, 0, 8},         // steps every 2.56 s
                                {"cnt_fef1", 0x18FEF100, 0, 0, 8},     // steps every 100 ms
                                {"cnt120_mid", 0x120, 0, 4, 8},        // steps every 160 ms
                                {"cnt_fef1_hi", 0x18FEF100, 0, 6, 8}}; // steps every 6.4 s

// Live values: each frame brings a new one, and two of them swing over
// their whole range several times a second.
constexpr RSignal kLiveSignals[] = {{"cnt120_lo", 0x120, 0, 0, 8},           // +1 every 10 ms, wraps every 2.56 s
                                    {"cnt_fef1_lo", 0x18FEF100, 0, 0, 8},    // +1 every 100 ms
                                    {"cnt120_nib", 0x120, 0, 0, 4},          // wraps every 160 ms
                                    {"cnt_fef1_bits", 0x18FEF100, 0, 0, 2}}; // wraps every 400 ms

void chooseHardware(QString const& text)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = top->findChild<QComboBox*>(QStringLiteral("m_pCBHardlink"))) {
            int const index = box->findText(text);
            if (index >= 0)
                box->setCurrentIndex(index);
            return;
        }
    }
}

void addCurves(int count, bool live)
{
    RSignal const* const chosen = live ? kLiveSignals : kSignals;
    for (int i = 0; i < count && i < int(sizeof kSignals / sizeof kSignals[0]); ++i) {
        RSignal const& s = chosen[i];
        NS_CANDriver::TCANdataDetail signal;
        signal.setName(QString::fromLatin1(s.name));
        signal.setBytePos(s.bytePos);
        signal.setBitPos(s.bitPos);
        signal.setLen(s.len);
        signal.setLsb(1.0);
        signal.setMinActivity(0);
        signal.setMaxActivity((1 << s.len) - 1);
        // The main window takes the item.
        auto* item = new NS_CANDriver::TApvDetail(&signal, s.id, s.id > 0x7FF, QStringLiteral("sim"), 0,
                                                  NS_Pandrel::CANMSG_DRCT_RX, true);
        NS_GvxClass::gvx_dispatch_message_ext(item, NS_Brastel::CMD_ADD_TO_OSCRTVAL);
    }
}

QWidget* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits("QMainWindow"))
            return top;
    }
    return nullptr;
}

void maximize(QWidget* window)
{
    window->showMaximized();
    // Without a window manager nothing acts on the request.
    if (QScreen* screen = window->screen())
        window->setGeometry(screen->availableGeometry());
}

// Where no window manager runs (the bench's Xvfb), a window asked to
// minimise stays on the screen: unmap it as a window manager would, so the
// program sees what a user's minimised window sees.
void unmapWithoutManager(QWidget* window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        return;
    using FConnect = void* (*)(char const*, int*);
    using FUnmap = unsigned int (*)(void*, unsigned int);
    using FConnection = int (*)(void*);
    using FDisconnect = void (*)(void*);
    auto const connectX = reinterpret_cast<FConnect>(dlsym(xcb, "xcb_connect"));
    auto const unmap = reinterpret_cast<FUnmap>(dlsym(xcb, "xcb_unmap_window"));
    auto const flush = reinterpret_cast<FConnection>(dlsym(xcb, "xcb_flush"));
    auto const disconnect = reinterpret_cast<FDisconnect>(dlsym(xcb, "xcb_disconnect"));
    if (connectX && unmap && flush && disconnect) {
        void* connection = connectX(nullptr, nullptr);
        unmap(connection, static_cast<unsigned int>(window->winId()));
        flush(connection);
        disconnect(connection);
    }
    dlclose(xcb);
}

// Counts the paint events of every widget, by class and object name.
class TPaintTally : public QObject
{
public:
    explicit TPaintTally(QString const& path)
        : QObject(qApp)
        , m_file(path)
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &TPaintTally::dump);
        timer->start(10000);
        m_clock.start();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            RCount& count = m_counts[QStringLiteral("%1 %2").arg(QString::fromLatin1(object->metaObject()->className()),
                                                                 object->objectName())];
            ++count.events;
            for (QRect const& rect : static_cast<QPaintEvent*>(event)->region())
                count.pixels += static_cast<long long>(rect.width()) * rect.height();
        }
        return false;
    }

private:
    struct RCount
    {
        long long events = 0;
        long long pixels = 0;
    };

    void dump()
    {
        QTextStream out(&m_file);
        out << "at " << m_clock.elapsed() / 1000 << " s\n";
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            out << "  " << it.value().events << " paints " << it.value().pixels << " px  " << it.key() << "\n";
        out.flush();
        m_counts.clear();
    }

    QFile m_file;
    QElapsedTimer m_clock;
    QMap<QString, RCount> m_counts;
};

void startDeviceOnceRunning()
{
    if (qEnvironmentVariableIsSet("TREVONIX_PAINTLOG"))
        qApp->installEventFilter(new TPaintTally(qEnvironmentVariable("TREVONIX_PAINTLOG")));
    const int delayMs = qEnvironmentVariableIntValue("TREVONIX_DEVSTART_DELAY_MS");
    QTimer::singleShot(delayMs > 0 ? delayMs : 2000, [] {
        QString const window = qEnvironmentVariable("TREVONIX_WINDOW");
        if (window == QLatin1String("maximized")) {
            if (QWidget* top = mainWindow())
                maximize(top);
        }
        if (qEnvironmentVariableIsSet("TREVONIX_HARDWARE"))
            chooseHardware(qEnvironmentVariable("TREVONIX_HARDWARE"));
        addCurves(qEnvironmentVariableIntValue("TREVONIX_OSC_CURVES"),
                  qEnvironmentVariable("TREVONIX_OSC_SIGNALS") == QLatin1String("live"));
        const QStringList commands = qEnvironmentVariable("TREVONIX_COMMANDS").split(' ', Qt::SkipEmptyParts);
        for (QString const& command : commands)
            NS_GvxClass::gvx_dispatch_message(command.toUInt(), true);
        if (qEnvironmentVariable("TREVONIX_DEVSTART") != QLatin1String("0"))
            NS_GvxClass::gvx_dispatch_message(NS_Brastel::CMD_DEV_START, true);
        if (window == QLatin1String("minimized")) {
            if (QWidget* top = mainWindow()) {
                top->showMinimized();
                unmapWithoutManager(top);
            }
        }
    });
    if (qEnvironmentVariableIsSet("TREVONIX_GRAB")) {
        const int grabMs = qEnvironmentVariableIntValue("TREVONIX_GRAB_DELAY_MS");
        QTimer::singleShot(grabMs > 0 ? grabMs : 10000, [] {
            if (QWidget* top = mainWindow())
                top->grab().save(qEnvironmentVariable("TREVONIX_GRAB"));
        });
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDeviceOnceRunning)
