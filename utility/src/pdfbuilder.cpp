/*
 * Draws a paginated A4 PDF at 300 dots per inch with a QPainter on a QPdfWriter. It writes to the
 * device that m_file hands out and commits or cancels that file at the end. open must run first;
 * every drawing method returns silently while no painter exists. Rows advance the cursor m_y, and
 * doEnsureEnoughHeight starts a new page, redraws the head and foot marks and resets the cursor
 * when the next row would reach the bottom band.
 */
#include <quillon/pdfbuilder.h>

#include <quillon/color.h>

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

namespace NS_UTLib {

namespace {

// All lengths are in page pixels at this resolution, where A4 is about 2480 by 3508.
constexpr int kResolution = 300;
constexpr double kSideMargin = 120.0;
// Height of the top and bottom bands that hold the marks; rows stay between them.
constexpr double kBand = 150.0;
constexpr int kMarkPixelSize = 50;
constexpr double kRuleHeight = 2.0;
constexpr double kRowFactor = 1.5;

} // namespace

TPDFBuilder::TPDFBuilder() = default;

TPDFBuilder::~TPDFBuilder()
{
    close();
}

double TPDFBuilder::lineHeight() const
{
    // With a writer, the metrics use its 300 dpi device, so heights are in page pixels.
    return m_writer ? QFontMetricsF(m_font, m_writer).height() : QFontMetricsF(m_font).height();
}

bool TPDFBuilder::open(QString const& path)
{
    // Closing first commits any document that is still open.
    close();
    QIODevice* const device = m_file.open(path);
    if (device == nullptr)
        return false;
    m_fileName = path;
    m_writer = new QPdfWriter(device);
    m_writer->setPageSize(QPageSize(QPageSize::A4));
    m_writer->setResolution(kResolution);
    // Zero margins make m_page the whole sheet; the constants supply the margins instead.
    m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    const QSize pixels = QPageSize(QPageSize::A4).sizePixels(kResolution);
    m_page = QRectF(0, 0, pixels.width(), pixels.height());
    m_painter = new QPainter;
    if (!m_painter->begin(m_writer)) {
        // discard deletes the painter without calling end and cancels the file, so no partial
        // output is committed.
        discard();
        return false;
    }
    m_font = m_painter->font();
    m_x = kSideMargin;
    m_y = kBand + lineHeight();
    return true;
}

void TPDFBuilder::discard()
{
    delete m_painter;
    m_painter = nullptr;
    delete m_writer;
    m_writer = nullptr;
    m_file.cancel();
}

bool TPDFBuilder::close()
{
    if (!m_painter)
        return false;
    // The painter is deleted before the writer it paints on, and the file is committed only when
    // end succeeded.
    bool written = m_painter->end();
    delete m_painter;
    m_painter = nullptr;
    delete m_writer;
    m_writer = nullptr;
    if (!written) {
        m_file.cancel();
        return false;
    }
    return m_file.commit();
}

void TPDFBuilder::setFontBold(bool bold)
{
    m_font.setWeight(bold ? QFont::Bold : QFont::Normal);
}

void TPDFBuilder::setHeadmark(QString const& text)
{
    m_headmark = text;
    // The mark is drawn on the current page at once and again on every later page; drawing it
    // changes the painter's font, which is why the row methods set m_font again.
    doDrawHeadmark();
}

void TPDFBuilder::setFootmark(QString const& text)
{
    m_footmark = text;
    doDrawFootmark();
}

void TPDFBuilder::doDrawHeadmark()
{
    if (!m_painter || m_headmark.isEmpty())
        return;
    const double w = m_page.width();
    const double h = m_page.height();
    m_painter->fillRect(QRectF(kSideMargin, h - kBand, w - 2 * kSideMargin, kRuleHeight), TColor::s_black);
    QFont font = m_painter->font();
    font.setPixelSize(kMarkPixelSize);
    m_painter->setFont(font);
    m_painter->drawText(QRectF(0, 0, w, kBand), Qt::AlignHCenter | Qt::AlignBottom, m_headmark);
}

void TPDFBuilder::doDrawFootmark()
{
    if (!m_painter || m_footmark.isEmpty())
        return;
    const double w = m_page.width();
    const double h = m_page.height();
    m_painter->fillRect(QRectF(kSideMargin, kBand, w - 2 * kSideMargin, kRuleHeight), TColor::s_black);
    QFont font = m_painter->font();
    font.setPixelSize(kMarkPixelSize);
    m_painter->setFont(font);
    m_painter->drawText(QRectF(0, h - kBand, w, kBand), Qt::AlignCenter, m_footmark);
}

void TPDFBuilder::doEnsureEnoughHeight()
{
    if (!m_painter)
        return;
    const double line = lineHeight();
    // Each row is 1.5 line heights. With a line of 40 on a page 3508 high, a new page starts once
    // m_y exceeds 3298.
    if (m_y + kRowFactor * line <= m_page.height() - kBand)
        return;
    m_writer->newPage();
    doDrawHeadmark();
    doDrawFootmark();
    m_x = kSideMargin;
    m_y = kBand + line;
}

void TPDFBuilder::startTableDrawing(QList<int> const& weights)
{
    if (!m_painter)
        return;
    double sum = 0.0;
    for (int weight : weights)
        sum += weight;
    const double rowWidth = m_page.width() - 2 * kSideMargin;
    m_columnWidths.clear();
    for (int weight : weights)
        m_columnWidths.append(sum > 0.0 ? weight / sum * rowWidth : 0.0);
    m_x = kSideMargin;
    doEnsureEnoughHeight();
}

void TPDFBuilder::appendTableOnerow(QStringList const& cells)
{
    if (!m_painter)
        return;
    m_painter->setFont(m_font);
    const QPen pen(QBrush(TColor::s_black), 1, Qt::SolidLine);
    m_painter->setPen(pen);
    const double r = kRowFactor * lineHeight();
    // Only as many cells as there are both columns and cells are drawn; each drawn cell gets its
    // own frame.
    for (int i = 0; i < m_columnWidths.size() && i < cells.size(); ++i) {
        const double w = m_columnWidths.at(i);
        m_painter->drawText(QRectF(m_x, m_y, w, r), Qt::AlignCenter, cells.at(i));
        QPainterPath frame;
        frame.moveTo(m_x, m_y);
        frame.lineTo(m_x, m_y + r);
        frame.lineTo(m_x + w, m_y + r);
        frame.lineTo(m_x + w, m_y);
        frame.lineTo(m_x, m_y);
        m_painter->strokePath(frame, pen);
        m_x += w;
    }
    m_x = kSideMargin;
    m_y += r;
    doEnsureEnoughHeight();
}

void TPDFBuilder::appendNormalOnerow(QStringList const& cells)
{
    if (!m_painter)
        return;
    m_painter->setFont(m_font);
    const double r = kRowFactor * lineHeight();
    if (!cells.isEmpty()) {
        // Cells share the row width equally and get no frame; an empty list still advances one
        // blank row.
        const double w = (m_page.width() - 2 * kSideMargin) / cells.size();
        for (QString const& cell : cells) {
            m_painter->drawText(QRectF(m_x, m_y, w, r), Qt::AlignLeft | Qt::AlignVCenter, cell);
            m_x += w;
        }
    }
    m_x = kSideMargin;
    m_y += r;
    doEnsureEnoughHeight();
}

} // namespace NS_UTLib
