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
    // A name chosen without a suffix (no dot in it) takes the chosen
    // filter's first "*.suffix" pattern, so the file is saved in the form
    // the user chose; a null string when cancelled.
    static QString getSaveFileName(QWidget* parent = nullptr, QString const& caption = QString(),
                                   QString const& directory = QString(), QString const& filter = QString(),
                                   QString* selectedFilter = nullptr, Options options = Options());
    // The first chosen file's folder becomes current.
    static QStringList getOpenFileNames(QWidget* parent = nullptr, QString const& caption = QString(),
                                        QString const& directory = QString(), QString const& filter = QString(),
                                        QString* selectedFilter = nullptr, Options options = Options());
    // The suffix a name filter stands for ("Data(*.osc *.vykosc)" gives
    // "osc"), empty when its first plain "*.suffix" pattern is missing.
    static QString suffixOfFilter(QString const& nameFilter);
    // `file` with the suffix of `nameFilter` added when its name has no dot.
    static QString withSuffixOfFilter(QString const& file, QString const& nameFilter);
    // Image choosers (png, bmp, jpg, tiff, gif / png only).
    static QString getOpenFileNameOfAllImageFormat(QWidget* parent, QString const& directory);
    static QString getOpenFileNameOfPNGFormat(QWidget* parent, QString const& directory);
};

} // namespace NS_GvxClass
