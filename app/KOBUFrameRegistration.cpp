#include "KOBUFrameRegistration.h"

#include "KOBUModuleBase.h"
#include "KOBUModuleLogin.h"
#include "KOBUUIFMXFrameAdmin.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUIHandlerFMX.h"

void RegisterFrames()
{
    TKOBUFrameAdmin &registry = TKOBUFrameAdmin::Registry();
    registry.Clear();
    registry.Add(&TKOBUModuleBase::staticMetaObject, FrameClassOf<TKOBUFMXFrame>());
    registry.Add(&TKOBUModuleLogin::staticMetaObject, FrameClassOf<TKOBUFMXFrameLogin>());
}
