#pragma once

// Small rows that let the user choose something from the file system: a
// file path, a folder path and a picture with a size limit. Each opens the
// framework's file dialog on its button; a cancelled dialog changes nothing.
// Typed text is not validated. GUI thread only.

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "ui_UIDirPathPanel.h"
#include "ui_UIFilePathPanel.h"
#include "ui_UIPixmapDoselPanel.h"

namespace NS_GvxClass {

class TFilePathPanel : public QFrame, public Ui::UIFilePathPanel
{
    Q_OBJECT

public:
    explicit TFilePathPanel(QWidget* parent = nullptr);

    // The label shows "description " (nothing for an empty description);
    // the filter goes to the file dialog.
    void setFileDescription(QString const& description, QString const& filter);
    void setFilePath(QString const& path);
    // Trimmed.
    QString getFilePath() const;
    // Save mode asks for a file name to save, else for an existing file.
    void setSaveMode(bool save) { m_bSave = save; }
    bool isSaveMode() const { return m_bSave; }
    QString fileFilter() const { return m_filter; }

public slots:
    // Starts in the application's current path, whatever is shown.
    void slotOpen();

private:
    QString m_filter;
    bool m_bSave = false;
};

class TDirPathPanel : public QFrame, public Ui::UIDirPathPanel
{
    Q_OBJECT

public:
    explicit TDirPathPanel(QWidget* parent = nullptr);

    // Shown with native separators.
    void setFullPath(QString const& path);
    // As shown, not trimmed.
    QString getFullPath() const;

public slots:
    // Starts in the folder shown, else in the application's current path.
    void slotOpen();
};

class TPixmapDoselPanel : public QWidget, public Ui::UIPixmapDoselPanel
{
    Q_OBJECT

public:
    explicit TPixmapDoselPanel(QPixmap const& pixmap, QWidget* parent = nullptr);

    // Stores the picture; the label shows it squashed into a square as high
    // as the label.
    void setPixmap(QPixmap const& pixmap);
    QPixmap getPixmap() const { return m_pixmap; }
    // Kilobytes; 0 or less: no limit.
    void setSizeLimit(int kilobytes) { m_sizeLimit = kilobytes; }
    int sizeLimit() const { return m_sizeLimit; }

public slots:
    // A PNG file from the application's current path; a file above the limit
    // is refused with a message and the picture stays.
    void slotOpen();

private:
    QPixmap m_pixmap;
    int m_sizeLimit = -1;
};

} // namespace NS_GvxClass
