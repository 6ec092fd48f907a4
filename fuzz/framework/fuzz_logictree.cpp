// Feeds arbitrary bytes as an XML document to the logic-expression loader:
// it must neither crash nor recurse past its depth limit, and a tree it took
// must check, evaluate and save without fault.

#include "../utility/fuzz_quiet.h"

#include <gvxclass/logiceditor.h>

#include <quillon/xmlio.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// Every answer of this leaf comes from its name's length: an even length makes it an integer, so
// "abc" reads as a non-integer 3.0.
class FuzzVal : public NS_GvxClass::N_LogicEditor::TValLeft
{
public:
    explicit FuzzVal(QString const& name)
        : m_name(name)
    {
    }
    QString getName() const override { return m_name; }
    bool isIntType() const override { return m_name.size() % 2 == 0; }
    double value() const override { return double(m_name.size()); }
    qint64 value_i64() const override { return m_name.size(); }
    TValLeft* clone() const override { return new FuzzVal(m_name); }
    void save(NS_UTLib::TXmlWriter& writer) const override { writer.setAttr(QStringLiteral("name"), m_name); }
    bool isNewVal() const override { return true; }
    void initToDefault() override {}

private:
    QString m_name;
};

// Called by the loader for each leaf; without a name attribute the name is empty, giving an
// integer leaf of value 0.
NS_GvxClass::N_LogicEditor::TValLeft* makeVal(NS_UTLib::TXmlLoader& loader)
{
    return new FuzzVal(loader.getAttr(QStringLiteral("name"), QString()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace NS_GvxClass::N_LogicEditor;
    NS_UTLib::TXmlLoader loader(QByteArray(reinterpret_cast<char const*>(data), int(size)));
    TCellLogic root(nullptr);
    // Traps only when the load fails yet the root kept children: a refused document must leave the
    // tree empty.
    if (!TCell::load(loader, makeVal, &root) && root.getChildCount() != 0)
        __builtin_trap();
    // The check reports a bad tree by throwing a QString; catching it lets such a tree still be
    // evaluated and saved.
    try {
        root.validCheck();
    } catch (QString const&) {
    }
    root.result();
    NS_UTLib::TXmlWriter writer(QStringLiteral("doc"));
    TCell::save(writer, &root);
    QByteArray bytes;
    writer.save(bytes);
    NS_UTLib::TXmlLoader again(bytes);
    TCellLogic copy(nullptr);
    // The saved form, read back with the same factory, must load and keep the root's count of
    // children.
    if (!TCell::load(again, makeVal, &copy) || copy.getChildCount() != root.getChildCount())
        __builtin_trap();
    return 0;
}
