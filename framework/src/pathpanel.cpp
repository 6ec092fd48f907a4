/*
 * Three small input panels built from forms. A file path panel and a folder path panel open a
 * dialog from their browse button and write the answer into their line edit. A picture panel shows
 * a chosen PNG scaled to a square. Dialogs start at the application's current path, though the
 * folder panel starts at its shown text when it has any. Cancelling a dialog leaves its panel
 * unchanged.
 */
#include <gvxclass/pathpanel.h>

#include <gvxclass/filedialog.h>

#include "mainframewidget_p.h"

#include <QDir>
#include <QFileInfo>

namespace NS_GvxClass {

namespace {

QString currentPath()
{
    TApplication* app = TApplication::inst();
    // Returns an empty path when no application instance exists.
    return app ? app->getCurPath() : QString();
}

} // namespace

// ---- file path ----

TFilePathPanel::TFilePathPanel(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    connect(m_pBNOpen, &QToolButton::clicked, this, &TFilePathPanel::slotOpen);
}

void TFilePathPanel::setFileDescription(QString const& description, QString const& filter)
{
    // A non-empty description is shown with one trailing space, so "PNG" becomes "PNG ". An empty
    // description clears the label.
    m_pLBFileType->setText(description.isEmpty() ? QString() : QStringLiteral("%1 ").arg(description));
    m_filter = filter;
}

void TFilePathPanel::setFilePath(QString const& path)
{
    m_pLEFile->setText(path);
}

QString TFilePathPanel::getFilePath() const
{
    // Spaces typed around the path are dropped from the result, but not from the edit.
    return m_pLEFile->text().trimmed();
}

void TFilePathPanel::slotOpen()
{
    // m_bSave chooses a save dialog over an open dialog. Either one is parented to the main frame
    // widget and filtered by m_filter.
    const QString answer =
        m_bSave ? TFileDialog::getSaveFileName(mainFrameWidget(), tr("Save file"), currentPath(), m_filter)
                : TFileDialog::getOpenFileName(mainFrameWidget(), tr("Open file"), currentPath(), m_filter);
    if (!answer.isEmpty())
        m_pLEFile->setText(answer);
}

// ---- folder path ----

TDirPathPanel::TDirPathPanel(QWidget* parent)
    : QFrame(parent)
{
    setupUi(this);
    connect(m_pBNOpen, &QToolButton::clicked, this, &TDirPathPanel::slotOpen);
}

void TDirPathPanel::setFullPath(QString const& path)
{
    // Separators are shown in the platform's native form, and getFullPath returns them that way.
    m_pLEFullPath->setText(QDir::toNativeSeparators(path));
}

QString TDirPathPanel::getFullPath() const
{
    return m_pLEFullPath->text();
}

void TDirPathPanel::slotOpen()
{
    const QString shown = m_pLEFullPath->text();
    const QString start = shown.isEmpty() ? currentPath() : shown;
    const QString answer =
        TFileDialog::getExistingDirectory(this, tr("select folder"), start, QFileDialog::ShowDirsOnly);
    if (!answer.isEmpty())
        setFullPath(answer);
}

// ---- picture ----

TPixmapDoselPanel::TPixmapDoselPanel(QPixmap const& pixmap, QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    connect(m_pBNOpen, &QPushButton::clicked, this, &TPixmapDoselPanel::slotOpen);
    // Lay the form out now, so the first picture is scaled to the label's
    // real height.
    verticalLayout->activate();
    setPixmap(pixmap);
}

void TPixmapDoselPanel::setPixmap(QPixmap const& pixmap)
{
    m_pixmap = pixmap;
    // The label's height sets both sides and the aspect ratio is not kept: a 100 by 50 picture in
    // a 32 pixel high label becomes 32 by 32. m_pixmap keeps the unscaled picture.
    const int side = m_pLBPixmap->height();
    if (pixmap.isNull())
        m_pLBPixmap->setPixmap(QPixmap());
    else
        m_pLBPixmap->setPixmap(pixmap.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void TPixmapDoselPanel::slotOpen()
{
    const QString file = TFileDialog::getOpenFileNameOfPNGFormat(this, currentPath());
    if (file.isEmpty())
        return;
    // m_sizeLimit is in kilobytes, and zero or less means no limit. With a limit of 64, files over
    // 65536 bytes are refused with an error box, and the shown picture stays.
    if (m_sizeLimit > 0 && QFileInfo(file).size() > static_cast<qint64>(m_sizeLimit) * 1024) {
        if (TApplication* app = TApplication::inst())
            app->showErrMsg(tr("pixmap size can not excceed %1 KB!").arg(m_sizeLimit), NS_UTLib::TMsgBox::MSG_PLAIN);
        return;
    }
    setPixmap(QPixmap(file));
}

} // namespace NS_GvxClass
