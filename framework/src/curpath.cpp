#include <gvxclass/curpath.h>

#include <QCoreApplication>

namespace NS_GvxClass {

namespace {

// Stands in until the application object takes over, so that the file
// dialogs work in every program and test.
class TMemoryCurPath : public ICurPathKeeper
{
public:
    QString getCurPath() const override
    {
        QString path = m_path.isEmpty() ? QCoreApplication::applicationDirPath() : m_path;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        return path;
    }
    void setCurPath(QString const& path) override { m_path = path; }

private:
    QString m_path;
};

TMemoryCurPath s_memoryKeeper;
ICurPathKeeper* s_keeper = nullptr;

} // namespace

ICurPathKeeper::~ICurPathKeeper() = default;

ICurPathKeeper* ICurPathKeeper::instance()
{
    return s_keeper ? s_keeper : &s_memoryKeeper;
}

void ICurPathKeeper::registerKeeper(ICurPathKeeper* keeper)
{
    s_keeper = keeper;
}

} // namespace NS_GvxClass
