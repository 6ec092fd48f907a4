// Writes pictures of the log tool dialogs (adjust, convert, merge), each
// filled from a generated log, into the folder given as the first argument,
// to look at by eye:
//   xvfb-run logtools_shots /tmp/shots

#include <bexwall/canidkey.h>
#include <bexwall/canlogadjustdialog.h>
#include <bexwall/canlogcvtdialog.h>
#include <bexwall/canlogmergedialog.h>
#include <bexwall/logqztformat.h>

#include "../framework/catchapp.h"
#include "shots.h"

#include <pandrel/bscaninfo.h>
#include <pandrel/bscanrawrecord.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

using namespace NS_CANDriver;

namespace {

// Builds a bare frame for the sample log; every frame gets DLC 8, but no data bytes are set here,
// and `direction` is cast straight to the direction enum.
NS_Pandrel::TBscanRawpack frame(quint32 id, bool extended, qint64 timestamp, quint8 channel, int direction)
{
    NS_Pandrel::TBscanRawpack f;
    f.id = id;
    f.extended = extended;
    f.timestamp = timestamp;
    f.channel = channel;
    f.direction = NS_Pandrel::ECANMsgDrct(direction);
    f.dlc = 8;
    return f;
}

// Sample log for the pictures: channel 0 at 500000 and channel 1 at 250000 bit/s, then 3000 frames
// whose stamps step by 1000 from 0 to 2999000, closed by one statistics record.
NS_Pandrel::RBscanRawrecord sampleLog()
{
    NS_Pandrel::RBscanRawrecord record;
    record.bitRates.insert(0, 500000);
    record.bitRates.insert(1, 250000);
    quint32 const ids[] = {0x100, 0x1A3, 0x7DF, 0x18FEF100, 0x0CF00400};
    for (int i = 0; i < 3000; ++i) {
        quint32 const id = ids[i % 5];
        // Identifiers cycle through the five above and count as extended only above 0x7FF; every
        // third frame (i % 3 == 0) is on channel 1 and every seventh has direction 1, so i = 7
        // gives 0x7DF, standard, channel 0, direction 1.
        record.frames << frame(id, id > 0x7FF, 1000LL * i, quint8(i % 3 == 0 ? 1 : 0), i % 7 == 0 ? 1 : 0);
    }
    NS_Pandrel::RBscanBusinfoChannel info;
    // The statistics record is left with its fields as default-constructed.
    record.frames << NS_Pandrel::TBscanRawpack(info, NS_Pandrel::BUSINFO_FORMAT_PACKED);
    return record;
}

} // namespace

int main(int argc, char** argv)
{
    TCatchApp app(argc, argv, 0, QStringLiteral("logtools_shots"));
    // The folder comes from the first argument or else the current one; mkpath creates it when it
    // is absent.
    QDir const dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    dir.mkpath(QStringLiteral("."));
    // Holds the saved log and the conversion output; the folder is removed when main returns.
    QTemporaryDir logs;
    NS_Pandrel::RBscanRawrecord record = sampleLog();
    QString const source = logs.filePath(QStringLiteral("CANLOG_20240301.qzt"));
    // The saved .qzt file is the source that the convert and merge dialogs below are filled with.
    TLogQZTFormat::save(record, TBrVal(record), source, nullptr);

    {
        TCANLogAdjustDialog adjust(record);
        // After choosing channel 2, the first row of the final tree gets identifier 0x200
        // (standard, channel 0, transmitted), so the picture shows a changed setting; the cast
        // assumes that row is a TTWitemFinal.
        adjust.m_pBNDoselCH2->click();
        auto* first = static_cast<N_CANLogCvtDialog::TTWitemFinal*>(adjust.m_pTWFinal->topLevelItem(0));
        first->setIDOfNewsetting(formatCANidWithDrctAndChannelAndType(0x200, false, 0, NS_Pandrel::CANMSG_DRCT_TX));
        shoot(adjust, dir.filePath(QStringLiteral("log_adjust_dialog.png")));
    }
    {
        TCANLogCvtDialog convert;
        convert.m_pLEPathOriginal->setText(QDir::toNativeSeparators(source));
        convert.m_pLEPathTarget->setText(QDir::toNativeSeparators(logs.filePath(QStringLiteral("converted.asc"))));
        convert.m_pBNConvert->click(); // its finishing box is caught, not shown
        shoot(convert, dir.filePath(QStringLiteral("log_convert_dialog.png")));
    }
    {
        TCANLogMergeDialog merge;
        // Three rows, the source listed twice, with the middle one (converted.asc) selected below.
        for (QString const& name : {source, logs.filePath(QStringLiteral("converted.asc")), source})
            (new QTreeWidgetItem(merge.m_pTWDisplay))->setText(0, QDir::toNativeSeparators(name));
        merge.m_pTWDisplay->setCurrentItem(merge.m_pTWDisplay->topLevelItem(1));
        // A bar at 40 of 100 shows a merge partway through.
        merge.m_pPBForward->setMaximum(100);
        merge.m_pPBForward->setValue(40);
        shoot(merge, dir.filePath(QStringLiteral("log_merge_dialog.png")));
    }
    return 0;
}
