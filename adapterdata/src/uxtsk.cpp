/*
 * Builds the adapter task and host request records, each a command code with optional bytes. It
 * also keeps the real-time option, whose period is saved in the element rtopt and clamped when
 * read back.
 */
#include <pandrel/uxtsk.h>

#include "xmlattr_p.h"

#include <QtGlobal>

namespace NS_Pandrel {

TUxTsk::TUxTsk()
    : needResponse(false)
    , code(0)
    , aux(0)
{
}

TUxTsk::TUxTsk(quint8 code, bool needResponse)
    : needResponse(needResponse)
    , code(code)
    , aux(0)
{
}

// The request bytes are kept with the code; aux always starts at 0.
TUxTsk::TUxTsk(quint8 code, QVector<unsigned char> const& request, bool needResponse)
    : needResponse(needResponse)
    , code(code)
    , request(request)
    , aux(0)
{
}

TUxTsk::TUxTsk(TUxTsk const& other) = default;
TUxTsk& TUxTsk::operator=(TUxTsk const& other) = default;
TUxTsk::~TUxTsk() = default;

THstRequest::THstRequest()
    : code(0)
{
}

THstRequest::THstRequest(quint8 code)
    : code(code)
{
}

THstRequest::THstRequest(quint8 code, QVector<unsigned char> const& bytes)
    : code(code)
    , bytes(bytes)
{
}

THstRequest::THstRequest(THstRequest const& other) = default;
THstRequest& THstRequest::operator=(THstRequest const& other) = default;
THstRequest::~THstRequest() = default;

// The default period is 50 until load reads another.
TRTOption::TRTOption()
    : period(50)
{
}

TRTOption::TRTOption(TRTOption const& other) = default;
TRTOption& TRTOption::operator=(TRTOption const& other) = default;

void TRTOption::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("rtopt"));
    writer.setAttr(QStringLiteral("rst_period"), int(period));
    writer.exit();
}

void TRTOption::load(NS_UTLib::TXmlLoader& loader)
{
    // An absent rtopt element keeps the current period.
    if (!loader.entry(QStringLiteral("rtopt"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    int const read = intAttr(loader, QStringLiteral("rst_period"));
    // The value is clamped to MinPeriod through MaxPeriod. A missing attribute reads as 0, so it
    // becomes MinPeriod whenever MinPeriod is above 0.
    period = quint32(qBound(int(MinPeriod), read, int(MaxPeriod)));
    loader.exit();
}

} // namespace NS_Pandrel
