#pragma once

// The platform's file and folder choosers; every choice the user confirms
// becomes the program's current working folder (ICurPathKeeper).

#include <QFileDialog>
#include <QStringList>

namespace NS_GvxClass {

class TFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    TFileDialog(QWidget* parent, Qt::WindowFlags flags);
    explicit TFileDialog(QWidget* parent = nullptr, QString const& caption = QString(),
                         QString const& directory = QString(), QString const& filter = QString());

    // The chosen folder becomes current.
    static QString getExistingDirectory(QWidget* parent = nullptr, QString const& caption = QString(),
                                        QString const& directory = QString(), Options options = ShowDirsOnly);
    // The chosen file's absolute folder becomes current.
    static QString getOpenFileName(QWidget* parent = nullptr, QString const& caption = QString(),
                                   QString const& directory = QString(), QString const& filter = QString(),
                                   QString* selectedFilter = nullptr, Options options = Options());
    static QString getSaveFileName(QWidget* parent = nullptr, QString const& caption = QString(),
                                   QString const& directory = QString(), QString const& filter = QString(),
                                   QString* selectedFilter = nullptr, Options options = Options());
    // The first chosen file's folder becomes current.
    static QStringList getOpenFileNames(QWidget* parent = nullptr, QString const& caption = QString(),
                                        QString const& directory = QString(), QString const& filter = QString(),
                                        QString* selectedFilter = nullptr, Options options = Options());
    // Image choosers (png, bmp, jpg, tiff, gif / png only).
    static QString getOpenFileNameOfAllImageFormat(QWidget* parent, QString const& directory);
    static QString getOpenFileNameOfPNGFormat(QWidget* parent, QString const& directory);
};

} // namespace NS_GvxClass
