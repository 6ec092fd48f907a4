#pragma once

// What the signal and message picker tests share: a small database, an
// application object that answers the clear question yes, the answer to the
// channel dialog, and reading and clicking the pickers' lists.

#include "dialogtestutil.h"
#include "msgcatcher.h"

#include <bexwall/poolphyval.h>

#include <gvxclass/lstselview.h>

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

// The lines a list shows, top to bottom.
inline QStringList texts(NS_GvxClass::TLstselFilterDisplay const* list)
{
    QStringList out;
    QAbstractItemModel const* model = list->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

// Double-clicks the row as a mouse does: press, release, then the double click.
inline void doubleClickRow(QListView* list, int row)
{
    QPoint const at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The rows of a test that ends its picker either way.
inline void addEndings()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << true;
    QTest::newRow("rejected") << false;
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
