#pragma once

// The display and acquisition options of one oscilloscope data model and
// their XML element "oscillo_option": which cursors, marks and deltas are
// drawn, the cursors' look, divided drawing, the time-axis text, jump and
// scroll settings, what happens when the buffer is full, the navigator's
// columns and the view's splitter state.
//
// Reading clamps every bounded number into its range and gives a missing
// attribute its fixed default; a missing element changes nothing.

#include <QByteArray>
#include <QString>

#include <memory>

namespace NS_UTLib {
class TXmlLoader;
class TXmlWriter;
} // namespace NS_UTLib

namespace NS_GvxClass {

class TTreeWidgetVisibility;

namespace N_OscilloView {

// What storing a step does when the buffer is full ("bfm").
enum EBufFullMethod : int {
    BFM_LINE = 0, // stop storing
    BFM_LOOP = 1, // overwrite the oldest step (any value but 0 acts so)
};

class ROscilloOption
{
public:
    ROscilloOption();
    ROscilloOption(ROscilloOption const& other);
    ROscilloOption& operator=(ROscilloOption const& other);
    ~ROscilloOption();

    // The child element "oscillo_option" of the writer's current element.
    void save(NS_UTLib::TXmlWriter& writer) const;
    void load(NS_UTLib::TXmlLoader& loader);

    bool isLineBuffer() const { return bfm == BFM_LINE; }

    // How the values are sampled; the CSV time column's heading.
    QString trigHint;
    bool vslCursorMark = false;
    bool vslCursorDeltaX = false;
    bool vslCursorDeltaY = false;
    bool vslMark = true;
    bool vslDelta = true;
    bool vslCursorVer = true;
    bool vslCursorHor = false;
    bool vslNewvalMark = false;
    bool divDrwing = false;
    bool boldCurrent = true;
    int cursorOpacity = 100;      // percent, 20..100
    int cursorWidth = 2;          // 1..10
    int divCurveHorgridCount = 3; // 2..6
    int csvTsDecimal = 3;         // 3..6
    int jmpRating = 2;            // 0..9
    double forward = 0.3;         // stable-screen fraction, 0..1
    int ratingM2daxis = 20;       // 1..100
    bool skipAlways = true;
    int bfm = BFM_LOOP;   // stored as read, not clamped
    int axisDisplayX = 0; // 0 time stamp, 1 elapsed, 2 time of day
    int cursorStyle = 2;  // Qt pen style, 1..5
    // Column visibility and widths of the curve navigator; owned.
    std::unique_ptr<TTreeWidgetVisibility> naviProperty;
    QByteArray splitFactor;
};

} // namespace N_OscilloView

} // namespace NS_GvxClass
