#pragma once

// A read-only log of coloured lines. Each line may carry a pointer of the
// caller's (not owned), found again from a point of the view.

#include <QPlainTextEdit>
#include <QTextBlockUserData>

namespace NS_GvxClass {

namespace N_TextView {

// The caller's pointer of one line; the line's text block owns it.
struct RUserObject : public QTextBlockUserData
{
    explicit RUserObject(void* object)
        : userObject(object)
    {
    }
    void* userObject;
};

} // namespace N_TextView

class TTextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TTextView(QWidget* parent);

    // Appends the text as a line of its own, in black or in the colour.
    void appendLine(QString const& text, void* userObject = nullptr);
    void appendLine(QString const& text, QColor const& color, void* userObject = nullptr);

    // The text, or the caller's pointer, of the line under the point (view
    // coordinates); null for a line appended without one.
    QString textAt(QPoint const& point) const;
    void* userObjectAt(QPoint const& point) const;

signals:
    // After the view's own handling of a double click, with its position.
    void sgnlDblClicked(QPoint const& point);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace NS_GvxClass
