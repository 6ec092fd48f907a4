#include <bexwall/canlogcvtdialog.h>

#include "logcommon_p.h"
#include "logdialogs_p.h"

#include <bexwall/brval.h>
#include <bexwall/canlogadjustdialog.h>
#include <bexwall/logunifycontrol.h>

#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>

namespace NS_CANDriver {

namespace {

QString pathOf(QLineEdit const* edit)
{
    return QDir::fromNativeSeparators(edit->text().trimmed());
}

void keepPainted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TCANLogCvtDialog::TCANLogCvtDialog(QWidget* parent)
    : TFlessDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr("can log cvt dialog"));
    connect(m_pBNOpenOriginal, &QPushButton::clicked, this, &TCANLogCvtDialog::slotOpenOriginal);
    connect(m_pBNOpenTarget, &QPushButton::clicked, this, &TCANLogCvtDialog::slotOpenTarget);
    connect(m_pBNConvert, &QPushButton::clicked, this, &TCANLogCvtDialog::slotConvert);
}

void TCANLogCvtDialog::slotOpenOriginal()
{
    QString const path = TLogUnifyControl::showOpenDialog(tr("Open sourct log file"), QString(), this);
    if (!path.isEmpty())
        m_pLEPathOriginal->setText(QDir::toNativeSeparators(path));
}

void TCANLogCvtDialog::slotOpenTarget()
{
    QString const path = TLogUnifyControl::showCsavDialog(tr("save  log file"), this);
    if (!path.isEmpty())
        m_pLEPathTarget->setText(QDir::toNativeSeparators(path));
}

bool TCANLogCvtDialog::pickup(NS_Pandrel::RBscanRawrecord& record)
{
    TCANLogAdjustDialog dialog(record, this);
    return dialog.exec() == QDialog::Accepted;
}

void TCANLogCvtDialog::slotConvert()
{
    QString const source = pathOf(m_pLEPathOriginal);
    QString const target = pathOf(m_pLEPathTarget);
    if (source.isEmpty() || target.isEmpty()) {
        N_Logging::showErrorOver(this, tr("Please set valid file path!"));
        return;
    }
    NS_Pandrel::RBscanRawrecord record;
    QString error = TLogUnifyControl::load(record, PASS_LOGFILTER_ALL, source, this);
    // A file cut short still converts what it holds; the warnings say so.
    if (!error.isEmpty() && !N_Logging::isCutShort(record, error)) {
        N_Logging::showErrorOver(this, error);
        return;
    }
    if (m_pCBCvtMethod->currentIndex() != 0 && !pickup(record))
        return;
    // The converted log starts at its first frame. A log's start is the
    // moment of its time stamp 0 (start plus stamp is each frame's time), so
    // the start moves by what the stamps lose; a start holds whole
    // milliseconds, so the part of a millisecond stays in the stamps (the
    // first frame lies below 1 ms). Every frame keeps its time where the
    // target holds a start to the millisecond (own text, own binary, ASC,
    // BLF); the logger form's head drops the start's milliseconds and the
    // CSV form has no start at all, so there only the stamps hold.
    if (!record.frames.isEmpty()) {
        qint64 const ms = N_Logging::wholeMsOf(record.frames.first().timestamp);
        for (NS_Pandrel::TBscanRawpack& frame : record.frames)
            frame.timestamp -= ms * 1000;
        record.startTime = record.startTime.addMSecs(ms);
    }
    error = TLogUnifyControl::save(record, TBrVal(record), target, this);
    if (!error.isEmpty())
        N_Logging::showErrorOver(this, error);
    else
        N_Logging::showInformationOver(this, (QStringList{tr("convert finished")} + record.warnings).join('\n'));
}

void TCANLogCvtDialog::notifyLoadLogCapacity(int capacity)
{
    m_pPBForward->setMaximum(capacity);
}

void TCANLogCvtDialog::notifyLoadLogProgress(int position, int count)
{
    m_pLEDisplay->setText(QStringLiteral("%1 %2").arg(tr("read in")).arg(count));
    m_pPBForward->setValue(position);
    keepPainted();
}

void TCANLogCvtDialog::notifyLoadLogFinsihed()
{
    m_pPBForward->setValue(m_pPBForward->maximum());
}

int TCANLogCvtDialog::stepOfLoadLogDisplay() const
{
    return 100;
}

void TCANLogCvtDialog::notifyCsavLogCapacity(int capacity)
{
    m_pPBForward->setMaximum(capacity);
}

void TCANLogCvtDialog::notifyCsavLogProgress(int count)
{
    m_pPBForward->setValue(count);
    m_pLEDisplay->setText(QStringLiteral("%1 %2").arg(tr("save count ")).arg(count));
    keepPainted();
}

void TCANLogCvtDialog::notifyCsavLogFinished()
{
    m_pPBForward->setValue(m_pPBForward->maximum());
}

int TCANLogCvtDialog::stepOfCsavLogDisplay() const
{
    return 100;
}

} // namespace NS_CANDriver
