/*
 * Forms the top of the module tree, with the login model under the empty key and the environment
 * module as its sub module. Select fills the model from the local store, while the environment is
 * built by whichever of CreateSubModules and GetEnvironment runs first.
 */
#include "KOBUModuleLogin.h"

#include "KOBUError.h"
#include "KOBUModelLogin.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModulesLogging.h"
#include "KOBUPersistancyHandler.h"

TKOBUModuleLogin::TKOBUModuleLogin(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , fLoginModel(std::make_unique<TKOBUModelLogin>())
{
    Models().AddOrSetValue(QString(), fLoginModel.get());
}

TKOBUModuleLogin::~TKOBUModuleLogin()
{
    // The sub module list refers to the environment module that fEnvironmentModule owns, so it is
    // emptied before that module is freed.
    ClearSubModules();
    fEnvironmentModule.reset();
    fLoginModel.reset();
}

void TKOBUModuleLogin::CreateSubModules()
{
    GetEnvironment();
}

TKOBUModuleEnvironment *TKOBUModuleLogin::GetEnvironment()
{
    if (!fEnvironmentModule) {
        fEnvironmentModule = std::make_unique<TKOBUModuleEnvironment>(this);
        AddSubModule(fEnvironmentModule.get());
    }
    return fEnvironmentModule.get();
}

QObject *TKOBUModuleLogin::EnvironmentObject()
{
    return GetEnvironment();
}

void TKOBUModuleLogin::Select()
{
    TKOBUModelPersistancyHandler *local = GetPersistancyHandlerLocal();
    if (!local)
        return;
    // Only EKOBUError is absorbed here; other exceptions reach the caller.
    try {
        local->LoadModel(fLoginModel.get(), fLoginModel->GetKey(), fLoginModel->Typ(), -1,
                         QString());
    } catch (const EKOBUError &e) {
        // Without the remembered settings the login still works, with empty fields.
        qCWarning(lcModules).noquote() << "login settings not read:" << e.Message();
    }
}

QString TKOBUModuleLogin::GetTitle() const
{
    return QStringLiteral("Login");
}

QString TKOBUModuleLogin::Category() const
{
    return QStringLiteral("Login");
}

bool TKOBUModuleLogin::ShowBackButton() const
{
    return false;
}
