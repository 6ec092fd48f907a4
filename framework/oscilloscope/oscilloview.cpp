/*
 * Builds an oscilloscope panel that puts a curve canvas (TMntsgnlView), a navigator list
 * (TMntsgnlNavn) and a property panel (TMntsgnlProperty) side by side in a splitter, wires them to
 * each other and binds all three to one TOscData model. The view registers itself as the model's
 * observer and forwards its callbacks (append, update, adjust, start, stop, freeze, option) to the
 * child widgets. Option widgets write into the model's shared ROscilloOption record and repaint
 * the canvas, and option() copies the record back into the widgets. setOscData binds a model and
 * picks live or recorded mode, and final() saves widget-only state into the record and detaches;
 * bind before use and call final() before the model dies. Two subclasses follow: a read-only view
 * that owns its model and delete handler, and a working view that adds nothing here.
 */
#include <gvxclass/oscilloview.h>

#include <gvxclass/application.h>
#include <gvxclass/oscunifyaxisy.h>
#include <gvxclass/visibility.h>
#include <gvxclass/widget.h>

#include <quillon/imgconvert.h>
#include <quillon/xmlio.h>

#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace NS_GvxClass {

using namespace N_OscilloView;

namespace {

// Integer-data items of the axis-rating box: " n : 10" then "nn : 1".
struct RRating
{
    // Label shown in the axis-rating combo box.
    char const* text;
    // Item data stored in the option record: the ratio times ten, so " 3 : 10" gives 3 and " 3 :
    // 1" gives 30.
    int value;
};
// Table order is the combo order. The option stores the value, not the index, so option() maps it
// back through indexOfData and reordering is harmless.
RRating const kAxisRatings[] = {
    {" 1 : 10", 1}, {" 2 : 10", 2}, {" 3 : 10", 3}, {" 4 : 10", 4}, {" 5 : 10", 5},  {" 6 : 10", 6}, {" 7 : 10", 7},
    {" 8 : 10", 8}, {" 9 : 10", 9}, {" 1 : 1", 10}, {" 2 : 1", 20}, {" 3 : 1", 30},  {" 4 : 1", 40}, {" 5 : 1", 50},
    {" 6 : 1", 60}, {" 7 : 1", 70}, {" 8 : 1", 80}, {" 9 : 1", 90}, {"10 : 1", 100},
};

// The item whose data equals the value, or -1.
int indexOfData(QComboBox const* box, int value)
{
    // Linear scan; the first item whose data converts to an equal int wins, and an item with
    // non-numeric data compares as 0.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toInt() == value)
            return i;
    }
    // Callers either pass -1 straight to setCurrentIndex or clamp it with qBound.
    return -1;
}

} // namespace

// ---------------------------------------------------------------- construction

TOscilloView::TOscilloView(QWidget* parent)
    : QFrame(parent)
{
    // All designer widgets and connections exist before any binding or enabling runs.
    initGUI();
    // Runs once the most derived class is complete; dies with the view.
    QTimer::singleShot(0, this, &TOscilloView::applyEnabling);
}

// Delegates so the GUI is fully built before the model is attached.
TOscilloView::TOscilloView(TOscData* data, QWidget* parent)
    : TOscilloView(parent)
{
    setOscData(data);
}

// The qualified call runs this class's final(). A repeat call after a subclass already detached
// only deletes a null dialog pointer and returns.
TOscilloView::~TOscilloView()
{
    // An owner that skipped final() must not leave the model notifying a
    // dead observer.
    TOscilloView::final();
}

// Loads three pixmaps from Qt resources by name: active-normal, active-pressed, and one shared by
// every inactive state.
void TOscilloView::setupButton(TPixmapPushButton* button, QString const& normal, QString const& pressed,
                               QString const& inactive)
{
    button->setPixmapActvNormal(NS_UTLib::TImgConvert::buildPixmapFrmQRC(normal));
    button->setPixmapActvPress(NS_UTLib::TImgConvert::buildPixmapFrmQRC(pressed));
    button->setPixmapInavUnify(NS_UTLib::TImgConvert::buildPixmapFrmQRC(inactive));
    button->setBackground(Qt::transparent);
    button->setHighlight(TApplication::unifyColorOfHighlight());
}

void TOscilloView::initGUI()
{
    // Everything below depends on the widgets setupUi creates.
    setupUi(this);
    // Where the view is smaller than its panels need (a small window), the
    // panels scroll as a whole instead of being squeezed or cut.
    const int place = verticalLayout_8->indexOf(m_pHLaySplitter);
    // The position is read before wrapping, so the scroll area is inserted where the splitter sat.
    QScrollArea* content = makeScrolledPanel(m_pHLaySplitter);
    content->setObjectName(QStringLiteral("m_pSAContent"));
    verticalLayout_8->insertWidget(place, content);
    // Extra width is shared 3 : 10 between the first and second splitter children.
    m_pHLaySplitter->setStretchFactor(0, 3);
    m_pHLaySplitter->setStretchFactor(1, 10);
    // Children are resized only when the handle is released; setSplitterOpaqueResize can change
    // this later.
    m_pHLaySplitter->setOpaqueResize(false);
    m_pHLaySplitter->setChildrenCollapsible(false);

    // Text is the percentage and data is the ratio, e.g. 0.05 shows "5%". The option record stores
    // the selected index (see syncUnsavedProperty), so editing this list changes what a saved
    // jmpRating means.
    const double jumps[] = {0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};
    for (double ratio : jumps)
        m_pCBJmpRating->addItem(QStringLiteral("%1%").arg(qRound(ratio * 100)), ratio);
    for (RRating const& rating : kAxisRatings)
        m_pCBAxisRating->addItem(QLatin1String(rating.text), rating.value);

    // At least one point per grid; stop() keeps the maximum at 1 or more to match.
    m_pSLDVslPointCount->setMinimum(1);
    m_pMntsgnlNavn->setAlternatingRowColors(false);
    m_pMntsgnlNavn->setSelectionMode(QAbstractItemView::NoSelection);
    m_pSCBMoving->setSingleStep(1);
    m_pSCBMoving->setPageStep(5);
    // Freezing stays unavailable until start() enables it for line buffering.
    m_pBNFrzDisplay->setChecked(false);
    m_pBNFrzDisplay->setEnabled(false);

    // The data 1..5 is what cursorStyle holds; option() finds the item again by data.
    m_pCBCursorStyle->addItem(tr("solid line"), 1);
    m_pCBCursorStyle->addItem(tr("dash line"), 2);
    m_pCBCursorStyle->addItem(tr("dot line"), 3);
    m_pCBCursorStyle->addItem(tr("dash dot line"), 4);
    m_pCBCursorStyle->addItem(tr("dash dot dot line"), 5);
    // The data 0..2 is what axisDisplayX holds.
    m_pCBAxisDisplayMethodX->addItem(tr("origianl timestamp(sec)"), 0);
    m_pCBAxisDisplayMethodX->addItem(tr("elpased time(sec)"), 1);
    m_pCBAxisDisplayMethodX->addItem(tr("RTC)"), 2);

    TMntsgnlView* canvas = m_pMntsgnlView;
    TMntsgnlNavn* navi = m_pMntsgnlNavn;
    TMntsgnlProperty* panel = m_pMntsgnlProperty;
    // Selecting a curve in the navigator makes it current in both canvas and property panel. Panel
    // edits then refresh the navigator row, and canvas index moves refresh navigator values.
    connect(navi, &TMntsgnlNavn::sgnlCurrentMntdataChangedNotify, canvas, &TMntsgnlView::setMntdataCRT);
    connect(navi, &TMntsgnlNavn::sgnlCurrentMntdataChangedNotify, panel, &TMntsgnlProperty::setMntdataCRT);
    connect(panel, &TMntsgnlProperty::sgnlMntdataCRTpropertyChangedNotify, navi, &TMntsgnlNavn::frshMntdataCRTproperty);
    connect(canvas, &TMntsgnlView::sgnlFrshIndex, navi, &TMntsgnlNavn::frshValue);
    canvas->setIndexViewer(navi);
    connect(navi, &TMntsgnlNavn::sgnlRmvRequest, this, &TOscilloView::slotDelOscVal);
    connect(navi, &TMntsgnlNavn::sgnlOscValMenuRequest, this, &TOscilloView::slotOscValMenuContext);
    // Setting the slider emits valueChanged into setPointCountOfEachGrid with the count the canvas
    // just reported; QSlider emits nothing when the value is already equal.
    connect(canvas, &TMntsgnlView::sgnlPointCountOfEachGridChanged, this, [this](int n) {
        m_pSLDVslPointCount->setValue(n);
        frshSkipLabel();
    });
    connect(m_pLELookup, &QLineEdit::textChanged, navi, &TMntsgnlNavn::lookup);
    connect(m_pSLDVslPointCount, &QSlider::valueChanged, canvas, &TMntsgnlView::setPointCountOfEachGrid);
    connect(m_pSCBMoving, &QScrollBar::valueChanged, canvas, &TMntsgnlView::stepMoveDisplay);
    // Ignored while unbound. stop() unticks this box with signals blocked, so that reset never
    // reaches the model.
    connect(m_pBNFrzDisplay, &QCheckBox::stateChanged, this, [this](int state) {
        if (m_data)
            m_data->setFrzDisplay(state == Qt::Checked);
    });
    connect(m_pBNJmpTo, &QToolButton::clicked, this, &TOscilloView::slotJmping);
    connect(m_pBNJmpLeft, &QToolButton::clicked, this, &TOscilloView::slotJmpLeft);
    connect(m_pBNJmpRight, &QToolButton::clicked, this, &TOscilloView::slotJmpRight);
    connect(m_pBNViewNormal, &QToolButton::clicked, canvas, [canvas] { canvas->setViewEnvelope(false); });
    connect(m_pBNViewEnvelope, &QToolButton::clicked, canvas, [canvas] { canvas->setViewEnvelope(true); });
    // The scrollbar follows the canvas only while enabled, i.e. in recorded or frozen mode; in
    // live mode it is left alone.
    connect(canvas, &TMntsgnlView::sgnlFirstIndexChanged, this, [this](int first) {
        if (m_pSCBMoving->isEnabled())
            m_pSCBMoving->setValue(first);
    });
    connect(panel, &TMntsgnlProperty::sgnlAddMarkRequest, canvas, &TMntsgnlView::addMarkToMntdata);
    connect(panel, &TMntsgnlProperty::sgnlMarkOverviewRequest, canvas, &TMntsgnlView::overviewMntdataMark);
    connect(panel, &TMntsgnlProperty::sgnlAddDeltaRequest, canvas, &TMntsgnlView::addDeltaToMntdata);
    connect(panel, &TMntsgnlProperty::sgnlDeltaOverviewRequest, canvas, &TMntsgnlView::overviewMntdataDelta);
    connect(panel, &TMntsgnlProperty::sgnlFrshDisplay, canvas, QOverload<>::of(&QWidget::update));

    // Check boxes that write their option only when the user clicks them.
    const QList<QPair<QCheckBox*, bool ROscilloOption::*>> clickedBoxes = {
        {m_pBNVslCursorMark, &ROscilloOption::vslCursorMark},
        {m_pBNVslCursorDeltaX, &ROscilloOption::vslCursorDeltaX},
        {m_pBNVslCursorDeltaY, &ROscilloOption::vslCursorDeltaY},
        {m_pBNVslMarkAll, &ROscilloOption::vslMark},
        {m_pBNVslDeltaAll, &ROscilloOption::vslDelta},
        {m_pBNVslCursorHorizontal, &ROscilloOption::vslCursorHor},
        {m_pBNVslCursorVertical, &ROscilloOption::vslCursorVer},
        {m_pBNVslNewValMark, &ROscilloOption::vslNewvalMark},
    };
    // The inner lambda runs synchronously inside setOptionAndRepaint, so capturing checked and
    // field by reference is enough.
    for (auto const& box : clickedBoxes) {
        bool ROscilloOption::*field = box.second;
        connect(box.first, &QCheckBox::clicked, this,
                [this, field](bool checked) { setOptionAndRepaint([&](ROscilloOption& o) { o.*field = checked; }); });
    }
    // These two write back whatever state they are set to.
    const QList<QPair<QCheckBox*, bool ROscilloOption::*>> stateBoxes = {
        {m_pBNDivDrwing, &ROscilloOption::divDrwing},
        {m_pBNBoldCurveCurrent, &ROscilloOption::boldCurrent},
    };
    for (auto const& box : stateBoxes) {
        bool ROscilloOption::*field = box.second;
        connect(box.first, &QCheckBox::stateChanged, this, [this, field](int state) {
            setOptionAndRepaint([&](ROscilloOption& o) { o.*field = state == Qt::Checked; });
        });
    }
    // No direct repaint: re-applying the slider's point count makes the canvas recompute with the
    // new skip rule.
    connect(m_pBNCskipAlways, &QCheckBox::clicked, this, [this](bool checked) {
        if (!m_data)
            return;
        m_data->option()->skipAlways = checked;
        m_pMntsgnlView->setPointCountOfEachGrid(m_pSLDVslPointCount->value());
    });
    connect(m_pSBCursorOpacity, &TSpinBox_INT::sgnlValueChanged, this,
            [this](int v) { setOptionAndRepaint([&](ROscilloOption& o) { o.cursorOpacity = v; }); });
    connect(m_pSBCursorWidth, &TSpinBox_INT::sgnlValueChanged, this,
            [this](int v) { setOptionAndRepaint([&](ROscilloOption& o) { o.cursorWidth = v; }); });
    // The option takes the item data, not the index, so it survives reordering the items.
    connect(m_pCBCursorStyle, &TComboBox::sgnlIndexChanged, this, [this] {
        setOptionAndRepaint([&](ROscilloOption& o) { o.cursorStyle = m_pCBCursorStyle->currentData().toInt(); });
    });
    connect(m_pCBAxisDisplayMethodX, &TComboBox::sgnlIndexChanged, this, [this] {
        setOptionAndRepaint(
            [&](ROscilloOption& o) { o.axisDisplayX = m_pCBAxisDisplayMethodX->currentData().toInt(); });
    });
    connect(m_pCBAxisRating, &TComboBox::sgnlIndexChanged, this, [this] {
        setOptionAndRepaint([&](ROscilloOption& o) { o.ratingM2daxis = m_pCBAxisRating->currentData().toInt(); });
    });
    // Percent to fraction, 25 becomes 0.25; option() converts back with int(100 * forward). No
    // repaint follows.
    connect(m_pSBForwardskipPercent, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        if (m_data)
            m_data->option()->forward = v / 100.0;
    });

    // Each button gets a black normal image, a plain pressed image and a disabled image.
    setupButton(m_pBNAdjust, QStringLiteral("item_adjust_black"), QStringLiteral("item_adjust"),
                QStringLiteral("item_adjust_black_dis"));
    setupButton(m_pBNAdd, QStringLiteral("add_black"), QStringLiteral("add"), QStringLiteral("add_black_dis"));
    setupButton(m_pBNDel, QStringLiteral("delete_black"), QStringLiteral("delete"), QStringLiteral("delete_black_dis"));
    setupButton(m_pBNAutoColor, QStringLiteral("auto_color"), QStringLiteral("auto_color"),
                QStringLiteral("auto_color_dis"));
    setupButton(m_pBNDiffAxisY, QStringLiteral("div_curve_black"), QStringLiteral("div_curve"),
                QStringLiteral("div_curve_black_dis"));
    setupButton(m_pBNExpandAxisY, QStringLiteral("expand_axis_black"), QStringLiteral("expand_axis"),
                QStringLiteral("expand_axis_black_dis"));
    setupButton(m_pBNBuffer, QStringLiteral("buffer_black"), QStringLiteral("buffer"),
                QStringLiteral("buffer_black_dis"));
    setupButton(m_pBNAssist, QStringLiteral("inf_black"), QStringLiteral("inf"), QStringLiteral("inf_black_dis"));
    setupButton(m_pBNCsaving, QStringLiteral("file_save_black"), QStringLiteral("file_save"),
                QStringLiteral("file_save_black_dis"));
    connect(m_pBNAdjust, &TPixmapPushButton::clicked, this, &TOscilloView::adjustCurveDrawing);
    connect(m_pBNAdd, &TPixmapPushButton::clicked, this, &TOscilloView::doAdd);
    // Does nothing when the canvas has no current curve.
    connect(m_pBNDel, &TPixmapPushButton::clicked, this, [this] {
        if (RMntdata const* curve = m_pMntsgnlView->getMntdataCRT())
            slotDelOscVal(curve);
    });
    connect(m_pBNAutoColor, &TPixmapPushButton::clicked, this, &TOscilloView::autoColorAdjust);
    connect(m_pBNDiffAxisY, &TPixmapPushButton::clicked, this, &TOscilloView::diffAxisY);
    connect(m_pBNExpandAxisY, &TPixmapPushButton::clicked, this, &TOscilloView::expandAxisY);
    // Buffer settings and saving are refused while the model acts as working, matching start(),
    // which disables both buttons.
    connect(m_pBNBuffer, &TPixmapPushButton::clicked, this, [this] {
        if (m_data && !m_data->shouldActAsWorking())
            slotBufFullMethod();
    });
    connect(m_pBNAssist, &TPixmapPushButton::clicked, this, &TOscilloView::slotAssitOption);
    connect(m_pBNCsaving, &TPixmapPushButton::clicked, this, [this] {
        if (m_data && !m_data->shouldActAsWorking())
            saveAsUserDosel();
    });
    initMenu();
}

void TOscilloView::initMenu()
{
    auto icon = [](char const* name) { return NS_UTLib::TImgConvert::buildICONFrmQRC(QLatin1String(name)); };
    // Parented to the view, so it is deleted with it. Check and enable states are set per curve in
    // slotOscValMenuContext before each exec.
    m_pMenu = new QMenu(this);
    m_pActAdjust =
        m_pMenu->addAction(icon("item_adjust"), tr("signal adjust(&A)"), this, &TOscilloView::adjustCurveDrawing);
    m_pActAdd = m_pMenu->addAction(icon("add"), tr("add signal(&N)"), this, &TOscilloView::doAdd);
    // The current curve may be null; slotDelOscVal returns early in that case.
    m_pActDel = m_pMenu->addAction(icon("delete"), tr("del signal(&X)"), this,
                                   [this] { slotDelOscVal(m_pMntsgnlView->getMntdataCRT()); });
    m_pMenu->addSeparator();
    m_pActVisible =
        m_pMenu->addAction(tr("show/hide curve(&H)"), m_pMntsgnlNavn, &TMntsgnlNavn::toggleVisibilityCurrent);
    m_pActVisible->setCheckable(true);
    m_pMenu->addSeparator();
    m_pActColumns = m_pMenu->addAction(tr("adjust column visibility(&V)"), this, &TOscilloView::slotNaviVisibility);
    m_pMenu->addSeparator();
    m_pActFill = m_pMenu->addAction(icon("expand_axis"), tr("maxinmum curve(&M)"), m_pMntsgnlProperty,
                                    &TMntsgnlProperty::fillCanvas);
    m_pActMinmax =
        m_pMenu->addAction(tr("location min max val(&L)"), m_pMntsgnlProperty, &TMntsgnlProperty::findMinmax);
    m_pMenu->addSeparator();
    m_pMenuMark = m_pMenu->addMenu(tr("mark and delta"));
    TMntsgnlProperty* panel = m_pMntsgnlProperty;
    m_pActAddMarkA = m_pMenuMark->addAction(tr("add mark a(&A)"), panel, &TMntsgnlProperty::addMarkA);
    m_pActAddMarkB = m_pMenuMark->addAction(tr("add mark b(&B)"), panel, &TMntsgnlProperty::addMarkB);
    m_pActEditMark = m_pMenuMark->addAction(tr("edi mark(&E)"), panel, &TMntsgnlProperty::markOverview);
    m_pMenuMark->addSeparator();
    m_pActAddDelta = m_pMenuMark->addAction(tr("add delta (&D)"), panel, &TMntsgnlProperty::addDelta);
    m_pActEditDelta = m_pMenuMark->addAction(tr("edit delta (&F)"), panel, &TMntsgnlProperty::editDeltas);
    m_pMenuMark->addSeparator();
    m_pActShowMark = m_pMenuMark->addAction(tr("show mark(&V)"), panel, &TMntsgnlProperty::showMark);
    m_pActShowMark->setCheckable(true);
    m_pActShowDelta = m_pMenuMark->addAction(tr("show delta(&W)"), panel, &TMntsgnlProperty::showDelta);
    m_pActShowDelta->setCheckable(true);
    m_pMenuAll = m_pMenu->addMenu(tr("all curve"));
    m_pActAutoColor =
        m_pMenuAll->addAction(icon("auto_color"), tr("auto color(&C)"), this, &TOscilloView::autoColorAdjust);
    m_pActAutoRange =
        m_pMenuAll->addAction(icon("expand_axis"), tr("auto range(&R)"), this, &TOscilloView::expandAxisY);
    m_pActDivCurve = m_pMenuAll->addAction(icon("div_curve"), tr("div curve(&D)"), this, &TOscilloView::diffAxisY);
    m_pActUnify = m_pMenuAll->addAction(tr("unify axis y(&U)"), this, &TOscilloView::unifyAxisY);
}

// Add and delete are enabled only when a handler exists; the buffer button also needs permission
// and a model that is not acting as working.
void TOscilloView::applyEnabling()
{
    m_pBNAdjust->setEnabled(m_adjustDrawingPermitted);
    m_pBNAdd->setEnabled(makeOscAddHandling() != nullptr);
    m_pBNDel->setEnabled(makeOscDelHandling() != nullptr);
    m_pBNBuffer->setEnabled(m_adjustBufferPermitted && !(m_data && m_data->shouldActAsWorking()));
}

// Single path for option edits: ignored while unbound, the change is applied in place to the
// model's record and the canvas is repainted.
void TOscilloView::setOptionAndRepaint(std::function<void(ROscilloOption&)> const& change)
{
    if (!m_data)
        return;
    change(*m_data->option());
    m_pMntsgnlView->update();
}

// ---------------------------------------------------------------- binding

void TOscilloView::setOscData(TOscData* data)
{
    // Rebinding the same model is a no-op, so the view is never registered twice as observer.
    if (m_data == data)
        return;
    // The old model first receives the unsaved widget state and loses this observer.
    if (m_data)
        final();
    m_data = data;
    // A null model leaves the view unbound; the children are not reinitialised.
    if (!data)
        return;
    // The property panel's init takes the canvas, so the canvas is initialised first.
    data->appendObserver(this);
    m_pMntsgnlView->init(data);
    m_pMntsgnlNavn->init(data);
    m_pMntsgnlProperty->init(data, m_pMntsgnlView);
    // An empty saved state keeps the designer's splitter sizes.
    if (!data->option()->splitFactor.isEmpty())
        m_pHLaySplitter->restoreState(data->option()->splitFactor);
    // Push the option record into the widgets before choosing the mode.
    option();
    if (data->shouldActAsWorking())
        start();
    else
        stop();
}

void TOscilloView::final()
{
    // The unify dialog works on the current model, so it goes even when nothing is bound.
    delete m_pUnifyDialog;
    m_pUnifyDialog = nullptr;
    if (!m_data)
        return;
    // Jump index, splitter layout and navigator header exist only in widgets, so they are copied
    // into the record before detaching; a later save or rebind sees them.
    syncUnsavedProperty(m_data->option());
    m_data->removeObserver(this);
    m_data = nullptr;
}

void TOscilloView::setCurveCanvasEnabled(bool enabled)
{
    m_pMntsgnlView->setEnabled(enabled);
}

void TOscilloView::setSplitterOpaqueResize(bool opaque)
{
    m_pHLaySplitter->setOpaqueResize(opaque);
}

// ---------------------------------------------------------------- queries

int TOscilloView::getCurveCount() const
{
    // Zero while unbound.
    return m_data ? m_data->getCurveCount() : 0;
}

int TOscilloView::maxAvailCount() const
{
    return m_data ? m_data->capacity() : 0;
}

// lastOffset is relative to firstIndex, so firstIndex 100 and lastOffset 49 give 50 points with
// *first = 100.
int TOscilloView::getPointCountOfCurrentDisplay(int* first) const
{
    TMntsgnlView::RAxisParameterX const& axis = m_pMntsgnlView->axisX();
    if (first)
        *first = axis.firstIndex;
    return axis.lastOffset + 1;
}

// Cursor order does not matter; both are clamped to the visible span and then made absolute. With
// a = 70, b = -5, lastOffset 49 and firstIndex 100: low = 0 + 100 = 100, high = 49 + 100 = 149,
// and 149 is returned.
int TOscilloView::retvAbsActvCursorIndex(int& low, int& high) const
{
    TMntsgnlView::RAxisParameterX const& axis = m_pMntsgnlView->axisX();
    const int a = axis.cursorA;
    const int b = axis.cursorB;
    low = std::max(std::min(a, b), 0) + axis.firstIndex;
    high = std::min(std::max(a, b), axis.lastOffset) + axis.firstIndex;
    return high;
}

// ---------------------------------------------------------------- observer

void TOscilloView::append(RMntdata* curve)
{
    // Only the navigator is told about a new curve here.
    m_pMntsgnlNavn->append(curve);
}

void TOscilloView::update(RMntdata const* curve)
{
    m_pMntsgnlNavn->update(curve);
}

void TOscilloView::adjust()
{
    // Navigator rows are rebuilt before the canvas repaints; also used after the curve dialog is
    // accepted.
    m_pMntsgnlNavn->adjust();
    m_pMntsgnlView->update();
}

void TOscilloView::forward()
{
    m_pMntsgnlView->forward();
}

void TOscilloView::points()
{
    m_pMntsgnlView->points();
}

void TOscilloView::start()
{
    // Live mode: the children switch first so the canvas's axis values below are current.
    m_pMntsgnlNavn->start();
    m_pMntsgnlView->start();
    m_pMntsgnlProperty->start();
    // Thirty curves give a maximum of 30000; five curves give the floor of 20000.
    m_pSLDVslPointCount->setMaximum(std::max(getCurveCount() * 1000, 20000));
    m_pSLDVslPointCount->setValue(m_pMntsgnlView->axisX().pointsPerGrid);
    // Scrolling and jumping are disabled while data arrives.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pSCBMoving), static_cast<QWidget*>(m_pBNJmpTo), static_cast<QWidget*>(m_pBNJmpLeft),
          static_cast<QWidget*>(m_pBNJmpRight), static_cast<QWidget*>(m_pCBJmpRating)})
        widget->setEnabled(false);
    // Freezing is offered only when the buffer-full method is BFM_LINE.
    m_pBNFrzDisplay->setEnabled(m_data && m_data->option()->bfm == BFM_LINE);
    m_pBNFrzDisplay->setChecked(m_data && m_data->isFrzDisplay());
    m_pBNViewNormal->setEnabled(false);
    m_pBNViewEnvelope->setEnabled(false);
    m_pBNCsaving->setEnabled(false);
    m_pBNBuffer->setEnabled(false);
}

void TOscilloView::stop()
{
    // Recorded mode: the scroll range and slider maximum follow the stored sample count, with
    // floors of 0 and 1 for an empty model.
    const int count = m_data ? m_data->count() : 0;
    m_pSLDVslPointCount->setMaximum(std::max(count, 1));
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pSCBMoving), static_cast<QWidget*>(m_pBNJmpTo), static_cast<QWidget*>(m_pBNJmpLeft),
          static_cast<QWidget*>(m_pBNJmpRight), static_cast<QWidget*>(m_pCBJmpRating)})
        widget->setEnabled(true);
    {
        // The range is set before the canvas shows the whole recording.
        const QSignalBlocker quiet(m_pSCBMoving);
        // Blocked so resetting range and value does not move the canvas through stepMoveDisplay.
        m_pSCBMoving->setRange(0, std::max(0, count - 1));
        m_pSCBMoving->setValue(0);
    }
    // Children switch after the scrollbar is reset.
    m_pMntsgnlNavn->stop();
    m_pMntsgnlView->stop();
    m_pMntsgnlProperty->stop();
    {
        // Unticking is not the user's unfreezing.
        const QSignalBlocker quiet(m_pBNFrzDisplay);
        m_pBNFrzDisplay->setChecked(false);
    }
    m_pBNFrzDisplay->setEnabled(false);
    m_pBNViewNormal->setEnabled(true);
    m_pBNViewEnvelope->setEnabled(true);
    m_pBNCsaving->setEnabled(true);
    // The buffer button returns only if the owner still permits buffer changes.
    m_pBNBuffer->setEnabled(m_adjustBufferPermitted);
}

void TOscilloView::freeze(bool frozen)
{
    // Navigation works only while frozen, and the scrollbar is re-ranged to the samples held at
    // that moment.
    m_pMntsgnlView->freeze(frozen);
    m_pMntsgnlNavn->freeze(frozen);
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pSCBMoving), static_cast<QWidget*>(m_pBNJmpTo), static_cast<QWidget*>(m_pBNJmpLeft),
          static_cast<QWidget*>(m_pBNJmpRight), static_cast<QWidget*>(m_pCBJmpRating)})
        widget->setEnabled(frozen);
    if (frozen) {
        const int count = m_data ? m_data->count() : 0;
        const QSignalBlocker quiet(m_pSCBMoving);
        m_pSCBMoving->setRange(0, std::max(0, count - 1));
        // Starts at the canvas's current first index; the blocker keeps the canvas from being
        // moved.
        m_pSCBMoving->setValue(m_pMntsgnlView->axisX().firstIndex);
    }
}

void TOscilloView::option()
{
    // The navigator is adjusted even when unbound.
    m_pMntsgnlNavn->adjust();
    if (!m_data)
        return;
    ROscilloOption const& o = *m_data->option();
    // These boxes write only on clicked, so setting them here sends nothing back.
    m_pBNVslMarkAll->setChecked(o.vslMark);
    m_pBNVslDeltaAll->setChecked(o.vslDelta);
    m_pBNVslCursorMark->setChecked(o.vslCursorMark);
    m_pBNVslCursorDeltaX->setChecked(o.vslCursorDeltaX);
    m_pBNVslCursorDeltaY->setChecked(o.vslCursorDeltaY);
    m_pBNVslCursorHorizontal->setChecked(o.vslCursorHor);
    m_pBNVslCursorVertical->setChecked(o.vslCursorVer);
    m_pBNVslNewValMark->setChecked(o.vslNewvalMark);
    m_pBNCskipAlways->setChecked(o.skipAlways);
    // Read the record first: these write their state back.
    const bool divDrwing = o.divDrwing;
    const bool boldCurrent = o.boldCurrent;
    const int opacity = o.cursorOpacity;
    const int width = o.cursorWidth;
    const int style = o.cursorStyle;
    const int axisX = o.axisDisplayX;
    const double forward = o.forward;
    const int jmpRating = o.jmpRating;
    const int rating = o.ratingM2daxis;
    m_pBNDivDrwing->setCheckState(divDrwing ? Qt::Checked : Qt::Unchecked);
    m_pBNBoldCurveCurrent->setCheckState(boldCurrent ? Qt::Checked : Qt::Unchecked);
    m_pSBCursorOpacity->setValue(opacity);
    m_pSBCursorWidth->setValue(width);
    // An unknown style value leaves the box with no current item.
    m_pCBCursorStyle->setCurrentIndex(indexOfData(m_pCBCursorStyle, style));
    m_pCBAxisDisplayMethodX->setCurrentIndex(indexOfData(m_pCBAxisDisplayMethodX, axisX));
    // int() truncates, so 0.289 shows 28.
    m_pSBForwardskipPercent->setValue(int(100 * forward));
    // jmpRating is an index, clamped to the list: 15 with 12 items selects item 11, a negative
    // value selects item 0.
    m_pCBJmpRating->setCurrentIndex(qBound(0, jmpRating, m_pCBJmpRating->count() - 1));
    // An unknown rating gives -1, which is clamped to 0, the " 1 : 10" item.
    m_pCBAxisRating->setCurrentIndex(qBound(0, indexOfData(m_pCBAxisRating, rating), m_pCBAxisRating->count() - 1));
    frshSkipLabel();
}

void TOscilloView::syncUnsavedProperty(ROscilloOption* option) const
{
    // Const on the view but writes into the model's record; the caller supplies the target.
    option->jmpRating = m_pCBJmpRating->currentIndex();
    option->splitFactor = m_pHLaySplitter->saveState();
    m_pMntsgnlNavn->syncHeadProperty(option);
}

void TOscilloView::frshSkipLabel()
{
    TMntsgnlView::RAxisParameterX const& axis = m_pMntsgnlView->axisX();
    // The label reads "skip-1 / pointsPerGrid*5+1": skip 3 with 20 points per grid shows "2/101".
    // Without canvas data skip counts as 1, so the first number is 0.
    const int skip = axis.data ? axis.getDrwskipCount() : 1;
    m_pLBDrwskipCount->setText(QStringLiteral("%1/%2").arg(skip - 1).arg(axis.pointsPerGrid * 5 + 1));
}

// ---------------------------------------------------------------- display commands

void TOscilloView::autoColorAdjust()
{
    if (!m_data)
        return;
    // The model recolours first, then navigator colour cells and canvas follow.
    m_data->setAutoColor();
    m_pMntsgnlNavn->frshAllColor();
    m_pMntsgnlView->update();
}

void TOscilloView::expandAxisY()
{
    if (!m_data)
        return;
    // Fits every curve's range to its values, then refreshes navigator, canvas and frame.
    m_data->adjustMaxminByValAll();
    freshCurrentDisplay();
}

void TOscilloView::diffAxisY()
{
    if (!m_data)
        return;
    // Same range fit as expandAxisY, followed by splitCurveDrawing.
    m_data->adjustMaxminByValAll();
    m_data->splitCurveDrawing();
    freshCurrentDisplay();
}

void TOscilloView::freshCurrentDisplay()
{
    // Refreshes only the current curve's navigator row, then the canvas and this frame.
    m_pMntsgnlNavn->frshMntdataCRTproperty();
    m_pMntsgnlView->update();
    QFrame::update();
}

void TOscilloView::freshNaviDisplay()
{
    m_pMntsgnlView->notifyFreshIndex();
}

void TOscilloView::jmpto(double seconds)
{
    // Seconds variant; jmptoUs takes microseconds.
    m_pMntsgnlView->jmpto(seconds);
}

void TOscilloView::jmptoUs(unsigned long long us)
{
    m_pMntsgnlView->jmptoUs(us);
}

void TOscilloView::scaleAndAdjCursor(double a, double b)
{
    // Seconds variant; scaleAndAdjCursorUs takes microseconds.
    m_pMntsgnlView->scaleAndAdjCursor(a, b);
}

void TOscilloView::scaleAndAdjCursorUs(unsigned long long a, unsigned long long b)
{
    m_pMntsgnlView->scaleAndAdjCursorUs(a, b);
}

void TOscilloView::doAdd()
{
    // A handler is a function plus its context; this view is passed as the widget.
    if (ROscAddHandling const* add = makeOscAddHandling())
        add->func(add->context, this);
}

void TOscilloView::slotDelOscVal(RMntdata const* curve)
{
    ROscDelHandling const* del = makeOscDelHandling();
    if (!del || !curve)
        return;
    // Looked up before the handler runs: the read-only handler removes the curve from the model. A
    // non-negative index is selected afterwards.
    const int sibling = m_pMntsgnlNavn->siblingIndexOnDel(curve);
    del->func(curve, del->context, this);
    if (sibling >= 0)
        m_pMntsgnlNavn->select(sibling);
}

void TOscilloView::slotOscValMenuContext(RMntdata const* curve, QPoint const& global)
{
    // Menu states are set per request because one menu serves every curve and the empty area.
    m_pActAdjust->setEnabled(m_adjustDrawingPermitted);
    m_pActAdd->setEnabled(makeOscAddHandling() != nullptr);
    if (curve) {
        m_pActVisible->setChecked(curve->visible);
        m_pActVisible->setEnabled(true);
        m_pActFill->setEnabled(true);
        m_pActDel->setEnabled(makeOscDelHandling() != nullptr);
        // Mark editing and min/max search are disabled while the model acts as working.
        const bool working = m_data && m_data->shouldActAsWorking();
        m_pActMinmax->setEnabled(!working);
        m_pMenuMark->setEnabled(!working);
        if (!working) {
            m_pActShowMark->setChecked(curve->vslMark);
            m_pActShowDelta->setChecked(curve->vslDelta);
        }
    } else {
        // No curve: every curve-specific entry is disabled.
        for (QAction* action : {m_pActDel, m_pActMinmax, m_pActFill, m_pActVisible})
            action->setEnabled(false);
        m_pMenuMark->setEnabled(false);
        m_pActVisible->setChecked(false);
    }
    // exec blocks until the menu closes.
    m_pMenu->exec(global);
}

void TOscilloView::adjustCurveDrawing()
{
    // confirmCurveDrawingEditPermitted lets the owner refuse the edit before the dialog opens.
    if (!m_data || !confirmCurveDrawingEditPermitted())
        return;
    // exec runs a nested event loop in which the view can be destroyed; self becomes null then,
    // and no member is touched afterwards.
    QPointer<TOscilloView> self(this);
    TOscilloDoselDialog dialog(m_data, makeOscAddHandling(), makeOscDelHandling(), makeOscEditHandling(),
                               makeOscDoselHandling(), m_adjustOrderPermitted, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!self)
        return;
    if (accepted) {
        adjust();
        // After the curve set changes, the canvas returns to normal view and the owner is told
        // through the accept hook.
        m_pMntsgnlView->setViewEnvelope(false);
        notifyCurveDrawingEditAccepted();
    } else {
        notifyCurveDrawingEditCanceled();
    }
}

void TOscilloView::unifyAxisY()
{
    if (!m_data)
        return;
    // One dialog at a time; it clears the member when it is destroyed.
    if (!m_pUnifyDialog)
        m_pUnifyDialog = new TOscilloUnifyAxisYDialog(m_data, m_pMntsgnlView, &m_pUnifyDialog, this);
    // show, raise and activate bring an already open dialog to the front instead of creating a
    // second.
    m_pUnifyDialog->show();
    m_pUnifyDialog->raise();
    m_pUnifyDialog->activateWindow();
}

void TOscilloView::save(NS_UTLib::TXmlWriter& writer) const
{
    // Writes only the option record; nothing when unbound.
    if (m_data)
        m_data->saveOptionOnly(writer);
}

void TOscilloView::keyPressEvent(QKeyEvent* event)
{
    // The key event goes to QWidget's default handling.
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- flavours

TOscilloViewReadOnly::TOscilloViewReadOnly(QWidget* parent)
    : TOscilloView(parent)
    , m_own(new TOscData(2, true))
    , m_del(new ROscDelHandling{&TOscilloViewReadOnly::__osc_del_handling__, this})
{
    // Binds its own model; in read-only mode forward skip and buffer settings are locked off.
    setOscData(m_own);
    m_pSBForwardskipPercent->setEnabled(false);
    setAdjustBufferOptionPermitted(false);
    m_pBNBuffer->setEnabled(false);
}

TOscilloViewReadOnly::~TOscilloViewReadOnly()
{
    // Detach while the owned model still exists so removeObserver runs on it; the base destructor
    // then finds no model. The handler goes last.
    final();
    delete m_own;
    delete m_del;
}

void TOscilloViewReadOnly::__osc_del_handling__(RMntdata const* curve, void* context, QWidget*)
{
    // Context is the view set at construction; const_cast because the model's remove takes a
    // non-const curve.
    auto* view = static_cast<TOscilloViewReadOnly*>(context);
    view->m_own->remove(const_cast<RMntdata*>(curve));
}

// Adds nothing over the base view in this code.
TOscilloViewRTWorking::TOscilloViewRTWorking(QWidget* parent)
    : TOscilloView(parent)
{
}

} // namespace NS_GvxClass
