#pragma once

// A plain widget under the framework's name, for the pages and panels of
// the forms that style sheets address by class; and the scroll area a view
// shows its panels in.

#include <QScrollArea>
#include <QWidget>

namespace NS_GvxClass {

// `content` in a frameless scroll area that sizes it to the room there: in
// a window smaller than the panels need, they scroll instead of being
// squeezed or cut; in a larger one nothing scrolls.
QScrollArea* makeScrolledPanel(QWidget* content, QWidget* parent = nullptr);

class TWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TWidget(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }
};

} // namespace NS_GvxClass
