#include <gvxclass/widget.h>

#include <QScrollArea>

namespace NS_GvxClass {

QScrollArea* makeScrolledPanel(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    return area;
}

} // namespace NS_GvxClass
