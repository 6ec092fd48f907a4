/*
 * Builds a demo main window from framework pieces. DemoWindow's constructor fills the style menu
 * and adds the top docking. makeCFrmMeta builds the window's own kind, which holds a file menu
 * with the quit action and the window menu. openViews builds the trace and plot kinds through
 * makeKind the first time it runs, then opens a new TraceView and PlotView on them. The command
 * ids that makeKind puts into each kind's menu and tool bar are the same ids the message maps in
 * demowindow.cpp bind to handlers. The kinds and the latest views stay in public members so tests
 * can reach them.
 */
#pragma once

// A small MDI main window that shows the framework at work: a trace kind and
// a plot kind of child frames, each with its own menu and tool bar, which
// switch as the frames activate; a top tool docking above the workspace;
// and the style menu with every colour. Shared by the main-window tests and
// the demonstration program.

#include <gvxclass/action.h>
#include <gvxclass/application.h>
#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>
#include <gvxclass/mainwindow.h>
#include <gvxclass/menu.h>
#include <gvxclass/toolbar.h>
#include <gvxclass/tooldocking.h>

#include <quillon/imgconvert.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>

namespace demo {

// makeKind inserts each id into both a kind's menu and its tool bar, so one id is one command
// shown in two places, and it is also the key the message maps use.
enum : unsigned int {
    ID_TRACE_START = 20001,
    ID_TRACE_CLEAR = 20002,
    ID_PLOT_ZOOM = 20101,
    ID_PLOT_FIT = 20102,
};

// Lets callers pass a plain C string as the icon name; it is handed to the image helper as
// Latin-1.
inline QIcon icon(char const* name)
{
    return NS_UTLib::TImgConvert::buildICONFrmQRC(QLatin1String(name));
}

// A kind with one menu and one tool bar of two commands; it goes with its
// parent, the main window whose tool bars it holds.
inline NS_GvxClass::TCFrmMeta* makeKind(QObject* parent, char const* iconName, QString const& menuTitle,
                                        QString const& barTitle, unsigned int first, QString const& firstText,
                                        unsigned int second, QString const& secondText)
{
    auto* kind = new NS_GvxClass::TCFrmMeta(parent);
    kind->setIcon(icon(iconName));
    NS_GvxClass::TMenu* menu = kind->insertMenu(menuTitle);
    // The menu and the bar get the same two ids. The bar's buttons always use the system_start and
    // clear icons; iconName only sets the kind's own icon.
    menu->insertAction(first, firstText);
    menu->insertAction(second, secondText);
    NS_GvxClass::TToolBar* bar = kind->insertToolBar(barTitle);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    // insertAction returns the new action, so its text is set here to match the menu entry, for
    // the text-beside-icon style set above.
    bar->insertAction(first, icon("system_start"))->setText(firstText);
    bar->insertAction(second, icon("clear"))->setText(secondText);
    return kind;
}

// A trace view: a table of frames and a few inputs.
class TraceView : public NS_GvxClass::TChildFrame
{
public:
    // The view lays itself out directly on this widget; the title set here is what the window menu
    // and the frame show.
    TraceView(NS_GvxClass::TCFrmMeta* kind, QString const& title)
        : TChildFrame(kind, nullptr, nullptr)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(QStringLiteral("Channel")));
        auto* channel = new QComboBox();
        channel->addItems({QStringLiteral("CAN 1"), QStringLiteral("CAN 2")});
        row->addWidget(channel);
        auto* filter = new QLineEdit(QStringLiteral("0x18FEF100"));
        row->addWidget(filter);
        auto* hex = new QCheckBox(QStringLiteral("Hex"));
        hex->setChecked(true);
        row->addWidget(hex);
        row->addWidget(new QPushButton(QStringLiteral("Apply")));
        layout->addLayout(row);
        // The six rows and four columns match the four header labels and the fill loop below.
        auto* table = new QTableWidget(6, 4);
        table->setHorizontalHeaderLabels(
            {QStringLiteral("Time"), QStringLiteral("ID"), QStringLiteral("DLC"), QStringLiteral("Data")});
        table->setAlternatingRowColors(true);
        // For r = 2 this writes time 0.250, ID 0x102 (0x100 + 2 in hex, padded with zeros to three
        // digits), DLC 8 and the same data text.
        for (int r = 0; r < 6; ++r) {
            table->setItem(r, 0, new QTableWidgetItem(QString::number(0.125 * r, 'f', 3)));
            table->setItem(r, 1, new QTableWidgetItem(QStringLiteral("0x%1").arg(0x100 + r, 3, 16, QLatin1Char('0'))));
            table->setItem(r, 2, new QTableWidgetItem(QStringLiteral("8")));
            table->setItem(r, 3, new QTableWidgetItem(QStringLiteral("11 22 33 44 55 66 77 88")));
        }
        table->horizontalHeader()->setStretchLastSection(true);
        // Row 1 is selected so the demo shows a selection next to the alternating row colours.
        table->selectRow(1);
        layout->addWidget(table);
    }

    // Each Start command adds one to starts, which tests read to see that the message map reached
    // this view.
    void OnStart(NS_GvxClass::TAction*) { ++starts; }
    // Every update enables the action, whatever the view's state.
    void OnStart_update(NS_GvxClass::TAction* action) { action->setEnabled(true); }

    int starts = 0;

    GVX_DECLARE_MSGMAP(TraceView)
};

// A plot view: a signal tree and its settings.
class PlotView : public NS_GvxClass::TChildFrame
{
public:
    PlotView(NS_GvxClass::TCFrmMeta* kind, QString const& title)
        : TChildFrame(kind, nullptr, nullptr)
    {
        setWindowTitle(title);
        auto* layout = new QHBoxLayout(this);
        auto* tree = new QTreeWidget();
        tree->setHeaderLabels({QStringLiteral("Signal"), QStringLiteral("Value")});
        // EEC1 gets two child signals and CCVS none; expandAll below opens EEC1 so its children
        // show.
        auto* engine = new QTreeWidgetItem(tree, {QStringLiteral("EEC1"), QString()});
        new QTreeWidgetItem(engine, {QStringLiteral("EngineSpeed"), QStringLiteral("1450 rpm")});
        new QTreeWidgetItem(engine, {QStringLiteral("EngineTorque"), QStringLiteral("38 %")});
        new QTreeWidgetItem(tree, {QStringLiteral("CCVS"), QString()});
        tree->expandAll();
        // The stretch factors 3 and 2 give the tree three fifths of the spare width and the
        // settings two fifths.
        layout->addWidget(tree, 3);
        auto* settings = new QGroupBox(QStringLiteral("Axis"));
        auto* form = new QVBoxLayout(settings);
        auto* automatic = new QRadioButton(QStringLiteral("Automatic"));
        automatic->setChecked(true);
        form->addWidget(automatic);
        form->addWidget(new QRadioButton(QStringLiteral("Fixed")));
        auto* span = new QSpinBox();
        span->setValue(10);
        form->addWidget(span);
        auto* load = new QProgressBar();
        load->setValue(42);
        form->addWidget(load);
        // A disabled button is shown on purpose, so the style sheet's disabled look can be seen.
        auto* off = new QPushButton(QStringLiteral("Disabled"));
        off->setEnabled(false);
        form->addWidget(off);
        form->addStretch();
        layout->addWidget(settings, 2);
    }

    GVX_DECLARE_MSGMAP(PlotView)
};

// A panel above the workspace.
class Docking : public NS_GvxClass::TToolDocking
{
public:
    // The parent may be nullptr, as in gvx_demo's page window, where the docking is used as a page
    // sheet.
    explicit Docking(QWidget* parent)
        : TToolDocking(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Adapter")));
        auto* adapter = new QComboBox();
        adapter->addItem(QStringLiteral("Virtual adapter"));
        layout->addWidget(adapter);
        layout->addWidget(new QCheckBox(QStringLiteral("Listen only")));
        layout->addStretch();
        layout->addWidget(new QPushButton(QStringLiteral("Connect")));
    }

    // The hint is fixed at 128 by 40 whatever the layout holds, so the docking's preferred size
    // does not grow with its contents.
    QSize sizeHint() const override { return QSize(128, 40); }
};

class DemoWindow : public NS_GvxClass::TMainWindow
{
public:
    explicit DemoWindow(NS_GvxClass::TApplication* app)
        : TMainWindow(app, NS_GvxClass::POS_DRCT_TOP)
    {
        setWindowTitle(QStringLiteral("Framework demonstration"));
        NS_GvxClass::TMenu* style = getStyleMenu();
        style->insertAction(NS_GvxClass::TAction::CMD_CSS_GREEN, QStringLiteral("Green style"));
        style->insertAction(NS_GvxClass::TAction::CMD_CSS_PURPLE, QStringLiteral("Purple style"));
        style->insertAction(NS_GvxClass::TAction::CMD_CSS_GRAY, QStringLiteral("Gray style"));
        style->insertAction(NS_GvxClass::TAction::CMD_CSS_NONE, QStringLiteral("No style"));
        // The docking is parented to the window and placed above the workspace through the
        // framework call.
        addTopToolDocking(new Docking(this));
    }

    // This kind carries only a file menu with the shared quit action and the window menu.
    NS_GvxClass::TCFrmMeta* makeCFrmMeta() override
    {
        auto* kind = new NS_GvxClass::TCFrmMeta(this);
        NS_GvxClass::TMenu* file = kind->insertMenu(QStringLiteral("FILE(&F)"));
        file->insertAction(NS_GvxClass::TAction::getQuitAction());
        kind->insertMenu(getMenuOfChildList());
        return kind;
    }

    // Opens one view of each kind; the trace kind's menu carries the window
    // menu too, so the layout commands stay at hand.
    void openViews()
    {
        // The kinds are built only on the first call and reused afterwards. Each call still adds a
        // new pair of views and points trace and plot at the newest ones; earlier views stay in
        // the workspace.
        if (!traceKind) {
            traceKind = makeKind(this, "trst_view", QStringLiteral("TRACE(&T)"), QStringLiteral("trace"),
                                 ID_TRACE_START, QStringLiteral("Start"), ID_TRACE_CLEAR, QStringLiteral("Clear"));
            // The plot kind below also gets the window menu, so both kinds show it when their
            // frame is active.
            traceKind->insertMenu(getMenuOfChildList());
            plotKind = makeKind(this, "osc_view", QStringLiteral("PLOT(&P)"), QStringLiteral("plot"), ID_PLOT_ZOOM,
                                QStringLiteral("Zoom"), ID_PLOT_FIT, QStringLiteral("Fit"));
            plotKind->insertMenu(getMenuOfChildList());
        }
        trace = new TraceView(traceKind, QStringLiteral("Trace CAN 1"));
        // Each view is inserted into the workspace before it is shown.
        insertChildFrame(trace);
        trace->show();
        plot = new PlotView(plotKind, QStringLiteral("Signals"));
        insertChildFrame(plot);
        plot->show();
    }

    // All four stay nullptr until openViews runs.
    NS_GvxClass::TCFrmMeta* traceKind = nullptr;
    NS_GvxClass::TCFrmMeta* plotKind = nullptr;
    TraceView* trace = nullptr;
    PlotView* plot = nullptr;
};

} // namespace demo
