#pragma once

// The installer's application object and its frameless main window, whose
// only content is the installer panel.

#include <gvxclass/application.h>
#include <gvxclass/maindialog.h>
#include <gvxclass/msgtarget.h>

namespace NS_Drvinstall {

class TDrvinsDisplay;

class TApplication : public NS_GvxClass::TApplication
{
public:
    TApplication(int& argc, char** argv, unsigned int programKind, QString const& programName);
};

class TMainWnd : public NS_GvxClass::TMainToplevel
{
    Q_OBJECT
    GVX_DECLARE_MSGMAP(TMainWnd)

public:
    // The panel installs the package in `packageFolder` (by default the one
    // shipped beside the program).
    explicit TMainWnd(NS_GvxClass::TApplication* app, QString const& packageFolder = QString());

    QSize sizeHint() const override;

    TDrvinsDisplay* display() const { return m_pDisplay; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TDrvinsDisplay* m_pDisplay;
};

// The program: start-up, window and event loop.
int runFeldrake(int& argc, char** argv);

} // namespace NS_Drvinstall
