#pragma once

// The installer's panel: a header with the close button, the log, and the
// install button that registers the driver package shipped beside the
// program with the user's driver store, one logged step at a time.

#include "ui_UIDrvinsDisplay.h"

#include <QWidget>

namespace NS_Drvinstall {

class TDrvinsDisplay : public QWidget, public Ui::UIDrvinsDisplay
{
    Q_OBJECT

public:
    // The package shipped with the programs: "driver/zendrip" in their
    // folder.
    static QString defaultPackageFolder();

    explicit TDrvinsDisplay(QWidget* parent = nullptr, QString const& packageFolder = defaultPackageFolder());

public slots:
    void slotInstall();

private:
    QString m_packageFolder;
};

} // namespace NS_Drvinstall
