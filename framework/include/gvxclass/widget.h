#pragma once

// A plain widget under the framework's name, for the pages and panels of
// the forms that style sheets address by class; and the scroll area a view
// shows its panels in.

#include <QScrollArea>
#include <QWidget>

namespace NS_GvxClass {

// `content` in a frameless scroll area that sizes it to the room there: in
// a window smaller than the panels need, they scroll instead of being
// squeezed or cut; in a larger one nothing scrolls. The wheel scrolls the
// panel also where it passes over a field of it (a combo box, a spin box, a
// slider, also one the panel gets later): a field takes the wheel only while
// it has the focus the user gave it (a click, Tab or a shortcut), and the
// wheel gives it none. Lists, tables and other scroll areas on the panel
// keep their own wheel. The scroll area takes no focus: Tab goes from field
// to field.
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
