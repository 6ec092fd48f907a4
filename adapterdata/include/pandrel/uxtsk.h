#pragma once

// Device tasks: one request/response exchange with the adapter over its bulk
// pipes. A task is built where it is needed (device control, firmware and
// filter dialogs), travels to the driver thread through a queued or
// blocking-queued signal, and the device protocol library frames it, sends it
// and, when an answer is wanted, stores the answer's payload back into the
// same record. How a task looks on the wire belongs to the device protocol
// library; the task codes are chosen by the callers.

#include <pandrel/pandrel_global.h>

#include <QMetaType>
#include <QVector>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_Pandrel {

class PANDREL_EXPORT TUxTsk
{
public:
    TUxTsk();
    // A task without request bytes.
    TUxTsk(quint8 code, bool needResponse);
    // The request shares the caller's vector until either side writes it.
    TUxTsk(quint8 code, QVector<unsigned char> const& request, bool needResponse);
    TUxTsk(TUxTsk const& other);
    TUxTsk& operator=(TUxTsk const& other);
    ~TUxTsk();

    bool needResponse;               // the adapter must answer; the answer is checked and stored
    quint8 code;                     // task byte of the request
    QVector<unsigned char> request;  // payload sent after the frame header
    QVector<unsigned char> response; // payload of a valid answer; empty before
    qint32 aux;                      // response wait in seconds, 0 (the transport's default) after every constructor
};

// A code with bytes, exported for host-side requests.
class PANDREL_EXPORT THstRequest
{
public:
    THstRequest();
    explicit THstRequest(quint8 code);
    THstRequest(quint8 code, QVector<unsigned char> const& bytes);
    THstRequest(THstRequest const& other);
    THstRequest& operator=(THstRequest const& other);
    ~THstRequest();

    quint8 code;
    QVector<unsigned char> bytes;
};

// Real-time refresh option: a period kept between 5 and 1000 when loaded.
class PANDREL_EXPORT TRTOption
{
public:
    static constexpr quint32 MinPeriod = 5;
    static constexpr quint32 MaxPeriod = 1000;

    TRTOption();
    TRTOption(TRTOption const& other);
    TRTOption& operator=(TRTOption const& other);

    // The element "rtopt" with the attribute "rst_period".
    void save(NS_UTLib::TXmlWriter& writer) const;
    // Reads "rtopt" when present (a missing period reads as the minimum);
    // without the element the period keeps its value.
    void load(NS_UTLib::TXmlLoader& loader);

    quint32 period;
};

} // namespace NS_Pandrel

Q_DECLARE_METATYPE(NS_Pandrel::TUxTsk)
