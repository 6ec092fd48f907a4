#pragma once

// The two parts of the text editor frame (wbedit.h): the plain text edit and
// the line-number gutter beside it.

#include <QFrame>
#include <QPair>
#include <QPlainTextEdit>
#include <QRect>
#include <QSize>
#include <QTextBlock>
#include <QVector>

namespace NS_GvxClass {
namespace N_WbEdit {

// Asks the gutter to repaint on every viewport update or scroll.
class TTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TTextEdit(QWidget* parent = nullptr);

    QTextBlock firstVisibleBlockOfView() const { return firstVisibleBlock(); }
    QPointF contentOffsetOfView() const { return contentOffset(); }

signals:
    void sgnlFrshRequest();
};

// Line numbers at the first visual line of each paragraph, right-aligned.
class TFrmLineNumber : public QFrame
{
    Q_OBJECT

public:
    explicit TFrmLineNumber(QWidget* parent = nullptr);

    // Borrowed; set once by the editor frame.
    void setTextEdit(QPlainTextEdit* edit) { m_edit = edit; }
    int gutterWidth() const { return m_width; }
    // The numbers from the first visible paragraph to the last, each with
    // the rectangle it is drawn in.
    QVector<QPair<int, QRect>> numberRects() const;

    QSize sizeHint() const override;

public slots:
    // Sizes the gutter for the edit's block count (the argument is not used:
    // the count is read from the edit).
    void setLineCount(int ignoredCount);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* m_edit = nullptr;
    int m_width = 0;
};

} // namespace N_WbEdit
} // namespace NS_GvxClass
