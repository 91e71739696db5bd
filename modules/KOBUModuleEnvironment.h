#pragma once

#include "KOBUModuleBase.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class TKOBUModelEnvironment;
class TKOBUModelPersistancyHandler;
class TKOBUModuleEnvironmentSettings;
class TKOBUModuleInfo;

// The outcome of a login.
enum class TKOBULoginError : int {
    vleUnknown = 0,       // no answer, an incomplete answer or an unexpected error
    vleOK = 1,            //
    vleNoUser = 2,        // the server holds no show registration for the user ID
    vleBadCredentials = 3 // the federation's online entry system refused user or password
};

// What the login thread fetched from the server: texts only, no model. vleOK here
// means authenticated and the environment's text received.
struct TKOBULoginFetch
{
    TKOBULoginError Result = TKOBULoginError::vleUnknown;
    QString User;
    QString Password;
    // The authentication's message (the server's text after a refusal) or the error.
    QString Msg;
    // Why a login that got an answer could not be used: a step of this program failed
    // on it. Empty when there was no answer (no connection, an incomplete answer).
    QString AnswerError;
    // The environment's JSON text.
    std::optional<QString> Environment;
    // The JSON texts of the templates of the new shows by key (none: not loaded).
    QHash<QString, std::optional<QString>> Templates;
};

// The scope shown after a successful login: owns the environment model (the shows made
// available to the user, the user's settings, program information) and the settings and
// info modules below it.
//
// Threads: the login is cut in two. FetchLoginData is the login thread's part: I/O
// through the remote handler only (its controller runs one exchange at a time), no
// shared model. ApplyLoginData runs on the GUI thread with what it fetched and fills
// the models. Everything of this module belongs to the GUI thread.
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

    // The login thread's part: authenticates aUser with aPassword through aHandler and,
    // only when that succeeded, fetches the environment's JSON text (key aUser) and the
    // templates of every new show in it. Touches no model of the program. Never throws.
    static TKOBULoginFetch FetchLoginData(TKOBUModelPersistancyHandler *aHandler,
                                          const QString &aUser, const QString &aPassword);
    // The GUI thread's part: reads what FetchLoginData fetched into the environment
    // model (headers count as loaded) and the templates of the new shows; sets msg.
    // Never throws: any error ends as vleUnknown (msg then holds its text).
    //  - no handler, no connection, an incomplete answer: vleUnknown, AnswerError empty;
    //  - an environment that does not load, the server's error instead of it, any error
    //    of ours: vleUnknown, AnswerError says why;
    //  - status other than "OK" (any case): vleBadCredentials, msg the server's text,
    //    the model's project list cleared;
    //  - environment answer "noUser": vleNoUser;
    //  - otherwise vleOK, IsAdmin set when msg is "Admin-Login".
    // After every outcome but vleOK the environment model is vmsUnknown, so the next
    // attempt asks the server again.
    TKOBULoginError ApplyLoginData(const TKOBULoginFetch &aFetch);
    // Both parts at once on the calling (GUI) thread.
    TKOBULoginError LoadDataFromHandler(const QString &aUser, const QString &aPassword);

    TKOBUModelEnvironment *EnvModel() const { return fEnvModel.get(); }
    TKOBUModuleEnvironmentSettings *Settings() const { return FSettings.get(); }
    TKOBUModuleInfo *Info() const { return fInfo.get(); }

    // The message of the last authentication (the server's text after a refusal).
    QString msg;
    // The password of the login (kept in memory only).
    QString Passwort;
    // After vleUnknown: why the server's answer could not be used; empty when there was
    // no answer.
    QString AnswerError;

private:
    TKOBULoginError applyLoginData(const TKOBULoginFetch &aFetch);
    void applyTemplatesOfNewShows(const QHash<QString, std::optional<QString>> &aTemplates);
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
