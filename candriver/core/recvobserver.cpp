/*
 * Gives the observer interfaces empty default bodies, so a receiver overrides only the
 * notifications it needs; each hook here ignores its arguments and returns, and the destructors
 * are defaulted.
 */
#include <bexwall/recvobserver.h>

namespace NS_CANDriver {

TRecvObserver::~TRecvObserver() = default;

// Adds nothing to the list of messages.
void TRecvObserver::verifyHwFunction(NS_UTLib::THwFixinfo const&, QStringList&) {}

void TRecvObserver::joinRecv() {}

void TRecvObserver::tmntForInitFailed() {}

void TRecvObserver::retvRecv(NS_Pandrel::TBscanRawpack const&) {}

void TRecvObserver::retvRecv(NS_Pandrel::RCANCstsEvent const&, NS_Pandrel::TBscanRawpack const&) {}

void TRecvObserver::retvRecv(NS_Pandrel::RBscanErrpack const&, NS_Pandrel::TBscanRawpack const&) {}

void TRecvObserver::retvRecv(NS_Pandrel::RUsartRxpack const&) {}

TRecvObserver_j1939::~TRecvObserver_j1939() = default;

void TRecvObserver_j1939::joinRecv() {}

void TRecvObserver_j1939::tmntForInitFailed() {}

TBscanBusinfoListening::~TBscanBusinfoListening() = default;

TWorkPhsingListening::~TWorkPhsingListening() = default;

} // namespace NS_CANDriver
