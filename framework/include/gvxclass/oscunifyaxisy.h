#pragma once

// The modeless dialog that gives several curves of an oscilloscope view one
// and the same Y range: the user ticks the target curves and types a range,
// or takes it from the canvas's current curve, from what the ticked curves
// show in the displayed part, or from everything they received. It watches
// the data model, so its list follows curves being added or removed and its
// display-part command is greyed out while acquisition runs. Closing it
// deletes it; it then unregisters and nulls its owner's pointer to it.

#include <gvxclass/flessdialog.h>
#include <gvxclass/oscdata.h>

#include "ui_UIOscilloUnifyAxisYDialog.h"

#include <QList>
#include <QTreeWidgetItem>

namespace NS_GvxClass {

namespace N_OscilloView {
class TMntsgnlView;
}

class TOscilloUnifyAxisYDialog : public TFlessDialog, public TOscDataObserver, public Ui::UIOscilloUnifyAxisYDialog
{
    Q_OBJECT

public:
    // One row of the list: a curve, unticked at first.
    class TTWitem : public QTreeWidgetItem
    {
    public:
        TTWitem(N_OscilloView::RMntdata* curve, QTreeWidget* list);
        N_OscilloView::RMntdata* curve() const { return m_curve; }

    private:
        N_OscilloView::RMntdata* m_curve;
    };

    // The model and the canvas are not owned and outlive the dialog; the
    // owner stores the dialog in *owner and shows it.
    TOscilloUnifyAxisYDialog(TOscData* data, N_OscilloView::TMntsgnlView* canvas, TOscilloUnifyAxisYDialog** owner,
                             QWidget* parent = nullptr);
    ~TOscilloUnifyAxisYDialog() override;

    void start() override;
    void stop() override;
    void append(N_OscilloView::RMntdata* curve) override;
    void adjust() override;
    // A curve's new name or channel names the rows again.
    void update(N_OscilloView::RMntdata const* curve) override;

    // The ticked curves, in list order.
    QList<N_OscilloView::RMntdata*> targets() const;
    // Gives the curves the range of the two boxes (a maximum not above the
    // minimum becomes minimum + 1); with no curve an error box.
    void doAccept(QList<N_OscilloView::RMntdata*> const& curves);

public slots:
    void slotAccept();
    void slotUnifyByDisplayCurrent();
    void slotUnifyByAll();
    void slotUnifyByUsesel();
    void slotCselAll();
    void slotCselCvt();

private:
    void setRange(double max, double min);

    // Every row named by its curve's title, which depends on the others'.
    void frshTitles();

    TOscData* m_data;
    N_OscilloView::TMntsgnlView* m_canvas;
    TOscilloUnifyAxisYDialog** m_owner;
};

} // namespace NS_GvxClass
