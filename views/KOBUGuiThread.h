#pragma once

#include <functional>

// Runs aWork on the GUI thread: at once when called there (or before the application
// object exists), otherwise handed over — waiting for it with aWait, queued without.
void RunOnGuiThread(std::function<void()> aWork, bool aWait);
