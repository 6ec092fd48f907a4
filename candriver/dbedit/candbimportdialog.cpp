/*
 * Reports the import options ticked in the dialog: whether to load message ids, enumerations and
 * units, and whether to leave out enumerations of the same name. Each answer is true only for a
 * checked box.
 */
#include <bexwall/candbimportdialog.h>

namespace NS_CANDriver {

TCANdbImportDialog::TCANdbImportDialog(QWidget* parent)
    : TFlessDialog(parent)
{
    setupUi(this);
    // The exclude choice only matters when enumerations are loaded; it keeps
    // its check while disabled.
    connect(m_pBNLoadEumProperty, &QCheckBox::stateChanged, this,
            [this](int state) { m_pBNExcludeEnumOfCsameName->setEnabled(state == Qt::Checked); });
}

TCANdbImportDialog::~TCANdbImportDialog() = default;

bool TCANdbImportDialog::shouldLoadCANdataID() const
{
    return m_pBNLoadCANdataID->checkState() == Qt::Checked;
}

bool TCANdbImportDialog::shouldLoadEnumProperty(bool* exclude) const
{
    // A null pointer skips the exclude answer, which is read even while its box is disabled.
    if (exclude)
        *exclude = m_pBNExcludeEnumOfCsameName->checkState() == Qt::Checked;
    return m_pBNLoadEumProperty->checkState() == Qt::Checked;
}

bool TCANdbImportDialog::shouldLoadUnit() const
{
    return m_pBNLoadUnit->checkState() == Qt::Checked;
}

} // namespace NS_CANDriver
