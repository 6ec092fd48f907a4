// Writes pictures of the oscilloscope's curve-choice and save-option dialogs
// into the folder given as the first argument (default: the current
// folder), to look at by eye:
//   xvfb-run -a oscdlg_shots /tmp/shots

#include <gvxclass/application.h>
#include <gvxclass/oscdialogs.h>

#include <QDir>

using namespace NS_GvxClass;
using namespace NS_GvxClass::N_OscilloView;

namespace {

class Source : public TMntdataDisplay
{
public:
    QString getValueDescription(double) const override { return QString(); }
    bool hasValueDescription() const override { return false; }
    QString getObjectDescription() const override { return QStringLiteral("CAN1 0x18FEF100 EngineSpeed"); }
};

void noAdd(void*, QWidget*) {}
void noDel(RMntdata const*, void*, QWidget*) {}
void noEdit(RMntdata*, void*, QWidget*) {}
bool noChoice(QList<TOscDoselFactor*>*, void*, QWidget*)
{
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    TApplication application(argc, argv, 0, QStringLiteral("oscdlg_shots"));
    QDir const folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(folder.path());
    {
        TOscData data(100, true);
        Source source;
        for (char const* name : {"EngineSpeed", "VehicleSpeed", "CoolantTemp", "GearPos"})
            data.append(QString::fromLatin1(name), 0, 100)->display = &source;
        data.curve(2)->drawing = false;
        ROscAddHandling const add{noAdd, nullptr};
        ROscDelHandling const del{noDel, nullptr};
        ROscEditHandling const edit{noEdit, nullptr};
        ROscDoselHandling const choice{noChoice, nullptr, QStringLiteral("by message")};
        TOscilloDoselDialog dialog(&data, &add, &del, &edit, &choice, true);
        dialog.resize(dialog.sizeHint());
        dialog.show();
        dialog.m_pTWDosel->setCurrentItem(dialog.m_pTWDosel->topLevelItem(1));
        QCoreApplication::processEvents();
        dialog.resize(dialog.sizeHint());
        QCoreApplication::processEvents();
        dialog.grab().save(folder.filePath("oscdosel.png"));
    }
    {
        TOscilloDataSaveOptionDialog dialog;
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(folder.filePath("oscsaveoption.png"));
    }
    return 0;
}
