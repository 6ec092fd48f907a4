/*
 * Edits the display properties of one curve (RMntdata) through a panel of spin boxes, a colour
 * combo, check boxes and tool buttons. setMntdataCRT points the panel at a curve and copies its
 * fields into the controls. Each control's slot then writes its change back into that curve and
 * emits either sgnlMntdataCRTpropertyChangedNotify or sgnlFrshDisplay. The max and min boxes share
 * rangeChanged, which keeps max above min unless Ctrl is held, in which case both ends move
 * together. The expand, narrow, fill and min-max actions need the TOscData and TMntsgnlView given
 * to init; without them they return at once.
 */
#include <gvxclass/mntsgnlproperty.h>

#include <QGuiApplication>
#include <QIcon>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <cmath>

namespace NS_GvxClass {
namespace N_OscilloView {

namespace {

// Largest magnitude the max and min boxes accept, in either direction.
constexpr double kRangeLimit = 99999999.99;

// Spin-box step for a curve's decimal count, 1 / 10^decimals: 3 decimals give 0.001 and 0 decimals
// give 1.
double stepOf(int decimals)
{
    return 1.0 / std::pow(10.0, decimals);
}

// The width `box` needs to show `text` whole, measured as the box measures
// its own hint: the text with a blank and the cursor, its frame and buttons.
int widthShowing(QDoubleSpinBox* box, QString const& text)
{
    // Polishing first applies the style and font the box will be drawn with, so the measured width
    // matches the box on screen.
    box->ensurePolished();
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.frame = box->hasFrame();
    option.buttonSymbols = box->buttonSymbols();
    // The up and down buttons are counted only when the box shows them, so their space is included
    // exactly when it is present.
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (box->buttonSymbols() != QAbstractSpinBox::NoButtons)
        option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    QFontMetrics const metrics = box->fontMetrics();
    QSize const content(metrics.horizontalAdvance(text + QLatin1Char(' ')) + 2, metrics.height());
    return box->style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, box).width();
}

} // namespace

TMntsgnlProperty::TMntsgnlProperty(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    for (QDoubleSpinBox* box : {m_pSBMax, m_pSBMin}) {
        box->setRange(-kRangeLimit, kRangeLimit);
        // Without keyboard tracking, valueChanged fires only when editing ends (Enter or focus
        // loss). rangeChanged therefore never checks a half-typed number, such as the 1 of 150,
        // against the other end.
        box->setKeyboardTracking(false);
        // Wide enough for a 16-bit range with three decimals.
        box->setFixedWidth(widthShowing(box, QStringLiteral("-65535.000")));
    }
    m_pBNCurveExpand->setIcon(QIcon(QStringLiteral(":menu/res/png/expand_16.png")));
    m_pBNCurveNarrow->setIcon(QIcon(QStringLiteral(":menu/res/png/shrink_16.png")));
    connect(m_pSBMax, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TMntsgnlProperty::slotMaxChanged);
    connect(m_pSBMin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &TMntsgnlProperty::slotMinChanged);
    connect(m_pCBColor, &TColorCombox::sgnlColorNotify, this, &TMntsgnlProperty::slotColorChanged);
    connect(m_pSBThickness, QOverload<int>::of(&QSpinBox::valueChanged), this, &TMntsgnlProperty::slotThickChanged);
    connect(m_pSBDecimals, QOverload<int>::of(&QSpinBox::valueChanged), this, &TMntsgnlProperty::slotDecimalsChanged);
    connect(m_pBNCurveMoveUp, &QToolButton::clicked, this, &TMntsgnlProperty::slotMoveCurveUp);
    connect(m_pBNCurveMoveDown, &QToolButton::clicked, this, &TMntsgnlProperty::slotMoveCurveDown);
    connect(m_pBNCurveExpand, &QToolButton::clicked, this, &TMntsgnlProperty::slotCurveExpand);
    connect(m_pBNCurveNarrow, &QToolButton::clicked, this, &TMntsgnlProperty::slotCurveNarrow);
    // clicked fires only on user action, not on the setChecked in setMntdataCRT, so loading a
    // curve does not call slotVslAxisY; stateChanged below does fire on setChecked.
    connect(m_pBNVslAxisY, &QCheckBox::clicked, this, &TMntsgnlProperty::slotVslAxisY);
    connect(m_pBNMarkPacklost, &QCheckBox::stateChanged, this, &TMntsgnlProperty::slotMarkPacklost);
    connect(m_pSBPacklostLimitter, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TMntsgnlProperty::slotPacklostLimitter);
}

// Stores the data and view that doAdjAxis, shownSpan and the cursor actions read; until this runs,
// those return without effect.
void TMntsgnlProperty::init(TOscData* data, TMntsgnlView* view)
{
    m_data = data;
    m_view = view;
}

// A null curve leaves the controls showing the previous curve's values, and every slot then
// returns without effect.
void TMntsgnlProperty::setMntdataCRT(RMntdata const* curve)
{
    // The panel edits the curve it is shown; the model owns it.
    m_current = const_cast<RMntdata*>(curve);
    if (!m_current)
        return;
    // While m_feeding is false, rangeChanged ignores the max and min boxes. Loading a curve's
    // range therefore neither checks one end against the half-loaded other end nor emits a change.
    // Only rangeChanged checks this flag.
    m_feeding = false;
    m_pCBColor->setColor(m_current->color);
    m_pSBThickness->setValue(m_current->thickness);
    m_pSBDecimals->setValue(m_current->decimals);
    const double step = stepOf(m_current->decimals);
    // Decimals are set before each value because QDoubleSpinBox rounds a value to its current
    // decimal count; a value with more decimals than the box had before would lose its extra
    // digits.
    m_pSBMax->setDecimals(m_current->decimals);
    m_pSBMax->setValue(m_current->max);
    m_pSBMax->setSingleStep(step);
    m_pSBMin->setDecimals(m_current->decimals);
    m_pSBMin->setValue(m_current->min);
    m_pSBMin->setSingleStep(step);
    m_pBNVslAxisY->setChecked(m_current->vslAxisY);
    m_pBNMarkPacklost->setChecked(m_current->markLost);
    m_pSBPacklostLimitter->setValue(m_current->lostLimit);
    // The limit box is usable only while packet-loss marking is on, the same rule slotMarkPacklost
    // keeps.
    m_pSBPacklostLimitter->setEnabled(m_current->markLost);
    m_feeding = true;
}

// True only when Ctrl is the sole modifier held; Ctrl+Shift does not count.
bool TMntsgnlProperty::ctrlOnly()
{
    return QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
}

void TMntsgnlProperty::slotMaxChanged(double value)
{
    rangeChanged(value, true);
}

void TMntsgnlProperty::slotMinChanged(double value)
{
    rangeChanged(value, false);
}

// Shared by both range boxes; upper says whether value is the new max or the new min. A change is
// accepted when it keeps max above min. Otherwise the box is put back to the curve's old value and
// nothing is emitted: with min 2 and max 10, typing 1 into max restores 10.
void TMntsgnlProperty::rangeChanged(double value, bool upper)
{
    if (!m_current || !m_feeding)
        return;
    double& own = upper ? m_current->max : m_current->min;
    double const other = upper ? m_current->min : m_current->max;
    QDoubleSpinBox* ownBox = upper ? m_pSBMax : m_pSBMin;
    QDoubleSpinBox* otherBox = upper ? m_pSBMin : m_pSBMax;
    // Set while another step drives the boxes (moveCurve or the Ctrl branch below), so the value
    // is stored without the order check and without a signal of its own.
    if (m_moving) {
        own = value;
        return;
    }
    if (ctrlOnly()) {
        // The whole range moves: the other end through its own box.
        m_moving = true;
        // Shifting the other end by the same delta keeps the span: max going from 10 to 12 with
        // min 2 sets min to 4. The nested valueChanged lands in the m_moving branch above.
        otherBox->setValue(value - own + other);
        m_moving = false;
        own = value;
    } else if (upper ? value > other : value < other) {
        own = value;
    } else {
        // Blocking the box's signals keeps the restore from re-entering this method.
        const QSignalBlocker quiet(ownBox);
        ownBox->setValue(own);
        return;
    }
    emit sgnlMntdataCRTpropertyChangedNotify();
}

void TMntsgnlProperty::slotThickChanged(int value)
{
    if (!m_current)
        return;
    m_current->thickness = value;
    emit sgnlMntdataCRTpropertyChangedNotify();
}

void TMntsgnlProperty::slotDecimalsChanged(int value)
{
    if (!m_current)
        return;
    m_current->decimals = value;
    emit sgnlMntdataCRTpropertyChangedNotify();
}

void TMntsgnlProperty::slotColorChanged()
{
    if (!m_current)
        return;
    m_current->color = m_pCBColor->getColor();
    emit sgnlMntdataCRTpropertyChangedNotify();
}

void TMntsgnlProperty::slotVslAxisY(bool on)
{
    if (!m_current)
        return;
    m_current->vslAxisY = on;
    emit sgnlFrshDisplay();
}

void TMntsgnlProperty::slotMarkPacklost(int state)
{
    if (!m_current)
        return;
    // A partially checked state counts as off.
    m_current->markLost = state == Qt::Checked;
    m_pSBPacklostLimitter->setEnabled(m_current->markLost);
    emit sgnlFrshDisplay();
}

void TMntsgnlProperty::slotPacklostLimitter(int value)
{
    if (!m_current)
        return;
    m_current->setPackLostLimtter(value);
    emit sgnlFrshDisplay();
}

void TMntsgnlProperty::slotMoveCurveUp()
{
    if (!m_current)
        return;
    // Lowers both ends by a twentieth of the span, but by at least one step: min 0 and max 100
    // with 1 decimal give min(-5, -0.1) = -5.
    moveCurve(std::min((m_current->min - m_current->max) / 20.0, -stepOf(m_current->decimals)));
}

void TMntsgnlProperty::slotMoveCurveDown()
{
    if (!m_current)
        return;
    // Raises both ends by the same rule, e.g. by +5 for a span of 100.
    moveCurve(std::max((m_current->max - m_current->min) / 20.0, stepOf(m_current->decimals)));
}

// m_moving makes rangeChanged store each end as its box changes, skipping the max-above-min check
// and sgnlMntdataCRTpropertyChangedNotify; only sgnlFrshDisplay is emitted here.
void TMntsgnlProperty::moveCurve(double dy)
{
    if (!m_current)
        return;
    m_moving = true;
    m_pSBMax->setValue(m_current->max + dy);
    m_pSBMin->setValue(m_current->min + dy);
    m_moving = false;
    emit sgnlFrshDisplay();
}

void TMntsgnlProperty::slotCurveExpand()
{
    doAdjAxis(true);
}

void TMntsgnlProperty::slotCurveNarrow()
{
    doAdjAxis(false);
}

// Expand shrinks the span by a tenth and narrow widens it by a tenth. The first valid shown sample
// v keeps its relative height: b = f(v - min)/(max - min) comes off the bottom and f - b off the
// top. E.g. min 0, max 100, v 25, expand: f is 10 and b is 2.5, the new range is 2.5 to 92.5, and
// v stays a quarter of the way up.
void TMntsgnlProperty::doAdjAxis(bool expand)
{
    if (!m_current || !m_data || !m_view || m_data->count() == 0)
        return;
    const int first = m_view->getFirstIndexOfActvVal(m_current);
    if (first < 0)
        return;
    const double v = m_current->oneval(first).value;
    const double k = expand ? 1.0 : -1.0;
    const double f = (m_current->max - m_current->min) / 10.0;
    // With v at the bottom the split would divide by almost zero, so only max moves and min stays
    // anchored on v.
    if (std::fabs(m_current->min - v) < 1e-7) {
        m_pSBMax->setValue(m_current->max - f * k);
    } else {
        const double b = f / (1.0 + (m_current->max - v) / (v - m_current->min));
        m_pSBMax->setValue(m_current->max - (f - b) * k);
        m_pSBMin->setValue(m_current->min + k * b);
    }
    emit sgnlFrshDisplay();
}

// Gives the absolute index of the first valid shown sample and of the last shown sample. Returns
// false without data, view, samples or a valid shown sample.
bool TMntsgnlProperty::shownSpan(int& from, int& to) const
{
    if (!m_current || !m_data || !m_view || m_data->count() == 0)
        return false;
    from = m_view->getFirstIndexOfActvVal(m_current);
    if (from < 0)
        return false;
    TMntsgnlView::RAxisParameterX const& axis = m_view->axisX();
    to = axis.firstIndex + axis.lastOffset;
    return true;
}

// Sets the range to the lowest and highest values from that first valid sample to the end of the
// window, max before min, each passing through rangeChanged.
void TMntsgnlProperty::fillCanvas()
{
    int from = 0;
    int to = 0;
    if (!shownSpan(from, to))
        return;
    double lo = m_current->oneval(from).value;
    double hi = lo;
    for (int i = from + 1; i <= to; ++i) {
        const double value = m_current->oneval(i).value;
        lo = std::min(lo, value);
        hi = std::max(hi, value);
    }
    m_pSBMax->setValue(hi);
    m_pSBMin->setValue(lo);
    emit sgnlFrshDisplay();
}

void TMntsgnlProperty::findMinmax()
{
    int from = 0;
    int to = 0;
    if (!shownSpan(from, to))
        return;
    // Ties keep the earliest index, since only strictly higher or lower values replace it.
    int highest = from;
    int lowest = from;
    for (int i = from + 1; i <= to; ++i) {
        const double value = m_current->oneval(i).value;
        if (value > m_current->oneval(highest).value)
            highest = i;
        if (value < m_current->oneval(lowest).value)
            lowest = i;
    }
    TMntsgnlView::RAxisParameterX& axis = m_view->axisX();
    // Cursors are offsets from the window's first index, hence the subtraction; each move is
    // announced on its own.
    axis.cursorA = highest - axis.firstIndex;
    m_view->notifyFreshIndex();
    axis.cursorB = lowest - axis.firstIndex;
    m_view->notifyFreshIndex();
    emit sgnlFrshDisplay();
}

// The mark and delta actions only forward the current curve to whatever handles these requests;
// without a curve they do nothing.
void TMntsgnlProperty::addMarkA()
{
    if (m_current)
        emit sgnlAddMarkRequest(MARK_A, m_current);
}

void TMntsgnlProperty::addMarkB()
{
    if (m_current)
        emit sgnlAddMarkRequest(MARK_B, m_current);
}

void TMntsgnlProperty::markOverview()
{
    if (m_current)
        emit sgnlMarkOverviewRequest(m_current);
}

void TMntsgnlProperty::addDelta()
{
    if (m_current)
        emit sgnlAddDeltaRequest(m_current);
}

void TMntsgnlProperty::editDeltas()
{
    if (m_current)
        emit sgnlDeltaOverviewRequest(m_current);
}

void TMntsgnlProperty::showMark()
{
    if (!m_current)
        return;
    m_current->vslMark = !m_current->vslMark;
    emit sgnlFrshDisplay();
}

void TMntsgnlProperty::showDelta()
{
    if (!m_current)
        return;
    m_current->vslDelta = !m_current->vslDelta;
    emit sgnlFrshDisplay();
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
