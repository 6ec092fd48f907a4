#pragma once

// The curve navigator of the oscilloscope view: one row per drawn curve with
// its values at cursor A and B, their difference, the newest value while
// acquisition runs and the curve's running minimum and maximum. It chooses
// the current curve for the canvas and the property panel, shows and hides
// curves, asks for a curve's context menu or its deletion and finds a curve
// by name. The view forwards the data model's notifications to it. GUI
// thread only.

#include <gvxclass/itemviews.h>
#include <gvxclass/oscdata.h>

#include <QIcon>
#include <QPoint>
#include <QTreeWidgetItem>

namespace NS_GvxClass {
namespace N_OscilloView {

class TMntsgnlNavn : public TTreeWidget
{
    Q_OBJECT

public:
    enum EColumn : int {
        COL_FLAG = 0,
        COL_NEWEST = 1,
        COL_DATA1 = 2,
        COL_DATA2 = 3,
        COL_DIFF = 4,
        COL_MIN = 5,
        COL_MAX = 6,
        COL_COUNT = 7,
    };

    // One row: a curve, or "-" everywhere until it has one.
    class Titem : public QTreeWidgetItem
    {
    public:
        Titem();

        // Names the row after the curve's title in the data model
        // ("channel-#<row>" when it has no name) in the curve's colour; the
        // row must be in its tree.
        void setMntdata(RMntdata* curve);
        RMntdata* getMntdata() const { return m_curve; }
        // The name in the curve's colour.
        void fresh();
        // The name of a row whose curve has none.
        static QString untitled(int row);
        // The icon for a current (true) or other row; hidden curves show
        // the hidden icon.
        void setChecked(bool current);

    private:
        RMntdata* m_curve = nullptr;
    };

    explicit TMntsgnlNavn(QWidget* parent = nullptr);

    void init(TOscData const* data);
    // Applies the option record's columns; "newest" follows the run state.
    void adjustVisibility();
    void syncHeadProperty(ROscilloOption* option) const;
    QString getHeadTextual(int column) const;

    void start();
    void stop();
    void freeze(bool frozen);
    void append(RMntdata* curve);
    void update(RMntdata const* curve);
    void adjust();

    void select(int row);
    // Makes the curve's row current; false when the curve has no row (it
    // is not drawn, or not in the model).
    bool selectCurve(RMntdata const* curve);
    // The row to select once the curve is deleted; -1 for none.
    int siblingIndexOnDel(RMntdata const* curve) const;
    // The first row whose name contains the text, in any letter case.
    void lookup(QString const& text);
    void doToggleVisibility(Titem* item);
    void toggleVisibilityCurrent();
    void frshAllColor();
    // White while the curve is shown, gray while hidden.
    void setBackground(Titem* item);

    Titem* rowItem(int row) const { return static_cast<Titem*>(topLevelItem(row)); }
    Titem* currentRow() const { return static_cast<Titem*>(currentItem()); }

public slots:
    // Absolute sample indexes of cursor A, cursor B and the newest shown
    // sample.
    void frshValue(int a, int b, int newest);
    void frshMntdataCRTproperty();
    void slotCrtItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

signals:
    // Null when the list is empty.
    void sgnlCurrentMntdataChangedNotify(NS_GvxClass::N_OscilloView::RMntdata const* curve);
    void sgnlRmvRequest(NS_GvxClass::N_OscilloView::RMntdata const* curve);
    // The curve under the pointer (null over empty space) and the pointer's
    // global position.
    void sgnlOscValMenuRequest(NS_GvxClass::N_OscilloView::RMntdata const* curve, QPoint const& global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Titem* newRow(RMntdata* curve);
    // Names every row again: a curve's title depends on the others'.
    void frshTitles();
    Titem* rowOf(RMntdata const* curve) const;
    QString valueText(RMntdata const* curve, double value) const;
    void showNewest(bool shown);

    TOscData const* m_data = nullptr;
    bool m_newestShown = false;
};

} // namespace N_OscilloView
} // namespace NS_GvxClass
