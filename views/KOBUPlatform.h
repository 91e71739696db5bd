#pragma once

#include <functional>

namespace KOBUPlatform {

// Whether Caps Lock is on (false where the platform cannot tell, e.g. offscreen).
bool IsCapsLockOn();
// Replaces the probe (tests); an empty function restores the platform's.
void SetCapsLockProbe(std::function<bool()> aProbe);

} // namespace KOBUPlatform
