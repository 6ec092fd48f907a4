// Writes pictures of the framework's widgets into the folder given as the
// first argument (default: the current folder), to look at by eye:
//   QT_QPA_PLATFORM=offscreen gvx_shots /tmp/shots

#include <gvxclass/application.h>
#include <gvxclass/colorwidgets.h>
#include <gvxclass/display.h>
#include <gvxclass/inputwidgets.h>
#include <gvxclass/mulsel.h>
#include <gvxclass/pathpanel.h>
#include <gvxclass/posadjust.h>
#include <gvxclass/stddialogs.h>
#include <gvxclass/userdialog.h>
#include <gvxclass/wbedit.h>

#include "../utility/testsignal_p.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>

using namespace NS_GvxClass;

namespace {

// The selection widget gets each item's text through this callback, so every void pointer passed
// to it must point to a QString.
QString signalText(void const* item)
{
    return *static_cast<QString const*>(item);
}

// Returns a parentless form, one labelled row per widget; the caller deletes it.
QWidget* widgetsForm()
{
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    auto* color = new TColorButton;
    color->setColor(QColor(0x008080));
    layout->addRow("TColorButton", color);
    auto* font = new TFontButton;
    font->setFont(QFont("Serif", 20));
    layout->addRow("TFontButton", font);
    auto* both = new TFontAndColorButton;
    both->setFontAndColor(RFontAndColor(QFont("Sans", 9), Qt::red));
    layout->addRow("TFontAndColorButton", both);
    auto* combo = new TColorCombox;
    combo->slotColor(4);
    layout->addRow("TColorCombox", combo);
    auto* lcd = new TLCDDisplay;
    lcd->setMinimumHeight(40);
    lcd->setValue(TFmtVal(I32, 1234));
    lcd->showNookText(true);
    lcd->setNookText("rpm");
    layout->addRow("TLCDDisplay", lcd);
    auto* lcd2 = new TLCDDisplay2;
    lcd2->setMinimumHeight(40);
    lcd2->setValue(-12.5);
    layout->addRow("TLCDDisplay2", lcd2);
    auto* plain = new TNmlDisplay;
    plain->setMinimumHeight(30);
    layout->addRow("TNmlDisplay", plain);
    auto* lamps = new QWidget;
    auto* lampRow = new QHBoxLayout(lamps);
    for (bool on : {true, false}) {
        auto* lamp = new TLampDisplay;
        lamp->setFixedSize(24, 24);
        lamp->setOn(on);
        lampRow->addWidget(lamp);
    }
    lampRow->addStretch();
    layout->addRow("TLampDisplay", lamps);
    QPixmap picture(40, 20);
    picture.fill(Qt::darkCyan);
    auto* drawn = new TDrwPixmap;
    drawn->setPixmap(picture);
    drawn->setSizeHint(QSize(80, 20));
    layout->addRow("TDrwPixmap", drawn);
    auto* slider = new TSlider(TSlider::SLD_SLIDER, Qt::Horizontal);
    slider->control()->setValue(40);
    layout->addRow("TSlider", slider);
    auto* dial = new TSlider(TSlider::SLD_DIAL, Qt::Horizontal);
    dial->setFixedHeight(60);
    layout->addRow("TSlider (dial)", dial);
    layout->addRow("TSpinBox", new TSpinBox);
    layout->addRow("TISpinBox", new TISpinBox);
    auto* combo2 = new TComboBox;
    combo2->addItems({"one", "two"});
    layout->addRow("TComboBox", combo2);
    auto* number = new TNumLineEditFreeFmtINT;
    number->setText("0x7E0");
    layout->addRow("TNumLineEditFreeFmtINT", number);
    auto* align = new TAlignComboBox;
    align->setAlign(132);
    layout->addRow("TAlignComboBox", align);
    auto* file = new TFilePathPanel;
    file->setFileDescription("database", "DBC (*.dbc)");
    file->setFilePath("/home/user/bus.dbc");
    layout->addRow("TFilePathPanel", file);
    auto* dir = new TDirPathPanel;
    dir->setFullPath("/data/logs");
    layout->addRow("TDirPathPanel", dir);
    QPixmap wide(200, 50);
    wide.fill(Qt::darkMagenta);
    layout->addRow("TPixmapDoselPanel", new TPixmapDoselPanel(wide));
    // The width 560 is only a starting size. adjustSize then sets the form to what its layout asks
    // for before the grab.
    form->resize(560, 0);
    form->adjustSize();
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv, 0, QStringLiteral("gvx_shots"));
    // With no argument the current folder is used. mkpath creates any missing folders and does
    // nothing if the folder already exists.
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(folder.absolutePath());

    QWidget* form = widgetsForm();
    form->show();
    // Events are processed once after show, so layout and painting are done before grab() reads
    // the pixels.
    QCoreApplication::processEvents();
    form->grab().save(folder.filePath("widgets.png"));

    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("line %1: frame 0x%2 received").arg(i).arg(0x100 + i, 0, 16);
    // The fourth line is replaced by one long line, so the picture also shows how the editor wraps
    // text.
    lines[3] = QString("a long paragraph that wraps ").repeated(6);
    TWbEdit editor(lines.join('\n'), QFont("Monospace", 10));
    editor.show();
    QCoreApplication::processEvents();
    editor.grab().save(folder.filePath("wbedit.png"));
    // The form is deleted only now, after both grabs; it had no parent to delete it.
    delete form;

    // The user input dialog with a row of every kind.
    {
        // The row data objects are locals inserted by address, and they live in the same block as
        // the dialog that uses them.
        TUserDialog dialog(nullptr, QStringLiteral("Every row kind"));
        TUserDialog::RSelData sel(1, {"CAN1", "CAN2"}, false);
        TUserDialog::RRegData reg(QStringLiteral("engine"), QStringLiteral("[a-z]+"), QStringLiteral("letters"));
        TUserDialog::RRegData choices(QStringLiteral("127.0.0.1"), QStringLiteral(".*"), {"127.0.0.1"}, QString());
        TUserDialog::RIntData integer(500, 10, 1000, QStringLiteral("ms "));
        TUserDialog::RColorData color(QColor(0xFF8000));
        TInputDialog::TIntInput intInput(0, 255, TFmtVal(I32, 17), QStringLiteral("DLC"));
        QPixmap picture(60, 30);
        picture.fill(Qt::darkCyan);
        TUserDialog::RPixmap pixmap(picture, 100);
        TUserDialog::RCANID canId(0x7E0, true);
        TUserDialog::RFontData font(QFont("Serif", 12));
        TUserDialog::RDoselDataEx dosel(2, {{1, "standard"}, {2, "extended"}}, false);
        TUserDialog::RIntFmtVal fmtVal(-100, 100, TFmtVal(HEX, 0x20), QStringLiteral("offset"));
        TUserDialog::RAbsDirpath dir(QStringLiteral("/data/logs"));
        TUserDialog::RAbsFilepath file(QStringLiteral("/data/bus.dbc"), QStringLiteral("database"),
                                       QStringLiteral("*.dbc"));
        dialog.insert(&sel, QStringLiteral("channel"));
        dialog.insert(&reg, QStringLiteral("name"));
        dialog.insert(&choices, QStringLiteral("address"));
        dialog.insert(&integer, QStringLiteral("period"));
        dialog.insert(&color, QStringLiteral("colour"));
        dialog.insert(&intInput);
        dialog.insert(&pixmap, QStringLiteral("picture"));
        // The CAN id row is inserted with an empty label.
        dialog.insert(&canId, QString());
        dialog.insert(&font, QStringLiteral("font"));
        dialog.insert(&dosel, QStringLiteral("frame kind"));
        dialog.insert(&fmtVal);
        dialog.insert(&dir, QStringLiteral("folder"));
        dialog.insert(&file, QStringLiteral("file"));
        dialog.show();
        dialog.adjustSize();
        QCoreApplication::processEvents();
        dialog.grab().save(folder.filePath("userdialog.png"));
    }
    {
        TPrcsDialog busy;
        busy.setTitle(QStringLiteral("Reading the adapter's configuration..."));
        busy.setCancelEnable(true);
        busy.startNormal();
        // timeout() is called directly three times rather than waiting for a timer, so the picture
        // is taken straight away.
        for (int i = 0; i < 3; ++i)
            busy.timeout();
        QCoreApplication::processEvents();
        busy.grab().save(folder.filePath("busy.png"));
        // accept() closes the dialog before the block ends.
        busy.accept();
    }
    {
        TOverWriteDialog question(TOverWriteDialog::TYPE_ID, QStringLiteral("0x18FEF100"));
        question.show();
        QCoreApplication::processEvents();
        question.grab().save(folder.filePath("overwrite.png"));
    }
    // The two-list selection with a filter on the left and a chosen row.
    {
        // The list is static because the widget keeps pointers into it. The first four names start
        // as available and the last two as chosen.
        static QStringList names = {"EngineSpeed", "EngineTemp", "GearPos", "DoorFL", "DoorFR", "VehicleSpeed"};
        QList<void*> avail;
        QList<void*> chosen;
        for (int i = 0; i < names.size(); ++i)
            (i < 4 ? avail : chosen).append(&names[i]);
        TMulselWidget widget;
        widget.initial(signalText, avail, chosen);
        // The edit callback does nothing; it is passed with the label "edit".
        widget.setEditobjPermitted([](QList<void*> const&, void*, QWidget*) {}, nullptr, QStringLiteral("edit"));
        // The keyword is typed into the available list's filter field, so the picture shows the
        // list filtered by "engine".
        widget.m_pLVAvail->m_pLEKeyword->setText(QStringLiteral("engine"));
        // Row 1 of the chosen list's model is made current, so a highlighted chosen row shows.
        widget.m_pLVFinal->view()->setCurrentIndex(widget.m_pLVFinal->view()->model()->index(1, 0));
        widget.show();
        QCoreApplication::processEvents();
        widget.grab().save(folder.filePath("mulsel.png"));
    }
    // The position editor with overlapping items, the second one current.
    {
        TTestSignal speed(NS_UTLib::EBO_LSB, BS_UINT, 0, 0, 12);
        TTestSignal gear(NS_UTLib::EBO_LSB, BS_UINT, 0, 4, 8);
        TTestSignal door(NS_UTLib::EBO_MSB, BS_UINT, 2, 6, 6);
        speed.setName(QStringLiteral("EngineSpeed"));
        gear.setName(QStringLiteral("GearPos"));
        door.setName(QStringLiteral("DoorState"));
        // Each signal is wrapped in a new TPosData and appended in the order speed, gear, door.
        N_PosAdjust::TAdjData data(3, false);
        for (NS_UTLib::IDataDetail* signal :
             {static_cast<NS_UTLib::IDataDetail*>(&speed), static_cast<NS_UTLib::IDataDetail*>(&gear),
              static_cast<NS_UTLib::IDataDetail*>(&door)})
            data.append(new N_PosAdjust::TPosData(signal));
        TPosAdjustDialog dialog(&data);
        dialog.resize(627, 520);
        dialog.show();
        dialog.m_pTVPosAdjust->setCurrentIndex(1, 0);
        QCoreApplication::processEvents();
        dialog.grab().save(folder.filePath("posadjust.png"));
    }
    // The program ends without calling exec(): each grab was taken after its own processEvents()
    // call.
    return 0;
}
