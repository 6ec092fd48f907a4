// Writes pictures of the oscilloscope's curve-choice, save-option, mark,
// delta and unify-axis dialogs into the folder given as the first argument (default: the current
// folder), to look at by eye:
//   xvfb-run -a oscdlg_shots /tmp/shots

#include <gvxclass/application.h>
#include <gvxclass/mntsgnlview.h>
#include <gvxclass/oscdialogs.h>
#include <gvxclass/oscmarkdialogs.h>
#include <gvxclass/oscunifyaxisy.h>

#include <QDir>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Stands behind every curve of the curve-choice dialog. It gives one fixed object description and
// declares that it has no value descriptions.
class Source : public TMntdataDisplay
{
public:
    QString getValueDescription(double) const override { return QString(); }
    bool hasValueDescription() const override { return false; }
    QString getObjectDescription() const override { return QStringLiteral("CAN1 0x18FEF100 EngineSpeed"); }
};

// The add, delete and edit handlers do nothing, and the choice handler returns false.
void noAdd(void*, QWidget*) {}
void noDel(RMntdata const*, void*, QWidget*) {}
void noEdit(RMntdata*, void*, QWidget*) {}
bool noChoice(QList<TOscDoselFactor*>*, void*, QWidget*)
{
    return false;
}

// Shows the dialog and handles pending events before grabbing, so the grab shows the laid-out
// dialog. name must already include the file extension.
void shoot(QWidget& dialog, QDir const& folder, char const* name)
{
    dialog.show();
    QCoreApplication::processEvents();
    dialog.grab().save(folder.filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv, 0, QStringLiteral("oscdlg_shots"));
    QDir const folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(folder.path());
    {
        // Four curves, each with range 0 to 100 and the same Source. Curve 2 is marked as not
        // drawn, so one row of the list differs from the others.
        TOscData data(100, true);
        Source source;
        for (char const* name : {"EngineSpeed", "VehicleSpeed", "CoolantTemp", "GearPos"})
            data.append(QString::fromLatin1(name), 0, 100)->display = &source;
        data.curve(2)->drawing = false;
        ROscAddHandling const add{noAdd, nullptr};
        ROscDelHandling const del{noDel, nullptr};
        ROscEditHandling const edit{noEdit, nullptr};
        // Besides the handler and a null pointer, the choice handling carries the label "by
        // message".
        ROscDoselHandling const choice{noChoice, nullptr, QStringLiteral("by message")};
        TOscilloDoselDialog dialog(&data, &add, &del, &edit, &choice, true);
        // The dialog is sized to its hint, shown and given a selected second row, then resized to
        // the hint again after events are handled. The grab therefore fits the dialog as it looks
        // with that row chosen.
        dialog.resize(dialog.sizeHint());
        dialog.show();
        dialog.m_pTWDosel->setCurrentItem(dialog.m_pTWDosel->topLevelItem(1));
        QCoreApplication::processEvents();
        dialog.resize(dialog.sizeHint());
        QCoreApplication::processEvents();
        dialog.grab().save(folder.filePath("oscdosel.png"));
    }
    {
        TOscilloDataSaveOptionDialog dialog;
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(folder.filePath("oscsaveoption.png"));
    }
    {
        // A curve of 200 samples with marks and deltas of every colour rule.
        TOscData data(1000, true);
        RMntdata* curve = data.append(QStringLiteral("EngineSpeed"), 0, 4000);
        curve->color = QColor(0, 120, 200);
        data.start();
        // Values rise by 12.5 a step, from 800 to 3287.5, which stays inside the 0 to 4000 range.
        // Stamps go 5000, 15000 and so on up to 1995000.
        for (int i = 0; i < 200; ++i) {
            curve->update(800.0 + 12.5 * i);
            data.forward(quint64(i) * 10000 + 5000);
        }
        data.stop();
        // Marks sit at 20, 60, 100 and 140. Deltas run from 10, 40, 70 and 100 to 60, 85, 110 and
        // 135. Mark k uses drawing colour k and delta k uses 3-k. Y shows on marks 0 and 2, and
        // comments on marks 2 and 3. X shows on every delta but delta 1, and only delta 0 has a
        // comment.
        for (int k = 0; k < 4; ++k) {
            RMark mark(20 + 40 * k, 20 + 40 * k);
            mark.drwColor = k;
            mark.color = QColor(200, 0, 120);
            mark.vslY = k % 2 == 0;
            mark.vslCmmt = k > 1;
            mark.comment = k > 1 ? QStringLiteral("idle to load step %1").arg(k) : QString();
            curve->marks.append(mark);
            RDelta delta(10 + 30 * k, 10 + 30 * k, 60 + 25 * k, 60 + 25 * k);
            delta.drwColor = 3 - k;
            delta.color = QColor(200, 0, 120);
            delta.vslX = k != 1;
            delta.comment = k == 0 ? QStringLiteral("ramp") : QString();
            curve->deltas.append(delta);
        }
        // The edit dialogs get local copies of mark 2 and delta 0 rather than the entries in the
        // curve's lists.
        RMark mark = curve->marks.at(2);
        TOscilloDataMarkEditDialog markEdit(&mark, curve);
        shoot(markEdit, folder, "oscmarkedit.png");
        TOscilloDataMarkOverviewDialog markOverview(curve, &data);
        // Row 1 is selected, so the overview picture shows a selected row.
        markOverview.m_pTWMark->setCurrentItem(markOverview.m_pTWMark->topLevelItem(1));
        shoot(markOverview, folder, "oscmarkoverview.png");
        RDelta delta = curve->deltas.at(0);
        TOscilloDataDeltaEditDialog deltaEdit(&delta, curve, &data);
        shoot(deltaEdit, folder, "oscdeltaedit.png");
        TOscilloDataDeltaOverviewDialog deltaOverview(curve, &data);
        shoot(deltaOverview, folder, "oscdeltaoverview.png");

        // Three more curves give the unify dialog four rows; the first curve still has its marks
        // and deltas.
        for (char const* name : {"VehicleSpeed", "CoolantTemp", "GearPos"})
            data.append(QString::fromLatin1(name), 0, 100);
        TMntsgnlView canvas;
        canvas.init(&data);
        TOscilloUnifyAxisYDialog* unify = nullptr;
        // The dialog is made on the heap, is handed the address of the pointer that holds it, and
        // is deleted after its shot.
        unify = new TOscilloUnifyAxisYDialog(&data, &canvas, &unify);
        // Rows 1 and 3 are checked, so the picture mixes checked and unchecked curves.
        unify->m_pTWOscval->topLevelItem(1)->setCheckState(0, Qt::Checked);
        unify->m_pTWOscval->topLevelItem(3)->setCheckState(0, Qt::Checked);
        shoot(*unify, folder, "oscunifyaxisy.png");
        delete unify;
    }
    return 0;
}
