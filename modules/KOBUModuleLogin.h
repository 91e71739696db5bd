#pragma once

#include "KOBUModuleBase.h"

#include <memory>

class TKOBUModelLogin;
class TKOBUModuleEnvironment;

// The root of the module tree: carries the remote and the local persistence handler for
// every module below it, owns the login model (remembered user, options, window scaling)
// and the environment module. GUI thread only, except what the environment module allows.
class TKOBUModuleLogin : public TKOBUModuleBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *Environment READ EnvironmentObject)

public:
    explicit TKOBUModuleLogin(TKOBUModuleBase *AController = nullptr);
    ~TKOBUModuleLogin() override;

    // Creates the environment module (once) and lists it as sub module; the list is not
    // cleared.
    void CreateSubModules() override;
    // Loads the login model (key "settings", type "LOGIN") through the local handler,
    // unless it was loaded before. With the handler's user still empty this is the
    // settings file shared by all users. A failing read leaves the defaults (and is
    // logged).
    void Select() override;
    // "Login".
    QString GetTitle() const override;
    // "Login".
    QString Category() const override;
    bool ShowBackButton() const override;

    // The environment module, created (and listed) on first use.
    TKOBUModuleEnvironment *GetEnvironment();
    TKOBUModelLogin *LoginModel() const { return fLoginModel.get(); }

private:
    QObject *EnvironmentObject();

    std::unique_ptr<TKOBUModelLogin> fLoginModel;
    std::unique_ptr<TKOBUModuleEnvironment> fEnvironmentModule;
};
