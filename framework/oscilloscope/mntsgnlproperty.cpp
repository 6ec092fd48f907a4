#include <gvxclass/mntsgnlproperty.h>

#include <QGuiApplication>
#include <QIcon>

#include <cmath>

namespace NS_GvxClass {
namespace N_OscilloView {

namespace {

constexpr double kRangeLimit = 99999999.99;

double stepOf(int decimals)
{
    return 1.0 / std::pow(10.0, decimals);
}

} // namespace

TMntsgnlProperty::TMntsgnlProperty(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    for (QDoubleSpinBox* box : {m_pSBMax, m_pSBMin}) {
        box->setRange(-kRangeLimit, kRangeLimit);
        box->setKeyboardTracking(false);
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
    connect(m_pBNVslAxisY, &QCheckBox::clicked, this, &TMntsgnlProperty::slotVslAxisY);
    connect(m_pBNMarkPacklost, &QCheckBox::stateChanged, this, &TMntsgnlProperty::slotMarkPacklost);
    connect(m_pSBPacklostLimitter, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TMntsgnlProperty::slotPacklostLimitter);
}

void TMntsgnlProperty::init(TOscData* data, TMntsgnlView* view)
{
    m_data = data;
    m_view = view;
}

void TMntsgnlProperty::setMntdataCRT(RMntdata const* curve)
{
    // The panel edits the curve it is shown; the model owns it.
    m_current = const_cast<RMntdata*>(curve);
    if (!m_current)
        return;
    m_feeding = false;
    m_pCBColor->setColor(m_current->color);
    m_pSBThickness->setValue(m_current->thickness);
    m_pSBDecimals->setValue(m_current->decimals);
    const double step = stepOf(m_current->decimals);
    m_pSBMax->setDecimals(m_current->decimals);
    m_pSBMax->setValue(m_current->max);
    m_pSBMax->setSingleStep(step);
    m_pSBMin->setDecimals(m_current->decimals);
    m_pSBMin->setValue(m_current->min);
    m_pSBMin->setSingleStep(step);
    m_pBNVslAxisY->setChecked(m_current->vslAxisY);
    m_pBNMarkPacklost->setChecked(m_current->markLost);
    m_pSBPacklostLimitter->setValue(m_current->lostLimit);
    m_pSBPacklostLimitter->setEnabled(m_current->markLost);
    m_feeding = true;
}

bool TMntsgnlProperty::ctrlOnly()
{
    return QGuiApplication::keyboardModifiers() == Qt::ControlModifier;
}

void TMntsgnlProperty::slotMaxChanged(double value)
{
    if (!m_current || !m_feeding)
        return;
    if (m_moving) {
        m_current->max = value;
        return;
    }
    if (ctrlOnly()) {
        m_moving = true;
        m_pSBMin->setValue(value - m_current->max + m_current->min);
        m_moving = false;
        m_current->max = value;
    } else if (value > m_current->min) {
        m_current->max = value;
    } else {
        const QSignalBlocker quiet(m_pSBMax);
        m_pSBMax->setValue(m_current->max);
        return;
    }
    emit sgnlMntdataCRTpropertyChangedNotify();
}

void TMntsgnlProperty::slotMinChanged(double value)
{
    if (!m_current || !m_feeding)
        return;
    if (m_moving) {
        m_current->min = value;
        return;
    }
    if (ctrlOnly()) {
        m_moving = true;
        m_pSBMax->setValue(value - m_current->min + m_current->max);
        m_moving = false;
        m_current->min = value;
    } else if (value < m_current->max) {
        m_current->min = value;
    } else {
        const QSignalBlocker quiet(m_pSBMin);
        m_pSBMin->setValue(m_current->min);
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
    moveCurve(std::min((m_current->min - m_current->max) / 20.0, -stepOf(m_current->decimals)));
}

void TMntsgnlProperty::slotMoveCurveDown()
{
    if (!m_current)
        return;
    moveCurve(std::max((m_current->max - m_current->min) / 20.0, stepOf(m_current->decimals)));
}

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
    if (std::fabs(m_current->min - v) < 1e-7) {
        m_pSBMax->setValue(m_current->max - f * k);
    } else {
        const double b = f / (1.0 + (m_current->max - v) / (v - m_current->min));
        m_pSBMax->setValue(m_current->max - (f - b) * k);
        m_pSBMin->setValue(m_current->min + k * b);
    }
    emit sgnlFrshDisplay();
}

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
    axis.cursorA = highest - axis.firstIndex;
    m_view->notifyFreshIndex();
    axis.cursorB = lowest - axis.firstIndex;
    m_view->notifyFreshIndex();
    emit sgnlFrshDisplay();
}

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
