#include <gvxclass/tskarray.h>

namespace NS_GvxClass {

TTskControl::~TTskControl() = default;

// Frees the list only; the elements belong to whoever appended them.
TTskArray::~TTskArray() = default;

} // namespace NS_GvxClass
