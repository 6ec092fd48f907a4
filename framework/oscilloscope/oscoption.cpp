/*
 * Stores the oscilloscope view's display and cursor options and moves them to and from an XML
 * element named oscillo_option. save writes each field as an attribute, writes the
 * navigation-column visibility through its own save, and writes splitFactor as a nested
 * split_factor element. load reads the same names back, clamps numeric values into fixed ranges
 * and uses a per-field default when an attribute is absent. The navigation visibility is held by
 * unique pointer, so copying goes through operator=, which clones it instead of sharing it.
 */
#include <gvxclass/oscoption.h>

#include <gvxclass/visibility.h>

#include <quillon/xmlio.h>

#include <QtGlobal>

namespace NS_GvxClass {
namespace N_OscilloView {

namespace {

constexpr int kNaviColumns = 7;

// Builds kNaviColumns columns and then widens column 0 to 150.
std::unique_ptr<TTreeWidgetVisibility> defaultNaviColumns()
{
    auto columns = std::make_unique<TTreeWidgetVisibility>(kNaviColumns, 60);
    columns->setWidth(0, 150);
    return columns;
}

// Reads an integer attribute and clamps it into [low, high]. Text that is not a number converts to
// 0 and so ends up as low when low is above 0: cursor_opacity "abc" gives 20.
int boundedInt(NS_UTLib::TXmlLoader const& loader, QString const& name, QString const& missing, int low, int high)
{
    return qBound(low, loader.getAttr(name, missing).toInt(), high);
}

} // namespace

// A default-built option starts with its own navigation visibility, which operator=, save and load
// dereference without checking.
ROscilloOption::ROscilloOption()
    : naviProperty(defaultNaviColumns())
{
}

// Delegates to operator=, so naviProperty becomes a fresh clone of other's and is not a shared
// pointer.
ROscilloOption::ROscilloOption(ROscilloOption const& other)
{
    *this = other;
}

ROscilloOption& ROscilloOption::operator=(ROscilloOption const& other)
{
    if (this == &other)
        return *this;
    trigHint = other.trigHint;
    vslCursorMark = other.vslCursorMark;
    vslCursorDeltaX = other.vslCursorDeltaX;
    vslCursorDeltaY = other.vslCursorDeltaY;
    vslMark = other.vslMark;
    vslDelta = other.vslDelta;
    vslCursorVer = other.vslCursorVer;
    vslCursorHor = other.vslCursorHor;
    vslNewvalMark = other.vslNewvalMark;
    divDrwing = other.divDrwing;
    boldCurrent = other.boldCurrent;
    cursorOpacity = other.cursorOpacity;
    cursorWidth = other.cursorWidth;
    divCurveHorgridCount = other.divCurveHorgridCount;
    csvTsDecimal = other.csvTsDecimal;
    jmpRating = other.jmpRating;
    forward = other.forward;
    ratingM2daxis = other.ratingM2daxis;
    skipAlways = other.skipAlways;
    bfm = other.bfm;
    axisDisplayX = other.axisDisplayX;
    cursorStyle = other.cursorStyle;
    // A new TTreeWidgetVisibility is built from other's, so each option owns its own.
    // other.naviProperty must not be null, and both constructors here ensure that.
    naviProperty = std::make_unique<TTreeWidgetVisibility>(*other.naviProperty);
    splitFactor = other.splitFactor;
    return *this;
}

ROscilloOption::~ROscilloOption() = default;

void ROscilloOption::save(NS_UTLib::TXmlWriter& writer) const
{
    // Opens the oscillo_option element. Both exit calls at the end are needed: the first closes
    // split_factor and the second closes this element.
    writer.entry(QStringLiteral("oscillo_option"));
    writer.setAttr(QStringLiteral("trighint"), trigHint);
    // Booleans are written as 1 or 0, which load's flag lambda reads back with toInt() != 0.
    auto const flag = [&writer](char const* name, bool on) { writer.setAttr(QString::fromLatin1(name), on ? 1 : 0); };
    flag("vsl_cursor_mark", vslCursorMark);
    flag("vsl_cursor_delta_x", vslCursorDeltaX);
    flag("vsl_cursor_delta_y", vslCursorDeltaY);
    flag("vsl_mark", vslMark);
    flag("vsl_delta", vslDelta);
    flag("vsl_cursor_ver", vslCursorVer);
    flag("vsl_cursor_hor", vslCursorHor);
    flag("vsl_newval_mark", vslNewvalMark);
    flag("div_drwing", divDrwing);
    flag("bold_current", boldCurrent);
    writer.setAttr(QStringLiteral("cursor_opacity"), cursorOpacity);
    writer.setAttr(QStringLiteral("cursor_width"), cursorWidth);
    writer.setAttr(QStringLiteral("div_curve_horgrid_count"), divCurveHorgridCount);
    writer.setAttr(QStringLiteral("csv_ts_decimal"), csvTsDecimal);
    writer.setAttr(QStringLiteral("jmp_rating"), jmpRating);
    flag("skip_alwary", skipAlways);
    writer.setAttr(QStringLiteral("bfm"), bfm);
    writer.setAttr(QStringLiteral("axis_display_x"), axisDisplayX);
    writer.setAttr(QStringLiteral("cursor_style"), cursorStyle);
    writer.setAttr(QStringLiteral("forward"), forward);
    writer.setAttr(QStringLiteral("rating_m2daxis"), ratingM2daxis);
    // The navigation visibility writes itself under the name navi_property inside this element,
    // before split_factor.
    naviProperty->save(writer, QStringLiteral("navi_property"));
    writer.entry(QStringLiteral("split_factor"));
    writer.setAttr(QStringLiteral("property"), splitFactor);
    writer.exit();
    writer.exit();
}

void ROscilloOption::load(NS_UTLib::TXmlLoader& loader)
{
    // When the element is absent, load returns before touching any field and without calling the
    // matching exit.
    if (!loader.entry(QStringLiteral("oscillo_option"), NS_UTLib::TXmlLoader::HINT_SILENT))
        return;
    // The second argument is the text used when the attribute is absent. An empty default converts
    // to 0, so vsl_cursor_mark and the two delta flags default to false, while vsl_mark defaults
    // to true.
    auto const flag = [&loader](char const* name, char const* missing) {
        return loader.getAttr(QString::fromLatin1(name), QString::fromLatin1(missing)).toInt() != 0;
    };
    trigHint = loader.getAttr(QStringLiteral("trighint"), QString());
    vslCursorMark = flag("vsl_cursor_mark", "");
    vslCursorDeltaX = flag("vsl_cursor_delta_x", "");
    vslCursorDeltaY = flag("vsl_cursor_delta_y", "");
    vslMark = flag("vsl_mark", "1");
    vslDelta = flag("vsl_delta", "1");
    vslCursorVer = flag("vsl_cursor_ver", "1");
    vslCursorHor = flag("vsl_cursor_hor", "0");
    vslNewvalMark = flag("vsl_newval_mark", "0");
    divDrwing = flag("div_drwing", "0");
    boldCurrent = flag("bold_current", "1");
    cursorOpacity = boundedInt(loader, QStringLiteral("cursor_opacity"), QStringLiteral("100"), 20, 100);
    cursorWidth = boundedInt(loader, QStringLiteral("cursor_width"), QStringLiteral("2"), 1, 10);
    divCurveHorgridCount = boundedInt(loader, QStringLiteral("div_curve_horgrid_count"), QStringLiteral("3"), 2, 6);
    csvTsDecimal = boundedInt(loader, QStringLiteral("csv_ts_decimal"), QStringLiteral("3"), 3, 6);
    jmpRating = boundedInt(loader, QStringLiteral("jmp_rating"), QStringLiteral("2"), 0, 9);
    // forward is clamped into [0, 1] by hand. "1.5" gives 1.0, "-0.2" gives 0.0, a missing
    // attribute gives 0.7, and text that is not a number converts to 0.0.
    double const stable = loader.getAttr(QStringLiteral("forward"), QStringLiteral("0.7")).toDouble();
    forward = stable > 1.0 ? 1.0 : (stable > 0.0 ? stable : 0.0);
    ratingM2daxis = boundedInt(loader, QStringLiteral("rating_m2daxis"), QStringLiteral("20"), 1, 100);
    // Unlike the flags above, only a positive value counts as true here, so "-1" reads as false.
    skipAlways = loader.getAttr(QStringLiteral("skip_alwary"), QStringLiteral("1")).toInt() > 0;
    // bfm is taken as read, with no clamping.
    bfm = loader.getAttr(QStringLiteral("bfm"), QStringLiteral("1")).toInt();
    axisDisplayX = boundedInt(loader, QStringLiteral("axis_display_x"), QStringLiteral("0"), 0, 2);
    cursorStyle = boundedInt(loader, QStringLiteral("cursor_style"), QStringLiteral("5"), 1, 5);
    // Read inside oscillo_option, at the same position where save writes it.
    naviProperty->load(loader, QStringLiteral("navi_property"));
    // splitFactor keeps its current value when the split_factor child is absent. exit is called
    // only when entry succeeded.
    if (loader.entry(QStringLiteral("split_factor"), NS_UTLib::TXmlLoader::HINT_SILENT)) {
        splitFactor = loader.getAttrByteArray(QStringLiteral("property"));
        loader.exit();
    }
    loader.exit();
}

} // namespace N_OscilloView
} // namespace NS_GvxClass
