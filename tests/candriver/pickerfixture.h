#pragma once

// What the signal and message picker tests share: a small database, an
// application object that answers the clear question yes, and the answers
// to the file and channel dialogs the pickers open.

#include "dialogtestutil.h"
#include "msgcatcher.h"

#include <bexwall/poolphyval.h>

#include <QFileDialog>
#include <QTemporaryDir>

namespace pickerfixture {

using namespace NS_CANDriver;

inline TCANdataDetail* signal(QString const& name, int byte)
{
    auto* s = new TCANdataDetail;
    s->setName(name);
    s->setBytePos(byte);
    s->setLen(8);
    return s;
}

inline TCANdataID* message(unsigned int id, bool extended, QString const& name, QStringList const& signalNames,
                           int channel = 0, int period = 0)
{
    auto* m = new TCANdataID(id, extended, name);
    m->setChannel(channel);
    m->setPeriod(period);
    for (int i = 0; i < signalNames.size(); ++i)
        m->insert(signal(signalNames.at(i), i));
    return m;
}

// "Gear" (standard, one signal), "Eng" (extended, channel 1, 250 ms, two
// signals), "Raw" (not used as a CAN identifier, one signal).
inline void fill(TPoolPhyvalDetail& db)
{
    db.insert(message(0x100, false, "Gear", {"Pos"}));
    db.insert(message(0x18FEF100, true, "Eng", {"Spd", "Tmp"}, 1, 250));
    TCANdataID* raw = message(0x7FF, false, "Raw", {"Blob"});
    raw->setIDType(CANID_NOT_USED);
    db.insert(raw);
}

// Answers the next file dialog with `path`, or cancels it when empty.
inline void answerFileDialog(QString const& path)
{
    onNextModal([path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(path);
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Answers the next channel choice: records what it offered first, picks
// `index` (-1 keeps the preselection) and confirms.
inline void answerChannel(int index, int* preselected = nullptr)
{
    onNextModal([index, preselected](QWidget* dialog) {
        QList<QComboBox*> const rows = choiceRows(dialog);
        QVERIFY(!rows.isEmpty());
        if (preselected)
            *preselected = rows.first()->currentIndex();
        if (index >= 0)
            rows.first()->setCurrentIndex(index);
        pressOk(dialog);
    });
}

inline void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Says yes to the clear question; the rest goes to the message catcher.
class TConfirmingApp : public TForwardingApp
{
public:
    using TForwardingApp::showCfmMsg;
    using TForwardingApp::TForwardingApp;

    bool showCfmMsg(QString const&, QWidget*) override { return true; }
};

template <class Test>
int run(int argc, char** argv)
{
    return runWithProgramKind<Test, TConfirmingApp>(argc, argv, 6);
}

} // namespace pickerfixture
