// The oscilloscope view's property panel where a user meets it: in a
// sub-window of the workspace, with another view's sub-window over part of
// it that the user minimises.

#include <gvxclass/cfrmmeta.h>
#include <gvxclass/childframe.h>
#include <gvxclass/mntsgnlproperty.h>
#include <gvxclass/oscilloview.h>
#include <gvxclass/workspace.h>
#include <quillon/color.h>

#include <QFile>
#include <QScreen>
#include <QStyleOptionTitleBar>
#include <QVBoxLayout>
#include <QtTest>

#include "catchapp.h"
#include "oscviewfixture.h"

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// A view of the workspace around one widget.
class TFrame : public TChildFrame
{
public:
    TFrame(TCFrmMeta* kind, QString const& title, QWidget* content)
        : TChildFrame(kind, nullptr, nullptr)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
};

QMdiSubWindow* subWindowOf(QWidget* frame)
{
    return qobject_cast<QMdiSubWindow*>(frame->parentWidget());
}

// Moves the mouse onto the sub-window's minimise button and clicks it.
void clickMinimise(QMdiSubWindow* window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = int(window->windowState()) | int(QStyle::State_Active);
    option.state |= QStyle::State_Active;
    option.text = window->windowTitle();
    option.rect =
        QRect(0, 0, window->width(), window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window));
    QPoint const button =
        window->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarMinButton, window).center();
    // The sub-window learns which button is under the mouse as it moves.
    QMouseEvent hover(QEvent::MouseMove, button, window->mapToGlobal(button), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &hover);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, button);
}

QImage screenOf(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32).copy();
}

} // namespace

class TstMntsgnlProperty : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }
    void colourBarWholeAfterCoverMinimised_data();
    void colourBarWholeAfterCoverMinimised();
};

void TstMntsgnlProperty::colourBarWholeAfterCoverMinimised_data()
{
    QTest::addColumn<bool>("suiteSheet");
    QTest::newRow("plain style") << false;
    // The sheet the programs start with, which gives sub-windows their ground.
    QTest::newRow("the suite's style sheet") << true;
}

void TstMntsgnlProperty::colourBarWholeAfterCoverMinimised()
{
    QFETCH(bool, suiteSheet);
    // Another view's sub-window over the left half of the current curve's
    // colour bar is minimised: the uncovered part of the bar joins the rest
    // as a paint of the whole bar shows it, without a strip of ground at
    // the edge the other view left.
    if (suiteSheet) {
        QFile sheet(QStringLiteral(":style/style/blue.css"));
        QVERIFY(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
    TOscData data(65530, true);
    recordSteps(data, {QStringLiteral("speed")}, rampOf(50));
    QColor const purple = NS_UTLib::TColor::sc_listOfColor.at(2);
    data.curve(0)->color = purple;
    TCFrmMeta kind(nullptr);
    TWorkspace workspace(nullptr, nullptr);
    workspace.resize(1000, 650);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));

    auto* view = new TOscilloViewRTWorking;
    view->initOscData(&data);
    auto* oscilloscope = new TFrame(&kind, QStringLiteral("oscillo scope"), view);
    workspace.insertChildFrame(oscilloscope);
    workspace.showChildFrame(oscilloscope, false);
    auto* other = new TFrame(&kind, QStringLiteral("data flow"), new QWidget);
    workspace.insertChildFrame(other);
    workspace.showChildFrame(other, false);
    QMdiSubWindow* back = subWindowOf(oscilloscope);
    QMdiSubWindow* front = subWindowOf(other);
    QVERIFY(back && front);
    back->showNormal();
    back->setGeometry(QRect(QPoint(), workspace.viewport()->size()));
    TColorCombox* bar = view->m_pMntsgnlProperty->m_pCBColor;
    QTRY_COMPARE(bar->getColor(), purple);
    QRect const barInArea(bar->mapTo(workspace.viewport(), QPoint()), bar->size());
    int const cut = bar->width() / 2;
    front->showNormal();
    front->setGeometry(QRect(QPoint(0, 0), QPoint(barInArea.left() + cut - 1, barInArea.bottom() + 40)));
    workspace.setActiveSubWindow(front);
    QTest::qWait(50);
    QCOMPARE(workspace.activeSubWindow(), front);

    clickMinimise(front);
    QTRY_VERIFY(front->isMinimized());
    QTest::qWait(50);
    QRect const place(bar->mapTo(&workspace, QPoint()), bar->size());
    QVERIFY(!front->geometry().translated(workspace.viewport()->mapTo(&workspace, QPoint())).intersects(place));
    QImage const shown = screenOf(&workspace).copy(place);
    bar->repaint();
    QImage const fresh = screenOf(&workspace).copy(place);
    int const middle = bar->height() / 2;
    QCOMPARE(shown.pixelColor(cut - 3, middle), purple);
    QCOMPARE(shown.pixelColor(cut + 3, middle), purple);
    int differ = 0;
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x)
            differ += shown.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
    }
    QCOMPARE(differ, 0);
}

int main(int argc, char** argv)
{
    TCatchApp application(argc, argv, 0, QStringLiteral("mntsgnlproperty"));
    TstMntsgnlProperty test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mntsgnlproperty.moc"
