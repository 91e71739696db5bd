#pragma once

#include <functional>

// Runs aWork on the GUI thread: at once when called there (or before the application
// object exists), otherwise handed over — queued without aWait; with aWait the caller
// waits until it has run. A waiting caller gives up (and aWork never runs) when the
// program is closing down or the caller's own thread is asked to stop before the GUI
// thread took the work up; work that has begun is always waited for. Returns whether
// aWork ran (or, queued, was handed over).
bool RunOnGuiThread(std::function<void()> aWork, bool aWait);

namespace KOBUGuiThread {

// Marks the program as closing down (the main window closed or the application is
// about to quit): from then on no thread waits for the GUI thread any more.
void SetClosingDown(bool aClosing);
bool ClosingDown();

} // namespace KOBUGuiThread
