/*
 * Builds the bit-rate detection dialog in code: a heading sits over the detection panel in one
 * vertical layout, and the panel takes the extra height. The panel is initialised with the
 * hardware type last, once the layout exists.
 */
#include "views/brvaldetectdialog.h"

#include <bexwall/brvaldetect.h>

#include <QCoreApplication>
#include <QVBoxLayout>

namespace NS_Brastel {

TBrvalDetectDialog::TBrvalDetectDialog(unsigned int hwType, QWidget* parent)
    : NS_GvxClass::TFlessDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("UIBrvalDetectDialog"));
    resize(496, 287);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(4, 4, 4, 8);
    widget = new NS_GvxClass::TFlessTextheading(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);
    m_pBrvalDetectControl = new NS_CANDriver::TBrvalDetectControl(this);
    m_pBrvalDetectControl->setObjectName(QStringLiteral("m_pBrvalDetectControl"));
    m_pBrvalDetectControl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    verticalLayout->addWidget(m_pBrvalDetectControl);
    setWindowTitle(QCoreApplication::translate("UIBrvalDetectDialog", "Form"));
    QMetaObject::connectSlotsByName(this);
    // This translated title replaces the placeholder set just before it.
    setWindowTitle(tr("can brval auto detected"));
    m_pBrvalDetectControl->initial(int(hwType));
}

TBrvalDetectDialog::~TBrvalDetectDialog() = default;

} // namespace NS_Brastel
