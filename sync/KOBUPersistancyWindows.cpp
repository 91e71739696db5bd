/*
 * Keeps models as JSON files, named after their key, in a folder per user, and settings in the
 * application folder above it. A path is built from AppDataPath, BasePath and FileName, which
 * throw EKOBUError when a folder can't be made or a name can't be used. Text goes out through
 * FileText and WriteFile and comes back through DecodeFileText. The model's status guards both
 * directions: LoadModel fills only a vmsUnknown model, and saving takes only a new, loaded or
 * saved one. A file that can't be read or parsed is logged and reported as false, while a failed
 * write throws.
 */
#include "KOBUPersistancyWindows.h"

#include "HvkBasicStringProcs.h"
#include "KOBUAppInfo.h"
#include "KOBUError.h"
#include "KOBUSyncLogging.h"
#include "KOBUText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

namespace {

// Creates aPath with its parents; EKOBUError when that fails.
void makeFolder(const QString &aPath)
{
    if (!QDir().mkpath(aPath))
        throw EKOBUError(
            QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.").arg(aPath));
}

bool startsWith(const QByteArray &aBytes, std::initializer_list<uchar> aMark)
{
    // Keeps the index below in range for files shorter than the mark, including empty ones.
    if (aBytes.size() < qsizetype(aMark.size()))
        return false;
    qsizetype i = 0;
    for (const uchar b : aMark) {
        // The cast is needed where char is signed: the byte 0xEF would be -17 there and never
        // equal 239.
        if (uchar(aBytes[i++]) != b)
            return false;
    }
    return true;
}

} // namespace

TKOBUModelPersistancyHandlerwindows::TKOBUModelPersistancyHandlerwindows(const QString &AUser)
    : TKOBUModelPersistancyHandler(AUser)
{}

QString TKOBUModelPersistancyHandlerwindows::AppDataPath() const
{
    // Absolute and clean, so that the checks of the final paths compare like with like.
    const QString root = QDir::cleanPath(QDir(KOBULocalAppDataFolder()).absolutePath());
    // cleanPath drops a trailing slash except on a root such as "/", so adding one unconditionally
    // would give "//KOBU/" there.
    const QString path = root +
                         (root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) +
                         QStringLiteral("KOBU/");
    makeFolder(path);
    return path;
}

QString TKOBUModelPersistancyHandlerwindows::UserFolderName(const QString &aUser)
{
    // The limit applies to the name after SafeFileName, and bytes count as well as characters: a
    // name of 200 "ä" has 200 characters but takes 400 bytes in UTF-8 and is refused.
    const QString name = SafeFileName(aUser);
    // Most file systems take at most 255 bytes (or UTF-16 units) per name.
    if (name.toUtf8().size() > 255 || name.size() > 255)
        throw EKOBUError(QStringLiteral("Die Benutzerkennung ist zu lang, um als Ordnername "
                                        "verwendet zu werden (höchstens 255 Zeichen)."));
    return name;
}

QString TKOBUModelPersistancyHandlerwindows::BasePath() const
{
    const QString appData = AppDataPath();
    const QString name = UserFolderName(User());
    // Without a usable user name the models share the application folder with the settings files.
    if (name.isEmpty())
        return appData;
    const QString path = appData + name + QLatin1Char('/');
    // SafeFileName leaves no separator, "." or ".."; this keeps that promise checked.
    if (QDir::cleanPath(path) + QLatin1Char('/') != path)
        throw EKOBUError(QStringLiteral("Die Benutzerkennung \"%1\" kann nicht als Ordnername "
                                        "verwendet werden.")
                             .arg(User()));
    makeFolder(path);
    return path;
}

QString TKOBUModelPersistancyHandlerwindows::FileName(const QString &aFolder, const QString &aKey)
{
    // An unusable key is refused, not altered, so two different keys can't be turned into the same
    // file name. On Windows a colon would name a drive or an alternate data stream.
    bool usable = !aKey.isEmpty() && !aKey.contains(QLatin1Char('/')) &&
                  !aKey.contains(QLatin1Char('\\')) && !aKey.contains(QLatin1Char(':'));
    for (const QChar c : aKey)
        usable = usable && c.unicode() >= 32 && c.unicode() != 127;
    // aFolder must be absolute, clean and end in "/", as AppDataPath and BasePath return it;
    // otherwise the comparison below refuses even a good key.
    const QString file = aFolder + aKey + QStringLiteral(".json");
    if (!usable || QFileInfo(file).absolutePath() + QLatin1Char('/') != aFolder)
        throw EKOBUError(
            QStringLiteral("Der Schlüssel \"%1\" ergibt keinen gültigen Dateinamen.").arg(aKey));
    return file;
}

QByteArray TKOBUModelPersistancyHandlerwindows::FileText(const QString &aJSON)
{
    // The JSON writer already escapes; a character above 127 can only stand inside a
    // string here, where the \u form means the same.
    QByteArray bytes;
    bytes.reserve(aJSON.size() + 2);
    for (const QChar c : aJSON) {
        if (c.unicode() < 128)
            bytes.append(char(c.unicode()));
        else
            bytes.append(
                QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1());
    }
    bytes.append("\r\n");
    return bytes;
}

QString TKOBUModelPersistancyHandlerwindows::DecodeFileText(const QByteArray &aBytes)
{
    const auto decode = [&](QStringConverter::Encoding aEncoding, qsizetype aMarkSize) {
        QStringDecoder decoder(aEncoding, QStringConverter::Flag::Stateless);
        return QString(decoder(QByteArrayView(aBytes).sliced(aMarkSize)));
    };
    // Only a byte order mark selects a Unicode encoding. Files from WriteFile have none and take
    // the last branch, which is right because they are pure ASCII. A file edited elsewhere and
    // saved as UTF-8 needs the mark once it holds other characters.
    if (startsWith(aBytes, {0xEF, 0xBB, 0xBF}))
        return decode(QStringConverter::Utf8, 3);
    if (startsWith(aBytes, {0xFF, 0xFE}))
        return decode(QStringConverter::Utf16LE, 2);
    if (startsWith(aBytes, {0xFE, 0xFF}))
        return decode(QStringConverter::Utf16BE, 2);
    return KOBUText::FromCp1252(aBytes);
}

void TKOBUModelPersistancyHandlerwindows::WriteFile(const QString &aFileName, const QString &aJSON)
{
    // An empty text would replace a good file with one that no longer loads.
    if (aJSON.isEmpty())
        throw EKOBUError(
            QStringLiteral("Für \"%1\" liegen keine Daten zum Speichern vor.").arg(aFileName));
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If open,
    // write or commit fails, the previous file stays in place.
    QSaveFile file(aFileName);
    const QByteArray text = FileText(aJSON);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw EKOBUError(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2")
                             .arg(aFileName, file.errorString()));
}

bool TKOBUModelPersistancyHandlerwindows::IsWritable(const TKOBUModelBase *aModel)
{
    if (!aModel)
        return false;
    // Lists what is allowed, so vmsUnknown and any status added later are refused until named
    // here.
    const TKOBUModelStatus s = aModel->Status();
    return s == TKOBUModelStatus::vmsNew || s == TKOBUModelStatus::vmsLoaded ||
           s == TKOBUModelStatus::vmsSaved;
}

bool TKOBUModelPersistancyHandlerwindows::LoadModel(TKOBUModelBase *aModel, const QString &aKey,
                                                    const QString &, int, const QString &)
{
    // An already loaded model gives false here, whereas the sync server's handler answers true for
    // it.
    if (!aModel || aModel->Status() != TKOBUModelStatus::vmsUnknown)
        return false;
    // A key that makes no file name throws instead of returning false, and BasePath creates the
    // user's folder even when there is nothing to load.
    const QString fileName = FileName(BasePath(), aKey);
    QFile file(fileName);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLocalFiles).noquote()
            << QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString());
        return false;
    }
    QJsonParseError error;
    // fromJson takes UTF-8 only, so the file's own encoding is decoded first and the text encoded
    // again.
    const QJsonDocument doc =
        QJsonDocument::fromJson(DecodeFileText(file.readAll()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcLocalFiles).noquote()
            << QStringLiteral("%1 holds no JSON object (%2 at %3); not loaded")
                   .arg(fileName, error.errorString())
                   .arg(error.offset);
        return false;
    }
    try {
        aModel->SetAsJSON(doc.object());
    } catch (const EKOBUError &e) {
        // The status stays vmsUnknown, so the half-read model is never saved over the file.
        qCWarning(lcLocalFiles).noquote()
            << QStringLiteral("%1 does not read into the model: %2").arg(fileName, e.Message());
        return false;
    }
    // Set last, since this status is what makes the model writable by SaveModel.
    aModel->SetStatus(TKOBUModelStatus::vmsLoaded);
    return true;
}

bool TKOBUModelPersistancyHandlerwindows::SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &)
{
    if (!IsWritable(aModel))
        return false;
    // The name is worked out before the hooks, so a bad key or folder throws without either hook
    // having run.
    const QString fileName = FileName(BasePath(), aModel->GetKey());
    aModel->BeforeLocalSave();
    // The hooks stay balanced when the write fails.
    const auto after = qScopeGuard([aModel] { aModel->AfterLocalSave(); });
    // The JSON is taken after BeforeLocalSave and before AfterLocalSave, so it holds whatever the
    // first hook changes. The status is not set to vmsSaved here.
    WriteFile(fileName, aModel->GetAsJSONText());
    return true;
}

bool TKOBUModelPersistancyHandlerwindows::ModelExists(const QString &aKey, const QString &,
                                                      TDateTime &Changed)
{
    const QFileInfo info(FileName(BasePath(), aKey));
    if (!info.isFile())
        return false;
    // Changed gets local time with the seconds rounded down to even, so 12:30:45 becomes 12:30:44.
    // For a date outside the range the method still returns true but leaves Changed alone.
    const QDateTime written = info.lastModified().toLocalTime();
    const QDate date = written.date();
    const QTime time = written.time();
    // The file-system date format covers 1980 to 2107 in steps of two seconds.
    if (written.isValid() && date.year() >= 1980 && date.year() <= 2107)
        Changed = QDateToDateTime(date, QTime(time.hour(), time.minute(), time.second() & ~1));
    return true;
}

void TKOBUModelPersistancyHandlerwindows::SaveSettings(TKOBUModelBase *aModel)
{
    // A model that isn't writable is skipped without a message, while a failed write throws.
    if (!IsWritable(aModel))
        return;
    // Uses AppDataPath, not BasePath, so users share one settings file per key. The local save
    // hooks are not called.
    WriteFile(FileName(AppDataPath(), aModel->GetKey()), aModel->GetAsJSONText());
}
