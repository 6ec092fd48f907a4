/*
 * Checks the plain message records: a sysctl record starts its code at 0 and keeps its texts and
 * user pointer, a wndctl copy keeps its texts after the sender's record is gone, flsctl and uint64
 * hold their full unsigned ranges, and TPathProvider's default tag is empty. FixedPath implements
 * only getPath.
 */
#include <quillon/msgobj.h>

#include <QtTest>

#include <memory>

using namespace NS_UTLib;

namespace {

class FixedPath : public TPathProvider
{
public:
    QString getPath() const override { return QStringLiteral("/data/a.qzd"); }
};

} // namespace

class TestMsgObj : public QObject
{
    Q_OBJECT

private slots:
    void sysctlCodeStartsAtZero()
    {
        int marker = 0;
        // Any address serves as the user pointer; the record keeps it as given.
        TMsgObj_sysctl obj(QStringLiteral("start"), QStringLiteral("now"), &marker);
        QCOMPARE(obj.m_code, 0);
        QCOMPARE(obj.m_first, QStringLiteral("start"));
        QCOMPARE(obj.m_second, QStringLiteral("now"));
        QCOMPARE(obj.m_user, static_cast<void*>(&marker));
    }

    void handlerCopyOutlivesSenderRecord()
    {
        // A handler copies the record; the sender's record and its texts go
        // away when the dispatch returns.
        std::unique_ptr<TMsgObj_wndctl> copy;
        {
            QString first = QStringLiteral("trace");
            first += QStringLiteral("-view");
            // The copy is taken while sent and first are alive; clearing first before the block
            // ends checks that the copy does not share its text.
            TMsgObj_wndctl sent(7, first, QStringLiteral("second"), nullptr);
            copy = std::make_unique<TMsgObj_wndctl>(sent);
            first.clear();
        }
        QCOMPARE(copy->m_code, 7);
        QCOMPARE(copy->m_first, QStringLiteral("trace-view"));
        QCOMPARE(copy->m_second, QStringLiteral("second"));
    }

    void flsctlKeepsUnsignedCode()
    {
        TMsgObj_flsctl obj(0xFFFFFFFFu, QString(), QString(), nullptr);
        QCOMPARE(obj.m_code, 0xFFFFFFFFu);
        TMsgObj_uint64 big(0xFFFFFFFFFFFFFFFFull, nullptr);
        QCOMPARE(big.m_value, 0xFFFFFFFFFFFFFFFFull);
    }

    void pathProviderTagDefaultsEmpty()
    {
        FixedPath provider;
        // Calls go through the base reference, so getTag comes from TPathProvider itself.
        TPathProvider const& base = provider;
        QCOMPARE(base.getPath(), QStringLiteral("/data/a.qzd"));
        QVERIFY(base.getTag().isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestMsgObj)
#include "tst_msgobj.moc"
