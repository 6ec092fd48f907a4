#pragma once

// What the tests of views with column titles and fields share: the titles a
// header cuts (a shown section narrower than its title's text and the
// style's margins), whether a field shows its whole text, and the programs'
// own style sheet to look at them in.

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>

// The titles of shown sections too narrow for their text (in the section's
// own font where it has one).
inline QStringList cutTitles(QHeaderView const* header)
{
    QStringList cut;
    int const margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        QString const title = header->model()->headerData(section, header->orientation()).toString();
        QVariant const font = header->model()->headerData(section, header->orientation(), Qt::FontRole);
        QFontMetrics const metrics(font.canConvert<QFont>() ? font.value<QFont>() : header->font());
        if (header->sectionSize(section) < metrics.horizontalAdvance(title) + margins)
            cut << title;
    }
    return cut;
}

// Whether a line edit (also the one inside a spin box) shows its whole text:
// the text, the cursor and the two pixels the edit keeps clear on each side
// fit in its contents, inside its frame when it has one.
inline bool showsWholeText(QLineEdit const* edit)
{
    QMargins const margins = edit->textMargins();
    int const frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    int const room = edit->contentsRect().width() - margins.left() - margins.right() - 2 * 2 - 2 * frame;
    return edit->fontMetrics().horizontalAdvance(edit->text()) + 1 <= room;
}

// Sets the style sheet the programs' main frame applies by default (blue),
// or none; false when the resource is missing.
inline bool useProgramStyleSheet(bool on)
{
    if (!on) {
        qApp->setStyleSheet(QString());
        return true;
    }
    QFile sheet(QStringLiteral(":style/style/blue.css"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
