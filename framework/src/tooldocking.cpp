/*
 * A plain frame created with the given parent and empty window flags.
 */
#include <gvxclass/tooldocking.h>

namespace NS_GvxClass {

TToolDocking::TToolDocking(QWidget* parent)
    : QFrame(parent, Qt::WindowFlags())
{
}

TToolDocking::~TToolDocking() = default;

} // namespace NS_GvxClass
