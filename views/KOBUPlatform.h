#pragma once

#include "KOBUService.h"

#include <functional>

namespace KOBUPlatform {

using TCapsLockProbe = std::function<bool()>;

// The platform's probe: false where the platform cannot tell (e.g. offscreen).
std::shared_ptr<const TCapsLockProbe> MakeCapsLockProbe();

// The replaceable Caps Lock probe (GUI thread; tests install their own).
using CapsLockProbe =
    TKOBUService<const TCapsLockProbe, TKOBUServiceThreads::GuiThread, &MakeCapsLockProbe>;

// Whether Caps Lock is on, as the probe says.
bool IsCapsLockOn();

} // namespace KOBUPlatform
