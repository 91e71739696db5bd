#pragma once

#include "KOBUModuleBase.h"

#include <QString>

#include <memory>

class TKOBUModelEnvironment;
class TKOBUModuleEnvironmentSettings;
class TKOBUModuleInfo;

// The outcome of a login.
enum class TKOBULoginError : int {
    vleUnknown = 0,       // no answer, an incomplete answer or an unexpected error
    vleOK = 1,            //
    vleNoUser = 2,        // the server holds no show registration for the user ID
    vleBadCredentials = 3 // the federation's online entry system refused user or password
};

// The scope shown after a successful login: owns the environment model (the shows made
// available to the user, the user's settings, program information) and the settings and
// info modules below it.
//
// Threads: LoadDataFromHandler runs on the login thread. It touches only this module,
// its environment model and the remote handler (whose connector is locked per call);
// the GUI thread must leave them alone until the thread has finished. Models it creates
// on that thread are handed to this module's thread before it returns. Everything else
// belongs to the GUI thread.
class TKOBUModuleEnvironment : public TKOBUModuleBase
{
    Q_OBJECT
    Q_PROPERTY(QObject *EnvModel READ EnvModelObject)
    Q_PROPERTY(QObject *Settings READ SettingsObject)
    Q_PROPERTY(QObject *Info READ InfoObject)

public:
    explicit TKOBUModuleEnvironment(TKOBUModuleBase *AController = nullptr);
    ~TKOBUModuleEnvironment() override;

    // Appends the settings and the info module (each holding its model of the
    // environment under the empty key). Called again, it lists the same modules again
    // instead of creating new ones.
    void CreateSubModules() override;
    // "Veranstaltungen;Einstellungen".
    QString CategoriesToShow() const override;
    bool ShowBackButton() const override;

    // The login against the sync server through the remote handler: authenticates
    // (aUser and Passwort) and, only when that succeeded, loads the environment model
    // under the key aUser; then loads the show templates of every new show. Sets msg.
    // Never throws: any error ends as vleUnknown (msg then holds its text).
    //  - no handler, no connection, an incomplete answer, an environment that does not
    //    load, any error: vleUnknown;
    //  - status other than "OK" (any case): vleBadCredentials, msg the server's text,
    //    the model's project list cleared;
    //  - environment answer "noUser": vleNoUser;
    //  - otherwise vleOK, IsAdmin set when msg is "Admin-Login".
    // After every outcome but vleOK the environment model is vmsUnknown, so the next
    // attempt asks the server again.
    TKOBULoginError LoadDataFromHandler(const QString &aUser, const QString &aPassword);

    TKOBUModelEnvironment *EnvModel() const { return fEnvModel.get(); }
    TKOBUModuleEnvironmentSettings *Settings() const { return FSettings.get(); }
    TKOBUModuleInfo *Info() const { return fInfo.get(); }

    // The message of the last authentication (the server's text after a refusal).
    QString msg;
    // The password sent by LoadDataFromHandler; set by the login thread before the call.
    QString Passwort;

private:
    TKOBULoginError doLogin(const QString &aUser, const QString &aPassword);
    void loadTemplatesOfNewShows();
    void forgetEnvironment();
    QObject *EnvModelObject() const;
    QObject *SettingsObject() const;
    QObject *InfoObject() const;

    std::unique_ptr<TKOBUModelEnvironment> fEnvModel;
    std::unique_ptr<TKOBUModuleEnvironmentSettings> FSettings;
    std::unique_ptr<TKOBUModuleInfo> fInfo;
};

// The environment's settings, shown by the settings view.
class TKOBUModuleEnvironmentSettings : public TKOBUModuleBase
{
    Q_OBJECT
    Q_PROPERTY(QString UserName READ UserName)

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // "Einstellungen".
    QString GetTitle() const override;
    // "Einstellungen".
    QString Category() const override;
    bool ShowBackButton() const override;
    // The user ID of the parent's environment model, "keine Username" without an
    // environment module as parent.
    QString UserName() const;
};

// Program information (release notes), shown by the info view.
class TKOBUModuleInfo : public TKOBUModuleBase
{
    Q_OBJECT
    Q_PROPERTY(QString ReleaseNotes READ ReleaseNotes WRITE SetReleaseNotes)

public:
    using TKOBUModuleBase::TKOBUModuleBase;

    // "Info".
    QString GetTitle() const override;
    // "Einstellungen".
    QString Category() const override;

    QString ReleaseNotes() const { return FReleaseNotes; }
    void SetReleaseNotes(const QString &Value) { FReleaseNotes = Value; }

private:
    QString FReleaseNotes;
};
