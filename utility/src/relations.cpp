/*
 * Provides shared singleton strategy objects for five integer comparisons and three ways of
 * showing a number beside text, with factories that map enum codes to them. Macros generate each
 * class's instance(), type() and, for relations, eval() and description() bodies, so the classes
 * differ only in operator, code and label. Factories return pointers to function-local statics,
 * which last until program exit and are not owned by the caller. The ordered description lists
 * walk the enum codes from first to last through the factories, giving labels in code order, for
 * example for a selection list.
 */
#include <quillon/relations.h>

#include <QCoreApplication>

namespace NS_UTLib {

TMathRelation::~TMathRelation() = default;

namespace N_MathRelation {

// instance() returns a function-local static built on first use. eval() applies the operator to
// its arguments: TMrLT gives true for eval(2, 3) and false for eval(3, 3).
#define QUILLON_DEFINE_RELATION(ClassName, code, op, symbol)                                                           \
    ClassName* ClassName::instance()                                                                                   \
    {                                                                                                                  \
        static ClassName relation;                                                                                     \
        return &relation;                                                                                              \
    }                                                                                                                  \
    EMathRelation ClassName::type() const                                                                              \
    {                                                                                                                  \
        return code;                                                                                                   \
    }                                                                                                                  \
    bool ClassName::eval(long long a, long long b) const                                                               \
    {                                                                                                                  \
        return a op b;                                                                                                 \
    }                                                                                                                  \
    QString ClassName::description() const                                                                             \
    {                                                                                                                  \
        return QStringLiteral(symbol);                                                                                 \
    }

// The relation symbol is returned untranslated, unlike the display-mode descriptions below.
QUILLON_DEFINE_RELATION(TMrLT, MR_LT, <, "<")
QUILLON_DEFINE_RELATION(TMrLTE, MR_LTE, <=, "<=")
QUILLON_DEFINE_RELATION(TMrEQ, MR_EQ, ==, "==")
QUILLON_DEFINE_RELATION(TMrGT, MR_GT, >, ">")
QUILLON_DEFINE_RELATION(TMrGTE, MR_GTE, >=, ">=")

#undef QUILLON_DEFINE_RELATION

} // namespace N_MathRelation

TMathRelation* TMathRelation::instance(EMathRelation relation)
{
    using namespace N_MathRelation;
    // Any code without its own case, including an out-of-range value, yields the ">=" object.
    switch (relation) {
    case MR_LT: return TMrLT::instance();
    case MR_LTE: return TMrLTE::instance();
    case MR_EQ: return TMrEQ::instance();
    case MR_GT: return TMrGT::instance();
    default: return TMrGTE::instance();
    }
}

QStringList TMathRelation::listOfDescriptionOrdered()
{
    QStringList list;
    // Each integer from MR_LT through MR_GTE goes through instance(). A gap in those codes would
    // add another ">=" entry through the default case.
    for (int relation = MR_LT; relation <= MR_GTE; ++relation)
        list << instance(static_cast<EMathRelation>(relation))->description();
    return list;
}

TNumValDisplay::~TNumValDisplay() = default;

namespace N_NumValDisplay {

// The translation context is built by stringizing the class name, for example
// "NS_UTLib::N_NumValDisplay::TNV_TEXT_ONLY", so translations must be filed under that exact
// context.
#define QUILLON_DEFINE_NUMVAL_DISPLAY(ClassName, code, text)                                                           \
    ClassName* ClassName::instance()                                                                                   \
    {                                                                                                                  \
        static ClassName mode;                                                                                         \
        return &mode;                                                                                                  \
    }                                                                                                                  \
    ENumValDisplay ClassName::type() const                                                                             \
    {                                                                                                                  \
        return code;                                                                                                   \
    }                                                                                                                  \
    QString ClassName::description() const                                                                             \
    {                                                                                                                  \
        return QCoreApplication::translate("NS_UTLib::N_NumValDisplay::" #ClassName, text);                            \
    }

QUILLON_DEFINE_NUMVAL_DISPLAY(TNV_NUMVAL_ONLY, NVD_NUMVAL_ONLY, "display numval only")
QUILLON_DEFINE_NUMVAL_DISPLAY(TNV_TEXT_ONLY, NVD_TEXT_ONLY, "display text only")
QUILLON_DEFINE_NUMVAL_DISPLAY(TNV_NUMVAL_AND_TEXT, NVD_NUMVAL_AND_TEXT, "display numval and text")

#undef QUILLON_DEFINE_NUMVAL_DISPLAY

QString TNV_NUMVAL_ONLY::display(long long value, QString const&) const
{
    // The text argument is ignored.
    return QString::number(value);
}

QString TNV_TEXT_ONLY::display(long long, QString const& text) const
{
    // The value argument is ignored.
    return text;
}

QString TNV_NUMVAL_AND_TEXT::display(long long value, QString const& text) const
{
    // Value 5 with text "Open" gives "< 5 > Open".
    return QStringLiteral("< %1 > %2").arg(QString::number(value), text);
}

} // namespace N_NumValDisplay

TNumValDisplay* TNumValDisplay::instance(ENumValDisplay mode)
{
    using namespace N_NumValDisplay;
    // Unlisted codes fall back to showing both number and text.
    switch (mode) {
    case NVD_NUMVAL_ONLY: return TNV_NUMVAL_ONLY::instance();
    case NVD_TEXT_ONLY: return TNV_TEXT_ONLY::instance();
    default: return TNV_NUMVAL_AND_TEXT::instance();
    }
}

QStringList TNumValDisplay::listOfDescriptionOrdered()
{
    QStringList list;
    for (int mode = NVD_NUMVAL_ONLY; mode <= NVD_NUMVAL_AND_TEXT; ++mode)
        list << instance(static_cast<ENumValDisplay>(mode))->description();
    return list;
}

} // namespace NS_UTLib
