#pragma once

#include "KOBUDateTime.h"
#include "KOBUModelProjects.h"
#include "KOBUModelsBase.h"

#include <QString>

#include <memory>

// The user's settings as the server keeps them.
class TKOBUModelSettings : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(double LastLogon MEMBER LastLogon)
    Q_PROPERTY(bool PasswordSaved MEMBER PasswordSaved)
    Q_PROPERTY(bool SaveSettings MEMBER SaveSettings)
    Q_PROPERTY(bool DoNotShowClosedProjects MEMBER DoNotShowClosedProjects)
    KOBU_JSON_PROPERTIES(TKOBUModelSettings, TKOBUModelBase, {"UserName", "name"},
                         {"LastLogon", "last", TJSONValueDataType::jvDateTime},
                         {"PasswordSaved", "savepwd"}, {"SaveSettings", "setset"},
                         {"DoNotShowClosedProjects", "noClosed"})

public:
    using TKOBUModelBase::TKOBUModelBase;

    QString UserName;
    // The user's previous logon.
    TDateTime LastLogon = 0;
    bool PasswordSaved = false;
    bool SaveSettings = false;
    bool DoNotShowClosedProjects = false;
};

// Release information shown by the info view; filled by the login run, never stored.
class TKOBUModelInfo : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString ReleaseNotes MEMBER ReleaseNotes)

public:
    using TKOBUModelBase::TKOBUModelBase;

    QString ReleaseNotes;
};

// What the server knows about the logged-in user: the shows offered and the settings.
// It writes and reads its own JSON form, {"projects":[...],"settings":{...}}, without a
// type code; an answer {"error":text} only records the text.
class TKOBUModelEnvironment : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString UserID MEMBER UserID)
    Q_PROPERTY(QString LoadError MEMBER LoadError)
    Q_PROPERTY(bool IsAdmin MEMBER IsAdmin)
    Q_PROPERTY(QObject *ModelProjects READ ModelProjectsObject)
    Q_PROPERTY(QObject *ModelSettings READ ModelSettingsObject)
    Q_PROPERTY(QObject *ModelInfo READ ModelInfoObject)
    KOBU_JSON_PROPERTIES(TKOBUModelEnvironment, TKOBUModelBase, {"UserID", "UserID"},
                         {"ModelProjects", "projects", TJSONValueDataType::jvObj},
                         {"ModelSettings", "settings", TJSONValueDataType::jvObj})
    KOBU_MODEL_TYP("ENV")

public:
    explicit TKOBUModelEnvironment(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUModelEnvironment() override;

    // "EM", whoever the user is.
    QString GetKey() const override;

    // {"projects":[the headers' JSON],"settings":{the settings' JSON}}.
    TJSONWritten WriteJSON(TJSONTextWriter &aWriter) const override;
    // An answer with "error" sets LoadError and reads nothing else. Otherwise the headers
    // under "projects" are appended to the project list and the settings are read from
    // "settings"; a missing or malformed "projects" or "settings", or a header that does
    // not read, raises the JSON model's error before the list changes.
    void SetAsJSON(const QJsonValue &Value) override;

    QString GetUserID() const { return UserID; }

    // The ErrorState texts of the environment, its settings, its headers and their
    // registration data, in that order, one after another; empty when every read found
    // all it expected.
    QString ReadReport() const;

    TKOBUModelProjects *ModelProjects() const { return fModelProjects.get(); }
    TKOBUModelSettings *ModelSettings() const { return fModelSettings.get(); }
    TKOBUModelInfo *ModelInfo() const { return fModelInfo.get(); }

    QString UserID;
    // The password typed at login, kept in memory while the program runs; never written.
    QString Password;
    // The server's error text; empty when the load succeeded.
    QString LoadError;
    // Set by the environment module after the authentication.
    bool IsAdmin = false;

private:
    QObject *ModelProjectsObject() const { return ModelProjects(); }
    QObject *ModelSettingsObject() const { return ModelSettings(); }
    QObject *ModelInfoObject() const { return ModelInfo(); }

    std::unique_ptr<TKOBUModelProjects> fModelProjects;
    std::unique_ptr<TKOBUModelSettings> fModelSettings;
    std::unique_ptr<TKOBUModelInfo> fModelInfo;
};
