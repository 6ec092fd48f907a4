// The device-task framing layer on its own, with plain callbacks standing in
// for the transport and for the adapter.

#include <wiskett/uxframe.h>

#include <QtTest>

#include <cstring>
#include <vector>

using namespace NS_HardDriver;

using Bytes = QByteArray;

namespace {

// A transport that records every frame sent and hands out prepared reads:
// bytes, or a negative read result.
struct RLink
{
    QList<Bytes> sent;
    int sendResult = 0;
    struct RRead
    {
        Bytes bytes;
        int result; // bytes.size() unless the read fails or overstates
    };
    // Queue of prepared reads; recv consumes them front first, and once the queue is empty every
    // further read returns -1, which the framing treats as a failed read or time-out.
    QList<RRead> reads;
    int readCalls = 0;
    QList<int> attempts;
    int procCalls = 0;
    Bytes processed;
    // Stays -1 until proc runs, so a test can tell "never processed" apart from any real code
    // byte.
    int processedCode = -1;
    void* lastUser = nullptr;

    // Records the exact bytes handed to the transport and returns sendResult, so a test can make a
    // send fail by setting it non-zero.
    static int send(unsigned char const* frame, int length, void* context)
    {
        auto* self = static_cast<RLink*>(context);
        self->sent.append(Bytes(reinterpret_cast<char const*>(frame), length));
        return self->sendResult;
    }
    static int recv(unsigned char* buffer, int capacity, void* user, void* context)
    {
        auto* self = static_cast<RLink*>(context);
        ++self->readCalls;
        self->lastUser = user;
        if (self->reads.isEmpty())
            return -1;
        const RRead read = self->reads.takeFirst();
        // Copies no more than capacity bytes but still returns the prepared result, which lets a
        // row claim more bytes than the buffer holds, for example 65 against a 64-byte buffer.
        std::memcpy(buffer, read.bytes.constData(), size_t(qMin(read.bytes.size(), capacity)));
        return read.result;
    }
    static void proc(unsigned char code, unsigned char const* payload, int length, void* user, void* context)
    {
        auto* self = static_cast<RLink*>(context);
        ++self->procCalls;
        self->processedCode = code;
        self->lastUser = user;
        self->processed = Bytes(reinterpret_cast<char const*>(payload), length);
    }
    // Queues a whole frame whose reported size matches its real size.
    void answer(Bytes const& frame) { reads.append({frame, frame.size()}); }
};

// A response frame built by hand, the length field from the payload.
Bytes response(unsigned char sequence, unsigned char code, Bytes const& payload = Bytes(), unsigned char kind = 11)
{
    // The length field counts the payload plus the sequence and code bytes, so an empty payload
    // gives 2 and eight payload bytes give 10.
    const int field = payload.size() + 2;
    Bytes frame;
    // Byte 0 carries the kind in its low nibble and the low four bits of the 12-bit length field
    // in its high nibble; byte 1 holds the upper eight bits.
    frame.append(char(kind | ((field & 0x0F) << 4)));
    frame.append(char(field >> 4));
    frame.append(char(sequence));
    frame.append(char(code));
    return frame + payload;
}

// Builds a byte array from int literals, truncating each value to one byte.
Bytes bytes(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

class TestUxFrame : public QObject
{
    Q_OBJECT

    RLink m_link;
    // Re-initialised before every test function by init().
    RUxReqeust_t m_request;

    // Wraps ux_request_transmit for QByteArray payloads and returns its result unchanged, 0 on
    // success and 1 on failure.
    int transmit(unsigned char code, Bytes const& payload, EUxRspOption option, void* user = nullptr)
    {
        return ux_request_transmit(code, reinterpret_cast<unsigned char const*>(payload.constData()), payload.size(),
                                   option, user, &m_request);
    }

private slots:
    void init()
    {
        m_link = RLink();
        // Filling the request with 0xCC means any field that ux_request_initial does not set holds
        // a non-zero pattern, so tests such as the sequence check depend on initialisation alone.
        std::memset(&m_request, 0xCC, sizeof m_request);
        ux_request_initial(&RLink::send, &RLink::recv, &RLink::proc, &m_link, &m_request);
    }

    void requestFrameBytes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<Bytes>("payload");
        QTest::addColumn<bool>("wait");
        QTest::addColumn<Bytes>("frame");
        // Wait requests use kind 0xA: four payload bytes give a length field of 6, so byte 0 is
        // 0xA | 0x60 = 0x6A. The sequence starts at 0.
        QTest::newRow("connect, with response")
            << 1 << bytes({0x11, 0x22, 0x33, 0x44}) << true << bytes({0x6A, 0x00, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44});
        // No-response requests use kind 5; an empty payload gives a length field of 2, so byte 0
        // is 0x25.
        QTest::newRow("stop, empty, no response") << 3 << Bytes() << false << bytes({0x25, 0x00, 0x00, 0x03});
        QTest::newRow("empty with response") << 2 << Bytes() << true << bytes({0x2A, 0x00, 0x00, 0x02});
        const Bytes sixteen(16, '\x5A');
        // Sixteen bytes give a length field of 18 = 0x12: the low nibble 2 goes into byte 0 as
        // 0x25, and the 1 goes into byte 1.
        QTest::newRow("frame transmit, 16 bytes") << 5 << sixteen << false << bytes({0x25, 0x01, 0x00, 0x05}) + sixteen;
        const Bytes largest(UX_PAYLOAD_CAPACITY, '\x01');
        // Bytes 0xF5 0xFF encode a length field of 0xFFF, the largest value 12 bits hold, so this
        // row expects UX_PAYLOAD_CAPACITY + 2 to reach exactly that limit.
        QTest::newRow("largest payload") << 0x42 << largest << false << bytes({0xF5, 0xFF, 0x00, 0x42}) + largest;
    }

    void requestFrameBytes()
    {
        QFETCH(int, code);
        QFETCH(Bytes, payload);
        QFETCH(bool, wait);
        QFETCH(Bytes, frame);
        // A wait request needs a matching answer already queued. Otherwise recv returns -1 and the
        // transmit would fail.
        if (wait)
            m_link.answer(response(0, static_cast<unsigned char>(code)));
        QCOMPARE(transmit(static_cast<unsigned char>(code), payload, wait ? UX_RSP_WAIT : UX_RSP_NONE), 0);
        QCOMPARE(m_link.sent.size(), 1);
        QCOMPARE(m_link.sent[0], frame);
        // A request sent with UX_RSP_NONE must not touch the read or process callbacks at all.
        QCOMPARE(m_link.readCalls, wait ? 1 : 0);
        QCOMPARE(m_link.procCalls, wait ? 1 : 0);
    }

    // Every request takes the next number, also one that could not be sent
    // or was refused; after 255 comes 0.
    void sequenceWrapsAt256()
    {
        for (int i = 0; i < 300; ++i) {
            // On the fourth request the transport reports a failure; the frame is still recorded,
            // and transmit passes the failure on as 1.
            m_link.sendResult = i == 3 ? 1 : 0;
            const int expected = i == 3 ? 1 : 0;
            if (i == 7) {
                // An oversized payload is refused before anything is sent, yet the expected
                // sequence numbers below show that it still uses up number 7.
                QCOMPARE(transmit(5, Bytes(UX_PAYLOAD_CAPACITY + 1, 0), UX_RSP_NONE), 1);
                continue;
            }
            QCOMPARE(transmit(5, Bytes(1, char(i)), UX_RSP_NONE), expected);
        }
        // 300 requests minus the one refused without a send.
        QCOMPARE(m_link.sent.size(), 299);
        for (int i = 0, n = 0; i < 300; ++i) {
            if (i == 7)
                continue;
            // Byte 2 of each frame is the sequence number. Masking i with 0xFF checks the wrap, so
            // request 256 carries 0.
            QCOMPARE(int(std::uint8_t(m_link.sent[n][2])), i & 0xFF);
            ++n;
        }
    }

    void responseChecks_data()
    {
        QTest::addColumn<QList<Bytes>>("reads");
        QTest::addColumn<QList<int>>("results");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<Bytes>("payload"); // what the process callback got
        QTest::addColumn<int>("readCalls");
        // Eight payload bytes give a length field of 10, making each valid response 12 bytes long.
        const Bytes data = bytes({1, 2, 3, 4, 5, 6, 7, 8});
        auto row = [](char const* name, QList<Bytes> reads, QList<int> results, int outcome, Bytes payload,
                      int readCalls) { QTest::newRow(name) << reads << results << outcome << payload << readCalls; };
        // The request under test is number 4 with code 0x21.
        row("valid", {response(4, 0x21, data)}, {-2}, 0, data, 1);
        row("header only", {response(4, 0x21)}, {-2}, 0, Bytes(), 1);
        // A 60-byte payload makes a 64-byte frame, which the "read reports more than the capacity"
        // row shows to be the receive buffer's size; 61 bytes in the next row no longer fit.
        row("largest read", {response(4, 0x21, Bytes(60, 'x'))}, {-2}, 0, Bytes(60, 'x'), 1);
        // An empty read reported as -1 stands for a failed transport read.
        row("read fails", {Bytes()}, {-1}, 1, Bytes(), 1);
        row("three bytes", {response(4, 0x21).left(3)}, {-2}, 1, Bytes(), 1);
        row("longer than the buffer", {response(4, 0x21, Bytes(61, 'x'))}, {-2}, 1, Bytes(), 1);
        // The bytes are a valid frame, but the reported count of 65 exceeds the 64-byte capacity,
        // and that alone makes the request fail.
        row("read reports more than the capacity", {response(4, 0x21, data)}, {65}, 1, Bytes(), 1);
        Bytes badLength = response(4, 0x21, data);
        // XOR with 0x10 flips the lowest bit of the length field, turning 10 into 11, so the field
        // no longer matches the 12 bytes received.
        badLength[0] = char(badLength[0] ^ 0x10);
        row("wrong length field", {badLength}, {-2}, 1, Bytes(), 1);
        // Cutting the frame to 9 bytes leaves a header that still declares a length field of 10,
        // which needs 12 bytes.
        row("length field of a longer frame", {response(4, 0x21, data).left(9)}, {-2}, 1, Bytes(), 1);
        // A frame of request kind 10 is not accepted as an answer, even with the right number and
        // code.
        row("request kind", {response(4, 0x21, data, 10)}, {-2}, 1, Bytes(), 1);
        row("kind 5", {response(4, 0x21, data, 5)}, {-2}, 1, Bytes(), 1);
        row("wrong code", {response(4, 0x22, data)}, {-2}, 1, Bytes(), 1);
        // A frame numbered below the current request is dropped and read past, whatever its code
        // or payload; only the next frame is passed to proc.
        row("late answer, then the answer", {response(3, 0x21, bytes({9})), response(4, 0x21, data)}, {-2, -2}, 0, data,
            2);
        row("several late answers",
            {response(1, 0x05), response(2, 0x01, bytes({7})), response(3, 0x21), response(4, 0x21, data)},
            {-2, -2, -2, -2}, 0, data, 4);
        // After the late answer, the second read finds the queue empty and returns -1, so the wait
        // fails after two reads.
        row("late answer, then time-out", {response(3, 0x21)}, {-2}, 1, Bytes(), 2);
        row("late answer, then a bad frame", {response(3, 0x21), response(4, 0x21, data, 10)}, {-2, -2}, 1, Bytes(), 2);
        // A frame with the current number but the wrong code ends the wait at once, so the correct
        // frame queued behind it is never read.
        row("right number, wrong code, nothing more read", {response(4, 0x20), response(4, 0x21)}, {-2, -2}, 1, Bytes(),
            1);
    }

    void responseChecks()
    {
        QFETCH(QList<Bytes>, reads);
        QFETCH(QList<int>, results);
        QFETCH(int, outcome);
        QFETCH(Bytes, payload);
        QFETCH(int, readCalls);
        // Four unanswered requests use numbers 0 to 3, so the request under test is number 4,
        // matching the rows.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(transmit(5, Bytes(), UX_RSP_NONE), 0);
        for (int i = 0; i < reads.size(); ++i)
            m_link.reads.append({reads[i], results[i] == -2 ? reads[i].size() : results[i]});
        int user = 0;
        QCOMPARE(transmit(0x21, bytes({0xAA}), UX_RSP_WAIT, &user), outcome);
        QCOMPARE(m_link.readCalls, readCalls);
        // The user pointer given to transmit must reach the receive callback unchanged.
        QCOMPARE(m_link.lastUser, static_cast<void*>(&user));
        QCOMPARE(m_link.procCalls, outcome == 0 ? 1 : 0);
        if (outcome == 0) {
            QCOMPARE(m_link.processedCode, 0x21);
            QCOMPARE(m_link.processed, payload);
        }
    }

    // The receive callback learns whether it reads the first frame of a
    // request or a repeat after a late answer.
    void readAttemptsAreCounted()
    {
        struct RCounting
        {
            QList<int> attempts;
            RUxReqeust_t* request;
        } counting;
        counting.request = &m_request;
        // Replaces the context and callbacks that init installed, so that the receive callback can
        // read rxAttempt from the request itself.
        m_request.context = &counting;
        m_request.send = [](unsigned char const*, int, void*) { return 0; };
        // With a null process callback, a wait request still succeeds once a matching frame
        // arrives.
        m_request.proc = nullptr;
        m_request.recv = [](unsigned char* buffer, int, void*, void* context) {
            auto* self = static_cast<RCounting*>(context);
            self->attempts.append(self->request->rxAttempt);
            // The first two reads return number 9 for request 0; they are read past as late
            // answers, and the third read, carrying number 0, ends the wait. rxAttempt counts the
            // reads within one request.
            const Bytes frame = response(self->attempts.size() < 3 ? 9 : 0, 1);
            std::memcpy(buffer, frame.constData(), size_t(frame.size()));
            return int(frame.size());
        };
        QCOMPARE(transmit(1, Bytes(), UX_RSP_WAIT), 0);
        QCOMPARE(counting.attempts, QList<int>({0, 1, 2}));
        m_request.recv = [](unsigned char* buffer, int, void*, void* context) {
            auto* self = static_cast<RCounting*>(context);
            self->attempts.append(self->request->rxAttempt);
            const Bytes frame = response(1, 1);
            std::memcpy(buffer, frame.constData(), size_t(frame.size()));
            return int(frame.size());
        };
        counting.attempts.clear();
        // The second request is number 1, and its answer matches on the first read, so rxAttempt
        // starts again at 0.
        QCOMPARE(transmit(1, Bytes(), UX_RSP_WAIT), 0);
        QCOMPARE(counting.attempts, QList<int>({0}));
    }

    // Nothing is copied past the frame buffer, and no length field is
    // written that 12 bits cannot hold.
    void oversizedOrInvalidRequestsAreRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("nullPayload");
        QTest::newRow("one byte past the buffer") << UX_PAYLOAD_CAPACITY + 1 << false;
        QTest::newRow("far past the buffer") << 100000 << false;
        QTest::newRow("negative length") << -1 << false;
        // A non-zero length with a null payload pointer is refused like an oversized length.
        QTest::newRow("no payload for a length") << 3 << true;
    }

    void oversizedOrInvalidRequestsAreRefused()
    {
        QFETCH(int, length);
        QFETCH(bool, nullPayload);
        // Allocates a zero-length buffer for negative lengths, so the payload pointer is never
        // given more storage than the test declares.
        std::vector<unsigned char> payload(size_t(qMax(length, 0)), 0x77);
        QCOMPARE(
            ux_request_transmit(5, nullPayload ? nullptr : payload.data(), length, UX_RSP_WAIT, nullptr, &m_request),
            1);
        QVERIFY(m_link.sent.isEmpty());
        QCOMPARE(m_link.readCalls, 0);
        // A refused request still advances the sequence from 0 to 1, as it does in
        // sequenceWrapsAt256.
        QCOMPARE(int(m_request.sequence), 1);
    }

    void missingCallbacksFail()
    {
        // Without a send callback every request fails.
        ux_request_initial(nullptr, &RLink::recv, &RLink::proc, &m_link, &m_request);
        QCOMPARE(transmit(5, Bytes(), UX_RSP_NONE), 1);
        ux_request_initial(&RLink::send, nullptr, &RLink::proc, &m_link, &m_request);
        QCOMPARE(transmit(1, Bytes(), UX_RSP_WAIT), 1);
        // Without a receive callback only wait requests fail; a no-response request needs only
        // send.
        QCOMPARE(transmit(5, Bytes(), UX_RSP_NONE), 0);
    }
};

// The adapter's side: one handler behind the mirror of the framing.
class TestUxClient : public QObject
{
    Q_OBJECT

    struct RDevice
    {
        QList<Bytes> sent;
        int answerLength = 0;
        int handled = 0;
        int code = -1;
        Bytes request;
    } m_device;
    RUxClient_t m_client;

    // Records the request and writes answerLength bytes 0xB0, 0xB1, and so on into answer, never
    // more than UX_PAYLOAD_CAPACITY. The return value may still be negative or exceed the
    // capacity, so the client's checks on it can be tested.
    static int handler(unsigned char code, unsigned char const* payload, int length, unsigned char* answer,
                       void* context)
    {
        auto* self = static_cast<RDevice*>(context);
        ++self->handled;
        self->code = code;
        self->request = Bytes(reinterpret_cast<char const*>(payload), length);
        for (int i = 0; i < self->answerLength && i < UX_PAYLOAD_CAPACITY; ++i)
            answer[i] = static_cast<unsigned char>(0xB0 + i);
        return self->answerLength;
    }
    static int send(unsigned char const* frame, int length, void* context)
    {
        static_cast<RDevice*>(context)->sent.append(Bytes(reinterpret_cast<char const*>(frame), length));
        return 0;
    }
    void receive(Bytes const& frame)
    {
        ux_client_receive(reinterpret_cast<unsigned char const*>(frame.constData()), frame.size(), &m_client);
    }

private slots:
    void init()
    {
        m_device = RDevice();
        ux_client_initial(&handler, &send, &m_device, &m_client);
    }

    void answers_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<int>("answerLength");
        QTest::addColumn<Bytes>("response");
        // Request kind 0xA with length field 3 carries one payload byte. The answer is sent as
        // kind 0xB with the same sequence 7 and code 4, and a length field of 2 + 2 = 4, giving
        // 0x4B.
        QTest::newRow("with response, answer of 2")
            << bytes({0x3A, 0x00, 0x07, 0x04, 0x01}) << 2 << bytes({0x4B, 0x00, 0x07, 0x04, 0xB0, 0xB1});
        // A kind 5 request, which expects no response, is still answered with a kind 0xB frame.
        QTest::newRow("without response, answered as well")
            << bytes({0x25, 0x00, 0xFF, 0x03}) << 0 << bytes({0x2B, 0x00, 0xFF, 0x03});
        Bytes answer;
        for (int i = 0; i < 30; ++i)
            answer.append(char(0xB0 + i));
        // 30 answer bytes give a length field of 32 = 0x20: the low nibble 0 gives byte 0 the
        // value 0x0B, and byte 1 is 0x02.
        QTest::newRow("answer of 30, length field over two bytes")
            << bytes({0x2A, 0x00, 0x01, 0x01}) << 30 << bytes({0x0B, 0x02, 0x01, 0x01}) + answer;
    }

    void answers()
    {
        QFETCH(Bytes, request);
        QFETCH(int, answerLength);
        QFETCH(Bytes, response);
        m_device.answerLength = answerLength;
        receive(request);
        QCOMPARE(m_device.handled, 1);
        // The handler receives byte 3 as the code and everything after the four header bytes as
        // its payload.
        QCOMPARE(m_device.code, int(std::uint8_t(request[3])));
        QCOMPARE(m_device.request, request.mid(4));
        QCOMPARE(m_device.sent, QList<Bytes>({response}));
    }

    void ignored_data()
    {
        QTest::addColumn<Bytes>("request");
        QTest::addColumn<int>("answerLength");
        QTest::addColumn<int>("handled");
        QTest::newRow("three bytes") << bytes({0x2A, 0x00, 0x01}) << 0 << 0;
        // A length field of 3 declares one payload byte, but the frame ends after the header.
        QTest::newRow("length field too long") << bytes({0x3A, 0x00, 0x01, 0x01}) << 0 << 0;
        // Frames of response kind 0xB or of kind 0 are dropped before the handler runs.
        QTest::newRow("response kind") << bytes({0x2B, 0x00, 0x01, 0x01}) << 0 << 0;
        QTest::newRow("unknown kind") << bytes({0x20, 0x00, 0x01, 0x01}) << 0 << 0;
        // The handler runs but returns -1, and the client then sends nothing.
        QTest::newRow("handler declines") << bytes({0x2A, 0x00, 0x01, 0x01}) << -1 << 1;
        // An answer length larger than the payload capacity is not sent, although the handler has
        // already run.
        QTest::newRow("answer longer than the buffer")
            << bytes({0x2A, 0x00, 0x01, 0x01}) << UX_PAYLOAD_CAPACITY + 1 << 1;
    }

    void ignored()
    {
        QFETCH(Bytes, request);
        QFETCH(int, answerLength);
        QFETCH(int, handled);
        m_device.answerLength = answerLength;
        receive(request);
        QCOMPARE(m_device.handled, handled);
        QVERIFY(m_device.sent.isEmpty());
    }

    // The host's request through the mirror and back.
    void roundTrip()
    {
        // Connects a host-side request directly to the client: sending a request frame calls
        // ux_client_receive, and reading takes the frame the client has sent back.
        struct RPair
        {
            RUxClient_t* client;
            Bytes pending;
        } pair{&m_client, Bytes()};
        m_client.context = &m_device;
        RUxReqeust_t request;
        std::memset(&request, 0, sizeof request);
        ux_request_initial(
            [](unsigned char const* frame, int length, void* context) {
                auto* self = static_cast<RPair*>(context);
                ux_client_receive(frame, length, self->client);
                return 0;
            },
            [](unsigned char* buffer, int capacity, void*, void* context) {
                auto* self = static_cast<RPair*>(context);
                auto* device = static_cast<RDevice*>(self->client->context);
                // Returns -1, a failed read, when the client has answered nothing or its answer
                // would not fit the buffer.
                if (device->sent.isEmpty() || device->sent.first().size() > capacity)
                    return -1;
                const Bytes frame = device->sent.takeFirst();
                std::memcpy(buffer, frame.constData(), size_t(frame.size()));
                return int(frame.size());
            },
            [](unsigned char, unsigned char const* payload, int length, void* user, void*) {
                *static_cast<Bytes*>(user) = Bytes(reinterpret_cast<char const*>(payload), length);
            },
            &pair, &request);
        m_device.answerLength = 8;
        Bytes answer;
        const unsigned char payload[4] = {1, 2, 3, 4};
        // The whole exchange is synchronous. The client answers inside the send callback, so the
        // answer is already queued when transmit begins reading, and the process callback copies
        // the eight bytes into answer through the user pointer.
        QCOMPARE(ux_request_transmit(1, payload, 4, UX_RSP_WAIT, &answer, &request), 0);
        QCOMPARE(answer, bytes({0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7}));
        QCOMPARE(m_device.request, bytes({1, 2, 3, 4}));
    }
};

// Runs both test classes in turn, each in its own scope, and ORs their results so that the process
// exits non-zero if either class had failures.
int main(int argc, char** argv)
{
    int status = 0;
    {
        TestUxFrame test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestUxClient test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_uxframe.moc"
