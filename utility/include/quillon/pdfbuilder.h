#pragma once

// A simple paged report written as a PDF file: rows of text, either free
// rows of equal-width cells or framed table rows whose column widths follow
// given weights, with an optional head mark and foot mark on every page.
//
// Pages are A4 at 300 dots per inch without margins; coordinates are the
// writer's pixels. Rows run from x = 120 to W - 120 between the head band
// (y < 150) and the foot band (y > H - 150); a row that would reach into the
// foot band starts a new page, which gets both marks again.
//
// The document is written beside the target and moved over it by close():
// a report that fails half-way leaves an older file of the same name as it
// was. Drawing while no document is open does nothing.

#include <quillon/quillon_global.h>
#include <quillon/safesave.h>

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPdfWriter;

namespace NS_UTLib {

class QUILLON_EXPORT TPDFBuilder
{
public:
    TPDFBuilder();
    ~TPDFBuilder();

    // Closes any open document and starts a new one at `path`. False when
    // the file cannot be created; the builder is then closed.
    bool open(QString const& path);
    // Ends the document and puts the file in place. False when it could not
    // be written; an older file at the path then stays as it was.
    bool close();
    bool isOpen() const { return m_painter != nullptr; }

    // Bold or normal for the rows that follow.
    void setFontBold(bool bold);
    // Store the text and draw the mark on the current page at once.
    void setHeadmark(QString const& text);
    void setFootmark(QString const& text);

    // Column widths: each weight's share of the row width.
    void startTableDrawing(QList<int> const& weights);
    // Framed cells, one per column; extra cells or columns are left out.
    void appendTableOnerow(QStringList const& cells);
    // Equal-width cells, left-aligned, without frames.
    void appendNormalOnerow(QStringList const& cells);

    void doDrawHeadmark();
    void doDrawFootmark();
    // Starts a new page when the next row would reach into the foot band.
    void doEnsureEnoughHeight();

    QRectF pageRect() const { return m_page; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    QList<double> const& columnWidths() const { return m_columnWidths; }
    // The height of a line of the row font; a row is 1.5 times as high.
    double lineHeight() const;

private:
    TPDFBuilder(TPDFBuilder const&) = delete;
    TPDFBuilder& operator=(TPDFBuilder const&) = delete;

    void discard();

    QPainter* m_painter = nullptr;
    QPdfWriter* m_writer = nullptr;
    TSafeSaveFile m_file;
    QString m_fileName;
    QString m_headmark;
    QString m_footmark;
    QFont m_font;
    QRectF m_page;
    double m_x = 0.0;
    double m_y = 0.0;
    QList<double> m_columnWidths;
};

} // namespace NS_UTLib
