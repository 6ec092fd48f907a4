#pragma once

// The one application object of every GUI program. It owns the program's
// option file, version word, program kind, the table of command actions and
// the set of targets that may receive posted commands, keeps the main frame,
// and is the process-wide message box through which every library reports.

#include <quillon/msgbox.h>

#include <QApplication>
#include <QColor>
#include <QList>
#include <QMultiHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QCursor;
class QFont;
class QLockFile;
class QRect;
class QSize;

namespace NS_UTLib {
class TOptAssembly;
}

namespace NS_GvxClass {

class ICurPathKeeper;
class TAction;
class TMainFrame;
class TMsgTarget;

class TApplication : public QApplication, public NS_UTLib::TMsgBox
{
public:
    // Opens the option file named after the program, beside the program.
    TApplication(int& argc, char** argv, unsigned int programKind, QString const& programName);
    // Writes the option file.
    ~TApplication() override;

    // The running application object, or null.
    static TApplication* inst();

    // Message boxes.
    void showErrMsg(QString const& message, NS_UTLib::TMsgBox::EMsgType type) override;
    void showErrMsg(QString const& message, QWidget* parent, NS_UTLib::TMsgBox::EMsgType type) override;
    void showErrMsg(NS_UTLib::TMsgBox::EErrType error, QWidget* parent) override;
    // With closeProgram the options are saved and the program ends with a
    // non-zero status once the user has read the boxes.
    void showFatalMsg(QString const& message, bool closeProgram) override;
    void postErrMsg(QString const& message, NS_UTLib::TMsgBox::EMsgType type) override;
    void postErrMsg(NS_UTLib::TMsgBox::EErrType error) override;
    void showInfMsg(QString const& message, QWidget* parent) override;
    bool showCfmMsg(QString const& message, QWidget* parent) override;
    void postInfMsg(QString const& message) override;
    // Three-way question; the parent is used as given.
    virtual NS_UTLib::TMsgBox::ECfmResult showCfmMsg(QString const& message, NS_UTLib::TMsgBox::ECfmResult preset,
                                                     QWidget* parent);
    // The plug-in byte of the version word.
    virtual unsigned int getPluginBitmap() const;
    // Receives the texts of debug events; does nothing here.
    virtual void insertDebugMessage(QString const& text);

    QString const& programName() const { return m_programName; }
    unsigned int programKind() const { return m_programKind; }
    unsigned int versionWord() const { return m_version; }

    // Options and paths.
    QString getOptFilePath() const;
    // The current working folder, always ending with "/". The framework's
    // file dialogs store every confirmed choice here.
    QString getCurPath() const;
    void setCurPath(QString const& path);
    QVariant option(QString const& group, QString const& key, QVariant const& defaultValue = QVariant()) const;
    void setOpt(QString const& group, QString const& key, QVariant const& value);
    void saveMainWindow();
    void loadMainWindow();

    // Version.
    void setVersion(unsigned char major, unsigned char minor, unsigned char patch, unsigned char plugin);
    QString getVersionOfFormatted() const;
    QString getMajorVersionOfFormatted() const;

    // Main frame. Setting it posts the main-frame-ready event.
    void setMainFrame(TMainFrame* frame);
    TMainFrame* getMainFrame() const;
    // Forgets the frame (when it is being destroyed); no event is posted.
    void resetMainFrame(TMainFrame* frame);
    // Status line and progress display of the main frame.
    void statusMsghint(QString const& text);
    void startPrgDisplay(int minimum, int maximum, QString const& text);
    void updatePrgDisplay(int value, bool processEvents);
    void finishPrgDisplay();
    int getPrgDisplayMaxminDiff() const;
    int getPrgDisplayCount() const;

    // Cursors.
    void forceBusy();
    void cancelBusy();
    void overrideCursor(QCursor const& cursor);
    void restoreCursor();
    void clearOverrideCursor();
    int overrideCursorDepth() const { return m_cursorDepth; }

    // Screen scale of the main frame (1.0 without one).
    static double scaleVal();
    static int scale(int value);
    static int descale(int value);
    static double scale(double value);
    static double descale(double value);
    static QSize scale(QSize const& size);
    static QSize descale(QSize const& size);
    static QRect scale(QRect const& rect);
    static QRect descale(QRect const& rect);
    static QFont scale(QFont const& font);
    static QFont descale(QFont const& font);

    static QColor unifyColorOfBackground();
    static QColor unifyColorOfForeground();
    static QColor unifyColorOfHighlight();

    // False when another process (or an earlier call here) holds the key;
    // warns first when asked. The hold ends with this object or the process.
    bool forceOnlyOneInstance(QString const& key, bool warn);

    // Posts at the lowest priority: delivered after every other pending
    // event of the receiver's thread. Any thread.
    static void postEventByOrder(QObject* receiver, QEvent* event);

    // The program's command line split into arguments, the program first.
    QStringList getCstartupArguments() const;
    // Splits a raw command line by the Windows rules that Qt itself applies.
    static QStringList splitCommandLine(QString const& commandLine);

    // Targets that may receive commands posted to them.
    void insertMsgTargetOfPostEventTarget(TMsgTarget* target);
    void removeMsgTargetOfPostEventTarget(TMsgTarget* target);
    bool isPostEventTarget(TMsgTarget* target) const;

protected:
    void customEvent(QEvent* event) override;

private:
    friend class TAction;

    void saveOptions() const;

    static TApplication* s_inst;

    QPointer<TMainFrame> m_mainFrame;
    QString m_programName;
    unsigned int m_programKind;
    int m_cursorDepth = 0;
    unsigned int m_version = 0;
    QList<QLockFile*> m_instanceLocks;
    QMultiHash<unsigned int, TAction*> m_actions;
    std::unique_ptr<NS_UTLib::TOptAssembly> m_options;
    std::unique_ptr<ICurPathKeeper> m_curPathKeeper;
    QSet<TMsgTarget*> m_postTargets;
};

} // namespace NS_GvxClass
