/*
 * Drives the TFileDialog helpers through real QFileDialog windows, answering each with a handler
 * given to onNextModal or onEachModal. Each test checks both the returned names and what reached
 * the current-folder keeper. RecordingKeeper is registered in initTestCase and reset before every
 * test, so a test can tell whether a folder was stored and how often; cleanupTestCase unregisters
 * it. A temporary root holds a logs folder with two empty .qzt files and an empty other folder.
 */
#include <gvxclass/curpath.h>
#include <gvxclass/filedialog.h>

#include "modalhelper.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace NS_GvxClass;

namespace {
// Stands for the application object's keeper.
class RecordingKeeper : public ICurPathKeeper
{
public:
    QString getCurPath() const override { return path; }
    void setCurPath(QString const& folder) override
    {
        path = folder;
        ++sets;
    }
    // The starting folder that cancelled dialogs must leave as it is; init restores it and zeroes
    // sets before every test.
    QString path = "/start/";
    int sets = 0;
};

// Chooses as a user would: selects the entry and types it into the name field
// (selectFile leaves that field alone while it has the focus, which depends on
// how fast the dialog came up), then confirms.
void typeAndAccept(QFileDialog* dialog, QString const& choice)
{
    dialog->selectFile(choice);
    if (auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        nameEdit->setText(choice);
    static_cast<QDialog*>(dialog)->accept();
}

void chooseOrCancel(QStringList const& names, bool confirm)
{
    // names and confirm are captured by value because the handler runs later, once the helper
    // called after chooseOrCancel opens its dialog.
    onNextModal([names, confirm](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        if (!confirm) {
            dialog->reject();
            return;
        }
        QStringList quoted;
        for (QString const& name : names)
            quoted << '"' + name + '"';
        // Several names go in the quoted, space-separated form the name field takes for several
        // files, e.g. "b.qzt" "a.qzt"; a single name goes in bare.
        typeAndAccept(dialog, names.size() == 1 ? names.first() : quoted.join(' '));
    });
}
} // namespace

class TestFileDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_logs;
    QString m_other;
    RecordingKeeper m_keeper;

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_logs = m_root.filePath("logs");
        m_other = m_root.filePath("other");
        QVERIFY(QDir().mkpath(m_logs));
        QVERIFY(QDir().mkpath(m_other));
        for (char const* name : {"a.qzt", "b.qzt"}) {
            QFile file(m_logs + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Registered once for the whole run; each test then reads what the helpers stored in it.
        ICurPathKeeper::registerKeeper(&m_keeper);
    }
    void init()
    {
        m_keeper.path = "/start/";
        m_keeper.sets = 0;
    }
    void cleanupTestCase() { ICurPathKeeper::registerKeeper(nullptr); }

    void openFile()
    {
        chooseOrCancel({"a.qzt"}, true);
        const QString chosen = TFileDialog::getOpenFileName(nullptr, "Open log", m_logs, "Log(*.qzt)");
        QCOMPARE(chosen, m_logs + "/a.qzt");
        // Opening a file stores its folder, as filePath built it without a trailing slash.
        QCOMPARE(m_keeper.path, m_logs);
    }

    void saveFile()
    {
        chooseOrCancel({"new.qzt"}, true);
        const QString chosen = TFileDialog::getSaveFileName(nullptr, "Save log", m_other, "Log(*.qzt)");
        QCOMPARE(chosen, m_other + "/new.qzt");
        QCOMPARE(m_keeper.path, m_other);
    }

    void saveNameTakesTheFiltersSuffix_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filters");
        QTest::addColumn<int>("chosenFilter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString two = QStringLiteral("Log(*.qzt);;Text (*.txt *.log)");
        // With the first filter a bare name gets .qzt and with the second it gets .txt, the first
        // pattern; a typed .qzt stays even under the second filter; All(*) adds nothing; a dot in
        // the folder must not count as the name's suffix.
        QTest::newRow("first filter") << "other" << two << 0 << "new"
                                      << "new.qzt";
        QTest::newRow("second filter, first pattern") << "other" << two << 1 << "new"
                                                      << "new.txt";
        QTest::newRow("suffix typed stays") << "other" << two << 1 << "new.qzt"
                                            << "new.qzt";
        QTest::newRow("any file filter adds none") << "other"
                                                   << "All(*)" << 0 << "new"
                                                   << "new";
        QTest::newRow("dot in the folder") << "my.logs" << two << 0 << "new"
                                           << "new.qzt";
    }

    // A name without a suffix is saved under the chosen filter's suffix.
    void saveNameTakesTheFiltersSuffix()
    {
        QFETCH(QString, folder);
        QFETCH(QString, filters);
        QFETCH(int, chosenFilter);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const QString at = m_root.filePath(folder);
        QVERIFY(QDir().mkpath(at));
        onNextModal([&](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            QVERIFY(dialog);
            // The filter is chosen by index before a full path is typed, so only the chosen filter
            // can decide the suffix.
            dialog->selectNameFilter(dialog->nameFilters().value(chosenFilter));
            typeAndAccept(dialog, at + '/' + typed);
        });
        QString selected;
        QCOMPARE(TFileDialog::getSaveFileName(nullptr, "Save log", at, filters, &selected), at + '/' + expected);
        // The selected-filter output must be the chosen filter's full text as passed in.
        QCOMPARE(selected, filters.split(";;").value(chosenFilter));
        QCOMPARE(m_keeper.path, at);
    }

    // The name with the added suffix is one the user is asked about before
    // it is replaced; "no" cancels.
    void addedSuffixAsksBeforeReplacing_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain folder") << "asked";
        QTest::newRow("dot in the folder") << "asked.too";
    }
    void addedSuffixAsksBeforeReplacing()
    {
        QFETCH(QString, folder);
        const QString at = m_root.filePath(folder);
        QVERIFY(QDir().mkpath(at));
        // kept.qzt exists, so typing "kept" and gaining the suffix names a file that would be
        // replaced.
        QFile existing(at + "/kept.qzt");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        int questions = 0;
        // The first handler answers the file dialog with the bare name, the second the question
        // box that follows.
        onEachModal({[&](QWidget* widget) { typeAndAccept(qobject_cast<QFileDialog*>(widget), at + "/kept"); },
                     [&](QWidget* widget) {
                         auto* box = qobject_cast<QMessageBox*>(widget);
                         QVERIFY(box);
                         ++questions;
                         // Qt's own dialog asks over itself and returns to
                         // the name: cancel there.
                         QPointer<QFileDialog> asking = qobject_cast<QFileDialog*>(box->parentWidget());
                         box->button(QMessageBox::No)->click();
                         // Delayed by 50 ms so the reject reaches the file dialog after the box
                         // has been answered; the QPointer makes it do nothing if that dialog is
                         // already gone.
                         QTimer::singleShot(50, [asking] {
                             if (asking)
                                 asking->reject();
                         });
                     }});
        QVERIFY(TFileDialog::getSaveFileName(nullptr, "Save log", at, "Log(*.qzt)").isEmpty());
        // Answering no must give an empty result after exactly one question.
        QCOMPARE(questions, 1);
    }

    void severalFilesFirstDecides()
    {
        chooseOrCancel({"b.qzt", "a.qzt"}, true);
        const QStringList chosen = TFileDialog::getOpenFileNames(nullptr, "Open logs", m_logs, "Log(*.qzt)");
        QCOMPARE(chosen.size(), 2);
        // Choosing several files stores their folder once.
        QCOMPARE(m_keeper.path, m_logs);
        QCOMPARE(m_keeper.sets, 1);
    }

    void folderItselfBecomesCurrent()
    {
        // A folder chooser stores the chosen folder itself, not the root it opened in.
        chooseOrCancel({m_other}, true);
        const QString chosen = TFileDialog::getExistingDirectory(nullptr, "Folder", m_root.path());
        QCOMPARE(chosen, m_other);
        QCOMPARE(m_keeper.path, m_other);
    }

    void cancelKeepsFolder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("open") << 0;
        QTest::newRow("save") << 1;
        QTest::newRow("open several") << 2;
        QTest::newRow("folder") << 3;
        QTest::newRow("image") << 4;
    }
    void cancelKeepsFolder()
    {
        QFETCH(int, kind);
        // An empty list with confirm false rejects whichever dialog the chosen kind opens.
        chooseOrCancel({}, false);
        switch (kind) {
        case 0: QVERIFY(TFileDialog::getOpenFileName(nullptr, "Open", m_logs).isEmpty()); break;
        case 1: QVERIFY(TFileDialog::getSaveFileName(nullptr, "Save", m_logs).isEmpty()); break;
        case 2: QVERIFY(TFileDialog::getOpenFileNames(nullptr, "Open", m_logs).isEmpty()); break;
        case 3: QVERIFY(TFileDialog::getExistingDirectory(nullptr, "Folder", m_logs).isEmpty()); break;
        default: QVERIFY(TFileDialog::getOpenFileNameOfPNGFormat(nullptr, m_logs).isEmpty()); break;
        }
        // Cancelling any of the five kinds must neither change the folder nor call setCurPath.
        QCOMPARE(m_keeper.path, QString("/start/"));
        QCOMPARE(m_keeper.sets, 0);
    }

    void imageChooser()
    {
        QFile png(m_other + "/pic.png");
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.close();
        onNextModal([](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            QVERIFY(dialog);
            // The image chooser sets its own title and one filter listing five image suffixes.
            QCOMPARE(dialog->windowTitle(), QString("Open image file"));
            QCOMPARE(dialog->nameFilters(), QStringList{"Image file(*.png *.bmp *.jpg *.tiff *.gif)"});
            typeAndAccept(dialog, "pic.png");
        });
        QCOMPARE(TFileDialog::getOpenFileNameOfAllImageFormat(nullptr, m_other), m_other + "/pic.png");
        QCOMPARE(m_keeper.path, m_other);
    }

    void builtInKeeper()
    {
        // With no keeper registered, instance falls back to a built-in one that starts at the
        // application folder plus a slash; setCurPath adds a slash only where one is missing.
        ICurPathKeeper::registerKeeper(nullptr);
        ICurPathKeeper* keeper = ICurPathKeeper::instance();
        QVERIFY(keeper != &m_keeper);
        QCOMPARE(keeper->getCurPath(), QCoreApplication::applicationDirPath() + '/');
        keeper->setCurPath("/data/logs");
        QCOMPARE(keeper->getCurPath(), QString("/data/logs/"));
        keeper->setCurPath("/data/");
        QCOMPARE(keeper->getCurPath(), QString("/data/"));
        // Registering again restores the recording keeper for later tests, and instance must then
        // return it.
        ICurPathKeeper::registerKeeper(&m_keeper);
        QCOMPARE(ICurPathKeeper::instance(), &m_keeper);
    }
};

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
