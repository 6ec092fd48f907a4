#include <gvxclass/filedialog.h>

#include <gvxclass/curpath.h>

#include <QFileInfo>

namespace NS_GvxClass {

namespace {
// Qt's own dialog splits the patterns of a filter at blanks only; the
// Windows dialog takes semicolons.
QString imageFilter(QStringList const& patterns)
{
#ifdef Q_OS_WIN
    const QLatin1Char separator(';');
#else
    const QLatin1Char separator(' ');
#endif
    return QStringLiteral("%1(%2)").arg(TFileDialog::tr("Image file"), patterns.join(separator));
}

void keepFolderOf(QString const& file)
{
    if (!file.isEmpty())
        ICurPathKeeper::instance()->setCurPath(QFileInfo(file).absolutePath());
}
} // namespace

TFileDialog::TFileDialog(QWidget* parent, Qt::WindowFlags flags)
    : QFileDialog(parent, flags)
{
}

TFileDialog::TFileDialog(QWidget* parent, QString const& caption, QString const& directory, QString const& filter)
    : QFileDialog(parent, caption, directory, filter)
{
}

QString TFileDialog::getExistingDirectory(QWidget* parent, QString const& caption, QString const& directory,
                                          Options options)
{
    const QString folder = QFileDialog::getExistingDirectory(parent, caption, directory, options);
    if (!folder.isEmpty())
        ICurPathKeeper::instance()->setCurPath(folder);
    return folder;
}

QString TFileDialog::getOpenFileName(QWidget* parent, QString const& caption, QString const& directory,
                                     QString const& filter, QString* selectedFilter, Options options)
{
    const QString file = QFileDialog::getOpenFileName(parent, caption, directory, filter, selectedFilter, options);
    keepFolderOf(file);
    return file;
}

QString TFileDialog::getSaveFileName(QWidget* parent, QString const& caption, QString const& directory,
                                     QString const& filter, QString* selectedFilter, Options options)
{
    const QString file = QFileDialog::getSaveFileName(parent, caption, directory, filter, selectedFilter, options);
    keepFolderOf(file);
    return file;
}

QStringList TFileDialog::getOpenFileNames(QWidget* parent, QString const& caption, QString const& directory,
                                          QString const& filter, QString* selectedFilter, Options options)
{
    const QStringList files =
        QFileDialog::getOpenFileNames(parent, caption, directory, filter, selectedFilter, options);
    if (!files.isEmpty())
        keepFolderOf(files.first());
    return files;
}

QString TFileDialog::getOpenFileNameOfAllImageFormat(QWidget* parent, QString const& directory)
{
    return getOpenFileName(parent, tr("Open image file"), directory,
                           imageFilter({"*.png", "*.bmp", "*.jpg", "*.tiff", "*.gif"}));
}

QString TFileDialog::getOpenFileNameOfPNGFormat(QWidget* parent, QString const& directory)
{
    return getOpenFileName(parent, tr("Open image file"), directory, imageFilter({"*.png"}));
}

} // namespace NS_GvxClass
