/*
 * Keeps one process-wide table from module class to frame class and answers with the base frame
 * class where a module has no entry.
 */
#include "KOBUUIFMXFrameAdmin.h"

#include "KOBUError.h"
#include "KOBUUIHandlerFMX.h"

TKOBUFrameAdmin::TKOBUFrameAdmin()
{
    throw EKOBUError(QStringLiteral("Don't call me directly!"));
}

TKOBUFrameAdmin &TKOBUFrameAdmin::Registry()
{
    static TKOBUFrameAdmin registry{PrivateTag{}};
    return registry;
}

void TKOBUFrameAdmin::Add(TKOBUModuleClass AModuleClass, const TKOBUFMXFRameClass &AFrameClass)
{
    // A second Add for the same module class replaces the first.
    fClasses.insert(AModuleClass, AFrameClass);
}

TKOBUFMXFRameClass TKOBUFrameAdmin::GetFrameClass(TKOBUModuleClass AModuleClass) const
{
    // The lookup goes through an iterator to tell a registered none class from a missing entry.
    const auto it = fClasses.constFind(AModuleClass);
    if (it != fClasses.constEnd())
        return it.value();
    return FrameClassOf<TKOBUFMXFrame>();
}
