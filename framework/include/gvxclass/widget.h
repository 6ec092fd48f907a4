#pragma once

// A plain widget under the framework's name, for the pages and panels of
// the forms that style sheets address by class.

#include <QWidget>

namespace NS_GvxClass {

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
