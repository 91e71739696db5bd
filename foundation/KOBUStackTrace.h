#pragma once

#include <QString>

// The return addresses of a thread's stack, for crash reports. A report names each
// address by its module's file name and the offset into it ("kobu+0x1a2b3"), never
// as an absolute address: that is what a developer needs with the program's symbols,
// and it tells nothing about where the program was loaded.
namespace KOBUStackTrace {

// The most return addresses an error keeps.
inline constexpr int kMaxFrames = 32;

// Writes the calling thread's return addresses into aFrames, innermost first (this
// function's own frame left out), at most aMax; returns how many. glibc and Windows
// only; elsewhere none.
int Capture(void **aFrames, int aMax);

// aAddress as module file name (without its folder) + "+0x" + hexadecimal offset;
// "?" when no loaded module holds it.
QString ModuleOffset(const void *aAddress);

} // namespace KOBUStackTrace
