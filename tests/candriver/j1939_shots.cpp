// Writes pictures of the J1939 identifier dialog (single and multi frame) and
// of the transmission dialog into the folder given as the first argument, to
// look at by eye:
//   xvfb-run j1939_shots /tmp/shots

#include <bexwall/j1939iddialog.h>
#include <bexwall/pdunit.h>

#include "../framework/modalhelper.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>

using namespace NS_CANDriver::N_j1939;

namespace {

// The widget is shown and a local event loop runs for 250 ms so it can lay out and paint. It is
// then grabbed into the file at `path`.
void shoot(QWidget* widget, QString const& path)
{
    widget->show();
    QEventLoop wait;
    QTimer::singleShot(250, &wait, &QEventLoop::quit);
    wait.exec();
    widget->grab().save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // With no folder argument, the pictures go to the current directory. mkpath(".") creates the
    // folder itself.
    QDir const dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    dir.mkpath(QStringLiteral("."));

    TPDUnit ccvs(0xFEF1, QStringLiteral("CCVS"));
    Tj1939IDDialog single(&ccvs, QStringLiteral("watch CCVS"), nullptr);
    single.m_pLESource->setText(QStringLiteral("0x80"));
    // freshCANid is called after the source address is typed, so the identifier shown in the
    // picture includes it.
    single.freshCANid();
    shoot(&single, dir.filePath(QStringLiteral("j1939id_single.png")));

    TPDUnit prop(0xEF00, QStringLiteral("PropA"));
    Tj1939IDDialog multi(&prop, QStringLiteral("watch PropA"), nullptr);
    multi.m_pSBPriority->setValue(3);
    multi.m_pLETarget->setText(QStringLiteral("0x21"));
    multi.m_pLESource->setText(QStringLiteral("0x80"));
    // The multi-frame button is clicked after the fields are filled, so the multi-frame picture
    // keeps priority 3 and both addresses.
    multi.m_pBNFrmMul->click();
    shoot(&multi, dir.filePath(QStringLiteral("j1939id_multi.png")));

    QString const path = dir.filePath(QStringLiteral("j1939_trsconfig.png"));
    // This callback is for the dialog that the call at 490 opens. After 200 ms it saves the
    // picture and rejects the dialog, so that call returns and main can end.
    onNextModal([path](QWidget* dialog) {
        QTimer::singleShot(200, dialog, [dialog, path] {
            dialog->grab().save(path);
            static_cast<QDialog*>(dialog)->reject();
        });
    });
    RTrsConfig answer;
    TPDUnit::showUserDialogForTrsConfig(QStringLiteral("target address"), QStringLiteral("source address"),
                                        QStringLiteral("J1939 transmission"), answer);
    return 0;
}
