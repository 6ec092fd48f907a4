#pragma once

// The analyser's start-up and tear-down, kept out of main() so that the
// program stays thin.

namespace NS_Brastel {

// Runs the analyser: the application object (program kind 6, "Trevonix"),
// the icon and translations, the simulated adapter, the main window and
// the event loop. Returns the event loop's result.
int runTrevonix(int& argc, char** argv);

} // namespace NS_Brastel
