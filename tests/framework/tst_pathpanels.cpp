/*
 * Tests three path panels: one for a file, one for a folder and one that picks a picture. Before
 * clicking a panel's button, a test arms answer(). The next modal dialog then has its start
 * folder, title, parent, mode and filters recorded into an Opened, and is accepted with a chosen
 * path or cancelled. A temporary tree holding "current" (with an empty bus.dbc) and
 * "elsewhere/logs" is made once, and each test starts with the application's current path set to
 * "current". Size-limit warnings are read back through the catching application.
 */
#include <gvxclass/pathpanel.h>

#include "catchapp.h"
#include "modalhelper.h"
#include "testframe.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_GvxClass;

namespace {

// What the file dialog was opened with.
struct Opened
{
    // The folder the dialog was showing when it opened, as an absolute path.
    QString directory;
    QString title;
    QWidget* parent = nullptr;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters;
};

// Answers the next file dialog with the choice, or cancels it for an empty one.
void answer(Opened* opened, QString const& choice)
{
    // The callback runs when the next modal widget appears; it records everything before deciding,
    // so a cancelled dialog is still checked.
    onNextModal([opened, choice](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        opened->directory = dialog->directory().absolutePath();
        opened->title = dialog->windowTitle();
        opened->parent = dialog->parentWidget();
        opened->mode = dialog->acceptMode();
        opened->filters = dialog->nameFilters();
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        // The name is also written into the name line edit when the dialog has one, so acceptance
        // picks up the choice whichever form the dialog takes.
        dialog->selectFile(choice);
        if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            nameEdit->setText(choice);
        // QFileDialog::accept is protected, so the call goes through QDialog; because accept is
        // virtual, the file dialog's own accept still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
}

TCatchApp* app()
{
    return static_cast<TCatchApp*>(TApplication::inst());
}

// A PNG picture padded to exactly the given number of bytes.
void writePicture(QString const& path, QSize const& size, qint64 bytes)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "PNG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    // The PNG alone must not already exceed the target, or the padding count would be negative.
    QVERIFY(file.size() <= bytes);
    QVERIFY(file.write(QByteArray(int(bytes - file.size()), '\0')) == bytes - file.size() || file.size() == bytes);
    file.close();
    QCOMPARE(QFileInfo(path).size(), bytes);
}

} // namespace

class TestPathPanels : public QObject
{
    Q_OBJECT

    TestFrame* m_frame = nullptr;
    QTemporaryDir m_root;
    QString m_current;
    QString m_elsewhere;

private slots:
    void initTestCase()
    {
        m_frame = new TestFrame(TApplication::inst());
        // Posted events are delivered once, so nothing queued while the frame was created is left
        // pending when the tests start.
        QCoreApplication::sendPostedEvents();
        QVERIFY(m_root.isValid());
        m_current = m_root.filePath("current");
        m_elsewhere = m_root.filePath("elsewhere");
        QVERIFY(QDir().mkpath(m_current));
        QVERIFY(QDir().mkpath(m_elsewhere + "/logs"));
        // An existing bus.dbc gives the open dialog a real file to accept.
        QFile file(m_current + "/bus.dbc");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // This is reset before every test because the file and picture dialogs are expected to start
    // in the application's current path.
    void init() { TApplication::inst()->setCurPath(m_current); }
    void cleanupTestCase() { delete m_frame; }

    void forms()
    {
        TFilePathPanel file;
        QCOMPARE(file.objectName(), QStringLiteral("UIFilePathPanel"));
        QCOMPARE(file.m_pLBFileType->text(), QStringLiteral("file"));
        QCOMPARE(file.m_pBNOpen->text(), QStringLiteral("..."));
        QCOMPARE(file.verticalLayout->spacing(), 2);
        TDirPathPanel dir;
        QCOMPARE(dir.objectName(), QStringLiteral("UIDirPathPanel"));
        QCOMPARE(dir.size(), QSize(409, 26));
        TPixmapDoselPanel picture{QPixmap()};
        QCOMPARE(picture.objectName(), QStringLiteral("UIPixmapDoselPanel"));
        QCOMPARE(picture.m_pBNOpen->text(), QStringLiteral("select pixmap file"));
        QCOMPARE(picture.m_pLBPixmap->minimumSize(), QSize(48, 48));
        QCOMPARE(picture.horizontalLayout->spacing(), 6);
        // -1 is the default; pictureSizeLimit sets 0 for no limit.
        QCOMPARE(picture.sizeLimit(), -1);
    }

    // An empty description leaves the label empty; any other description gets one trailing blank.
    void fileDescription_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty clears the label") << ""
                                                << "";
        QTest::newRow("followed by a blank") << "CAN database"
                                             << "CAN database ";
    }
    void fileDescription()
    {
        QFETCH(QString, description);
        QFETCH(QString, label);
        TFilePathPanel panel;
        panel.setFileDescription(description, QStringLiteral("DBC (*.dbc)"));
        QCOMPARE(panel.m_pLBFileType->text(), label);
        QCOMPARE(panel.fileFilter(), QStringLiteral("DBC (*.dbc)"));
        // The line edit keeps the text verbatim, while getFilePath returns it trimmed.
        panel.setFilePath(QStringLiteral("  /a/b.dbc "));
        QCOMPARE(panel.m_pLEFile->text(), QStringLiteral("  /a/b.dbc "));
        QCOMPARE(panel.getFilePath(), QStringLiteral("/a/b.dbc"));
    }

    // The file dialog starts in the current path even when a path is shown.
    void fileDialogStartsInTheCurrentPath_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("open") << false << true;
        QTest::newRow("open, cancelled") << false << false;
        QTest::newRow("save") << true << true;
    }
    void fileDialogStartsInTheCurrentPath()
    {
        QFETCH(bool, save);
        QFETCH(bool, confirm);
        TFilePathPanel panel;
        panel.setSaveMode(save);
        panel.setFileDescription(QStringLiteral("database"), QStringLiteral("DBC (*.dbc)"));
        const QString shown = m_elsewhere + "/logs/old.dbc";
        panel.setFilePath(shown);
        Opened opened;
        // A new name to save under, so no overwrite question comes up.
        const QString chosen = m_current + (save ? "/new.dbc" : "/bus.dbc");
        answer(&opened, confirm ? chosen : QString());
        QTest::mouseClick(panel.m_pBNOpen, Qt::LeftButton);
        QCOMPARE(opened.directory, m_current);
        QCOMPARE(opened.title, save ? QStringLiteral("Save file") : QStringLiteral("Open file"));
        // The file dialog is parented to the test frame, not the panel, whereas the folder and
        // picture dialogs use the panel.
        QCOMPARE(opened.parent, static_cast<QWidget*>(m_frame));
        QCOMPARE(opened.mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(opened.filters, QStringList{"DBC (*.dbc)"});
        // Cancelling keeps the path that was shown.
        QCOMPARE(panel.getFilePath(), confirm ? chosen : shown);
    }

    void folderDialogStartsInTheShownFolder_data()
    {
        QTest::addColumn<bool>("showSomething");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("folder shown") << true << true;
        QTest::newRow("nothing shown") << false << true;
        QTest::newRow("cancelled") << true << false;
    }
    // The folder dialog starts in the folder already shown and falls back to the application's
    // current path when the panel is empty; cancelling keeps what was shown.
    void folderDialogStartsInTheShownFolder()
    {
        QFETCH(bool, showSomething);
        QFETCH(bool, confirm);
        TDirPathPanel panel;
        const QString shown = m_elsewhere;
        if (showSomething)
            panel.setFullPath(shown);
        Opened opened;
        const QString chosen = m_elsewhere + "/logs";
        answer(&opened, confirm ? chosen : QString());
        QTest::mouseClick(panel.m_pBNOpen, Qt::LeftButton);
        QCOMPARE(opened.directory, showSomething ? shown : m_current);
        QCOMPARE(opened.title, QStringLiteral("select folder"));
        QCOMPARE(opened.parent, static_cast<QWidget*>(&panel));
        // "/" is the native separator here: the path shows unchanged.
        QCOMPARE(panel.getFullPath(), confirm ? chosen : (showSomething ? shown : QString()));
    }

    // The limit is in KB: 100 allows 100 × 1024 = 102400 bytes, so one byte more is refused, while
    // 0 removes the check.
    void pictureSizeLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("100 KB exactly") << 100 << qint64(102400) << true;
        QTest::newRow("one byte above") << 100 << qint64(102401) << false;
        QTest::newRow("no limit") << 0 << qint64(102401) << true;
    }
    void pictureSizeLimit()
    {
        QFETCH(int, limit);
        QFETCH(qint64, bytes);
        QFETCH(bool, accepted);
        // The byte count is part of the file name, so each row writes its own file.
        const QString path = m_current + QStringLiteral("/picture%1.png").arg(bytes);
        writePicture(path, QSize(20, 10), bytes);
        QPixmap before(8, 8);
        before.fill(Qt::yellow);
        TPixmapDoselPanel panel(before);
        panel.setSizeLimit(limit);
        Opened opened;
        answer(&opened, path);
        // take() is called first so the later take() holds only what this click produced.
        app()->take();
        QTest::mouseClick(panel.m_pBNOpen, Qt::LeftButton);
        QCOMPARE(opened.directory, m_current);
        QCOMPARE(opened.parent, static_cast<QWidget*>(&panel));
        QCOMPARE(opened.filters.size(), 1);
        QVERIFY(opened.filters.first().contains("*.png"));
        if (accepted) {
            QCOMPARE(app()->take(), QStringList());
            QCOMPARE(panel.getPixmap().size(), QSize(20, 10));
        } else {
            // A refused file raises the warning and leaves the earlier 8×8 picture in place.
            QCOMPARE(app()->take(), QStringList{"pixmap size can not excceed 100 KB!"});
            QCOMPARE(panel.getPixmap().size(), QSize(8, 8));
        }
    }

    // A 200×50 picture is shown scaled to the 48×48 label, while getPixmap still returns it at
    // full size.
    void widePictureIsSquashedIntoASquare()
    {
        QPixmap wide(200, 50);
        wide.fill(Qt::red);
        TPixmapDoselPanel panel(wide);
        QCOMPARE(panel.m_pLBPixmap->height(), 48);
        QCOMPARE(panel.m_pLBPixmap->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
        QCOMPARE(panel.getPixmap().size(), QSize(200, 50));
    }
};

int main(int argc, char** argv)
{
    TCatchApp application(argc, argv, 0, QStringLiteral("pathpanels"));
    TestPathPanels test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pathpanels.moc"
