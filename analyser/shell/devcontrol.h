#pragma once

// The device control: the one object through which the analyser's shell and
// views reach the adapter and the project's CAN database. It owns the
// communication manager and the project database for the life of one work
// context and forwards to them; the observer notifications themselves come
// from the manager, in the GUI thread.
//
// A failed connect or start has been shown by the manager ("Failed to start
// communication!") when devactv returns false; the observers have then been
// told the start failed. Every owner of a registration removes it before the
// device control is destroyed. GUI thread only.

#include <QObject>
#include <QString>

class QWidget;

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {
class RObdApppack;
class TAppcanProperty_j1939tx;
class TAppcanRawpack;
class TObdListener;
} // namespace NS_Pandrel

namespace NS_CANDriver {
class RCfgData;
class TBscanBusinfoListening;
class TComMng;
class TPoolPhyvalDetail;
class TRecvObserver;
class TRecvObserver_j1939;
} // namespace NS_CANDriver

namespace NS_Brastel {

class TDevControl : public QObject
{
    Q_OBJECT

public:
    // Makes the manager (a child of this object), then the empty database.
    explicit TDevControl(QObject* parent);
    // Deletes the manager, then the database.
    ~TDevControl() override;

    // Connects, starts and tells the observers; the manager's active flag.
    bool devactv(QWidget* parent);
    // Stops (the observers are told at once), then disconnects.
    void devinav();
    void config(NS_CANDriver::RCfgData const& cfg);

    void insertRecvObserver(NS_CANDriver::TRecvObserver* observer);
    void removeRecvObserver(NS_CANDriver::TRecvObserver* observer);
    void insertRecvObserver_j1939(NS_CANDriver::TRecvObserver_j1939* observer);
    void removeRecvObserver_j1939(NS_CANDriver::TRecvObserver_j1939* observer);
    void insertBscanBusinfoListening(NS_CANDriver::TBscanBusinfoListening* listener);
    void removeBscanBusinfoListening(NS_CANDriver::TBscanBusinfoListening* listener);

    // False where the manager refuses the message as asked (see TComMng).
    bool transmit(NS_Pandrel::TAppcanRawpack const& message, NS_Pandrel::TAppcanProperty_j1939tx const& property);
    void transmit(NS_Pandrel::RObdApppack const& request, NS_Pandrel::TObdListener* listener);

    // Imports a CAN database file of any supported format into the project
    // database; its warnings are not shown here.
    void loadAutoFormat(QString const& path);
    // The project database file beside the project; failures are shown by
    // the document, the result says whether it worked.
    bool loadAsEncrypt(QString const& path, QWidget* parent);
    bool saveAsEncrypt(QString const& path, QWidget* parent);

    // The element `tag` holding the manager's element "commng". Loading
    // without the element changes nothing.
    void save(NS_UTLib::TXmlWriter& writer, QString const& tag) const;
    void load(NS_UTLib::TXmlLoader& loader, QString const& tag);

    NS_CANDriver::TPoolPhyvalDetail* poolPhyvalDetail() const { return m_pool; }
    NS_CANDriver::TComMng* comMng() const { return m_comMng; }

private:
    NS_CANDriver::TComMng* m_comMng;
    NS_CANDriver::TPoolPhyvalDetail* m_pool;
};

} // namespace NS_Brastel
