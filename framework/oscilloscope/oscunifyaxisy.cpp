/*
 * Dialog that gives a chosen set of curves one shared y-axis range. The tree lists one checkable
 * TTWitem per curve of the TOscData, and each item keeps the curve it stands for. targets collects
 * the checked curves. Each button sets the min and max spin boxes in its own way, and then
 * doAccept writes those values into every target and repaints the canvas. For its whole life the
 * dialog is an observer of the data: start and stop toggle the visible-range button, append and
 * adjust add or rebuild items, and update refreshes titles.
 */
#include <gvxclass/oscunifyaxisy.h>

#include <gvxclass/application.h>
#include <gvxclass/mntsgnlview.h>

#include "curvetitles_p.h"

#include <algorithm>

namespace NS_GvxClass {

using N_OscilloView::RMntdata;

// The item is created inside list and keeps curve, whose name becomes the text of the only column.
// It starts unchecked.
TOscilloUnifyAxisYDialog::TTWitem::TTWitem(RMntdata* curve, QTreeWidget* list)
    : QTreeWidgetItem(list)
    , m_curve(curve)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    setText(0, curve->name);
    setCheckState(0, Qt::Unchecked);
}

TOscilloUnifyAxisYDialog::TOscilloUnifyAxisYDialog(TOscData* data, N_OscilloView::TMntsgnlView* canvas,
                                                   TOscilloUnifyAxisYDialog** owner, QWidget* parent)
    : TFlessDialog(parent)
    , m_data(data)
    , m_canvas(canvas)
    , m_owner(owner)
{
    setupUi(this);
    // Closing deletes the dialog, and the destructor then unregisters the observer and nulls
    // *m_owner.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_pBNAccept, &QPushButton::clicked, this, &TOscilloUnifyAxisYDialog::slotAccept);
    connect(m_pBNUseUsersel, &QPushButton::clicked, this, &TOscilloUnifyAxisYDialog::slotUnifyByUsesel);
    connect(m_pBNUnifyByCurrent, &QPushButton::clicked, this, &TOscilloUnifyAxisYDialog::slotUnifyByDisplayCurrent);
    connect(m_pBNUnifyByAll, &QPushButton::clicked, this, &TOscilloUnifyAxisYDialog::slotUnifyByAll);
    connect(m_pBNCselAll, &QPushButton::clicked, this, &TOscilloUnifyAxisYDialog::slotCselAll);
    connect(m_pBNCselCvt, &QPushButton::clicked, this, &TOscilloUnifyAxisYDialog::slotCselCvt);
    m_pTWOscval->setColumnCount(1);
    m_pTWOscval->setHeaderLabels({tr("item")});
    adjust();
    m_data->appendObserver(this);
    // The visible-range button starts disabled while the data acts as working, the same state that
    // start and stop switch it between.
    m_pBNUnifyByCurrent->setEnabled(!m_data->shouldActAsWorking());
}

TOscilloUnifyAxisYDialog::~TOscilloUnifyAxisYDialog()
{
    m_data->removeObserver(this);
    // Nulls the owner's pointer so that the owner is not left pointing at the deleted dialog.
    if (m_owner)
        *m_owner = nullptr;
}

void TOscilloUnifyAxisYDialog::start()
{
    m_pBNUnifyByCurrent->setEnabled(false);
}

void TOscilloUnifyAxisYDialog::stop()
{
    m_pBNUnifyByCurrent->setEnabled(true);
}

void TOscilloUnifyAxisYDialog::append(RMntdata* curve)
{
    new TTWitem(curve, m_pTWOscval);
    frshTitles();
}

void TOscilloUnifyAxisYDialog::adjust()
{
    m_pTWOscval->clear();
    // Rebuilds the list from scratch, so every check mark is lost.
    for (RMntdata* curve : m_data->curves())
        new TTWitem(curve, m_pTWOscval);
    frshTitles();
}

void TOscilloUnifyAxisYDialog::update(RMntdata const*)
{
    frshTitles();
}

void TOscilloUnifyAxisYDialog::frshTitles()
{
    // The lambda tells the shared title helper how to get the curve behind each item. The cast
    // holds because append and adjust put only TTWitem items into this list.
    N_OscilloView::frshCurveTitles(
        m_pTWOscval, m_data, [](QTreeWidgetItem const* item) { return static_cast<TTWitem const*>(item)->curve(); });
}

QList<RMntdata*> TOscilloUnifyAxisYDialog::targets() const
{
    QList<RMntdata*> ticked;
    for (int i = 0; i < m_pTWOscval->topLevelItemCount(); ++i) {
        auto const* item = static_cast<TTWitem const*>(m_pTWOscval->topLevelItem(i));
        if (item->checkState(0) == Qt::Checked)
            ticked.append(item->curve());
    }
    return ticked;
}

void TOscilloUnifyAxisYDialog::doAccept(QList<RMntdata*> const& curves)
{
    // With no checked curve the user is told, and no curve changes.
    if (curves.isEmpty()) {
        if (TApplication* app = TApplication::inst())
            app->showErrMsg(tr("please check the adjust target"), this, NS_UTLib::TMsgBox::EMsgType(0));
        return;
    }
    double const min = m_pSBMin->value();
    double max = m_pSBMax->value();
    // An empty or reversed range is widened to one unit above min and shown back in the spin box:
    // min 5 and max 3 give max 6.
    if (max <= min) {
        max = min + 1;
        m_pSBMax->setValue(max);
    }
    for (RMntdata* curve : curves) {
        curve->max = max;
        curve->min = min;
    }
    m_canvas->update();
}

void TOscilloUnifyAxisYDialog::setRange(double max, double min)
{
    m_pSBMax->setValue(max);
    m_pSBMin->setValue(min);
}

void TOscilloUnifyAxisYDialog::slotAccept()
{
    doAccept(targets());
}

void TOscilloUnifyAxisYDialog::slotUnifyByUsesel()
{
    // Copies the range of the canvas's current curve onto the checked curves. With no current
    // curve nothing happens.
    RMntdata const* current = m_canvas->getMntdataCRT();
    if (!current)
        return;
    setRange(current->max, current->min);
    doAccept(targets());
}

void TOscilloUnifyAxisYDialog::slotUnifyByDisplayCurrent()
{
    QList<RMntdata*> const curves = targets();
    if (curves.isEmpty() || m_data->count() < 1)
        return;
    // The last shown sample is firstIndex plus lastOffset, cut to the last index in the data. With
    // firstIndex 100, lastOffset 50 and 120 samples, last is 119.
    int const last = std::min(m_canvas->axisX().firstIndex + m_canvas->axisX().lastOffset, m_data->count() - 1);
    bool found = false;
    double max = 0.0;
    double min = 0.0;
    for (RMntdata const* curve : curves) {
        // Each curve is scanned from its own first active index up to last. A negative index means
        // the curve has no value to show, and it is skipped.
        int const first = m_canvas->getFirstIndexOfActvVal(curve);
        if (first < 0)
            continue;
        for (int i = first; i <= last; ++i) {
            double const value = curve->oneval(i).value;
            // The first value seen sets both extremes, so max and min never start from the 0.0
            // they are declared with. Values 4, -2 and 7 give max 7 and min -2.
            max = found ? std::max(max, value) : value;
            min = found ? std::min(min, value) : value;
            found = true;
        }
    }
    // If no checked curve had a visible value, the spin boxes and curves are left alone.
    if (!found)
        return;
    setRange(max, min);
    doAccept(curves);
}

void TOscilloUnifyAxisYDialog::slotUnifyByAll()
{
    QList<RMntdata*> const curves = targets();
    if (!curves.isEmpty()) {
        // Takes the widest running extremes over the checked curves. With none checked, the spin
        // boxes stay as they are and doAccept shows the error.
        double max = curves.first()->runningMax;
        double min = curves.first()->runningMin;
        for (RMntdata const* curve : curves) {
            max = std::max(max, curve->runningMax);
            min = std::min(min, curve->runningMin);
        }
        setRange(max, min);
    }
    doAccept(curves);
}

void TOscilloUnifyAxisYDialog::slotCselAll()
{
    for (int i = 0; i < m_pTWOscval->topLevelItemCount(); ++i)
        m_pTWOscval->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TOscilloUnifyAxisYDialog::slotCselCvt()
{
    for (int i = 0; i < m_pTWOscval->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pTWOscval->topLevelItem(i);
        // Inverts each item's check mark.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

} // namespace NS_GvxClass
