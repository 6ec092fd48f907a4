#pragma once

// The base of the panels that the MDI main window docks above and to the
// left of its workspace. Subclasses bring their contents and size hints.

#include <QFrame>

namespace NS_GvxClass {

class TToolDocking : public QFrame
{
    Q_OBJECT

public:
    explicit TToolDocking(QWidget* parent);
    ~TToolDocking() override;
};

} // namespace NS_GvxClass
