#include "KOBUFrameRegistration.h"

#include "KOBUModuleBase.h"
#include "KOBUUIFMXFrameAdmin.h"
#include "KOBUUIHandlerFMX.h"

void RegisterFrames()
{
    TKOBUFrameAdmin &registry = TKOBUFrameAdmin::Registry();
    registry.Clear();
    registry.Add(&TKOBUModuleBase::staticMetaObject, FrameClassOf<TKOBUFMXFrame>());
}
