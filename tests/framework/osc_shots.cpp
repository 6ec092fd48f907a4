// Writes pictures of the oscilloscope's curve canvas into the folder given
// as the first argument (default: the current folder), to look at by eye:
//   xvfb-run -a osc_shots /tmp/shots
// Running, stopped, divided, mixed, envelope, marks and deltas.

#include <gvxclass/mntsgnlview.h>

#include <QApplication>
#include <QDir>

#include <cmath>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

// Starts the model and then the canvas. Each step may give each curve a value, and then moves both
// the model and the canvas forward by one step.
void fill(TOscData& data, TMntsgnlView& view, int samples)
{
    data.start();
    view.start();
    for (int i = 0; i < samples; ++i) {
        for (int c = 0; c < data.getCurveCount(); ++c) {
            // Curves take values only on every fourth step. Curve 0 also takes none on steps 601
            // to 699, so steps 604, 608 and so on up to 696 are skipped, which leaves a gap in
            // that curve.
            if (i % 4 == 0 && !(c == 0 && i > 600 && i < 700))
                data.curve(c)->update(50 * std::sin(i * 0.01 + c) + c * 10);
        }
        // Time stamps are 10000 apart, with step i at i*10000, so 1500 steps end at 14990000.
        data.forward(quint64(i) * 10000);
        view.forward();
    }
}

// Every picture is taken at the same 900 by 500 size, so pictures of different states line up.
void shoot(TMntsgnlView& view, QString const& folder, QString const& name)
{
    view.resize(900, 500);
    view.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString const folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    QColor const colors[] = {Qt::darkBlue, Qt::darkGreen, Qt::darkMagenta};
    // Curve c spans -60+10c to 60+10c (curve 1 spans -50 to 70) and takes colors[c]. colors has
    // three entries, so at most three curves may be made. After init, curve 0 becomes the canvas's
    // current curve.
    auto const make = [&](TOscData& data, TMntsgnlView& view, int curves) {
        for (int c = 0; c < curves; ++c) {
            RMntdata* curve = data.append(QStringLiteral("signal %1").arg(c), -60 + c * 10, 60 + c * 10);
            curve->color = colors[c];
        }
        view.init(&data);
        view.setMntdataCRT(data.curve(0));
    };

    {
        TOscData data(65530, false);
        TMntsgnlView view;
        make(data, view, 2);
        data.option()->vslNewvalMark = true;
        // Curve 0 is the curve that fill leaves without values on steps 601 to 699.
        data.curve(0)->markLost = true;
        fill(data, view, 1500);
        shoot(view, folder, QStringLiteral("running"));
        data.stop();
        view.stop();
        shoot(view, folder, QStringLiteral("stopped"));
        view.setPointCountOfEachGrid(40);
        view.stepMoveDisplay(500);
        RMntdata* curve = data.curve(0);
        // The mark and the delta are placed as offsets from the first shown index: the mark at +60
        // and the delta from +20 to +150. They therefore fall inside the picture wherever the
        // earlier move left the view.
        RMark mark(view.axisX().firstIndex + 60, 0LL);
        mark.vslCmmt = true;
        mark.comment = QStringLiteral("peak");
        curve->marks.append(mark);
        curve->deltas.append(RDelta(view.axisX().firstIndex + 20, 0, view.axisX().firstIndex + 150, 0));
        data.option()->vslCursorHor = true;
        shoot(view, folder, QStringLiteral("marks_deltas"));
    }
    {
        // Zoomed out far enough to skip points: the min-max envelope.
        TOscData data(65530, false);
        TMntsgnlView view;
        make(data, view, 2);
        fill(data, view, 15000);
        data.stop();
        view.stop();
        // 2600 points per grid over 15000 steps; the envelope is switched on after the zoom and
        // before the shot.
        view.setPointCountOfEachGrid(2600);
        view.setViewEnvelope(true);
        shoot(view, folder, QStringLiteral("envelope"));
    }
    {
        TOscData data(65530, false);
        TMntsgnlView view;
        make(data, view, 3);
        for (RMntdata* curve : data.curves())
            curve->vslAxisY = true;
        data.option()->divDrwing = true;
        fill(data, view, 1500);
        data.stop();
        view.stop();
        shoot(view, folder, QStringLiteral("divided"));
        // Only curve 0 loses its own axis while the others keep theirs, and the same data is shot
        // again.
        data.curve(0)->vslAxisY = false;
        shoot(view, folder, QStringLiteral("mixed"));
    }
    return 0;
}
