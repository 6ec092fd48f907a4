#include <quillon/pdfbuilder.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace NS_UTLib;

namespace {

// Output of a poppler tool, or a null array when it is missing or fails.
QByteArray poppler(QString const& name, QStringList const& arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    QByteArray output = process.readAllStandardOutput();
    if (output.isNull())
        output = QByteArray(""); // ran fine, printed nothing
    return output;
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

int pageCount(QString const& pdf)
{
    const QByteArray info = poppler(QStringLiteral("pdfinfo"), {pdf});
    for (QByteArray const& line : info.split('\n')) {
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// The text of one page (1-based), as pdftotext lays it out.
QString pageText(QString const& pdf, int page)
{
    return QString::fromUtf8(poppler(QStringLiteral("pdftotext"),
                                     {"-layout", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"}));
}

// One page rendered in grey at the writer's resolution: one pixel of the
// image is one of the writer's.
QImage renderPage(QString const& pdf, int page, QString const& prefix)
{
    poppler(QStringLiteral("pdftoppm"), {"-r", "300", "-gray", "-png", "-singlefile", "-f", QString::number(page), "-l",
                                         QString::number(page), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Share of inked pixels (darker than light grey) on a row of the rendered
// page between two columns.
double inkShare(QImage const& image, int y, int fromX, int toX)
{
    int inked = 0;
    for (int x = fromX; x < toX; ++x)
        inked += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    return double(inked) / (toX - fromX);
}

// The most inked of rows y - 1 to y + 1: a thin line between two pixel
// rows is drawn into both.
double lineAt(QImage const& image, double y, int fromX, int toX)
{
    const int centre = int(std::floor(y));
    double best = 0.0;
    for (int row = centre - 1; row <= centre + 1; ++row)
        best = qMax(best, inkShare(image, row, fromX, toX));
    return best;
}

} // namespace

class TestPdfBuilder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    const QSize m_a4 = QPageSize(QPageSize::A4).sizePixels(300);

private slots:
    void openInMissingFolderFails()
    {
        TPDFBuilder pdf;
        const QString path = m_dir.filePath(QStringLiteral("missing/report.pdf"));
        QVERIFY(!pdf.open(path));
        QVERIFY(!pdf.isOpen());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!pdf.close());
    }

    void geometry()
    {
        TPDFBuilder pdf;
        QCOMPARE(pdf.pageRect(), QRectF());
        QVERIFY(pdf.open(m_dir.filePath(QStringLiteral("geometry.pdf"))));
        QVERIFY(pdf.isOpen());
        // Qt's page-size table: A4 at 300 dots per inch.
        QCOMPARE(m_a4, QSize(2479, 3508));
        QCOMPARE(pdf.pageRect(), QRectF(0, 0, 2479, 3508));
        QCOMPARE(pdf.x(), 120.0);
        QVERIFY(pdf.lineHeight() > 10.0);
        QCOMPARE(pdf.y(), 150.0 + pdf.lineHeight());

        pdf.startTableDrawing({1, 1, 2});
        const double row = 2479 - 240;
        QCOMPARE(pdf.columnWidths(), (QList<double>{row * 0.25, row * 0.25, row * 0.5}));
        pdf.startTableDrawing({3});
        QCOMPARE(pdf.columnWidths(), QList<double>{row});
        pdf.startTableDrawing({0, 0});
        QCOMPARE(pdf.columnWidths(), (QList<double>{0.0, 0.0}));
        QVERIFY(pdf.close());
        QVERIFY(!pdf.isOpen());
    }

    void rowsMoveDown()
    {
        TPDFBuilder pdf;
        QVERIFY(pdf.open(m_dir.filePath(QStringLiteral("rows.pdf"))));
        const double h = pdf.lineHeight();
        const double top = pdf.y();
        pdf.appendNormalOnerow({});
        QCOMPARE(pdf.y(), top + 1.5 * h);
        QCOMPARE(pdf.x(), 120.0);
        pdf.startTableDrawing({1, 2});
        pdf.appendTableOnerow({"a", "b", "c"});
        QCOMPARE(pdf.y(), top + 3.0 * h);
        QCOMPARE(pdf.x(), 120.0);
        // A bold font is larger or equal; the next row uses it.
        pdf.setFontBold(true);
        QVERIFY(pdf.lineHeight() >= h);
    }

    void drawingWhileClosedDoesNothing()
    {
        TPDFBuilder pdf;
        pdf.setHeadmark(QStringLiteral("head"));
        pdf.setFootmark(QStringLiteral("foot"));
        pdf.startTableDrawing({1, 2});
        pdf.appendTableOnerow({"a", "b"});
        pdf.appendNormalOnerow({"a", "b"});
        pdf.doDrawHeadmark();
        pdf.doDrawFootmark();
        pdf.doEnsureEnoughHeight();
        QCOMPARE(pdf.x(), 0.0);
        QCOMPARE(pdf.y(), 0.0);
        QVERIFY(pdf.columnWidths().isEmpty());

        const QString path = m_dir.filePath(QStringLiteral("closed.pdf"));
        QVERIFY(pdf.open(path));
        QVERIFY(pdf.close());
        const double y = pdf.y();
        pdf.appendNormalOnerow({"after"});
        pdf.startTableDrawing({1});
        QCOMPARE(pdf.y(), y);
        QVERIFY(!pdf.close());
    }

    void fileAppearsWhenClosed()
    {
        const QString path = m_dir.filePath(QStringLiteral("replaced.pdf"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older report");
        }
        TPDFBuilder pdf;
        QVERIFY(pdf.open(path));
        pdf.appendNormalOnerow({"new"});
        {
            QFile during(path);
            QVERIFY(during.open(QIODevice::ReadOnly));
            QCOMPARE(during.readAll(), QByteArray("older report"));
        }
        QVERIFY(pdf.close());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll().startsWith("%PDF-"));
    }

    void reopeningClosesTheFirstDocument()
    {
        TPDFBuilder pdf;
        const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
        const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
        QVERIFY(pdf.open(first));
        pdf.appendNormalOnerow({"one"});
        QVERIFY(pdf.open(second));
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(pdf.close());
        QVERIFY(QFileInfo::exists(second));
        if (!havePoppler())
            QSKIP("poppler-utils are not installed");
        QVERIFY(pageText(first, 1).contains(QStringLiteral("one")));
    }

    // A report of several pages read back as a person would: page count,
    // paper size, the rows and both marks on every page.
    void pagesBreakWithBothMarks()
    {
        if (!havePoppler())
            QSKIP("poppler-utils are not installed");
        const QString path = m_dir.filePath(QStringLiteral("pages.pdf"));
        TPDFBuilder pdf;
        QVERIFY(pdf.open(path));
        pdf.setHeadmark(QStringLiteral("Bus load report"));
        pdf.setFootmark(QStringLiteral("Bench 7 only"));
        pdf.setFontBold(true);
        pdf.appendNormalOnerow({"Channel", "Frames", "Errors"});
        pdf.setFontBold(false);
        pdf.startTableDrawing({1, 1, 2});
        const double h = pdf.lineHeight();
        const double r = 1.5 * h;
        const double footBand = 3508 - 150;

        // Where each row must land: a row that would reach into the foot
        // band goes to a new page, which starts at 150 + h.
        QList<int> pageOfRow;
        double y = pdf.y();
        int page = 1;
        const int rows = 120;
        for (int i = 0; i < rows; ++i) {
            pageOfRow.append(page);
            QCOMPARE(pdf.y(), y);
            pdf.appendTableOnerow({QStringLiteral("row%1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i * 7),
                                   QStringLiteral("cell%1").arg(i), "extra"});
            y += r;
            if (y + r > footBand) {
                y = 150 + h;
                ++page;
            }
        }
        QCOMPARE(pdf.y(), y);
        QVERIFY2(page >= 3, "the fixture must span several pages");
        QVERIFY(pdf.close());

        const int pages = pageCount(path);
        QCOMPARE(pages, page);
        const QByteArray info = poppler(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains("(A4)"), info.constData());

        for (int p = 1; p <= pages; ++p) {
            const QString text = pageText(path, p);
            // The first page gets its marks when they are set, every later
            // page when it starts.
            QVERIFY2(text.contains(QStringLiteral("Bus load report")), qPrintable(QString::number(p)));
            QVERIFY2(text.contains(QStringLiteral("Bench 7 only")), qPrintable(QString::number(p)));
            QVERIFY(!text.contains(QStringLiteral("extra")));
            for (int i = 0; i < rows; ++i) {
                const QString row = QStringLiteral("row%1").arg(i, 3, 10, QLatin1Char('0'));
                QCOMPARE(text.contains(row), pageOfRow.at(i) == p);
            }
            const QStringList lines = text.split(QLatin1Char('\n'));
            // Head mark above the rows, foot mark below them.
            int head = -1, foot = -1, firstRow = -1, lastRow = -1;
            for (int l = 0; l < lines.size(); ++l) {
                if (lines.at(l).contains(QStringLiteral("Bus load report")))
                    head = l;
                if (lines.at(l).contains(QStringLiteral("Bench 7 only")))
                    foot = l;
                if (lines.at(l).contains(QStringLiteral("row"))) {
                    if (firstRow < 0)
                        firstRow = l;
                    lastRow = l;
                }
            }
            if (firstRow >= 0) {
                QVERIFY(head < firstRow);
                QVERIFY(foot > lastRow);
            }
        }
        QVERIFY(pageText(path, 1).contains(QRegularExpression(QStringLiteral("row000\\s+0\\s+cell0"))));
        QVERIFY(pageText(path, 1).contains(QRegularExpression(QStringLiteral("Channel\\s+Frames\\s+Errors"))));
    }

    void headMarkRuleAndFrames()
    {
        if (!havePoppler())
            QSKIP("poppler-utils are not installed");
        const QString path = m_dir.filePath(QStringLiteral("rules.pdf"));
        TPDFBuilder pdf;
        QVERIFY(pdf.open(path));
        pdf.setHeadmark(QStringLiteral("Head only"));
        pdf.startTableDrawing({1, 1, 2});
        const double top = pdf.y();
        const double r = 1.5 * pdf.lineHeight();
        pdf.appendTableOnerow({"only", "two"}); // the third column gets no frame
        QVERIFY(pdf.close());

        const QImage image = renderPage(path, 1, m_dir.filePath(QStringLiteral("rules")));
        QVERIFY(!image.isNull());
        QVERIFY(qAbs(image.width() - m_a4.width()) <= 1 && qAbs(image.height() - m_a4.height()) <= 1);
        // The head mark's rule, 150 pixels above the bottom edge, from the
        // left margin to the right one; none under the head band.
        const int right = m_a4.width() - 120;
        QVERIFY(lineAt(image, 3508 - 150, 122, right - 2) > 0.95);
        QVERIFY(inkShare(image, 3508 - 150, 0, 116) < 0.01);
        QVERIFY(inkShare(image, 3508 - 150, right + 4, image.width()) < 0.01);
        QVERIFY(lineAt(image, 150, 122, right - 2) < 0.05);

        // The row's frames: top and bottom edges under the first two
        // columns (half the row width), nothing under the third.
        const int half = 120 + (m_a4.width() - 240) / 2;
        QVERIFY(lineAt(image, top, 124, half - 4) > 0.9);
        QVERIFY(lineAt(image, top + r, 124, half - 4) > 0.9);
        QVERIFY(lineAt(image, top, half + 4, right - 4) < 0.05);
        QVERIFY(lineAt(image, top + r, half + 4, right - 4) < 0.05);

        const QString text = pageText(path, 1);
        QVERIFY(text.contains(QStringLiteral("Head only")));
        QVERIFY(text.contains(QStringLiteral("only")));
        QVERIFY(text.contains(QStringLiteral("two")));
    }
};

QTEST_MAIN(TestPdfBuilder)
#include "tst_pdfbuilder.moc"
