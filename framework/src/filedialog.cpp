#include <gvxclass/filedialog.h>

#include <gvxclass/curpath.h>

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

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

// The save dialog takes the suffix of the filter chosen when the user
// confirms, however the filter was chosen.
class TSaveDialog : public TFileDialog
{
public:
    using TFileDialog::TFileDialog;
    void accept() override
    {
        setDefaultSuffix(suffixOfFilter(selectedNameFilter()));
        TFileDialog::accept();
    }
};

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

QString TFileDialog::suffixOfFilter(QString const& nameFilter)
{
    // "Text (*.txt *.log)" or a bare "*.txt": the first pattern that is a
    // plain "*.suffix" names the suffix; "*" or "data*.csv" name none.
    const int open = nameFilter.lastIndexOf(QLatin1Char('('));
    const int close = nameFilter.lastIndexOf(QLatin1Char(')'));
    const QString patterns = open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
    for (QString const& pattern : patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        if (!pattern.startsWith(QLatin1String("*.")))
            continue;
        const QString suffix = pattern.mid(2);
        if (!suffix.isEmpty() && !suffix.contains(QRegularExpression(QStringLiteral("[*?\\[\\]]"))))
            return suffix;
    }
    return QString();
}

QString TFileDialog::withSuffixOfFilter(QString const& file, QString const& nameFilter)
{
    const QString name = QFileInfo(file).fileName();
    if (file.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('.')))
        return file;
    const QString suffix = suffixOfFilter(nameFilter);
    return suffix.isEmpty() ? file : file + QLatin1Char('.') + suffix;
}

QString TFileDialog::getSaveFileName(QWidget* parent, QString const& caption, QString const& directory,
                                     QString const& filter, QString* selectedFilter, Options options)
{
    // The dialog adds the chosen filter's suffix to a name typed without
    // one, and asks before replacing the file of that name.
    TSaveDialog dialog(parent, caption, directory, filter);
    dialog.setAcceptMode(AcceptSave);
    dialog.setFileMode(AnyFile);
    dialog.setOptions(options);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString chosenFilter = dialog.selectedNameFilter();
    if (selectedFilter)
        *selectedFilter = chosenFilter;
    const QString typed = dialog.selectedFiles().value(0);
    // The dialog leaves a name alone when its folder has a dot in it (and a
    // platform's own dialog may ignore the default suffix): add it here, and
    // ask before replacing a file of that name the dialog did not ask about.
    const QString file = withSuffixOfFilter(typed, chosenFilter);
    if (file != typed && QFileInfo::exists(file) && !options.testFlag(DontConfirmOverwrite)) {
        const auto answer = QMessageBox::question(
            parent, caption, tr("%1 exists already.\nReplace it?").arg(QDir::toNativeSeparators(file)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return QString();
    }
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
