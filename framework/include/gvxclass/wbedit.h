#pragma once

// The plain-text editor frame: a font tool row (family, size, bold, italic,
// underline) over a line-number gutter and the text. The tools set the font
// of the whole text. The owner reads the undo and redo flags to enable its
// commands. GUI thread only.

#include <gvxclass/wbeditline.h>

#include <QFont>
#include <QFrame>
#include <QRegularExpression>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

#include "ui_UIWbEdit.h"

namespace NS_GvxClass {

// Gives every match of each rule its format.
class THighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit THighlighter(QObject* parent = nullptr);

    void addRule(QString const& pattern, QTextCharFormat const& format);

protected:
    void highlightBlock(QString const& text) override;

private:
    struct RRule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QVector<RRule> m_rules;
};

class TWbEdit : public QFrame, public Ui::UIWbEdit
{
    Q_OBJECT

public:
    explicit TWbEdit(QWidget* parent = nullptr);
    TWbEdit(QString const& text, QFont const& font, QWidget* parent = nullptr);

    // The text and its font; the tools follow the font.
    void setContent(QString const& text, QFont const& font);
    void setViewFont(QFont const& font);
    void setReadOnly(bool readOnly);
    // Attaches the highlighter to the text and hides the style buttons.
    void setHighlighter(THighlighter* highlighter);

    bool isUndoAvailable() const { return m_bUndoAvail; }
    bool isRedoAvailable() const { return m_bRedoAvail; }

signals:
    void sgnlUndoRedoChanged();
    void sgnlEditedNotify();

public slots:
    void bold();
    void italic();
    void underline();
    void pixel(int pointSize);
    // Takes only the family.
    void setFontFimaly(QFont const& font);
    void undo();
    void redo();
    void slotUndoAvail(bool available);
    void slotRedoAvail(bool available);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void init();

    bool m_bUndoAvail = false;
    bool m_bRedoAvail = false;
};

} // namespace NS_GvxClass
