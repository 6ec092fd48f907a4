#pragma once

// Multiplexed messages: one switch signal selects by its decoded value which
// target signals a payload carries.
//
// Every target keeps a copy of its switch's coding (TMultiplexer) and its own
// condition ranges, so it can test its presence from a payload alone. The
// message (IDetailGroup_multiplexer) keeps the switch-to-targets and
// target-to-switch tables; they hold pointers to signals the derived message
// owns and must be rebuilt with syncMultiplexerRelationship whenever the set
// of signals has been rebuilt (load, copy, assignment, import).

#include <quillon/datadetail.h>
#include <quillon/quillon_global.h>

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <vector>

class QWidget;

namespace NS_UTLib {

class TTextDisplay;

// An inclusive range of switch values; the bounds are kept ordered.
class QUILLON_EXPORT RMswCondition
{
public:
    RMswCondition(int a = 0, int b = 0);

    int lo;
    int hi;
};

// A target's conditions prepared for testing many switch values: the values
// they select as bits above the lowest one when they span at most 64 values,
// otherwise as ordered ranges, overlapping ones joined. Built once (that may
// allocate); testing allocates nothing. Holds for the values the conditions
// hold for, the way IDataDetail_multiplexer::shouldActvForMswCondition tests
// them: a value outside int and NaN lie in none.
class QUILLON_EXPORT TMswConditionSet
{
public:
    // Holds for no value.
    TMswConditionSet() = default;
    explicit TMswConditionSet(QList<RMswCondition> const& conditions);

    // For a switch value as IDataDetail_multiplexer::roundedSwitchValue
    // gives it.
    bool holds(double switchValue) const
    {
        if (!m_ranges.empty())
            return holdsInRanges(switchValue);
        double const above = switchValue - m_base;
        return above >= 0.0 && above < 64.0 && ((m_bits >> unsigned(above)) & 1u) != 0;
    }

private:
    bool holdsInRanges(double switchValue) const;

    double m_base = 0.0;
    quint64 m_bits = 0;
    std::vector<RMswCondition> m_ranges;
};

// The coding of a switch as its targets see it. Stores every value as given;
// the codec copes with odd stored values.
class QUILLON_EXPORT TMultiplexer : public IDataDetail
{
public:
    TMultiplexer();
    // Copies the coding through the source's getters.
    explicit TMultiplexer(IDataDetail const& source);
    TMultiplexer(TMultiplexer const& other);
    TMultiplexer& operator=(TMultiplexer const& other);
    ~TMultiplexer() override;

    void update(IDataDetail const& source);

    // The element "multiplexer"; load keeps the current values when it is
    // missing.
    void save(TXmlWriter& writer) const override;
    void load(TXmlLoader& loader) override;

    double getLsb() const override;
    double getOffset() const override;
    int getLen() const override;
    int getBytePos() const override;
    int getBitPos() const override;
    QString getName() const override;
    QString getUnit() const override;
    QString getComment() const override;
    double getMinActivity() const override;
    double getMaxActivity() const override;
    EByteOrder getByteOrder() const override;
    EBsNumType getBsNumType() const override;

    void setBytePos(int bytePos) override;
    void setBitPos(int bitPos) override;
    void setLen(int len) override;
    void setLsb(double factor) override;
    void setOffset(double offset) override;
    void setName(QString const& name) override;
    void setUnit(QString const& unit) override;
    void setComment(QString const& comment) override;
    void setMinActivity(double value) override;
    void setMaxActivity(double value) override;
    void setByteOrder(EByteOrder order) override;
    void setBsNumType(EBsNumType type) override;

    // Same position, length, scaling, byte order and number type: the same
    // value from every payload.
    bool sameCoding(TMultiplexer const& other) const;
    // The decoding of the coding as it stands, prepared for many payloads.
    TBitFieldDecoder decoder() const;

private:
    // The nine fields as attributes of the current element; the concrete
    // signal stores its coding in a TMultiplexer and writes the same ones.
    friend class TDataDetail;
    void saveAttributes(TXmlWriter& writer) const;
    void loadAttributes(TXmlLoader& loader);

    int m_bytePos = 0;
    int m_bitPos = 0;
    int m_len = 8;
    double m_factor = 1.0;
    double m_offset = 0.0;
    double m_minActivity = 0.0;
    double m_maxActivity = 255.0;
    EByteOrder m_byteOrder = EBO_LSB;
    EBsNumType m_type = BS_UINT;
};

// The multiplexing layer of one signal: its role, the switch id it has (a
// switch) or names (a target), the target's condition ranges, the copy of
// its switch's coding, and the signal's value display. Concrete signals add
// the field storage.
class QUILLON_EXPORT IDataDetail_multiplexer : public IDataDetail
{
public:
    ~IDataDetail_multiplexer() override;

    // The element "dd_multiplexer".
    void save(TXmlWriter& writer) const override;
    void load(TXmlLoader& loader) override;
    void setDataDetailType(EDataDetailType type) override;
    EDataDetailType getDataDetailType() const override;

    using IDataDetail::getDispText;
    using IDataDetail::value;

    // The decoded value while the signal is present, otherwise inactiveValue.
    virtual double value(QVector<unsigned char> const& payload, double inactiveValue) const;
    virtual double value(QByteArray const& payload, double inactiveValue) const;
    // The display's text while the signal is present, otherwise inactiveText.
    virtual QString getDispText(QVector<unsigned char> const& payload, QString const& inactiveText) const;
    virtual QString getDispText(QByteArray const& payload, QString const& inactiveText) const;

    // Item-view editing through the display, or a plain line edit without one.
    virtual QWidget* createEditor(QWidget* parent) const;
    virtual void setEditorData(QVariant const& value, QWidget* editor) const;
    virtual QVariant getEditorData(QWidget* editor) const;

    // Takes ownership of `display` (may be null) and destroys the previous one.
    virtual void setTextDisplay(TTextDisplay* display);
    virtual TTextDisplay* getTextDisplay() const;

    // A decoded switch value as the conditions are compared with: rounded,
    // halves upward (2.5 to 3, -2.5 to -2); kept as a double, so a value
    // beyond the int range lies outside every condition and a NaN inside none.
    static double roundedSwitchValue(double decoded) { return std::floor(decoded + 0.5); }

    // Presence: always for normal signals and switches; for a target, when
    // the switch value lies in one of its conditions.
    bool shouldActvForMswCondition(int switchValue) const;
    // The switch value decoded from the payload with the switch coding and
    // rounded, halves upward.
    bool shouldActvForMswCondition(QVector<unsigned char> const& payload) const;
    bool shouldActvForMswCondition(QByteArray const& payload) const;

    QList<RMswCondition> const& getMswCondition() const;
    // Both store the conditions ordered by lower bound.
    void setMswCondition(QList<RMswCondition> const& conditions);
    void setMswCondition(QList<QPair<int, int>> const& conditions);
    // Ascending lower bounds; equal lower bounds end up reversed.
    void sortMswCondition();
    // Compact: "3" or "1 : 5"; otherwise "(1:5)", also for single values.
    static QString getMswDescForCondition(RMswCondition const& condition, bool compact);
    // "(0:3),(5:5),(8:10)".
    QString getMswDescForConditionAll() const;

    int getMswID() const;
    void setMswID(int id);
    TMultiplexer const& getMultiplexer() const;
    // The switch coding's decoding, prepared whenever the coding is taken.
    TBitFieldDecoder const& getSwitchDecoder() const { return m_switchDecoder; }
    // Takes the switch coding from the switch signal.
    void freshMultiplexerNswitchValueCalInformation(IDataDetail const& switchSignal);

    // Empty (or 0) without a display.
    QStringList getDispOption() const;
    int getDispType() const;

protected:
    IDataDetail_multiplexer();
    // The copy owns a clone of the display.
    IDataDetail_multiplexer(IDataDetail_multiplexer const& other);
    IDataDetail_multiplexer& operator=(IDataDetail_multiplexer const& other);

private:
    bool isPresent(double switchValue) const;
    template <class Payload>
    bool isPresentIn(Payload const& payload) const;
    template <class Payload>
    QString gatedText(Payload const& payload, QString const& inactiveText) const;

    TMultiplexer m_multiplexer;
    TBitFieldDecoder m_switchDecoder;
    int m_mswId = -1;
    QList<RMswCondition> m_conditions;
    TTextDisplay* m_display = nullptr;
    EDataDetailType m_type = DDT_NORMAL;
};

// A set of signals sharing one payload: a message.
class QUILLON_EXPORT IDetailGroup
{
public:
    // Derived classes call these bodies: the empty marker "i_detail_group".
    virtual void save(TXmlWriter& writer) const = 0;
    virtual void load(TXmlLoader& loader) = 0;
    virtual ~IDetailGroup();

    virtual int count() const = 0;
    virtual void clear() = 0;
    // Unchecked index.
    virtual IDataDetail* at(int index) const = 0;
    // Null outside 0 .. count()-1.
    virtual IDataDetail_multiplexer* value(int index) const = 0;
    // getID() zero-extended.
    virtual unsigned long long getIdentifier() const;
    virtual IDetailGroup* clone() const = 0;
    virtual QString getName() const = 0;
    virtual unsigned int getID() const = 0;
    virtual void setName(QString const& name) = 0;
    virtual void setID(unsigned int id) = 0;
    virtual bool isIDMatched(unsigned int id) const;
    virtual QString getTextOfFormatted() const = 0;
    virtual QString getTextOfFormatted2() const;
    // One past the highest byte any signal covers (at least 1).
    virtual int getByteCount() const;
    virtual void setByteCount(int count);

protected:
    IDetailGroup() = default;
    IDetailGroup(IDetailGroup const&) = default;
    IDetailGroup& operator=(IDetailGroup const&) = default;
};

// A message with multiplexed signals. All operations take signals of this
// message and do not check that they are.
class QUILLON_EXPORT IDetailGroup_multiplexer : public IDetailGroup
{
public:
    // The element "i_detail_group_mulitplexer" with the byte count.
    void save(TXmlWriter& writer) const override;
    void load(TXmlLoader& loader) override;
    // Empties both tables.
    void clear() override;
    bool isIDMatched(unsigned int id) const override;
    QString getTextOfFormatted2() const override;
    // The stored count, 8 by default.
    int getByteCount() const override;
    void setByteCount(int count) override;

    // Makes the signal normal; the derived class then drops it from its list.
    virtual void remove(IDataDetail_multiplexer* signal);

    void setDataDetailTypeToMultiplexer_switch(IDataDetail_multiplexer* switchSignal);
    void setDataDetailTypeToMultiplexer_target(IDataDetail_multiplexer* target, IDataDetail_multiplexer* switchSignal);
    void setDataDetailTypeToMultiplexer_normal(IDataDetail_multiplexer* signal);
    void removeMultiplexer_switch(IDataDetail_multiplexer* switchSignal);
    void removeMultiplexer_target(IDataDetail_multiplexer* target);
    // Pushes the switch's id and coding to its registered targets.
    void freshMultiplexerForAllTarget(IDataDetail_multiplexer const* switchSignal);
    // Sets the id of the switch and of its registered targets.
    void setMswID(int id, IDataDetail_multiplexer* switchSignal);
    // Rebuilds both tables from the signals' roles and switch ids; every
    // switch is listed, also one without targets, and a target whose switch
    // id names no switch becomes normal.
    void syncMultiplexerRelationship();
    QList<IDataDetail_multiplexer*> getMultiplexerAll_switch() const;

protected:
    IDetailGroup_multiplexer() = default;
    // Copies carry the byte count only; the owner rebuilds the tables.
    IDetailGroup_multiplexer(IDetailGroup_multiplexer const& other);
    IDetailGroup_multiplexer& operator=(IDetailGroup_multiplexer const& other);

    QHash<IDataDetail_multiplexer*, QSet<IDataDetail_multiplexer*>> m_switchTargets;
    QHash<IDataDetail_multiplexer*, IDataDetail_multiplexer*> m_targetSwitch;

private:
    int m_byteCount = 8;
};

} // namespace NS_UTLib

Q_DECLARE_METATYPE(NS_UTLib::RMswCondition)
