#include "resources_p.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initGvxClassResources()
{
    Q_INIT_RESOURCE(GvxClass);
    Q_INIT_RESOURCE(GvxStyle);
}

namespace NS_GvxClass {

void initFrameworkResources()
{
    initGvxClassResources();
}

} // namespace NS_GvxClass
