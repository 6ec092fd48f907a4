/*
 * Passes each device control call on to the communication manager or the CAN database, both owned
 * here. Start, stop, configuration, observer registration, transmission and the commng XML element
 * go to the manager. Database file import, loading and saving go to the database. The object
 * itself adds only the order of stop and disconnect and the element that wraps commng.
 */
#include "shell/devcontrol.h"

#include <bexwall/commng.h>
#include <bexwall/poolphyval.h>
#include <bexwall/recvobserver.h>

#include <pandrel/appcanrawpack.h>
#include <quillon/xmlio.h>

namespace NS_Brastel {

TDevControl::TDevControl(QObject* parent)
    : QObject(parent)
    , m_comMng(new NS_CANDriver::TComMng(this))
    , m_pool(new NS_CANDriver::TPoolPhyvalDetail())
{
}

TDevControl::~TDevControl()
{
    // Deleting the child manager here removes it from this object's children, so QObject's later
    // cleanup does not delete it again. The manager goes before the database.
    delete m_comMng;
    delete m_pool;
}

bool TDevControl::devactv(QWidget* parent)
{
    return m_comMng->devactv(parent);
}

void TDevControl::devinav()
{
    // Stopping comes before disconnecting.
    m_comMng->devinav();
    m_comMng->discnnt();
}

void TDevControl::config(NS_CANDriver::RCfgData const& cfg)
{
    m_comMng->config(cfg);
}

void TDevControl::insertRecvObserver(NS_CANDriver::TRecvObserver* observer)
{
    m_comMng->insertRecvObserver(observer);
}

void TDevControl::removeRecvObserver(NS_CANDriver::TRecvObserver* observer)
{
    m_comMng->removeRecvObserver(observer);
}

void TDevControl::insertRecvObserver_j1939(NS_CANDriver::TRecvObserver_j1939* observer)
{
    m_comMng->insertRecvObserver_j1939(observer);
}

void TDevControl::removeRecvObserver_j1939(NS_CANDriver::TRecvObserver_j1939* observer)
{
    m_comMng->removeRecvObserver_j1939(observer);
}

void TDevControl::insertBscanBusinfoListening(NS_CANDriver::TBscanBusinfoListening* listener)
{
    m_comMng->insertBscanBusinfoListening(listener);
}

void TDevControl::removeBscanBusinfoListening(NS_CANDriver::TBscanBusinfoListening* listener)
{
    m_comMng->removeBscanBusinfoListening(listener);
}

bool TDevControl::transmit(NS_Pandrel::TAppcanRawpack const& message,
                           NS_Pandrel::TAppcanProperty_j1939tx const& property)
{
    return m_comMng->transmit(message, property);
}

void TDevControl::transmit(NS_Pandrel::RObdApppack const& request, NS_Pandrel::TObdListener* listener)
{
    m_comMng->transmit(request, listener);
}

void TDevControl::loadAutoFormat(QString const& path)
{
    // Passes no widget to the import.
    m_pool->loadAutoFormat(path, nullptr);
}

bool TDevControl::loadAsEncrypt(QString const& path, QWidget* parent)
{
    return m_pool->loadAsEncrypt(path, parent);
}

bool TDevControl::saveAsEncrypt(QString const& path, QWidget* parent)
{
    return m_pool->saveAsEncrypt(path, parent);
}

void TDevControl::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    // The manager writes its own element, commng, inside tag.
    m_comMng->save(writer, QStringLiteral("commng"));
    writer.exit();
}

void TDevControl::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // With no such element, the manager's settings stay as they were.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    m_comMng->load(loader, QStringLiteral("commng"));
    loader.exit();
}

} // namespace NS_Brastel
