/*
 * Edits how a value is displayed: automatic, decimal, hex, ASCII, PCODE, enumeration, or a kind
 * the list lacks, which is kept as a clone. The constructor maps the given display to a list
 * position, and getResult turns the chosen position back into a new display, or null for
 * automatic. The enumeration editor and the grouping buttons are enabled only for ENUM.
 */
#include <bexwall/dispeditdialog.h>

#include <bexwall/enumeditcontrol.h>
#include <bexwall/enumoneseldialog.h>

#include "dbedit_p.h"

#include <QVBoxLayout>

namespace NS_CANDriver {

namespace {

// Display kinds of the choices that are not automatic.
enum EDispKind : int {
    // Values are the kinds getDispType reports; AUTO carries KIND_DEC too, so only the position
    // tells it apart from DEC.
    KIND_DEC = 0,
    KIND_HEX = 1,
    KIND_ENUM = 3,
    KIND_ASCII = 7,
    KIND_PCODE = 8,
};

constexpr int kAutoPosition = 0;
// The choice that stands for a display the list does not offer.
constexpr int kKeptPosition = 6;

} // namespace

TDispEditDialog::TDispEditDialog(NS_UTLib::TTextDisplay* display, QString const& name,
                                 NS_GvxClass::TEnumGrouping const* grouping, QWidget* parent)
    : TFlessDialog(parent)
    , m_grouping(grouping)
    , m_editor(new TEnumEditControl)
    , m_property(new NS_UTLib::N_TextDisplay::REnumProperty)
{
    setupUi(this);
    if (!name.isEmpty())
        setWindowTitle(QStringLiteral("%1 --- %2").arg(windowTitle(), name));
    auto* layout = new QVBoxLayout(m_group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);

    m_pCBDispType->addItem(tr("AUTO"), KIND_DEC);
    m_pCBDispType->addItem(tr("DEC"), KIND_DEC);
    m_pCBDispType->addItem(tr("HEX"), KIND_HEX);
    m_pCBDispType->addItem(tr("ASCII"), KIND_ASCII);
    m_pCBDispType->addItem(tr("PCODE"), KIND_PCODE);
    m_pCBDispType->addItem(tr("ENUM"), KIND_ENUM);

    connect(m_pBNLoadFromEnumGrouping, &QPushButton::clicked, this, &TDispEditDialog::slotLoadEnumProperty);
    connect(m_pBNCsavToEnumGrouping, &QPushButton::clicked, this, &TDispEditDialog::slotCsavEnumProperty);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TDispEditDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TDispEditDialog::reject);

    // Positions: AUTO 0, DEC 1, HEX 2, ASCII 3, PCODE 4, ENUM 5, a kept display 6.
    int position = kAutoPosition;
    if (display) {
        int const kind = display->getDispType();
        if (kind == KIND_ENUM)
            *m_property = static_cast<NS_UTLib::TTextDisplay_enum const*>(display)->getEnumProperty();
        // "AUTO" means no display at all: a decimal one is "DEC".
        position = m_pCBDispType->findData(kind);
        // A decimal display, kind 0, first matches AUTO at 0 and moves to DEC at 1; an ENUM
        // display, kind 3, lands at 5.
        if (position == kAutoPosition)
            position = kAutoPosition + 1;
        // A kind the list lacks, such as 2, gives -1: the display is cloned and added under its
        // own description.
        if (position < 0) {
            m_kept.reset(display->clone());
            m_pCBDispType->addItem(display->getDesc(), kind);
            position = kKeptPosition;
        }
    }
    m_editor->initial(*m_property);
    m_pCBDispType->setCurrentIndex(position);
    // Connected after the index is set, so the enabled state is set once by hand below.
    connect(m_pCBDispType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TDispEditDialog::slotTypeChanged);
    slotTypeChanged(position);
}

TDispEditDialog::~TDispEditDialog()
{
    // The layout reparents m_editor to m_group, so only m_property is deleted here.
    delete m_property;
}

NS_UTLib::TTextDisplay* TDispEditDialog::getResult() const
{
    int const position = m_pCBDispType->currentIndex();
    if (position == kAutoPosition)
        return nullptr;
    // Each call clones again, so m_kept stays with the dialog and the result belongs to the
    // caller.
    if (m_kept && position == kKeptPosition)
        return m_kept->clone();
    switch (m_pCBDispType->itemData(position).toInt()) {
    case KIND_DEC: return new NS_UTLib::TTextDisplay_dec;
    case KIND_HEX: return new NS_UTLib::TTextDisplay_hex_val;
    case KIND_ASCII: return new NS_UTLib::TTextDisplay_ascii;
    case KIND_PCODE: return new NS_UTLib::TTextDisplay_PCODE;
    default: break;
    }
    // Only ENUM gets here; the editor's entries are written into m_property before the display
    // copies it.
    m_editor->accept(m_property);
    return new NS_UTLib::TTextDisplay_enum(*m_property);
}

void TDispEditDialog::setEnumUIEnabled(bool enabled)
{
    m_editor->setEnabled(enabled);
    // The grouping buttons also need a grouping.
    m_pBNLoadFromEnumGrouping->setEnabled(enabled && m_grouping);
    m_pBNCsavToEnumGrouping->setEnabled(enabled && m_grouping);
}

void TDispEditDialog::slotTypeChanged(int position)
{
    setEnumUIEnabled(m_pCBDispType->itemData(position).toInt() == KIND_ENUM);
}

void TDispEditDialog::slotLoadEnumProperty()
{
    TEnumOneselDialog choice(m_grouping, this);
    if (choice.exec() == QDialog::Accepted && choice.result())
        m_editor->syncTo(*choice.result());
}

void TDispEditDialog::slotCsavEnumProperty()
{
    NS_UTLib::N_TextDisplay::REnumProperty property;
    m_editor->accept(&property);
    // An empty property is refused; otherwise the request is emitted to whatever is connected.
    if (property.isEmpty()) {
        showPlainError(tr("enum items has no any content!"), this);
        return;
    }
    emit sgnlAddEnumPropertyRequest(property);
}

void TDispEditDialog::accept()
{
    TFlessDialog::accept();
}

} // namespace NS_CANDriver
