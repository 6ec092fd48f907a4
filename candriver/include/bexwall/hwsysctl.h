#pragma once

// Maintenance of one adapter outside the communication manager: a driver of
// its own for a hardware type, connect, device tasks and the three on-chip
// memory operations (write RAM, program flash in CRC-checked packages, read
// memory). Every operation runs in, and blocks, the caller's thread; one
// object is used from one thread at a time. Failures are reported by the
// result only: false, or an empty vector for a read.

#include <bexwall/bexwall_global.h>

#include <pandrel/bscanrawrecord.h>

#include <QByteArray>
#include <QObject>
#include <QVector>

namespace NS_Pandrel {
class TUxTsk;
}

namespace NS_CANDriver {

class TDrvImpl;

class BEXWALL_EXPORT THwsysctl : public QObject
{
    Q_OBJECT

public:
    THwsysctl(int hwType, QObject* parent = nullptr);
    ~THwsysctl() override;

    bool devcnnt();
    // Runs the task and waits; on success a task with response holds it.
    bool newUxTskDoblocked(NS_Pandrel::TUxTsk* task);
    void newUxTskUnblocked(NS_Pandrel::TUxTsk const& task);
    // `data` into memory area `area` from `address`, 32 bytes per task.
    bool fillOnchipMemoryA(QByteArray const& data, int area, unsigned int address);
    // The image into flash from `address`, in packages of the adapter's
    // package length, each checked against the CRC-16 the adapter answers.
    bool writeOnchipFlash(QVector<unsigned char> const& image, unsigned int address);
    QVector<unsigned char> uploadOnchipMemory(unsigned int address, unsigned int length);

private:
    TDrvImpl* m_drvImpl;
    NS_Pandrel::RBscanRawrecord m_recorded;
    int m_hwType;
};

} // namespace NS_CANDriver
