/*
 * Asks the operating system for the Caps Lock state and wraps that query as the default probe of a
 * replaceable service. IsCapsLockOn calls whichever probe the service holds; a missing or empty
 * one counts as off.
 */
#include "KOBUPlatform.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <X11/XKBlib.h>
#endif

namespace KOBUPlatform {
namespace {

bool platformCapsLock()
{
#if defined(Q_OS_WIN)
    // The low bit is the toggle state; the high bit would tell whether the key is held down.
    return (GetKeyState(VK_CAPITAL) & 1) != 0;
#elif defined(Q_OS_LINUX)
    // The interface is null when Qt does not run on X11, for example under Wayland.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    unsigned int state = 0;
    if (XkbGetIndicatorState(x11->display(), XkbUseCoreKbd, &state) != Success)
        return false;
    return (state & 1u) != 0;
#else
    return false;
#endif
}

} // namespace

std::shared_ptr<const TCapsLockProbe> MakeCapsLockProbe()
{
    return std::make_shared<const TCapsLockProbe>(platformCapsLock);
}

bool IsCapsLockOn()
{
    const std::shared_ptr<const TCapsLockProbe> probe = CapsLockProbe::Get();
    return probe && *probe && (*probe)();
}

} // namespace KOBUPlatform
