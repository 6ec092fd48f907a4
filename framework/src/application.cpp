/*
 * Application object of the framework. It publishes itself through inst, opens the option store
 * when built, saves it when destroyed, and sits between callers and the main frame. Messages are
 * shown at once through the message-box helpers, or posted as events that customEvent turns into
 * the same calls once the event loop runs. Commands posted to the frame or to registered message
 * targets take the same route. Scale helpers multiply or divide by the frame's scale value, cursor
 * overrides are counted so they can be unwound, and lock files in the temp folder hold a program
 * to one running instance.
 */
#include <gvxclass/application.h>

#include <gvxclass/action.h>
#include <gvxclass/curpath.h>
#include <gvxclass/event.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/msgbox.h>
#include <gvxclass/msgtarget.h>

#include <quillon/appversion.h>
#include <quillon/optassembly.h>

#include <QCryptographicHash>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLockFile>
#include <QLoggingCategory>
#include <QRect>
#include <QSize>

#include <climits>
#include <cmath>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// Debug lines are off unless QT_LOGGING_RULES turns "cansuite.framework.debug" on.
namespace {
Q_LOGGING_CATEGORY(lcDebug, "cansuite.framework", QtInfoMsg)
} // namespace

namespace NS_GvxClass {

namespace {

const char* const kContext = "NS_GvxClass::TApplication";
// The option group and keys under which the current folder and the main window's state and
// geometry are stored.
const QString kGroup = QStringLiteral("PROGRAM");
const QString kKeyPath = QStringLiteral("PATH");
const QString kKeyWnd = QStringLiteral("WND");
const QString kKeyGeometry = QStringLiteral("GEOMERY");

// Scales below this count as 1.0 for everything but rectangles.
constexpr double kScaleThreshold = 1.01;

// std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

// Multiplies by the scale, or divides by it.
double applyScale(double value, double scale, bool divide)
{
    return divide ? value / scale : value * scale;
}

// Each of left, top, width and height is scaled and rounded on its own. At scale 1.5, QRect(3, 5,
// 10, 7) becomes (5, 8, 15, 11).
QRect scaledRect(QRect const& rect, double scale, bool divide)
{
    return QRect(roundHalfAway(applyScale(rect.left(), scale, divide)),
                 roundHalfAway(applyScale(rect.top(), scale, divide)),
                 roundHalfAway(applyScale(rect.width(), scale, divide)),
                 roundHalfAway(applyScale(rect.height(), scale, divide)));
}

QFont scaledFont(QFont const& font, double scale, bool divide)
{
    QFont result(font);
    if (result.pointSizeF() > 0) // a font sized in pixels keeps its size
        result.setPointSize(roundHalfAway(applyScale(result.pointSizeF(), scale, divide)));
    return result;
}

// Hands the file dialogs' folder keeping over to the option file.
class TAppCurPathKeeper : public ICurPathKeeper
{
public:
    explicit TAppCurPathKeeper(TApplication* app)
        : m_app(app)
    {
    }

    // Both calls go to the application, so the folder lives in the option store under kGroup and
    // kKeyPath.
    QString getCurPath() const override { return m_app->getCurPath(); }
    void setCurPath(QString const& path) override { m_app->setCurPath(path); }

private:
    TApplication* m_app;
};

} // namespace

// Set by the constructor and cleared by the destructor. inst falls back to Qt's instance when it
// is null.
TApplication* TApplication::s_inst = nullptr;

TApplication::TApplication(int& argc, char** argv, unsigned int programKind, QString const& programName)
    : QApplication(argc, argv)
    , NS_UTLib::TMsgBox()
    , m_programName(programName)
    , m_programKind(programKind)
    , m_options(std::make_unique<NS_UTLib::TOptAssembly>())
    , m_curPathKeeper(std::make_unique<TAppCurPathKeeper>(this))
{
    // Set first so that inst returns this object to anything the rest of the constructor calls.
    s_inst = this;
    // The store is opened from getOptFilePath, the same path that saveOptions writes to.
    m_options->open(getOptFilePath());
    if (m_options->wasDamaged()) {
        // The store starts empty; the damaged file is kept aside so that the
        // save at exit does not overwrite what it still holds. Shown once
        // the event loop runs.
        postErrMsg(QCoreApplication::translate(kContext, "Damaged option file: ") +
                       QDir::toNativeSeparators(getOptFilePath()),
                   MSG_PLAIN);
    }
    // From here on, the file dialogs' current folder is read and written through the option store.
    ICurPathKeeper::registerKeeper(m_curPathKeeper.get());
}

TApplication::~TApplication()
{
    // Unregisters only if no other keeper has been registered since.
    if (ICurPathKeeper::instance() == m_curPathKeeper.get())
        ICurPathKeeper::registerKeeper(nullptr);
    // Saving must come before m_options is reset, because saveOptions does nothing once the store
    // is gone.
    saveOptions();
    m_options.reset();
    // Deleting each QLockFile releases its lock, which lets another instance start.
    qDeleteAll(m_instanceLocks);
    m_instanceLocks.clear();
    if (s_inst == this)
        s_inst = nullptr;
}

TApplication* TApplication::inst()
{
    // Every shared library that shares the framework carries its own copy of
    // this class, and with it an s_inst that the program's constructor never
    // sets. There the running object is found through Qt's instance.
    if (s_inst)
        return s_inst;
    // Null when no Qt application exists or it is not a TApplication, so callers must check.
    return dynamic_cast<TApplication*>(QCoreApplication::instance());
}

void TApplication::saveOptions() const
{
    QString reason;
    // Nothing is done when there is no store or the save succeeds. Otherwise reason receives the
    // failure text.
    if (!m_options || m_options->save(getOptFilePath(), &reason))
        return;
    // The user's settings of this run are lost: say so, and why.
    NS_GvxClass::TMsgBox::warning(errMsgText(getOptFilePath(), MSG_SAVE_FAILED, reason), getMainFrame());
}

// ---- message boxes ----

void TApplication::showErrMsg(QString const& message, NS_UTLib::TMsgBox::EMsgType type)
{
    showErrMsg(message, getMainFrame(), type);
}

void TApplication::showErrMsg(QString const& message, QWidget* parent, NS_UTLib::TMsgBox::EMsgType type)
{
    // A null parent falls back to the main frame, which may itself be null.
    NS_GvxClass::TMsgBox::warning(errMsgText(message, type), parent ? parent : getMainFrame());
}

void TApplication::showErrMsg(NS_UTLib::TMsgBox::EErrType error, QWidget* parent)
{
    NS_GvxClass::TMsgBox::warning(errTypeText(error), parent ? parent : getMainFrame());
}

void TApplication::showFatalMsg(QString const& message, bool closeProgram)
{
    NS_GvxClass::TMsgBox::warning(message, getMainFrame());
    // A second box follows, with text that depends on whether the program closes.
    showErrMsg(fatalFollowUpText(closeProgram), MSG_PLAIN);
    if (closeProgram) {
        // The program ends without unwinding: keep what the user set so far.
        saveOptions();
        exitAfterFatal();
    }
}

void TApplication::postErrMsg(QString const& message, NS_UTLib::TMsgBox::EMsgType type)
{
    // The message is queued on this object and shown by customEvent when the event loop delivers
    // it, so this works before the loop has started.
    QCoreApplication::postEvent(this, new TEvtErr(message, type));
}

void TApplication::postErrMsg(NS_UTLib::TMsgBox::EErrType error)
{
    QCoreApplication::postEvent(this, new TEvtErr(error));
}

void TApplication::showInfMsg(QString const& message, QWidget* parent)
{
    NS_GvxClass::TMsgBox::message(message, parent ? parent : getMainFrame());
}

bool TApplication::showCfmMsg(QString const& message, QWidget* parent)
{
    return NS_GvxClass::TMsgBox::confirm(message, parent ? parent : getMainFrame());
}

void TApplication::postInfMsg(QString const& message)
{
    QCoreApplication::postEvent(this, new TEvtMsg(message));
}

NS_UTLib::TMsgBox::ECfmResult TApplication::showCfmMsg(QString const& message, NS_UTLib::TMsgBox::ECfmResult preset,
                                                       QWidget* parent)
{
    // This overload hands parent on as given, with no main-frame fallback.
    return NS_GvxClass::TMsgBox::confirm(message, preset, parent);
}

unsigned int TApplication::getPluginBitmap() const
{
    // Reads bits 24 to 31 of m_version.
    return (m_version >> 24) & 0xFFu;
}

void TApplication::insertDebugMessage(QString const&) {}

// ---- options and paths ----

QString TApplication::getOptFilePath() const
{
    // The option file sits beside the executable and is named after it: dir/tool.exe gives
    // dir/tool.opt. baseName stops at the first dot, so dir/a.b.exe gives dir/a.opt.
    return applicationDirPath() + QLatin1Char('/') + QFileInfo(applicationFilePath()).baseName() +
           QStringLiteral(".opt");
}

QString TApplication::getCurPath() const
{
    QString path = option(kGroup, kKeyPath, applicationDirPath()).toString();
    // A trailing slash is added so that callers can append a file name directly.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void TApplication::setCurPath(QString const& path)
{
    setOpt(kGroup, kKeyPath, path);
}

QVariant TApplication::option(QString const& group, QString const& key, QVariant const& defaultValue) const
{
    return m_options->value(group, key, defaultValue);
}

void TApplication::setOpt(QString const& group, QString const& key, QVariant const& value)
{
    m_options->setVal(group, key, value);
}

// The option store keeps JSON values, which cannot hold raw bytes: the
// window layout goes in as Base64 text.
void TApplication::saveMainWindow()
{
    TMainFrame* frame = getMainFrame();
    if (!frame)
        return;
    // State version 0 here must match the 0 passed to restoreState in loadMainWindow.
    setOpt(kGroup, kKeyWnd, QString::fromLatin1(frame->saveState(0).toBase64()));
    setOpt(kGroup, kKeyGeometry, QString::fromLatin1(frame->saveGeometry().toBase64()));
}

void TApplication::loadMainWindow()
{
    TMainFrame* frame = getMainFrame();
    if (!frame)
        return;
    // A missing key gives empty bytes, which restoreState and restoreGeometry reject, leaving the
    // frame as it was.
    frame->restoreState(QByteArray::fromBase64(option(kGroup, kKeyWnd).toString().toLatin1()), 0);
    frame->restoreGeometry(QByteArray::fromBase64(option(kGroup, kKeyGeometry).toString().toLatin1()));
}

// ---- version ----

void TApplication::setVersion(unsigned char major, unsigned char minor, unsigned char patch, unsigned char plugin)
{
    m_version = NS_UTLib::makeAppVerion(major, minor, patch, plugin);
}

QString TApplication::getVersionOfFormatted() const
{
    return NS_UTLib::getAppVerOnlyDesc(m_version);
}

QString TApplication::getMajorVersionOfFormatted() const
{
    // Formats the lowest byte, a dot, then the next byte up: a version value of 0x0305 gives
    // "5.3".
    return QStringLiteral("%1.%2").arg(m_version & 0xFFu).arg((m_version >> 8) & 0xFFu);
}

// ---- main frame ----

void TApplication::setMainFrame(TMainFrame* frame)
{
    m_mainFrame = frame;
    // hasReady is not called here. customEvent calls it when the posted notice arrives, so the
    // caller has finished first.
    QCoreApplication::postEvent(this, new TEvtMainFrmReadyNotify());
}

TMainFrame* TApplication::getMainFrame() const
{
    return m_mainFrame.data();
}

void TApplication::resetMainFrame(TMainFrame* frame)
{
    // Clears the pointer only when frame is the registered one, so an older frame cannot unset a
    // newer one.
    if (m_mainFrame == frame)
        m_mainFrame = nullptr;
}

void TApplication::statusMsghint(QString const& text)
{
    if (TMainFrame* frame = getMainFrame())
        frame->statusMsghint(text);
}

void TApplication::startPrgDisplay(int minimum, int maximum, QString const& text)
{
    if (TMainFrame* frame = getMainFrame())
        frame->startPrgDisplay(minimum, maximum, text);
}

void TApplication::updatePrgDisplay(int value, bool processEvents)
{
    if (TMainFrame* frame = getMainFrame())
        frame->updatePrgDisplay(value, processEvents);
}

void TApplication::finishPrgDisplay()
{
    if (TMainFrame* frame = getMainFrame())
        frame->finishPrgDisplay();
}

int TApplication::getPrgDisplayMaxminDiff() const
{
    TMainFrame* frame = getMainFrame();
    return frame ? frame->getPrgDisplayMaxminDiff() : 0;
}

int TApplication::getPrgDisplayCount() const
{
    TMainFrame* frame = getMainFrame();
    return frame ? frame->getPrgDisplayCount() : 0;
}

// ---- cursors ----

void TApplication::forceBusy()
{
    // forceBusy and cancelBusy leave m_cursorDepth alone, so the caller must pair them.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void TApplication::cancelBusy()
{
    QGuiApplication::restoreOverrideCursor();
}

void TApplication::overrideCursor(QCursor const& cursor)
{
    // m_cursorDepth counts pushes made through overrideCursor, so that clearOverrideCursor can pop
    // them.
    ++m_cursorDepth;
    QGuiApplication::setOverrideCursor(cursor);
}

void TApplication::restoreCursor()
{
    // The count never drops below zero, but Qt's stack is popped even when the count is already
    // zero.
    if (m_cursorDepth > 0)
        --m_cursorDepth;
    QGuiApplication::restoreOverrideCursor();
}

void TApplication::clearOverrideCursor()
{
    for (; m_cursorDepth > 0; --m_cursorDepth)
        QGuiApplication::restoreOverrideCursor();
    // Then pops whatever is still left, including forceBusy's cursors, until Qt reports no
    // override.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// ---- screen scale ----

double TApplication::scaleVal()
{
    TApplication* app = inst();
    TMainFrame* frame = app ? app->getMainFrame() : nullptr;
    // Without an application or main frame the scale is 1.0, which every helper treats as no
    // scaling.
    return frame ? frame->getScaleVal() : 1.0;
}

int TApplication::scale(int value)
{
    const double s = scaleVal();
    // Below the threshold the value passes unchanged. At scale 1.5, 7 becomes 10.5 and rounds to
    // 11.
    return s < kScaleThreshold ? value : roundHalfAway(value * s);
}

int TApplication::descale(int value)
{
    const double s = scaleVal();
    // At scale 1.5, 11 gives 7.33, which rounds to 7 and undoes the example above.
    return s < kScaleThreshold ? value : roundHalfAway(value / s);
}

double TApplication::scale(double value)
{
    const double s = scaleVal();
    return s < kScaleThreshold ? value : value * s;
}

double TApplication::descale(double value)
{
    const double s = scaleVal();
    return s < kScaleThreshold ? value : value / s;
}

QSize TApplication::scale(QSize const& size)
{
    const double s = scaleVal();
    return s < kScaleThreshold ? size : QSize(roundHalfAway(size.width() * s), roundHalfAway(size.height() * s));
}

QSize TApplication::descale(QSize const& size)
{
    const double s = scaleVal();
    return s < kScaleThreshold ? size : QSize(roundHalfAway(size.width() / s), roundHalfAway(size.height() / s));
}

QRect TApplication::scale(QRect const& rect)
{
    // Rectangles are scaled even below the threshold: at 1.005 a width of 200 becomes 201. At
    // exactly 1.0 the values come back unchanged.
    return scaledRect(rect, scaleVal(), false);
}

QRect TApplication::descale(QRect const& rect)
{
    const double s = scaleVal();
    return s < kScaleThreshold ? rect : scaledRect(rect, s, true);
}

QFont TApplication::scale(QFont const& font)
{
    const double s = scaleVal();
    return s < kScaleThreshold ? font : scaledFont(font, s, false);
}

QFont TApplication::descale(QFont const& font)
{
    const double s = scaleVal();
    return s < kScaleThreshold ? font : scaledFont(font, s, true);
}

QColor TApplication::unifyColorOfBackground()
{
    return QColor(219, 230, 245);
}

QColor TApplication::unifyColorOfForeground()
{
    return QColor(38, 59, 83);
}

QColor TApplication::unifyColorOfHighlight()
{
    return QColor(54, 111, 196).lighter(150);
}

// ---- single instance ----

bool TApplication::forceOnlyOneInstance(QString const& key, bool warn)
{
    // A lock file rather than a shared-memory segment: the lock of a process
    // that crashed is recognised as stale, so it never keeps the program
    // from starting again. The key only names the file through its digest.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    auto* lock = new QLockFile(QDir::tempPath() + QStringLiteral("/gvxclass-%1.lock").arg(QString::fromLatin1(digest)));
    // The lock stays in m_instanceLocks until the destructor, whether or not it was taken.
    m_instanceLocks.append(lock);
    // With 0, age alone never makes the lock stale. Only a lock whose owning process has gone is
    // taken over.
    lock->setStaleLockTime(0);
    // tryLock(0) does not wait, so another live instance makes it fail at once.
    if (lock->tryLock(0))
        return true;
    // Only LockFailedError, a lock held by another process, stops the start. Any other error, such
    // as a folder that cannot be written, lets the program run.
    if (lock->error() != QLockFile::LockFailedError)
        return true;
    if (warn)
        NS_GvxClass::TMsgBox::warning(translate(kContext, "You can not run more than one instance at one time!"),
                                      nullptr);
    return false;
}

// ---- events ----

void TApplication::postEventByOrder(QObject* receiver, QEvent* event)
{
    // INT_MIN is the lowest priority, so the event is delivered after the other pending events
    // that carry a higher priority.
    QCoreApplication::postEvent(receiver, event, INT_MIN);
}

void TApplication::customEvent(QEvent* event)
{
    event->accept();
    switch (static_cast<int>(event->type())) {
    case EVT_MSG: showInfMsg(static_cast<TEvtMsg*>(event)->text(), nullptr); break;
    case EVT_ERR: {
        auto* err = static_cast<TEvtErr*>(event);
        // Text events carry an EMsgType in the kind field, and the others carry an EErrType there.
        if (err->hasText())
            showErrMsg(err->text(), static_cast<NS_UTLib::TMsgBox::EMsgType>(err->kind()));
        else
            showErrMsg(static_cast<NS_UTLib::TMsgBox::EErrType>(err->kind()), nullptr);
        break;
    }
    case EVT_CMD:
        // The frame may have gone while the command was pending.
        if (TMainFrame* frame = getMainFrame())
            frame->dispatch(static_cast<TEvtCmd*>(event)->action());
        break;
    case EVT_MAINFRM_READY:
        if (TMainFrame* frame = getMainFrame())
            frame->hasReady();
        break;
    case EVT_DEBUG: insertDebugMessage(static_cast<TEvtDebug*>(event)->text()); break;
    case EVT_CMD_TO_TARGET: {
        auto* cmd = static_cast<TEvtCmdPostToTarget*>(event);
        // A target removed through removeMsgTargetOfPostEventTarget before delivery is skipped, so
        // its pointer is not used.
        if (m_postTargets.contains(cmd->target()))
            cmd->target()->handleMessage(cmd->action());
        break;
    }
    default:
        // Unknown event types go on to QApplication and write a debug line.
        QApplication::customEvent(event);
        qCDebug(lcDebug) << "Unkonw Event (In TApplication)";
        break;
    }
}

// ---- command line ----

QStringList TApplication::getCstartupArguments() const
{
#ifdef Q_OS_WIN
    // On Windows the raw command line is split by splitCommandLine instead of using Qt's
    // arguments.
    return splitCommandLine(QString::fromWCharArray(GetCommandLineW()));
#else
    // There is no raw command line here: the arguments arrive split.
    return arguments();
#endif
}

// ---- post-event targets ----

void TApplication::insertMsgTargetOfPostEventTarget(TMsgTarget* target)
{
    // customEvent delivers EVT_CMD_TO_TARGET commands only to targets in this set.
    m_postTargets.insert(target);
}

void TApplication::removeMsgTargetOfPostEventTarget(TMsgTarget* target)
{
    m_postTargets.remove(target);
}

bool TApplication::isPostEventTarget(TMsgTarget* target) const
{
    return m_postTargets.contains(target);
}

} // namespace NS_GvxClass
