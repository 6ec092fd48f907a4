/*
 * Adds nothing to QTimer beyond a parented constructor and a default destructor.
 */
#include <gvxclass/timer.h>

namespace NS_GvxClass {

TTimer::TTimer(QObject* parent)
    : QTimer(parent)
{
}

TTimer::~TTimer() = default;

} // namespace NS_GvxClass
