// The database's own XML form: root "can_db" with the edit assist, the unit
// list, the enumeration groups and one "d_<i>" per message.

#include <bexwall/poolphyval.h>

#include <gvxclass/enumgrouping.h>
#include <gvxclass/stddialogs.h>

#include <quillon/textdisplay.h>
#include <quillon/xmlio.h>

#include <memory>

namespace NS_CANDriver {

namespace {

QString const kRoot = QStringLiteral("can_db");

// Two groups match when their name, default text and entry count agree, and every key of a has an
// entry in b with the same text and the same unformatted value; with equal counts this also means
// b holds no extra keys.
bool sameEntries(NS_UTLib::N_TextDisplay::REnumProperty const& a, NS_UTLib::N_TextDisplay::REnumProperty const& b)
{
    if (a.name != b.name || a.defaultText != b.defaultText || a.entries.size() != b.entries.size())
        return false;
    for (auto it = a.entries.constBegin(); it != a.entries.constEnd(); ++it) {
        NS_UTLib::N_TextDisplay::RValData const* other = b.entries.value(it.key());
        if (!other || other->text != it.value()->text ||
            other->val.getValTextNonFormat() != it.value()->val.getValTextNonFormat())
            return false;
    }
    return true;
}

} // namespace

void TPoolPhyvalEditAssist::save(QString const& tag, NS_UTLib::TXmlWriter& writer) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("zerobase"), zerobase);
    writer.setAttr(QStringLiteral("lsb_default"), lsbDefault);
    writer.exit();
}

void TPoolPhyvalEditAssist::load(QString const& tag, NS_UTLib::TXmlLoader& loader)
{
    // A missing element leaves both flags as they were; a missing attribute counts as "1", and any
    // text whose integer is not above zero, such as "0" or "abc", gives false.
    if (!loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    zerobase = loader.getAttr(QStringLiteral("zerobase"), QStringLiteral("1")).toInt() > 0;
    lsbDefault = loader.getAttr(QStringLiteral("lsb_default"), QStringLiteral("1")).toInt() > 0;
    loader.exit();
}

void RPoolPhyvalUnitControl::save(NS_UTLib::TXmlWriter& writer, QString const& tag) const
{
    writer.entry(tag);
    writer.setAttr(QStringLiteral("count"), int(units.size()));
    for (int i = 0; i < units.size(); ++i) {
        writer.entry(i);
        writer.setAttr(QStringLiteral("unit"), units.at(i));
        writer.exit();
    }
    writer.exit();
}

void RPoolPhyvalUnitControl::load(NS_UTLib::TXmlLoader& loader, QString const& tag)
{
    // Units merge into the list already held, so a unit already present, or read twice from one
    // file, is kept only once.
    if (loader.entry(tag, NS_UTLib::TXmlLoader::HINT_SILENT)) {
        loader.forEachListItem(QStringLiteral("count"), QStringLiteral("xsi_"), [&](int) {
            QString const unit = loader.getAttr(QStringLiteral("unit"), QString());
            if (!units.contains(unit))
                units.append(unit);
        });
        loader.exit();
    }
    // Sorting runs whether or not the element was found, so the held list ends sorted either way.
    sort();
}

// The whole document as XML bytes under the root "can_db", in the form that load(QByteArray) reads
// back.
QByteArray TPoolPhyvalDetail::save() const
{
    NS_UTLib::TXmlWriter writer(kRoot);
    save(writer);
    QByteArray bytes;
    writer.save(bytes);
    return bytes;
}

void TPoolPhyvalDetail::save(NS_UTLib::TXmlWriter& writer) const
{
    m_editAssist->save(QStringLiteral("edit_assist"), writer);
    m_units->save(writer, QStringLiteral("unit_list"));
    m_enums->save(writer, QStringLiteral("enum_grouping"));
    // The count goes on the enclosing element after the three sections; load reads the messages
    // back by this count together with the "d_" prefix.
    writer.setAttr(QStringLiteral("count"), int(m_list.size()));
    for (int i = 0; i < m_list.size(); ++i) {
        writer.entry(QStringLiteral("d_%1").arg(i));
        m_list.at(i)->save(writer);
        writer.exit();
    }
}

// Returns false only when the bytes do not parse; a parsed document with none of the expected
// elements still returns true.
bool TPoolPhyvalDetail::load(QByteArray const& bytes)
{
    NS_UTLib::TXmlLoader loader(bytes);
    if (!loader.isValid())
        return false;
    load(loader);
    clearTmpVariant();
    return true;
}

void TPoolPhyvalDetail::load(NS_UTLib::TXmlLoader& loader)
{
    using NS_GvxClass::TOverWriteDialog;
    using NS_UTLib::TXmlLoader;
    using NS_UTLib::N_TextDisplay::REnumProperty;
    // Loading merges into the held document rather than replacing it: units, groups and messages
    // are added to what is already there.
    clearTmpVariant();
    m_editAssist->load(QStringLiteral("edit_assist"), loader);
    m_units->load(loader, QStringLiteral("unit_list"));

    // Groups identical to one held already are not added a second time, so
    // opening a file again does not double them.
    NS_GvxClass::TEnumGrouping groups;
    groups.load(loader, QStringLiteral("enum_grouping"));
    QList<REnumProperty*> const present = m_enums->values();
    for (REnumProperty const* group : groups.values()) {
        bool const known = std::any_of(present.begin(), present.end(),
                                       [group](REnumProperty const* held) { return sameEntries(*held, *group); });
        if (!known)
            m_enums->insert(new REnumProperty(*group));
    }

    // A missing message element gives a blank message in its place; the
    // count never reaches past the last element present.
    int const count = loader.getListCount(QStringLiteral("count"), QStringLiteral("d_"));
    // The previous answer is passed in at each clash of identifiers, starting from yes, so one
    // choice can carry over to later clashes.
    TOverWriteDialog::EResult answer = TOverWriteDialog::RESULT_YES;
    // One message object is reused: it is cleared when the previous pass kept it, and a new one is
    // made only after insert has taken the old one by release.
    std::unique_ptr<TCANdataID> message;
    for (int i = 0; i < count; ++i) {
        if (message)
            message->clear();
        else
            message.reset(new TCANdataID(0, true, QString()));
        if (loader.entry(QStringLiteral("d_%1").arg(i), TXmlLoader::HINT_SILENT)) {
            message->load(loader);
            loader.exit();
        }
        // Messages are matched by identifier; an identifier not yet held is inserted, and the
        // document takes ownership of the message.
        TCANdataID* const held = m_index.value(message->getIdentifier());
        if (!held) {
            insert(message.release());
            continue;
        }
        answer = TOverWriteDialog::result(answer, TOverWriteDialog::TYPE_ID, message->getIDOfTxtFormat());
        // Cancel stops at this message; messages inserted or overwritten before it stay.
        if (answer == TOverWriteDialog::RESULT_CANCEL)
            break;
        // Yes copies the loaded message into the held object, so the index still points at the
        // same object; any other answer leaves the held message unchanged.
        if (answer == TOverWriteDialog::RESULT_YES || answer == TOverWriteDialog::RESULT_YES_TO_ALL)
            *held = *message;
    }
}

} // namespace NS_CANDriver
