/*
 * Lets the user edit a logic condition through a clone of the caller's node, and supplies the
 * left-hand values the condition compares, each wrapping a monitored item. Each left value owns
 * its item and hands it the address of its own value holder, so the item's evaluated values land
 * there and `value()` reads the latest one. The tree view edits only the clone. Accepting
 * validates the clone and, only when it passes, moves its content into the original node.
 */
#include <bexwall/qualifydialog.h>

#include <bexwall/mntdetail.h>

#include <quillon/datadetail.h>
#include <quillon/msgbox.h>
#include <quillon/numtype.h>
#include <quillon/xmlio.h>

#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>

#include <cmath>

namespace NS_CANDriver {

namespace {

// Translates in the dialog's context, so these strings share one translation set with
// TQualifyDialog.
QString tr(char const* text)
{
    return QCoreApplication::translate("NS_CANDriver::TQualifyDialog", text);
}

} // namespace

namespace N_QualifyDialog {

void RMntVal::setMntVal(double value)
{
    m_value = value;
    // Marks that a value arrived since the last `clear()`; `isNewVal()` reports this flag.
    m_newVal = true;
}

double RMntVal::getMntVal() const
{
    return m_value;
}

void RMntVal::clear()
{
    m_value = 0.0;
    m_newVal = false;
}

TLeftVal::TLeftVal(TMntDetail* item)
    : m_item(item)
{
    // Takes ownership of the item, which is deleted in the destructor, and makes the item write
    // its values into `m_value`.
    m_item->setMntVal(&m_value);
}

TLeftVal::TLeftVal(TLeftVal const& other)
    : TValLeft()
    , m_item(other.m_item->clone())
{
    // The clone must point at this object's own `m_value`, so a copy's values never land in the
    // source's holder.
    m_item->setMntVal(&m_value);
}

TLeftVal::~TLeftVal()
{
    delete m_item;
}

QString TLeftVal::getName() const
{
    // For example, channel 0, received, gives "<text>-CAN1rx"; any direction other than received
    // reads "tx".
    return QStringLiteral("%1-CAN%2%3")
        .arg(m_item->getTextOfDisplay())
        .arg(m_item->getChannel() + 1)
        .arg(m_item->getDrct() != NS_Pandrel::CANMSG_DRCT_RX ? tr("tx") : tr("rx"));
}

bool TLeftVal::isIntType() const
{
    NS_UTLib::IDataDetail_multiplexer const* signal = m_item->getDataDetail();
    // A missing signal or an unknown number type counts as not integer.
    NS_GvxClass::TNumType const* type = signal ? NS_GvxClass::TNumType::inst(signal->getNumType()) : nullptr;
    return type && type->isIntType(nullptr);
}

double TLeftVal::value() const
{
    return m_value.getMntVal();
}

qint64 TLeftVal::value_i64() const
{
    // The default rounding mode rounds halves to the even neighbour.
    return qint64(std::nearbyint(m_value.getMntVal()));
}

NS_GvxClass::N_LogicEditor::TValLeft* TLeftVal::clone() const
{
    return new TLeftVal(*this);
}

void TLeftVal::save(NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(QStringLiteral("mnt_detail"));
    TMntDetail::saveToXml(m_item, writer);
    writer.exit();
}

bool TLeftVal::isNewVal() const
{
    return m_value.isNewVal();
}

void TLeftVal::initToDefault()
{
    m_value.clear();
}

NS_GvxClass::N_LogicEditor::TValLeft* TLeftVal::newLeftVal(NS_UTLib::TXmlLoader& loader)
{
    // Without a "mnt_detail" element, returns null and logs nothing.
    if (!loader.entry(QStringLiteral("mnt_detail"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return nullptr;
    QString reason;
    TMntDetail* item = TMntDetail::loadFrmXml(loader, &reason);
    // Leaves the element whether or not the item loaded, so entry and exit stay paired.
    loader.exit();
    if (!item) {
        qWarning().noquote() << QStringLiteral("Condition: a monitored item left out: %1").arg(reason);
        return nullptr;
    }
    return new TLeftVal(item);
}

} // namespace N_QualifyDialog

TQualifyDialog::TQualifyDialog(QList<NS_GvxClass::N_LogicEditor::TValLeft const*> const& values,
                               NS_GvxClass::N_LogicEditor::TCellLogic* node, QWidget* parent)
    : TFlessDialog(parent)
    , m_values(&values)
    , m_node(node)
    , m_copy(static_cast<NS_GvxClass::N_LogicEditor::TCellLogic*>(node->clone(nullptr)))
{
    setupUi(this);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("UIQualifyDialog"));
    setWindowTitle(tr("condition edit"));
    m_pBNUserAction->hide();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &TQualifyDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &TQualifyDialog::reject);
    // The button stays hidden until `actvUserAction()` sets an action.
    connect(m_pBNUserAction, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action(m_context, this);
    });
    m_pTVLogic->init(*m_values, m_copy);
    m_pTVLogic->header()->resizeSections(QHeaderView::ResizeToContents);
}

TQualifyDialog::~TQualifyDialog()
{
    delete m_copy;
}

void TQualifyDialog::actvUserAction(QString const& text, void* context, void (*action)(void*, QWidget*))
{
    m_context = context;
    m_action = action;
    m_pBNUserAction->setText(text);
    m_pBNUserAction->show();
}

void TQualifyDialog::accept()
{
    try {
        // A failed check throws the reason as a QString; the dialog then stays open and the node
        // stays unchanged.
        m_copy->validCheck();
    } catch (QString const& reason) {
        if (NS_UTLib::TMsgBox::s_inst)
            NS_UTLib::TMsgBox::s_inst->showErrMsg(reason, this, NS_UTLib::TMsgBox::MSG_PLAIN);
        return;
    }
    // Clears the original first, so afterwards it holds only what the clone had.
    m_node->clear();
    m_copy->transferTo(m_node);
    // The view shows the copy, now empty.
    m_pTVLogic->treeModel()->fresh();
    TFlessDialog::accept();
}

} // namespace NS_CANDriver
