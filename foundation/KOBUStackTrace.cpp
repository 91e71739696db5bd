/*
 * Collects return addresses from the calling thread's stack and turns an address into a module
 * name plus offset, with separate code for Windows, glibc and other platforms. Capture only fills
 * the caller's array and ModuleOffset does the lookup on its own, so addresses can be gathered
 * first and named later. That works only while the module stays loaded at the same place.
 */
#include "KOBUStackTrace.h"

#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(__GLIBC__)
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace KOBUStackTrace {

namespace {

QString offsetText(const QString &aModulePath, quintptr aOffset)
{
    return QFileInfo(aModulePath).fileName() + QStringLiteral("+0x") + QString::number(aOffset, 16);
}

} // namespace

#if defined(Q_OS_WIN)

// Must stay a real call: one frame is skipped as its own, and if inlined it would lose its
// caller's frame instead.
__declspec(noinline) int Capture(void **aFrames, int aMax)
{
    if (aMax <= 0)
        return 0;
    return RtlCaptureStackBackTrace(1, DWORD(aMax), aFrames, nullptr);
}

QString ModuleOffset(const void *aAddress)
{
    HMODULE module = nullptr;
    // With FROM_ADDRESS the name parameter carries an address; UNCHANGED_REFCOUNT means no
    // FreeLibrary is owed.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(aAddress), &module) ||
        !module)
        return QStringLiteral("?");
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return offsetText(QString::fromWCharArray(path, int(length)),
                      quintptr(aAddress) - quintptr(module));
}

#elif defined(__GLIBC__)

__attribute__((noinline)) int Capture(void **aFrames, int aMax)
{
    if (aMax <= 0)
        return 0;
    // One slot extra, because backtrace puts this function at index 0.
    void *frames[kMaxFrames + 1];
    const int got = backtrace(frames, qMin(aMax, kMaxFrames) + 1);
    const int kept = qMax(0, got - 1);
    for (int i = 0; i < kept; ++i)
        aFrames[i] = frames[i + 1];
    return kept;
}

QString ModuleOffset(const void *aAddress)
{
    Dl_info info{};
    if (!dladdr(aAddress, &info) || !info.dli_fbase)
        return QStringLiteral("?");
    const QString path = info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QString();
    return offsetText(path.isEmpty() ? QStringLiteral("?") : path,
                      quintptr(aAddress) - quintptr(info.dli_fbase));
}

#else

int Capture(void **, int)
{
    return 0;
}

QString ModuleOffset(const void *)
{
    return QStringLiteral("?");
}

#endif

} // namespace KOBUStackTrace
