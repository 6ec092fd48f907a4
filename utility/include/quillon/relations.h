/*
 * Two abstract bases are declared here: one compares integers, the other shows a number with its
 * text. Each pairs a type query and a behaviour with a static lookup by enumeration value. A macro
 * stamps the same override set, a static instance() and a private default constructor into every
 * final subclass, so objects of these classes arise only inside their own instance(). Copying is
 * deleted in the bases, so the objects are passed around by pointer.
 */
#pragma once

// Choices for conditions and value displays: comparison relations between
// two integers, and the ways a number and its descriptive text are shown
// together. Each member is a stateless singleton; the ordered description
// lists fill selection boxes so that an index equals the enumeration value.

#include <quillon/quillon_global.h>

#include <QString>
#include <QStringList>

namespace NS_UTLib {

// The values run consecutively from 0, so each also serves as a position in
// listOfDescriptionOrdered(); a member inserted in the middle would shift every later position.
enum EMathRelation : int {
    MR_LT = 0,
    MR_LTE = 1,
    MR_EQ = 2,
    MR_GT = 3,
    MR_GTE = 4,
};

class QUILLON_EXPORT TMathRelation
{
public:
    virtual ~TMathRelation();
    // For a value inside the list, this is the enumerator that was passed to instance() to reach
    // this object.
    virtual EMathRelation type() const = 0;
    // Whether a stands in the relation to b, compared as signed integers.
    virtual bool eval(long long a, long long b) const = 0;
    // The operator symbol.
    virtual QString description() const = 0;

    // Any value beyond the list gives greater-or-equal.
    static TMathRelation* instance(EMathRelation relation);
    static QStringList listOfDescriptionOrdered();

protected:
    // Only subclasses can construct, and no copies can be made, so each relation stays the single
    // object its instance() hands out.
    TMathRelation() = default;
    TMathRelation(TMathRelation const&) = delete;
    TMathRelation& operator=(TMathRelation const&) = delete;
};

namespace N_MathRelation {

// The macro is undefined again after the five classes, so it does not reach files that include
// this header.
#define QUILLON_RELATION_MEMBERS(ClassName)                                                                            \
public:                                                                                                                \
    static ClassName* instance();                                                                                      \
    EMathRelation type() const override;                                                                               \
    bool eval(long long a, long long b) const override;                                                                \
    QString description() const override;                                                                              \
                                                                                                                       \
private:                                                                                                               \
    ClassName() = default;

// The constructor is private through the macro, so only TMrLT::instance() can make one, and final
// stops further derivation.
class QUILLON_EXPORT TMrLT final : public TMathRelation
{
    QUILLON_RELATION_MEMBERS(TMrLT)
};
class QUILLON_EXPORT TMrLTE final : public TMathRelation
{
    QUILLON_RELATION_MEMBERS(TMrLTE)
};
class QUILLON_EXPORT TMrEQ final : public TMathRelation
{
    QUILLON_RELATION_MEMBERS(TMrEQ)
};
class QUILLON_EXPORT TMrGT final : public TMathRelation
{
    QUILLON_RELATION_MEMBERS(TMrGT)
};
class QUILLON_EXPORT TMrGTE final : public TMathRelation
{
    QUILLON_RELATION_MEMBERS(TMrGTE)
};

#undef QUILLON_RELATION_MEMBERS

} // namespace N_MathRelation

// These values also run consecutively from 0, matching positions in this class's own description
// list.
enum ENumValDisplay : int {
    NVD_NUMVAL_ONLY = 0,
    NVD_TEXT_ONLY = 1,
    NVD_NUMVAL_AND_TEXT = 2,
};

class QUILLON_EXPORT TNumValDisplay
{
public:
    virtual ~TNumValDisplay();
    virtual ENumValDisplay type() const = 0;
    // Translated.
    virtual QString description() const = 0;
    // Builds the shown string from the number and its text; the mode decides which of the two
    // appear.
    virtual QString display(long long value, QString const& text) const = 0;

    // Any value beyond the list gives number and text.
    static TNumValDisplay* instance(ENumValDisplay mode);
    static QStringList listOfDescriptionOrdered();

protected:
    TNumValDisplay() = default;
    TNumValDisplay(TNumValDisplay const&) = delete;
    TNumValDisplay& operator=(TNumValDisplay const&) = delete;
};

namespace N_NumValDisplay {

// This follows the same pattern as the relation macro, for the three display modes.
#define QUILLON_NUMVAL_DISPLAY_MEMBERS(ClassName)                                                                      \
public:                                                                                                                \
    static ClassName* instance();                                                                                      \
    ENumValDisplay type() const override;                                                                              \
    QString description() const override;                                                                              \
    QString display(long long value, QString const& text) const override;                                              \
                                                                                                                       \
private:                                                                                                               \
    ClassName() = default;

// Each mode class is final with a private constructor, so it can be reached only through its
// static instance().
class QUILLON_EXPORT TNV_NUMVAL_ONLY final : public TNumValDisplay
{
    QUILLON_NUMVAL_DISPLAY_MEMBERS(TNV_NUMVAL_ONLY)
};
class QUILLON_EXPORT TNV_TEXT_ONLY final : public TNumValDisplay
{
    QUILLON_NUMVAL_DISPLAY_MEMBERS(TNV_TEXT_ONLY)
};
class QUILLON_EXPORT TNV_NUMVAL_AND_TEXT final : public TNumValDisplay
{
    QUILLON_NUMVAL_DISPLAY_MEMBERS(TNV_NUMVAL_AND_TEXT)
};

#undef QUILLON_NUMVAL_DISPLAY_MEMBERS

} // namespace N_NumValDisplay

} // namespace NS_UTLib
