/*
 * Builds the left-side column of picture buttons inside a borderless, vertically scrolling area.
 * Each button dispatches its fixed command id through gvx_dispatch_message when clicked. The
 * constructor wires up every button, hides it together with its label, and records the pair under
 * the command id. showView later reveals the pair for an id and asks for a new layout. The size
 * hints let the docking shrink to the column's width plus a vertical scroll bar.
 */
#include "shell/leftdocking.h"

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <quillon/imgconvert.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace NS_Brastel {

namespace {

// One row of the table in the constructor: the button, its caption, the base name of its QRC
// images and the command id it dispatches.
struct RButton
{
    NS_GvxClass::TPixmapPushButton* button;
    QLabel* label;
    char const* pixmap;
    unsigned int cmdID;
};

} // namespace

TLeftToolDocking::TLeftToolDocking(QWidget* parent)
    : NS_GvxClass::TToolDocking(parent)
    , m_pScroll(new QScrollArea(this))
    , m_pColumn(new QWidget)
{
    setupUi(m_pColumn);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A resizable widget is stretched to the viewport's width, and a vertical bar appears only
    // when the column needs more height than the viewport has.
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setWidget(m_pColumn);
    // The docking's own background shows through.
    m_pScroll->viewport()->setAutoFillBackground(false);
    m_pColumn->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pScroll);
    // The ids do not follow the order of the column.
    const RButton buttons[] = {
        {m_pBNPhyval, label_phyval, "id_view", 10110},    {m_pBNFlwView, label_flwview, "flw_view", 10112},
        {m_pBNLumacet, label_lumacet, "osc_view", 10116}, {m_pBNTransmit, label_transmit, "trst_view", 10114},
        {m_pBNCANdb, label_candb, "using", 10120},        {m_pBNUtility, label_utility, "tool", 10122},
        {m_pBNOptVal, label_optval, "config", 10118},     {m_pBNOBDClient, label_obdclient, "obd", 10900},
    };
    for (RButton const& entry : buttons) {
        const QString base = QString::fromLatin1(entry.pixmap);
        // For the base "flw_view", the active image is "flw_view_black" and the inactive one is
        // "flw_view_black_dis".
        entry.button->setPixmapActvNormal(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black")));
        entry.button->setPixmapInavUnify(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black_dis")));
        entry.button->setBackground(Qt::transparent);
        entry.button->setHighlight(NS_GvxClass::TApplication::unifyColorOfHighlight());
        // The id is copied into the lambda so the connection does not refer to the table, which
        // goes out of scope when the constructor returns.
        const unsigned int cmdID = entry.cmdID;
        connect(entry.button, &NS_GvxClass::TPixmapPushButton::clicked, this,
                [cmdID] { NS_GvxClass::gvx_dispatch_message(cmdID, true); });
        // Every button starts hidden; the main window shows those of the
        // views it opens (showView).
        entry.button->setVisible(false);
        entry.label->setVisible(false);
        // An id that appeared twice would keep only its last pair; showView looks entries up by
        // this key.
        m_entries.insert(cmdID, {entry.button, entry.label});
    }
}

void TLeftToolDocking::showView(unsigned int cmdID)
{
    auto const it = m_entries.constFind(cmdID);
    // An id with no button in the table is ignored.
    if (it == m_entries.constEnd())
        return;
    it->first->setVisible(true);
    it->second->setVisible(true);
    // The column may have grown wider.
    updateGeometry();
}

TLeftToolDocking::~TLeftToolDocking() = default;

QSize TLeftToolDocking::sizeHint() const
{
    // The preferred size is fixed; the real lower bound comes from minimumSizeHint.
    return QSize(64, 128);
}

QSize TLeftToolDocking::minimumSizeHint() const
{
    return QSize(m_pColumn->minimumSizeHint().width() + m_pScroll->verticalScrollBar()->sizeHint().width(),
                 m_pScroll->minimumSizeHint().height());
}

} // namespace NS_Brastel
