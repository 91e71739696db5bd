#include "KOBUFrameRegistration.h"

#include "KOBUModuleBase.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleFees.h"
#include "KOBUModuleLogin.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleText.h"
#include "KOBUModuleVersions.h"
#include "KOBUUIFMXFrameAdmin.h"
#include "KOBUUIFMXFrameEnvironment.h"
#include "KOBUUIFMXFrameInfo.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUIFMXFrameObjContexts.h"
#include "KOBUUIFMXFrameOfficials.h"
#include "KOBUUIFMXFrameProject.h"
#include "KOBUUIFMXFrameSettings.h"
#include "KOBUUIFMXFrameText.h"
#include "KOBUUIFMXFrameTournamentFees.h"
#include "KOBUUIFMXFrameTournamentPart.h"
#include "KOBUUIFMXFrameTournamentParts.h"
#include "KOBUUIFMXFrameTournamentVersion.h"
#include "KOBUUIHandlerFMX.h"

void RegisterFrames()
{
    TKOBUFrameAdmin &registry = TKOBUFrameAdmin::Registry();
    registry.Clear();
    registry.Add(&TKOBUModuleBase::staticMetaObject, FrameClassOf<TKOBUFMXFrame>());
    registry.Add(&TKOBUModuleLogin::staticMetaObject, FrameClassOf<TKOBUFMXFrameLogin>());
    registry.Add(&TKOBUModuleEnvironment::staticMetaObject,
                 FrameClassOf<TKOBUFMXFrameEnvironment>());
    registry.Add(&TKOBUModuleEnvironmentSettings::staticMetaObject,
                 FrameClassOf<TKOBUFmxFrameSettings>());
    registry.Add(&TKOBUModuleInfo::staticMetaObject, FrameClassOf<TKOBUFMXFrameInfo>());
    registry.Add(&TKOBUModuleProject::staticMetaObject, FrameClassOf<TKOBUFMXFrameProject>());
    registry.Add(&TKOBUModuleTournamentFees::staticMetaObject,
                 FrameClassOf<TKOBUFMXFrameTournamentFees>());
    registry.Add(&TKOBUModuleObjWContexts::staticMetaObject,
                 FrameClassOf<TKOBUFMXFrameObjContexts>());
    // A version scope shows its sub modules' views only.
    registry.Add(&TKOBUModuleTournamentVersion::staticMetaObject, {});
    registry.Add(&TKOBUModuleTournamentHeader::staticMetaObject,
                 FrameClassOf<TKOBUFMXFrameTournamentVersion>());
    registry.Add(&TKOBUModuleTournamentOfficials::staticMetaObject,
                 FrameClassOf<TKOBUFMXFrameOfficials>());
    registry.Add(&TKOBUModuleTournamentText::staticMetaObject, FrameClassOf<TKOBUFMXFrameText>());
    registry.Add(&TKOBUModuleTournamentParts::staticMetaObject,
                 FrameClassOf<TKOBUFMXFrameTournamentParts>());
    registry.Add(&TKOBUModuleTournamentPart::staticMetaObject,
                 FrameClassOf<TKOBUFMXFrameTournamentPart>());
}
