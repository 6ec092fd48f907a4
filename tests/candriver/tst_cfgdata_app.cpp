// The driver configuration inside a running program: the counts follow the
// program kind and plug-in byte of the program's application object, which
// the library reaches although it carries its own copy of the framework.

#include <bexwall/cfgdata.h>

#include <gvxclass/application.h>

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace NS_CANDriver;

namespace {

// Program kind 2 with the plug-in byte set: a K-line port and low-speed CAN.
class TPluginApp : public NS_GvxClass::TApplication
{
public:
    using TApplication::TApplication;
    unsigned int getPluginBitmap() const override { return 1; }
};

} // namespace

class TstCfgDataApp : public QObject
{
    Q_OBJECT

private slots:
    void profileOfRunningProgram()
    {
        RAppProfile const profile = RAppProfile::current();
        QCOMPARE(profile.kind, 2u);
        QCOMPARE(profile.plugin, 1u);
    }

    void recordSizedForRunningProgram()
    {
        RCfgData const cfg;
        QCOMPARE(cfg.bscanConfigs.size(), 2);
        QCOMPARE(cfg.usartRSKLN.size(), 1);
        QCOMPARE(cfg.usartRSKLN[0].protocol, 3);
        QCOMPARE(RCfgData::APP_COUNT_RSKLN(), 1);
        QVERIFY(RCfgData::BE_VALID_APP_BSCAN_LOSPEED(0));
    }
};

int main(int argc, char** argv)
{
    QFileInfo const program(QString::fromLocal8Bit(argv[0]));
    QFile::remove(program.absolutePath() + "/" + program.baseName() + ".opt");
    TPluginApp application(argc, argv, 2, QStringLiteral("test"));
    TstCfgDataApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cfgdata_app.moc"
