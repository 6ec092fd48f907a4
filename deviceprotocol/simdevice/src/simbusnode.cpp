/*
 * Supplies TSimBusNode's defaulted destructor as an out-of-line definition and nothing else.
 */
#include <wiskettsim/simbusnode.h>

namespace NS_HardDriver {

TSimBusNode::~TSimBusNode() = default;

} // namespace NS_HardDriver
