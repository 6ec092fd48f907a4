// Writes pictures of the framework's widgets into the folder given as the
// first argument (default: the current folder), to look at by eye:
//   QT_QPA_PLATFORM=offscreen gvx_shots /tmp/shots

#include <gvxclass/application.h>
#include <gvxclass/colorwidgets.h>
#include <gvxclass/display.h>
#include <gvxclass/inputwidgets.h>
#include <gvxclass/pathpanel.h>
#include <gvxclass/wbedit.h>

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>

using namespace NS_GvxClass;

namespace {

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
    form->resize(560, 0);
    form->adjustSize();
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv, 0, QStringLiteral("gvx_shots"));
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(folder.absolutePath());

    QWidget* form = widgetsForm();
    form->show();
    QCoreApplication::processEvents();
    form->grab().save(folder.filePath("widgets.png"));

    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("line %1: frame 0x%2 received").arg(i).arg(0x100 + i, 0, 16);
    lines[3] = QString("a long paragraph that wraps ").repeated(6);
    TWbEdit editor(lines.join('\n'), QFont("Monospace", 10));
    editor.show();
    QCoreApplication::processEvents();
    editor.grab().save(folder.filePath("wbedit.png"));
    delete form;
    return 0;
}
