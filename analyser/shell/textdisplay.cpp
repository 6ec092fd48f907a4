#include "shell/textdisplay.h"
#include "shell/textdisplay_p.h"

#include <gvxclass/workspace.h>
#include <quillon/color.h>
#include <quillon/imgconvert.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>

#include <cmath>

namespace NS_GvxClass {

namespace N_TextDisplay {

namespace {

const QColor kStatusColor(128, 64, 64);
const QColor kSelectionBack(0, 120, 255);

int eventY(QMouseEvent const* event)
{
    return int(std::lround(event->localPos().y()));
}

// Room for the pointers of `lines` records, and enough beyond so that the
// list, taking from the front and appending at the back, moves its
// pointers down within its array instead of growing it.
int reserveFor(int lines)
{
    return 3 * qMax(lines, 0) + 3;
}

} // namespace

// ---- mouse actions ----

TMouseAction::~TMouseAction() = default;

void TMouseAction::keyPress(QKeyEvent*, TDrwDisplay*) {}

void TMouseAction::track(TDrwDisplay*) {}

TMA_NONE* TMA_NONE::instance()
{
    static TMA_NONE inst;
    return &inst;
}

void TMA_NONE::entry(QMouseEvent*, TDrwDisplay* drw)
{
    drw->m_anchor = -1;
    drw->update();
}

void TMA_NONE::mousePress(QMouseEvent* event, TDrwDisplay* drw)
{
    if (drw->m_lines.isEmpty()) {
        drw->m_anchor = -1;
        drw->update();
        return;
    }
    if (event->button() == Qt::RightButton) {
        drw->popupMenu(event, false);
    } else if (event->button() == Qt::LeftButton) {
        drw->m_pressPos = eventY(event);
        drw->setMouseAction(TMA_SELECT::instance(), event);
    }
}

void TMA_NONE::mouseRelease(QMouseEvent*, TDrwDisplay*) {}

void TMA_NONE::mouseMove(QMouseEvent*, TDrwDisplay*) {}

void TMA_NONE::keyPress(QKeyEvent* event, TDrwDisplay* drw)
{
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_A)
        drw->slotCselAll();
}

TMA_SELECT* TMA_SELECT::instance()
{
    static TMA_SELECT inst;
    return &inst;
}

void TMA_SELECT::entry(QMouseEvent* event, TDrwDisplay* drw)
{
    drw->m_bSelStarted = 0;
    if (event)
        drw->m_curPos = eventY(event);
    track(drw);
}

void TMA_SELECT::mousePress(QMouseEvent* event, TDrwDisplay* drw)
{
    drw->setMouseAction(TMA_NONE::instance(), event);
}

void TMA_SELECT::mouseRelease(QMouseEvent* event, TDrwDisplay* drw)
{
    if (event->button() == Qt::LeftButton && drw->m_anchor >= 0)
        drw->setMouseAction(TMA_WAITOP::instance(), event);
    else
        drw->setMouseAction(TMA_NONE::instance(), event);
}

void TMA_SELECT::mouseMove(QMouseEvent* event, TDrwDisplay* drw)
{
    drw->m_curPos = eventY(event);
    track(drw);
}

void TMA_SELECT::track(TDrwDisplay* drw)
{
    const int last = drw->m_lastDrawn;
    const int first = drw->m_firstVisible;
    const int cur = drw->lineAt(drw->m_curPos);
    const int m = qMin(last, cur);
    if (drw->m_bSelStarted) {
        drw->m_end = qMax(first, m);
    } else {
        const int pressed = drw->lineAt(drw->m_pressPos);
        if (pressed <= last) {
            drw->m_anchor = pressed;
            drw->m_end = qMax(first, m);
            drw->m_bSelStarted = 1;
        } else if (last < cur) {
            drw->m_anchor = drw->m_end = -1;
        } else {
            // Pressed below the last line and dragged up into the lines.
            drw->m_end = cur;
            drw->m_anchor = qMax(first, last);
        }
    }
    drw->update();
}

TMA_WAITOP* TMA_WAITOP::instance()
{
    static TMA_WAITOP inst;
    return &inst;
}

void TMA_WAITOP::entry(QMouseEvent*, TDrwDisplay* drw)
{
    if (drw->m_end < drw->m_anchor)
        qSwap(drw->m_end, drw->m_anchor);
}

void TMA_WAITOP::mousePress(QMouseEvent* event, TDrwDisplay* drw)
{
    const int line = drw->lineAt(eventY(event));
    if (event->button() == Qt::RightButton && line >= drw->m_anchor && line <= drw->m_end) {
        drw->popupMenu(event, true);
        return;
    }
    if (event->button() == Qt::LeftButton && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
        if (line > drw->m_end)
            drw->m_end = qMin(line, drw->lineCount() - 1);
        else if (line < drw->m_anchor)
            drw->m_anchor = line;
        drw->update();
        return;
    }
    // A new selection or a menu without copy: as if there were none.
    drw->setMouseAction(TMA_NONE::instance(), event);
    TMA_NONE::instance()->mousePress(event, drw);
}

void TMA_WAITOP::mouseRelease(QMouseEvent* event, TDrwDisplay* drw)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        return;
    drw->setMouseAction(TMA_NONE::instance(), event);
}

void TMA_WAITOP::mouseMove(QMouseEvent*, TDrwDisplay*) {}

void TMA_WAITOP::keyPress(QKeyEvent* event, TDrwDisplay* drw)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return;
    if (event->key() == Qt::Key_A)
        drw->slotCselAll();
    else if (event->key() == Qt::Key_C)
        drw->slotCopy();
}

// ---- drawing surface ----

TDrwDisplay::TDrwDisplay()
    : QWidget(nullptr)
    , m_action(TMA_NONE::instance())
    , m_metrics(font())
    , m_menu(new QMenu(this))
{
    // One relayout for what arrived within 50 ms; the timer runs only
    // while lines wait, so a quiet trace wakes nobody.
    m_timer.setInterval(50);
    m_timer.setSingleShot(true);
    m_actCopy = m_menu->addAction(NS_UTLib::TImgConvert::buildICONFrmQRC(QStringLiteral("copy")), tr("copy(&C)"), this,
                                  &TDrwDisplay::slotCopy);
    m_actCselAll = m_menu->addAction(tr("select all(&A)"), this, &TDrwDisplay::slotCselAll);
    m_menu->addSeparator();
    m_actClear = m_menu->addAction(tr("Clear(&X)"), this, &TDrwDisplay::clear);
    m_lines.reserve(reserveFor(0));
    setMouseAction(TMA_NONE::instance(), nullptr);
    // Back in sight: a restored window may show its former pixels without
    // a paint, so parked lines do not wait for one.
    new NS_GvxClass::TSightWatch(this, [this] { unpark(); });
}

TDrwDisplay::~TDrwDisplay()
{
    m_timer.stop();
    qDeleteAll(m_lines);
}

void TDrwDisplay::appendLine(QString const& text, QColor const& color, quint64 tag)
{
    // Without room nothing is kept (and nothing taken from an empty list).
    if (m_capacity <= 0)
        return;
    markDirty();
    if (m_lines.size() < m_capacity) {
        m_lines.append(new RLineItem(text, color, tag));
        return;
    }
    RLineItem* item = m_lines.takeFirst();
    ++m_dropped;
    ++m_droppedTotal;
    item->text = text;
    item->color = color;
    item->tag = tag;
    m_lines.append(item);
}

void TDrwDisplay::setLineCapacity(int capacity)
{
    m_capacity = capacity;
    m_lines.reserve(reserveFor(qMax(capacity, m_lines.size())));
}

bool TDrwDisplay::setFreeze(bool freeze)
{
    m_bFreeze = freeze;
    if (!freeze) {
        if (m_area)
            m_area->verticalScrollBar()->setValue(m_area->verticalScrollBar()->maximum());
        return true;
    }
    return m_lines.size() < m_capacity;
}

quint64 TDrwDisplay::lineTag(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines.at(index)->tag : 0;
}

QString TDrwDisplay::lineText(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines.at(index)->text : QString();
}

QColor TDrwDisplay::lineColor(int index) const
{
    return index >= 0 && index < m_lines.size() ? m_lines.at(index)->color : QColor();
}

void TDrwDisplay::setTextFont(QFont const& font)
{
    setFont(font);
    m_metrics = QFontMetrics(this->font());
    m_extraSpacing = 0;
    m_lineHeight = m_metrics.height();
    m_topMargin = m_lineHeight;
    m_shownRows = 0;
    if (m_area) {
        m_area->verticalScrollBar()->setPageStep(3 * linePitch());
        m_area->verticalScrollBar()->setSingleStep(linePitch());
    }
    // The content height changed with the pitch.
    markDirty();
    update();
}

void TDrwDisplay::bindScrollArea(QAbstractScrollArea* area)
{
    m_area = area;
    QScrollBar* bar = area->verticalScrollBar();
    // A relayout moving the bar repaints what it changed by itself.
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (!m_bRelayouting)
            update();
    });
    connect(bar, &QScrollBar::sliderPressed, this, [this] { m_bDragging = true; });
    connect(bar, &QScrollBar::sliderReleased, this, [this] { m_bDragging = false; });
    connect(&m_timer, &QTimer::timeout, this, &TDrwDisplay::relayoutIfDirty);
    if (m_bDirty)
        m_timer.start();
}

void TDrwDisplay::markDirty()
{
    m_bDirty = true;
    if (m_area && !m_bParked && !m_timer.isActive())
        m_timer.start();
}

void TDrwDisplay::relayoutIfDirty()
{
    if (!m_bDirty)
        return;
    // Nothing of the surface can be seen: the lines are kept, and laid out
    // when the surface is shown again (its window restored, its view back)
    // or painted again (uncovered).
    if (!NS_GvxClass::isWidgetExposed(this)) {
        m_bParked = true;
        return;
    }
    relayout();
}

void TDrwDisplay::unpark()
{
    if (!m_bParked)
        return;
    m_bParked = false;
    QMetaObject::invokeMethod(this, &TDrwDisplay::relayoutIfDirty, Qt::QueuedConnection);
}

void TDrwDisplay::relayout()
{
    m_bDirty = false;
    ++m_relayouts;
    const int content = linePitch() * m_lines.size();
    m_szMinHint.setHeight(content);
    if (m_area) {
        QScrollBar* bar = m_area->verticalScrollBar();
        const int maximum = qMax(0, content + 2 * m_topMargin - height());
        // At the end the view follows the newest line; moved away (by the
        // wheel, the keys, the slider or a freeze) it holds the lines the
        // user looks at while the oldest drop.
        const bool follow = !m_bDragging && !m_bFreeze && bar->value() >= bar->maximum();
        const int held = int(qMax<qint64>(0, bar->value() - m_dropped * linePitch()));
        // The range may show or hide the bar, resizing the surface and
        // relaying it out once more inside.
        const bool outer = !m_bRelayouting;
        m_bRelayouting = true;
        bar->setRange(0, maximum);
        if (follow)
            bar->setValue(maximum);
        else if (!m_bDragging)
            bar->setValue(held);
        m_bRelayouting = !outer;
        m_laidOutNewest = m_droppedTotal + m_lines.size() - 1;
        if (follow)
            m_followedNewest = m_laidOutNewest;
    }
    m_dropped = 0;
    repaintNewLines();
}

void TDrwDisplay::repaintNewLines()
{
    const int pitch = qMax(1, linePitch());
    const int first = m_area ? m_area->verticalScrollBar()->value() / pitch : 0;
    const qint64 top = m_droppedTotal + first;
    const qint64 shift = top - m_shownTop;
    const qint64 kept = m_shownRows - shift;
    if (!m_area || !isVisible() || m_shownRows <= 0 || m_shownSelection || m_anchor >= 0 || size() != m_shownSize ||
        first >= m_lines.size() || shift < 0 || kept <= 0) {
        update();
        return;
    }
    const int bandTop = m_topMargin - m_metrics.ascent();
    if (shift > 0)
        scroll(0, -int(shift) * pitch, QRect(0, bandTop, width(), m_shownRows * pitch));
    m_shownTop = top;
    // The new lines below the kept ones, and the corner text where it is
    // and where the scroll moved it to.
    const int statusTop = height() - m_lineHeight - int(shift) * pitch;
    const int from = qMax(0, qMin(bandTop + int(kept) * pitch, statusTop) - 1);
    repaint(QRect(0, from, width(), height() - from));
}

QString TDrwDisplay::statusText() const
{
    const int count = m_lines.size();
    if (count <= 0 || m_lastDrawn < 0)
        return QString();
    const int shown = m_lastDrawn + 1;
    const int position = int(shown * 100.0 / count);
    // A capacity of 0 or below holds nothing more: shown as full.
    const int fill = m_capacity > 0 ? int(count * 100.0 / m_capacity) : 100;
    if (m_anchor >= 0) {
        return QStringLiteral("(%1,%2),%3/%4,%5%, --%6% ")
            .arg(qMin(m_anchor, m_end) + 1)
            .arg(qMax(m_anchor, m_end) + 1)
            .arg(shown)
            .arg(count)
            .arg(position)
            .arg(fill);
    }
    return QStringLiteral("%1/%2,%3%, --%4% ").arg(shown).arg(count).arg(position).arg(fill);
}

void TDrwDisplay::paintLines(QRect const& area)
{
    unpark();
    QPainter painter(this);
    painter.setFont(font());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::NoBrush);
    painter.fillRect(area, Qt::white);

    const int pitch = qMax(1, linePitch());
    const int count = m_lines.size();
    const int first = m_area ? m_area->verticalScrollBar()->value() / pitch : 0;
    m_firstVisible = first;
    // A part painted over pixels of other lines (new lines came in
    // without a relayout): the whole surface follows.
    const bool whole = area.contains(rect());
    if (!whole && (m_droppedTotal + first != m_shownTop || size() != m_shownSize)) {
        m_shownRows = 0;
        update();
    }
    m_shownTop = m_droppedTotal + first;
    m_shownSize = size();
    m_shownRows = 0;
    m_shownSelection = false;
    if (first >= count) {
        m_firstVisible = -1;
        m_lastDrawn = -1;
        painter.setPen(kStatusColor);
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("---"));
        return;
    }

    int lo = -1;
    int hi = -2;
    if (m_anchor >= 0) {
        lo = qMin(m_anchor, m_end);
        hi = qMax(m_anchor, m_end);
    }
    const int limit = height() - m_topMargin;
    int y = m_topMargin;
    int i = first;
    QColor pen;
    const int ascent = painter.fontMetrics().ascent();
    do {
        RLineItem const* item = m_lines.at(i);
        if (y - ascent >= area.bottom() + 1 || y - ascent + pitch <= area.top()) {
            // Outside the part painted: its pixels stand.
        } else if (i >= lo && i <= hi) {
            painter.setPen(Qt::white);
            painter.setBackground(kSelectionBack);
            painter.drawText(QPoint(0, y), item->text);
            painter.setBackground(Qt::NoBrush);
            pen = Qt::white;
        } else {
            if (item->color != pen) {
                pen = item->color;
                painter.setPen(pen);
            }
            painter.drawText(QPoint(0, y), item->text);
        }
        m_lastDrawn = i;
        y += pitch;
        ++i;
    } while (y < limit && i < count);
    m_shownRows = m_lastDrawn - first + 1;
    m_shownSelection = lo <= hi;

    painter.setPen(kStatusColor);
    painter.drawText(rect(), Qt::AlignRight | Qt::AlignBottom, statusText());
}

int TDrwDisplay::lineAt(int y) const
{
    const int pitch = qMax(1, linePitch());
    int k = int(std::floor(double(y - m_topMargin) / pitch + 0.5));
    if (k < 0)
        k = 0;
    return m_firstVisible + k;
}

void TDrwDisplay::setMouseAction(TMouseAction* action, QMouseEvent* event)
{
    m_action = action;
    m_action->entry(event, this);
}

void TDrwDisplay::popupMenu(QMouseEvent* event, bool copyEnabled)
{
    m_actCopy->setEnabled(copyEnabled);
    m_actCselAll->setEnabled(true);
    m_actClear->setVisible(m_bClearVisible);
    m_menu->popup(event->globalPos());
}

void TDrwDisplay::mousePress(QMouseEvent* event)
{
    m_action->mousePress(event, this);
}

void TDrwDisplay::mouseRelease(QMouseEvent* event)
{
    m_action->mouseRelease(event, this);
}

void TDrwDisplay::mouseMove(QMouseEvent* event)
{
    m_action->mouseMove(event, this);
}

void TDrwDisplay::keyPress(QKeyEvent* event)
{
    m_action->keyPress(event, this);
}

void TDrwDisplay::wheel(QWheelEvent*)
{
    m_action->track(this);
}

void TDrwDisplay::scrolledByUser(int before)
{
    if (!m_area || m_bDragging || m_bFreeze)
        return;
    QScrollBar* bar = m_area->verticalScrollBar();
    if (bar->value() <= before)
        return;
    // The bar counts in the lines of the last relayout. Where the view
    // stopped following, the newest line then stood at the bottom: the
    // lines that came in since lie below that position, and while the
    // buffer is full the same number of the oldest dropped above it. A
    // look-back that steps down by as much as it stepped up is back there,
    // and the newest line is what the user went back for.
    const qint64 since = qMax<qint64>(0, m_laidOutNewest - m_followedNewest);
    const qint64 left = qint64(bar->maximum()) - since * linePitch();
    if (bar->value() >= left)
        bar->setValue(bar->maximum());
}

void TDrwDisplay::scrollToEnd()
{
    if (!m_area)
        return;
    // At the end the next relayout follows the newest line (frozen, it
    // holds the lines shown from here on).
    QScrollBar* bar = m_area->verticalScrollBar();
    bar->setValue(bar->maximum());
}

QSize TDrwDisplay::minimumSizeHint() const
{
    return m_szMinHint;
}

void TDrwDisplay::clear()
{
    qDeleteAll(m_lines);
    m_lines.clear();
    m_lines.reserve(reserveFor(m_capacity));
    m_anchor = -1;
    setMouseAction(TMA_NONE::instance(), nullptr);
    relayout();
}

void TDrwDisplay::slotCopy()
{
    if (m_action != TMA_WAITOP::instance() || m_anchor < 0)
        return;
    QStringList texts;
    for (int i = m_anchor; i <= m_end && i < m_lines.size(); ++i)
        texts << m_lines.at(i)->text;
    QGuiApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
}

void TDrwDisplay::slotCselAll()
{
    if (m_lines.isEmpty())
        return;
    m_anchor = 0;
    m_end = m_lines.size() - 1;
    setMouseAction(TMA_WAITOP::instance(), nullptr);
    update();
}

} // namespace N_TextDisplay

// ---- scroll area ----

TTextDisplay::TTextDisplay(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_clrDefault(NS_UTLib::TColor::s_black)
    , m_drw(new N_TextDisplay::TDrwDisplay())
{
    setViewportMargins(8, 0, 8, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewport(m_drw);
    // The lines are drawn over a white fill of the whole surface: nothing
    // beneath needs painting first.
    m_drw->setAttribute(Qt::WA_OpaquePaintEvent);
    m_drw->bindScrollArea(this);
    // Columns line up in any fixed-pitch font where this one is missing.
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    setTextFont(font);
}

TTextDisplay::~TTextDisplay() = default;

void TTextDisplay::appendLine(QString const& text, QColor const& color, quint64 tag)
{
    m_drw->appendLine(text, color, tag);
}

void TTextDisplay::appendLine(QString const& text, quint64 tag)
{
    m_drw->appendLine(text, m_clrDefault, tag);
}

void TTextDisplay::setLineCapacity(int capacity)
{
    m_drw->setLineCapacity(capacity);
}

bool TTextDisplay::setFreeze(bool freeze)
{
    return m_drw->setFreeze(freeze);
}

bool TTextDisplay::isFreeze() const
{
    return m_drw->isFreeze();
}

void TTextDisplay::clear()
{
    m_drw->clear();
}

int TTextDisplay::lineCount() const
{
    return m_drw->lineCount();
}

quint64 TTextDisplay::lineTag(int index) const
{
    return m_drw->lineTag(index);
}

void TTextDisplay::scrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void TTextDisplay::setClearVisible(bool visible)
{
    m_drw->setClearVisible(visible);
}

void TTextDisplay::setTextFont(QFont const& font)
{
    m_drw->setTextFont(font);
}

void TTextDisplay::mousePressEvent(QMouseEvent* event)
{
    m_drw->mousePress(event);
}

void TTextDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    m_drw->mouseRelease(event);
}

void TTextDisplay::mouseMoveEvent(QMouseEvent* event)
{
    m_drw->mouseMove(event);
}

void TTextDisplay::keyPressEvent(QKeyEvent* event)
{
    // End and Ctrl+End: the newest line, which the scroll area leaves alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
    if (event->key() == Qt::Key_End && mods == Qt::NoModifier) {
        m_drw->scrollToEnd();
        event->accept();
    } else {
        const int before = verticalScrollBar()->value();
        QAbstractScrollArea::keyPressEvent(event);
        m_drw->scrolledByUser(before);
    }
    m_drw->keyPress(event);
}

void TTextDisplay::wheelEvent(QWheelEvent* event)
{
    const int before = verticalScrollBar()->value();
    QAbstractScrollArea::wheelEvent(event);
    m_drw->scrolledByUser(before);
    m_drw->wheel(event);
}

void TTextDisplay::paintEvent(QPaintEvent* event)
{
    m_drw->paintLines(event->rect());
}

void TTextDisplay::scrollContentsBy(int, int) {}

void TTextDisplay::resizeEvent(QResizeEvent*)
{
    m_drw->relayout();
}

} // namespace NS_GvxClass
