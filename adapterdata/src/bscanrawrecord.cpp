#include <pandrel/bscanrawrecord.h>

#include <QCoreApplication>

#include <climits>

namespace NS_Pandrel {

namespace {

// A list's bytes, its head included, stay below 2 GiB.
constexpr int ListFrameLimit = int((INT_MAX - 64) / qint64(sizeof(TBscanRawpack)));

} // namespace

int RBscanRawrecord::s_frameLimit = ListFrameLimit;

RBscanRawrecord::RBscanRawrecord()
    : version(0)
    , appVersion(0)
    , startTime(QDateTime::currentDateTime())
{
}

void RBscanRawrecord::clear()
{
    *this = RBscanRawrecord();
}

void RBscanRawrecord::setFrameLimit(int limit)
{
    s_frameLimit = limit > 0 && limit < ListFrameLimit ? limit : ListFrameLimit;
}

QString RBscanRawrecord::tooManyFramesText()
{
    return QCoreApplication::translate("NS_Pandrel::RBscanRawrecord",
                                       "log file is too large: a log record holds at most %1 entries")
        .arg(s_frameLimit);
}

} // namespace NS_Pandrel
