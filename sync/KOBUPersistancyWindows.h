#pragma once

#include "KOBUPersistancyHandler.h"

#include <QString>

// Keeps models as JSON files on the local disk: one file per model key in a folder per
// user below "<local application data>/KOBU/", and the login settings in one file shared
// by every user of the machine directly in the "KOBU" folder.
//
// Files hold ASCII only (every other character as a JSON \u escape) and end with CR LF.
// They are written through a temporary file and renamed, so a crash mid-write never
// leaves a damaged file. A user ID or model key that would lead outside the "KOBU"
// folder is refused with an EKOBUError.
//
// The handler keeps no state beside User: it may be used from the login thread while
// the GUI thread does not change User.
class TKOBUModelPersistancyHandlerwindows : public TKOBUModelPersistancyHandler
{
public:
    explicit TKOBUModelPersistancyHandlerwindows(const QString &AUser);

    // The "KOBU" folder in the local application-data folder, ending with "/". It is
    // created (with missing parents) on every call; EKOBUError when that fails.
    QString AppDataPath() const;
    // AppDataPath followed by the user's folder and "/" (just AppDataPath for an empty
    // user); created on every call. EKOBUError when the user ID cannot be used as a folder
    // name or the folder cannot be created.
    QString BasePath() const;

    // Fills a model in status vmsUnknown from BasePath + aKey + ".json" and sets it to
    // vmsLoaded. False, with the model untouched, when the model is not vmsUnknown, the
    // file is missing, or it does not hold a JSON object. A model that refuses the
    // content (its reading raises an error) stays vmsUnknown, and the result is false.
    // aTyp, aLV and aProgVersion are not used.
    bool LoadModel(TKOBUModelBase *aModel, const QString &aKey, const QString &aTyp, int aLV,
                   const QString &aProgVersion) override;
    // Writes a model in status vmsNew, vmsLoaded or vmsSaved to BasePath + key + ".json"
    // between its BeforeLocalSave and AfterLocalSave; false (nothing written) for any
    // other status. Write errors raise EKOBUError. Args are not used.
    bool SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args) override;
    // Whether BasePath + aKey + ".json" exists; Changed := its last-write time in local
    // time, seconds rounded down to even (the file-system date format), when readable.
    bool ModelExists(const QString &aKey, const QString &aTyp, TDateTime &Changed) override;
    // Writes the model, as SaveModel does but without its hooks, to AppDataPath + key +
    // ".json".
    void SaveSettings(TKOBUModelBase *aModel) override;

    // The folder name for a user ID: the characters " ' * + , / : ; < = > ? [ \ ] | and
    // control characters become "_", trailing dots and blanks too, a device name gets a
    // "_" in front. EKOBUError when the result is no usable folder name (too long).
    static QString UserFolderName(const QString &aUser);

    // The text of a file as written: the JSON with every character above 127 escaped,
    // then CR LF.
    static QByteArray FileText(const QString &aJSON);
    // A file's bytes as text: a byte-order mark selects UTF-8 or UTF-16; without one the
    // bytes are Windows-1252.
    static QString DecodeFileText(const QByteArray &aBytes);

private:
    // aFolder + aKey + ".json"; EKOBUError when the key would name anything but a file
    // directly in aFolder.
    static QString FileName(const QString &aFolder, const QString &aKey);
    static void WriteFile(const QString &aFileName, const QString &aJSON);
    static bool IsWritable(const TKOBUModelBase *aModel);
};
