#pragma once

namespace NS_Pandrel {

class RBscanBusinfoChannel;

// The eight bytes of the summary layout of one channel's statistics, shared
// by the frame record and the application-level message built from them.
void encodeBusinfoSummary(RBscanBusinfoChannel const& info, unsigned char* out8);

} // namespace NS_Pandrel
