#include "shell/leftdocking.h"

#include <gvxclass/application.h>
#include <gvxclass/dispatch.h>
#include <quillon/imgconvert.h>

namespace NS_Brastel {

namespace {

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
{
    setupUi(this);
    // The ids do not follow the order of the column.
    const RButton buttons[] = {
        {m_pBNPhyval, label_phyval, "id_view", 10110},    {m_pBNFlwView, label_flwview, "flw_view", 10112},
        {m_pBNLumacet, label_lumacet, "osc_view", 10116}, {m_pBNTransmit, label_transmit, "trst_view", 10114},
        {m_pBNCANdb, label_candb, "using", 10120},        {m_pBNUtility, label_utility, "tool", 10122},
        {m_pBNOptVal, label_optval, "config", 10118},     {m_pBNOBDClient, label_obdclient, "obd", 10900},
    };
    for (RButton const& entry : buttons) {
        const QString base = QString::fromLatin1(entry.pixmap);
        entry.button->setPixmapActvNormal(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black")));
        entry.button->setPixmapInavUnify(NS_UTLib::TImgConvert::buildPixmapFrmQRC(base + QStringLiteral("_black_dis")));
        entry.button->setBackground(Qt::transparent);
        entry.button->setHighlight(NS_GvxClass::TApplication::unifyColorOfHighlight());
        const unsigned int cmdID = entry.cmdID;
        connect(entry.button, &NS_GvxClass::TPixmapPushButton::clicked, this,
                [cmdID] { NS_GvxClass::gvx_dispatch_message(cmdID, true); });
        // Every button starts hidden; the main window shows those of the
        // views it opens (showView).
        entry.button->setVisible(false);
        entry.label->setVisible(false);
        m_entries.insert(cmdID, {entry.button, entry.label});
    }
}

void TLeftToolDocking::showView(unsigned int cmdID)
{
    auto const it = m_entries.constFind(cmdID);
    if (it == m_entries.constEnd())
        return;
    it->first->setVisible(true);
    it->second->setVisible(true);
}

TLeftToolDocking::~TLeftToolDocking() = default;

QSize TLeftToolDocking::sizeHint() const
{
    return QSize(64, 128);
}

} // namespace NS_Brastel
