/*
 * Wraps a TDrvImpl built for one hardware type and calls its slots directly on the calling thread,
 * returning their results. The on-chip memory fill, flash write and upload go through N_Onchip
 * helpers. Each helper is given a callable that submits one task and blocks until the driver has
 * handled it.
 */
#include <bexwall/hwsysctl.h>

#include "onchipmemory_p.h"

#include <bexwall/cfgdata.h>
#include <bexwall/drvimpl.h>

#include <pandrel/uxtsk.h>
#include <quillon/hwfixinfo.h>

namespace NS_CANDriver {

THwsysctl::THwsysctl(int hwType, QObject* parent)
    : QObject(parent)
    , m_drvImpl(nullptr)
    , m_hwType(hwType)
{
    RCfgData cfg;
    // Only the type is set; every other setting keeps the default of RCfgData.
    cfg.hardParameter.type = hwType;
    // Its slots are called directly: everything runs in this thread.
    m_drvImpl = new TDrvImpl(cfg, m_recorded, this);
}

THwsysctl::~THwsysctl()
{
    // Deleting the TDrvImpl closes its driver and ends its thread before the driver is freed.
    delete m_drvImpl;
}

bool THwsysctl::devcnnt()
{
    bool connected = false;
    m_drvImpl->devcnnt(&connected);
    return connected;
}

bool THwsysctl::newUxTskDoblocked(NS_Pandrel::TUxTsk* task)
{
    bool done = false;
    m_drvImpl->newUxTsk(task, &done);
    return done;
}

void THwsysctl::newUxTskUnblocked(NS_Pandrel::TUxTsk const& task)
{
    m_drvImpl->newUxTsk(task);
}

bool THwsysctl::fillOnchipMemoryA(QByteArray const& data, int area, unsigned int address)
{
    return N_Onchip::fillMemory([this](NS_Pandrel::TUxTsk* task) { return newUxTskDoblocked(task); }, data, area,
                                address);
}

bool THwsysctl::writeOnchipFlash(QVector<unsigned char> const& image, unsigned int address)
{
    // The package length belongs to the adapter, whatever program runs.
    return N_Onchip::writeFlash([this](NS_Pandrel::TUxTsk* task) { return newUxTskDoblocked(task); }, image, address,
                                NS_UTLib::THwFixinfo::byteLengthOfEachProgPackage(static_cast<unsigned int>(m_hwType)));
}

QVector<unsigned char> THwsysctl::uploadOnchipMemory(unsigned int address, unsigned int length)
{
    return N_Onchip::uploadMemory([this](NS_Pandrel::TUxTsk* task) { return newUxTskDoblocked(task); }, address,
                                  length);
}

} // namespace NS_CANDriver
