#pragma once

// How a message box's text comes to scroll: the form's text label is put
// into a frameless scroll area ("m_pSCADisplay") in the label's place, in
// whichever box layout of the form holds it.

class QLabel;
class QWidget;

namespace NS_GvxClass {

// False, with a critical message, when no box layout holds the label: the
// text then stays a plain label.
bool makeTextScroll(QWidget* box, QLabel* text);

} // namespace NS_GvxClass
