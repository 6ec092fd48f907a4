/*
 * Lists log files chosen by the user, lets them be reordered or removed, and merges them in list
 * order into one saved log. Pressing merge goes through accept, which asks for a target path and
 * calls doCsavDoucment. That method loads each listed file, appends its kept frames to one shared
 * RMergeState with mergeOne, then saves the merged record with the bit rates it gathered. While
 * files load and save, the readers and writers call the notify handlers, which drive the progress
 * bar and the busy cursor. m_busy counts every forceBusy so that one endBusy undoes them all.
 */
#include <bexwall/canlogmergedialog.h>

#include "logcommon_p.h"
#include "logdialogs_p.h"

#include <bexwall/brval.h>
#include <bexwall/logunifycontrol.h>

#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

namespace NS_CANDriver {

namespace {

// What one merge keeps and how far apart its files lie.
struct RMergeOptions
{
    // Bus information (top id bits 4) and error packets (top id bits 7) are kept only when these
    // are set.
    bool keepBusinfo = false;
    bool keepErrpack = false;
    bool reset = true;
    qint64 gap = 10000; // microseconds
};

// The running state of a merge across its files.
struct RMergeState
{
    NS_Pandrel::RBscanRawrecord output;
    TBrVal brval;
    // Stays false until a file with frames has been merged: that file fixes the start, and each
    // later file adds the gap.
    bool started = false;
    qint64 base = 0; // the merged time of the last frame kept
};

// Chooses by the top three id bits: 0 is an ordinary frame, 4 is bus information, 7 is an error
// packet, and any other value is dropped; for example 0x80000001 >> 29 gives 4.
bool keeps(RMergeOptions const& options, quint32 id)
{
    switch (id >> 29) {
    case 0: return true;
    case 4: return options.keepBusinfo;
    case 7: return options.keepErrpack;
    default: return false;
    }
}

// Appends the frames of one loaded file; false when the merged record cannot
// hold them all.
bool mergeOne(RMergeState& state, RMergeOptions const& options, NS_Pandrel::RBscanRawrecord const& loaded)
{
    // An empty file adds no gap, takes no bit rates and leaves started unset, so the next file
    // with frames is treated as the first.
    if (loaded.frames.isEmpty())
        return true;
    for (auto it = loaded.bitRates.constBegin(); it != loaded.bitRates.constEnd(); ++it) {
        // The first file that names a channel decides its bit rate; later files cannot override
        // it.
        if (!state.brval.contains(it.key()))
            state.brval.insert(it.key(), it.value());
    }
    // Times are rebuilt from differences to the last kept input stamp, so each file's absolute
    // stamps only matter relative to one another.
    qint64 previous = loaded.frames.first().timestamp;
    if (state.started) {
        // The first frame of this file lands exactly gap microseconds after the last frame kept so
        // far.
        state.base += options.gap;
    } else {
        // The merged log starts where the first file does, so that file's
        // frames keep their times; a reset moves the start by what the
        // stamps lose, in whole milliseconds, the rest staying in the stamps.
        qint64 const ms = options.reset ? N_Logging::wholeMsOf(previous - options.gap) : 0;
        state.output.startTime = loaded.startTime.addMSecs(ms);
        state.base = previous - ms * 1000;
    }
    // Capped at frameLimit so the reservation never asks for more than appendFrame will accept.
    state.output.frames.reserve(int(qMin(qint64(state.output.frames.size()) + loaded.frames.size(),
                                         qint64(NS_Pandrel::RBscanRawrecord::frameLimit()))));
    for (NS_Pandrel::TBscanRawpack const& frame : loaded.frames) {
        if (!keeps(options, frame.id))
            continue;
        if (!state.output.appendFrame(frame))
            return false;
        NS_Pandrel::TBscanRawpack& copy = state.output.frames.last();
        // A stamp that runs backwards takes the time of the frame before it; previous stays put,
        // so frames 100, 300, 250, 400 become B, B+200, B+200, B+300.
        if (frame.timestamp < previous) {
            copy.timestamp = state.base;
        } else {
            copy.timestamp = state.base + (frame.timestamp - previous);
            previous = frame.timestamp;
        }
        // Dropped frames leave base and previous alone, so their time span is carried into the
        // next kept frame.
        state.base = copy.timestamp;
    }
    state.started = true;
    return true;
}

void keepPainted()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TCANLogMergeDialog::TCANLogMergeDialog(QWidget* parent)
    : TFlessDialog(parent)
{
    setupUi(this);
    setWindowTitle(tr("CAN Log filer merge Dialog"));
    // show() opens it modal over the whole application.
    setModal(true);
    m_pTWDisplay->setColumnCount(1);
    m_pTWDisplay->setHeaderLabels({tr("can log file path")});
    m_pTWDisplay->setRootIsDecorated(false);
    connect(m_pBNMerge, &QPushButton::clicked, this, &TCANLogMergeDialog::accept);
    connect(m_pBNCancel, &QPushButton::clicked, this, &TCANLogMergeDialog::reject);
    connect(m_pBNAdd, &QPushButton::clicked, this, &TCANLogMergeDialog::slotAdd);
    connect(m_pBNDel, &QPushButton::clicked, this, &TCANLogMergeDialog::slotDel);
    connect(m_pBNMovUp, &QToolButton::clicked, this, &TCANLogMergeDialog::slotMovUp);
    connect(m_pBNMovDown, &QToolButton::clicked, this, &TCANLogMergeDialog::slotMovDown);
}

TCANLogMergeDialog::~TCANLogMergeDialog()
{
    // Releases any busy cursor still held, for example when the dialog closes during a load.
    endBusy();
}

void TCANLogMergeDialog::slotAdd()
{
    QStringList const paths = TLogUnifyControl::showOpenDialogMultiDocument(tr("select log files"), this);
    for (QString const& path : paths) {
        auto* item = new QTreeWidgetItem(m_pTWDisplay);
        // Stored with native separators for display; doCsavDoucment converts them back before
        // loading. Adding the same file twice merges it twice.
        item->setText(0, QDir::toNativeSeparators(path));
    }
}

void TCANLogMergeDialog::slotDel()
{
    QTreeWidgetItem* item = m_pTWDisplay->currentItem();
    if (item == nullptr)
        return;
    int const index = m_pTWDisplay->indexOfTopLevelItem(item);
    delete m_pTWDisplay->takeTopLevelItem(index);
    // The item that was below the deleted one becomes current; if the last item was deleted,
    // nothing is selected.
    if (QTreeWidgetItem* next = m_pTWDisplay->topLevelItem(index))
        m_pTWDisplay->setCurrentItem(next);
    else
        m_pTWDisplay->setCurrentItem(nullptr);
}

void TCANLogMergeDialog::slotMovUp()
{
    QTreeWidgetItem* item = m_pTWDisplay->currentItem();
    int const index = item ? m_pTWDisplay->indexOfTopLevelItem(item) : -1;
    // Does nothing when no item is current or the current item is already first.
    if (index <= 0 || m_pTWDisplay->topLevelItemCount() < 2)
        return;
    m_pTWDisplay->insertTopLevelItem(index - 1, m_pTWDisplay->takeTopLevelItem(index));
    // Reselects the moved item so repeated clicks keep moving it.
    m_pTWDisplay->setCurrentItem(item);
}

void TCANLogMergeDialog::slotMovDown()
{
    QTreeWidgetItem* item = m_pTWDisplay->currentItem();
    int const index = item ? m_pTWDisplay->indexOfTopLevelItem(item) : -1;
    if (index < 0 || index + 1 >= m_pTWDisplay->topLevelItemCount())
        return;
    m_pTWDisplay->insertTopLevelItem(index + 1, m_pTWDisplay->takeTopLevelItem(index));
    m_pTWDisplay->setCurrentItem(item);
}

// Never calls the base accept, so the dialog stays open after a merge, whether or not it
// succeeded.
void TCANLogMergeDialog::accept()
{
    if (m_pTWDisplay->topLevelItemCount() == 0) {
        N_Logging::showErrorOver(this, tr("please selct merge document!"));
        return;
    }
    QString const path = TLogUnifyControl::showCsavDialog(tr("sav can log file"), this);
    if (path.isEmpty())
        return;
    doCsavDoucment(path);
}

bool TCANLogMergeDialog::doCsavDoucment(QString const& path)
{
    RMergeOptions options;
    options.keepBusinfo = m_pBNKeepBusinfo->isChecked();
    options.keepErrpack = m_pBNKeepErrpack->isChecked();
    // The spin box gives milliseconds, and the gap is kept in microseconds: 10 becomes 10,000.
    options.gap = qint64(m_pSBFileGapInterval->value()) * 1000;
    options.reset = m_pBNResetTimestamp->isChecked();

    RMergeState state;
    QStringList warnings;
    for (int i = 0; i < m_pTWDisplay->topLevelItemCount(); ++i) {
        QString const file = QDir::fromNativeSeparators(m_pTWDisplay->topLevelItem(i)->text(0));
        NS_Pandrel::RBscanRawrecord loaded;
        QString const error = TLogUnifyControl::load(loaded, PASS_LOGFILTER_ALL, file, this);
        // A reader that fails never reports the end of its work: the cursor
        // it made busy is taken back here.
        endBusy();
        // A file cut short still adds what it holds; the warnings say so.
        if (!error.isEmpty() && !N_Logging::isCutShort(loaded, error)) {
            N_Logging::showErrorOver(this, error);
            // Any load error other than a cut-short file stops the whole merge, and nothing is
            // saved.
            return false;
        }
        for (QString const& warning : qAsConst(loaded.warnings))
            warnings << QFileInfo(file).fileName() + QStringLiteral(": ") + warning;
        if (!mergeOne(state, options, loaded)) {
            N_Logging::showErrorOver(this, NS_Pandrel::RBscanRawrecord::tooManyFramesText());
            return false;
        }
    }
    // Saving happens only after every file has merged; a save error is shown and nothing is
    // reported as finished.
    QString const error = TLogUnifyControl::save(state.output, state.brval, path, this);
    endBusy();
    if (!error.isEmpty()) {
        N_Logging::showErrorOver(this, error);
        return false;
    }
    N_Logging::showInformationOver(this, (QStringList{tr("Merger finished!")} + warnings).join('\n'));
    return true;
}

void TCANLogMergeDialog::startBusy(int capacity)
{
    m_pPBForward->setMaximum(capacity);
    m_pPBForward->setValue(0);
    N_Logging::forceBusy();
    // Every start adds one level, so a second start without an end is still fully undone by
    // endBusy.
    ++m_busy;
}

void TCANLogMergeDialog::endBusy()
{
    // Cancels as many times as forceBusy was called, leaving m_busy at zero.
    for (; m_busy > 0; --m_busy)
        N_Logging::cancelBusy();
}

void TCANLogMergeDialog::notifyLoadLogCapacity(int capacity)
{
    startBusy(capacity);
}

void TCANLogMergeDialog::notifyLoadLogProgress(int position, int)
{
    m_pPBForward->setValue(position);
    // Repaints the bar between reads without letting clicks reach the dialog mid-load.
    keepPainted();
}

void TCANLogMergeDialog::notifyLoadLogFinsihed()
{
    endBusy();
}

void TCANLogMergeDialog::notifyCsavLogCapacity(int capacity)
{
    startBusy(capacity);
}

void TCANLogMergeDialog::notifyCsavLogProgress(int count)
{
    m_pPBForward->setValue(count);
    keepPainted();
}

void TCANLogMergeDialog::notifyCsavLogFinished()
{
    endBusy();
}

} // namespace NS_CANDriver
