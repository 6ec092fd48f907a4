// The oscilloscope view's jumps, dialogs, files and screenshots.

#include <gvxclass/oscilloview.h>

#include <gvxclass/application.h>
#include <gvxclass/filedialog.h>
#include <gvxclass/inputdialog.h>
#include <gvxclass/mainframe.h>
#include <gvxclass/userdialog.h>
#include <gvxclass/visibility.h>

#include <quillon/fmtval.h>
#include <quillon/msgbox.h>
#include <quillon/regexp.h>
#include <quillon/safesave.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include <cmath>

namespace NS_GvxClass {

using namespace N_OscilloView;

namespace {

// Buffer lengths are chosen in units of this many time-stamp slots.
constexpr int kBufferUnit = 65530;

// Three fixed decimals, e.g. 1.5 becomes "1.500"; used in prompts, in range messages and as the
// cursor's starting text.
QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', 3);
}

// Shows nothing when there is no application instance.
void showErr(QString const& message, NS_UTLib::TMsgBox::EMsgType type, QWidget* parent)
{
    if (TApplication* app = TApplication::inst())
        app->showErrMsg(message, parent, type);
}

// Counts as declined when there is no application instance, so callers leave their data as it is.
bool confirm(QString const& message, QWidget* parent)
{
    TApplication* app = TApplication::inst();
    return app && app->showCfmMsg(message, parent);
}

} // namespace

// ---------------------------------------------------------------- jumps

void TOscilloView::slotJmpLeft()
{
    // The combo item's data is the jump ratio; jmping clamps it to 0..1.
    jmping(m_pCBJmpRating->currentData().toDouble(), OSC_JMP_LEFT);
}

void TOscilloView::slotJmpRight()
{
    jmping(m_pCBJmpRating->currentData().toDouble(), OSC_JMP_RIGHT);
}

// Moves the display's first index by a share of five grids plus one point in the given direction,
// then clamps to the stored points.
void TOscilloView::jmping(double ratio, EOscJmpdrct direction)
{
    if (!m_data || m_data->count() == 0)
        return;
    TMntsgnlView::RAxisParameterX const& axis = m_pMntsgnlView->axisX();
    const double r = qBound(0.0, ratio, 1.0);
    // Rounds half up: with pointsPerGrid 10 and ratio 0.5, 0.5 × 51 + 0.5 = 26, so n is 26.
    int n = int(std::floor(r * (axis.pointsPerGrid * 5 + 1) + 0.5));
    // A ratio of 0 would give no move, so every jump moves at least one point.
    if (n == 0)
        n = 1;
    int target = axis.firstIndex + (direction == OSC_JMP_RIGHT ? n : -n);
    // Keeps target within 0..count-1; e.g. count 500, first 490 and n 26 give 516, which is
    // clamped to 499.
    target = std::max(std::min(target, m_data->count() - 1), 0);
    m_pMntsgnlView->stepMoveDisplay(target);
}

void TOscilloView::slotJmping()
{
    // Without a stored point there is nothing to jump over.
    if (!m_data || m_data->count() == 0)
        return;
    TUserDialog dialog(tr("select jump target and method"), this);
    TUserDialog::RSelData target(m_jmpTarget, {tr("surve  draw start position"), tr("blue cursor"), tr("red cursor")},
                                 false);
    TUserDialog::RSelData reference(m_jmpReference, {tr("jmp to timestamp"), tr("jmp to axis index")}, false);
    dialog.insert(&target, tr("select jump target"));
    dialog.insert(&reference, tr("select jump ref object"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored in members, so the next dialog opens with the last choice selected.
    m_jmpTarget = dialog.getInput(0, TUserDialog::INP_SEL).toInt();
    m_jmpReference = dialog.getInput(1, TUserDialog::INP_SEL).toInt();
    // Reference 1 means axis index and 0 timestamp; target 0 is the canvas start, 1 the blue
    // cursor and 2 the red one.
    if (m_jmpReference == 1) {
        if (m_jmpTarget == 0)
            jmpCanvasIndex();
        else
            jmpCursorIndex(m_jmpTarget == 1);
    } else {
        if (m_jmpTarget == 0)
            jmpCanvasTimestamp();
        else
            jmpCursorTimestamp(m_jmpTarget == 1);
    }
}

void TOscilloView::jmpCanvasIndex()
{
    const int first = m_pMntsgnlView->axisX().firstIndex;
    // The user sees 1-based indexes in 1..count; accepting v moves the display to v-1.
    int value = first + 1;
    if (TInputDialog::showUserInputDialogForInteger(value, 1, m_data->count(), tr("set canvas start index"),
                                                    tr("canvas start index set dialog"), true))
        m_pMntsgnlView->stepMoveDisplay(value - 1);
}

void TOscilloView::jmpCursorIndex(bool blue)
{
    TMntsgnlView::RAxisParameterX const& axis = m_pMntsgnlView->axisX();
    const int first = axis.firstIndex;
    // Cursors are offsets from firstIndex, shown as absolute 1-based values: first 100 and cursorA
    // 5 show 106, and entering 110 sets offset 9.
    int value = first + (blue ? axis.cursorA : axis.cursorB) + 1;
    // Only the visible points, first..first+lastOffset, can be chosen.
    if (!TInputDialog::showUserInputDialogForInteger(value, first + 1, first + axis.lastOffset + 1,
                                                     tr("set cursor index"), tr("set cursor index dialog"), true))
        return;
    if (blue)
        m_pMntsgnlView->setCursorIndexA(value - first - 1);
    else
        m_pMntsgnlView->setCursorIndexB(value - first - 1);
}

// Re-prompts until the number parses and lies in low..high, or until the user cancels. text keeps
// the last entry, so the next prompt shows what was typed. seconds is reliable only when true is
// returned.
bool TOscilloView::askSeconds(QString& text, QString const& title, QString const& label, double low, double high,
                              double& seconds)
{
    for (;;) {
        if (!TInputDialog::showUserInputDialogForRegexp(text, NS_UTLib::RRegExp::REG_NUMBER_ALL(), label, title, true,
                                                        true, this))
            return false;
        bool ok = false;
        seconds = double(TFmtVal::value(text, &ok));
        if (ok && seconds >= low && seconds <= high)
            return true;
        if (TApplication* app = TApplication::inst())
            app->showErrMsg(tr("%1 sec is outof range(%2 sec ~ %3 sec)")
                                .arg(ok ? secondsText(seconds) : text, secondsText(low), secondsText(high)),
                            this, NS_UTLib::TMsgBox::MSG_PLAIN);
    }
}

void TOscilloView::jmpCursorTimestamp(bool blue)
{
    TMntsgnlView::RAxisParameterX const& axis = m_pMntsgnlView->axisX();
    const int first = axis.firstIndex;
    // The allowed range is the axis values of the first and last visible points.
    const double low = m_data->getAxisFlag(first);
    const double high = m_data->getAxisFlag(first + axis.lastOffset);
    QString text = secondsText(m_data->getAxisFlag(first + (blue ? axis.cursorA : axis.cursorB)));
    double seconds = 0.0;
    if (!askSeconds(text, tr("set cursor pos dialog"),
                    tr("input cursor pos timestamp(%1 sec ~%2 sec)").arg(secondsText(low), secondsText(high)), low,
                    high, seconds))
        return;
    if (blue)
        m_pMntsgnlView->setCursorTimestampA(seconds);
    else
        m_pMntsgnlView->setCursorTimestampB(seconds);
}

void TOscilloView::jmpCanvasTimestamp()
{
    // Spans all stored points; slotJmping already returned when there are none.
    const double low = m_data->getAxisFlag(0);
    const double high = m_data->getAxisFlag(m_data->count() - 1);
    // Starts from 0.000 rather than from the current position.
    QString text = QStringLiteral("0.000");
    double seconds = 0.0;
    if (askSeconds(text, tr("scrool osc view"),
                   tr("input jmp timestamp(%1 sec ~%2 sec)").arg(secondsText(low), secondsText(high)), low, high,
                   seconds))
        m_pMntsgnlView->jmpto(seconds);
}

// ---------------------------------------------------------------- dialogs

QString TOscilloView::getDescOfBufFullMethod(EBufFullMethod method)
{
    switch (method) {
    case BFM_LINE: return tr("line buffer ,stop when full");
    case BFM_LOOP: return tr("loop buffer ,take awary the first when full");
    }
    // Reached for any value that is not one of the two listed methods.
    return tr("INVALID");
}

void TOscilloView::slotBufFullMethod()
{
    if (!m_data)
        return;
    // The fill method and capacity are changed only while the data is not acting as working.
    if (m_data->shouldActAsWorking()) {
        showErr(tr("buf setup must be done when not working"), NS_UTLib::TMsgBox::MSG_PLAIN, this);
        return;
    }
    int type = m_data->option()->bfm;
    // Ceiling division: a capacity of 100000 gives (100000 + 65529) / 65530 = 2 units.
    int units = (m_data->capacity() + kBufferUnit - 1) / kBufferUnit;
    // Declining the data-loss question reopens the dialog with the edited choices kept, because
    // type and units were already overwritten.
    for (;;) {
        TUserDialog dialog(tr("buffer setup"), this);
        TUserDialog::RSelData kind(type, {getDescOfBufFullMethod(BFM_LINE), getDescOfBufFullMethod(BFM_LOOP)}, false);
        TUserDialog::RIntData length(units, 1, 100, QStringLiteral("%1 x ").arg(kBufferUnit));
        dialog.insert(&kind, tr("buffer type"));
        dialog.insert(&length, tr("buffer length"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        type = dialog.getInput(0, TUserDialog::INP_SEL).toInt();
        units = dialog.getInput(0, TUserDialog::INP_INT).toInt();
        // For example, 2 units give a capacity of 131060 slots.
        const int capacity = units * kBufferUnit;
        // An unchanged capacity needs no confirmation and resets nothing.
        if (capacity == m_data->capacity())
            break;
        if (confirm(tr("reset buffer length will lead data lost ,are you sure do this?"), this)) {
            m_data->setCapacity(capacity);
            break;
        }
    }
    // Reached only through a break, so cancelling keeps the previous fill method.
    m_data->option()->bfm = type;
    m_pMntsgnlView->update();
}

void TOscilloView::slotAssitOption()
{
    if (!m_data)
        return;
    ROscilloOption* o = m_data->option();
    TUserDialog dialog(tr("assit opt setup"), this);
    // The dialog limits the line count to 2..6 and the decimals to 3..6.
    TUserDialog::RIntData lines(o->divCurveHorgridCount, 2, 6, QString());
    TUserDialog::RIntData decimals(o->csvTsDecimal, 3, 6, QString());
    dialog.insert(&lines, tr("div curve axis horline count"));
    dialog.insert(&decimals, tr("csv ts decimal"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    o->divCurveHorgridCount = dialog.getInput(0, TUserDialog::INP_INT).toInt();
    o->csvTsDecimal = dialog.getInput(1, TUserDialog::INP_INT).toInt();
    m_pMntsgnlView->update();
}

void TOscilloView::slotNaviVisibility()
{
    if (!m_data)
        return;
    // The dialog starts from the columns as they stand.
    syncUnsavedProperty(m_data->option());
    TTreeWidgetVisibility* columns = m_data->option()->naviProperty.get();
    TVisibilityDialog dialog(this);
    for (int column = 0; column < TMntsgnlNavn::COL_COUNT; ++column)
        dialog.append(m_pMntsgnlNavn->getHeadTextual(column), columns->isVisible(column));
    // The first two columns cannot be hidden: they are read-only here and forced visible after the
    // dialog.
    dialog.setReadOnly(0);
    dialog.setReadOnly(1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    columns->setVisible(0, true);
    columns->setVisible(1, true);
    for (int column = 2; column < TMntsgnlNavn::COL_COUNT; ++column)
        columns->setVisible(column, dialog.isVisible(column));
    // The navigator re-applies the stored column visibility.
    m_pMntsgnlNavn->adjustVisibility();
}

// ---------------------------------------------------------------- files

namespace {

// Binary entry first, then CSV; with true it also accepts *.vykosc. Untranslated, false gives "RT
// monitor data(*.osc);;comma text(*.csv)".
QString dataFilter(bool withOldSuffix)
{
    const QString binary = withOldSuffix ? QStringLiteral("(*%1 *.vykosc)") : QStringLiteral("(*%1)");
    return TOscilloView::tr("RT monitor data") + binary.arg(QStringLiteral(".osc")) +
           QStringLiteral(";;%1(*.csv)").arg(TOscilloView::tr("comma text"));
}

QString curPath()
{
    // Empty when there is no application instance.
    TApplication* app = TApplication::inst();
    return app ? app->getCurPath() : QString();
}

} // namespace

QString TOscilloView::fileOpen()
{
    TApplication* app = TApplication::inst();
    // The main frame is the parent, or none without an application instance.
    QWidget* parent = app ? app->getMainFrame() : nullptr;
    return TFileDialog::getOpenFileName(parent, tr("Open monitor data..."), curPath(), dataFilter(true));
}

bool TOscilloView::open(QFileInfo const& file)
{
    if (!m_data)
        return false;
    // Cleared before loading, so a failed load leaves no points.
    m_data->clearAll();
    const QString suffix = file.suffix();
    bool loaded = false;
    // The comparison is case-sensitive; any other suffix, upper-case ones included, goes to the
    // CSV loader.
    if (suffix == QLatin1String("osc") || suffix == QLatin1String("vykosc")) {
        loaded = loadAsBin(file);
    } else {
        loaded = loadAsCsv(file);
        // After a CSV load, Y axes and colours are adjusted even if the load failed.
        diffAxisY();
        autoColorAdjust();
    }
    // Run whatever the load result was.
    option();
    stop();
    return loaded;
}

bool TOscilloView::loadAsBin(QFileInfo const& file)
{
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly)) {
        showErr(tr("Can not open the file:") + file.absoluteFilePath(), NS_UTLib::TMsgBox::MSG_PLAIN, this);
        return false;
    }
    return m_data->loadAsBin(in);
}

bool TOscilloView::loadAsCsv(QFileInfo const& file)
{
    QFile in(file.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showErr(tr("Can not open the file:") + file.absoluteFilePath(), NS_UTLib::TMsgBox::MSG_PLAIN, this);
        return false;
    }
    return m_data->loadAsCsv(in);
}

// Sets first and count for a save bound, clamped to the stored points; returns false only when
// there is no data.
bool TOscilloView::rangeOf(ECsavBound bound, int& first, int& count) const
{
    const int stored = m_data ? m_data->count() : 0;
    switch (bound) {
    case CSAV_CURRENT: count = getPointCountOfCurrentDisplay(&first); break;
    case CSAV_BETWEEN_CURSOR: {
        int high = 0;
        retvAbsActvCursorIndex(first, high);
        // Inclusive: active cursors at 10 and 20 give 11 points.
        count = high - first + 1;
        break;
    }
    // CSAV_ALL and any unknown bound take every stored point.
    default:
        first = 0;
        count = stored;
        break;
    }
    // Only stored points are written.
    first = qBound(0, first, stored);
    // With 100 stored points, first 90 and count 20, count becomes 10.
    count = qBound(0, count, stored - first);
    return m_data != nullptr;
}

bool TOscilloView::saveRange(QFileInfo const& file, ECsavBound bound, bool binary) const
{
    int first = 0;
    int count = 0;
    if (!rangeOf(bound, first, count))
        return false;
    const QString path = file.absoluteFilePath();
    // The suite opens no file of more curves than a view can tell apart:
    // such a file is not written at all.
    if (m_data->getCurveCount() > TOscData::sc_nMaxFileCurves) {
        showErr(
            tr("More curves than a file may hold (at most %1), nothing was saved:").arg(TOscData::sc_nMaxFileCurves) +
                path,
            NS_UTLib::TMsgBox::MSG_PLAIN, const_cast<TOscilloView*>(this));
        return false;
    }
    // The file carries the current jump rating, splitter and columns.
    syncUnsavedProperty(m_data->option());
    // The data writers report nothing, so the lambda always returns true; saved is whatever
    // saveFileSafely returns.
    const bool saved = NS_UTLib::saveFileSafely(path, [&](QIODevice& device) {
        if (binary)
            m_data->saveAsBin(device, first, count);
        else
            m_data->saveAsCsv(device, first, count);
        return true;
    });
    if (!saved)
        showErr(path, NS_UTLib::TMsgBox::MSG_SAVE_FAILED, const_cast<TOscilloView*>(this));
    return saved;
}

bool TOscilloView::saveAsBin(QFileInfo const& file, ECsavBound bound) const
{
    return saveRange(file, bound, true);
}

bool TOscilloView::saveAsCsv(QFileInfo const& file, ECsavBound bound) const
{
    return saveRange(file, bound, false);
}

void TOscilloView::saveToDocument(QString const& caption, ECsavBound bound)
{
    // Saving offers only .osc as binary, without the older suffix.
    const QString path = TFileDialog::getSaveFileName(this, caption, curPath(), dataFilter(false));
    // A null path means the dialog was cancelled.
    if (path.isNull())
        return;
    const QFileInfo file(path);
    // Only a suffix of exactly "osc" is written as binary; anything else is written as CSV.
    if (file.suffix() == QLatin1String("osc"))
        saveAsBin(file, bound);
    else
        saveAsCsv(file, bound);
}

void TOscilloView::saveAllToDocument()
{
    saveToDocument(tr("Save as..."), CSAV_ALL);
}

void TOscilloView::saveCurrentToDocument()
{
    saveToDocument(tr("Save current display as..."), CSAV_CURRENT);
}

void TOscilloView::saveBetweenCursorToDocument()
{
    saveToDocument(tr("Save betwwen cursor as..."), CSAV_BETWEEN_CURSOR);
}

void TOscilloView::saveAsUserDosel()
{
    TOscilloDataSaveOptionDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Options 1..4 map as below; any other value saves all points.
    switch (dialog.saveOption()) {
    case 1: saveCurrentToDocument(); break;
    case 2: saveBetweenCursorToDocument(); break;
    case 3: saveScreenshotToDocument(); break;
    case 4: saveScreenshotToClipboard(); break;
    default: saveAllToDocument(); break;
    }
}

// ---------------------------------------------------------------- screenshots

QImage TOscilloView::canvasImage() const
{
    // Same size as the canvas and filled transparent, so areas the canvas does not paint stay
    // transparent.
    QImage image(m_pMntsgnlView->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty QRegion renders the whole widget, with its background and children, at the image
    // origin.
    m_pMntsgnlView->render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

void TOscilloView::saveScreenshotToDocument()
{
    const QString filter = QStringLiteral("%1(*.png);;%2(*.bmp);;%3(*.jpg);;%4(*.tiff)")
                               .arg(tr("PNG FILE"), tr("BMP FILE"), tr("JPG FILE"), tr("TIFF FILE"));
    const QString path = TFileDialog::getSaveFileName(this, tr("Save script shot as..."), curPath(), filter);
    if (path.isNull())
        return;
    const QImage image = canvasImage();
    const QString suffix = QFileInfo(path).suffix();
    // The writer format comes from the lowercased suffix, e.g. "png".
    const QByteArray format = suffix.toLower().toLatin1();
    // Only a suffix of exactly "jpg" gets quality 100; -1 keeps the writer's default.
    const int quality = suffix == QLatin1String("jpg") ? 100 : -1;
    const bool saved = NS_UTLib::saveFileSafely(path, [&](QIODevice& device) {
        QImageWriter writer(&device, format);
        writer.setQuality(quality);
        // The write result decides whether the save counts as successful.
        return writer.write(image);
    });
    if (!saved)
        showErr(path, NS_UTLib::TMsgBox::MSG_SAVE_FAILED, this);
}

void TOscilloView::saveScreenshotToClipboard()
{
    // The clipboard gets the same image as a saved screenshot.
    QApplication::clipboard()->setImage(canvasImage());
}

} // namespace NS_GvxClass
