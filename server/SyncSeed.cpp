/*
 * Fills a store from the JSON files of a folder. ImportFolder reads and checks the form of all
 * files before it stores anything, then goes through the sections in a fixed order and, within a
 * section, through the files by name. Entries go one at a time to importSection, except saved
 * versions, which go to importVersions as a whole list. Small helpers turn JSON values into the
 * forms the store takes and throw ESeedError when a required one is missing or malformed;
 * ImportFolder turns exceptions into a false result and a text naming the file and place.
 */
#include "SyncSeed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SyncSeed {

namespace {

constexpr qint64 kMaxSeedFileBytes = 64 * 1024 * 1024;

// Carries its text as UTF-8, which ImportFolder reads back with fromUtf8, so names from a seed
// file survive in the message.
class ESeedError : public std::runtime_error
{
public:
    explicit ESeedError(const QString &aText)
        : std::runtime_error(aText.toStdString())
    {}
};

// Seed values follow the models' text forms (every scalar a string); numbers are taken too.
QString text(const QJsonObject &aObject, const QString &aKey, bool aRequired = true)
{
    // An absent key, null, an array and an object all fall through the three checks and count as
    // missing. An empty string does not: it is returned as it is, even for a required value.
    const QJsonValue v = aObject.value(aKey);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toInteger());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (aRequired)
        throw ESeedError(QStringLiteral("\"%1\" is missing").arg(aKey));
    return {};
}

// Goes by way of text, so 12, "12" and " 12 " all give 12. "12a", an empty string and a string of
// digits beyond 64 bits throw.
qint64 number(const QJsonObject &aObject, const QString &aKey)
{
    bool ok = false;
    const qint64 n = text(aObject, aKey).trimmed().toLongLong(&ok);
    if (!ok)
        throw ESeedError(QStringLiteral("\"%1\" is not a number").arg(aKey));
    return n;
}

// A missing key reads as false, and so does an unknown word such as "yes"; neither throws. A JSON
// true works because text turns it into "True".
bool flag(const QJsonObject &aObject, const QString &aKey)
{
    const QString t = text(aObject, aKey, false);
    return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
           t == QStringLiteral("-1") || t == QStringLiteral("1");
}

// The object is written out anew, without white space and with its keys in QJsonObject's sorted
// order, so the stored text can differ from the file's while the content is the same.
QString model(const QJsonObject &aObject, const QString &aKey)
{
    const QJsonValue v = aObject.value(aKey);
    if (!v.isObject())
        throw ESeedError(QStringLiteral("\"%1\" must be a JSON object").arg(aKey));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// A missing key or a value that is no array gives an empty list; an element that is no string
// gives an empty text.
QStringList keys(const QJsonObject &aObject, const QString &aKey)
{
    QStringList out;
    for (const QJsonValue &v : aObject.value(aKey).toArray())
        out.append(v.toString());
    return out;
}

void importSection(TSyncStore &aStore, const QString &aSection, const QJsonObject &e)
{
    if (aSection == QStringLiteral("users")) {
        const QString login = text(e, QStringLiteral("login"));
        // An existing login is left alone, so importing again keeps its name, password and admin
        // flag.
        if (!aStore.UserByLogin(login)) {
            QString error;
            if (!aStore.AddUser(login, text(e, QStringLiteral("name"), false),
                                text(e, QStringLiteral("password")),
                                flag(e, QStringLiteral("admin")), &error))
                throw ESeedError(error);
        }
    } else if (aSection == QStringLiteral("projects")) {
        TStoredProject p;
        p.Id = number(e, QStringLiteral("id"));
        p.Name = text(e, QStringLiteral("name"));
        p.Federation = int(number(e, QStringLiteral("lv")));
        p.State = int(number(e, QStringLiteral("state")));
        p.Description = text(e, QStringLiteral("text"), false);
        p.BlankTemplate = flag(e, QStringLiteral("blankTemplate"));
        p.TemplatesT = keys(e, QStringLiteral("templatesT"));
        p.TemplatesTP = keys(e, QStringLiteral("templatesTP"));
        aStore.PutProject(p, false);
        for (const QString &login : keys(e, QStringLiteral("users"))) {
            QString error;
            if (!aStore.AssignProject(p.Id, login, &error))
                throw ESeedError(error);
        }
    } else if (aSection == QStringLiteral("prepared")) {
        aStore.SetPreparedShow(number(e, QStringLiteral("project")),
                               model(e, QStringLiteral("show")));
    } else if (aSection == QStringLiteral("templates")) {
        const QString typ = text(e, QStringLiteral("typ"));
        if (typ != QStringLiteral("CTOU") && typ != QStringLiteral("CTOUP"))
            throw ESeedError(
                QStringLiteral("a template is of type CTOU or CTOUP, not %1").arg(typ));
        aStore.PutTemplate(typ, text(e, QStringLiteral("key")), model(e, QStringLiteral("model")));
    } else if (aSection == QStringLiteral("catalogues")) {
        const QString from = text(e, QStringLiteral("validFrom"));
        const QDate validFrom = QDate::fromString(from, QStringLiteral("yyyyMMdd"));
        // Both tests count: "20250230" has eight characters but names no day. The text is stored
        // as given, so its form must be exact here.
        if (from.size() != 8 || !validFrom.isValid())
            throw ESeedError(QStringLiteral("\"validFrom\" must be a date yyyymmdd"));
        // Refuses a model that is no object, so the toObject below cannot quietly turn one into an
        // empty catalogue.
        const QString stored = model(e, QStringLiteral("model"));
        // The server serves a catalogue from validFrom on, while clients key it and show its
        // validity by its own "from": both must name the same day.
        const QJsonObject catalogue = e.value(QStringLiteral("model")).toObject();
        const QString name = catalogue.value(QStringLiteral("name")).toString();
        const QString modelFrom = text(catalogue, QStringLiteral("from"), false);
        if (modelFrom.isEmpty())
            throw ESeedError(QStringLiteral("catalogue \"%1\" has no \"from\"").arg(name));
        // "20250701" becomes "2025-07-01" and must equal the first ten characters of the model's
        // "from", as in "2025-07-01T00:00:00.000Z"; the time behind them is not compared.
        if (modelFrom.left(10) != validFrom.toString(QStringLiteral("yyyy-MM-dd")))
            throw ESeedError(
                QStringLiteral("catalogue \"%1\": \"validFrom\" %2 differs from its \"from\" %3")
                    .arg(name, from, modelFrom));
        aStore.PutCatalogue(from, stored);
    } else if (aSection == QStringLiteral("valueObjects")) {
        aStore.PutValueObject(text(e, QStringLiteral("key")), model(e, QStringLiteral("model")));
    } else if (aSection == QStringLiteral("settings")) {
        aStore.PutTournamentSettings(int(number(e, QStringLiteral("lv"))),
                                     model(e, QStringLiteral("model")));
    } else if (aSection == QStringLiteral("officials")) {
        const QJsonObject person = e.value(QStringLiteral("person")).toObject();
        QList<QPair<int, int>> quali;
        for (const QJsonValue &q : e.value(QStringLiteral("Quali")).toArray())
            quali.append({int(number(q.toObject(), QStringLiteral("f"))),
                          int(number(q.toObject(), QStringLiteral("q")))});
        aStore.PutOfficial(text(person, QStringLiteral("PartnerID")),
                           model(e, QStringLiteral("person")),
                           text(person, QStringLiteral("LastName")),
                           text(person, QStringLiteral("FirstName")), quali);
    } else if (aSection == QStringLiteral("banks")) {
        // Country and BIC are put in upper case, so "de" is stored as "DE"; the code and name stay
        // as written.
        aStore.PutBank(TBankEntry{
            text(e, QStringLiteral("country")).toUpper(), text(e, QStringLiteral("code")),
            text(e, QStringLiteral("bic")).toUpper(), text(e, QStringLiteral("name"))});
    } else {
        // ImportFolder lets only the names in its order list through, so this catches one added
        // there without a branch here.
        throw ESeedError(QStringLiteral("unknown section"));
    }
}

// Saved shows are added only to projects without any, so a second import adds none.
void importVersions(TSyncStore &aStore, const QJsonArray &aEntries)
{
    // Settled before anything is added: were the store asked during the second loop, the first
    // version added for project 7 would make its second entry look like a repeat. The set covers
    // one call, that is one file, so a project's versions belong together in one file.
    QSet<qint64> seeded;
    for (const QJsonValue &v : aEntries) {
        const qint64 id = number(v.toObject(), QStringLiteral("project"));
        if (!seeded.contains(id) && aStore.Versions(id).isEmpty())
            seeded.insert(id);
    }
    for (qsizetype i = 0; i < aEntries.size(); ++i) {
        const QJsonObject e = aEntries.at(i).toObject();
        const qint64 id = number(e, QStringLiteral("project"));
        // Checked for entries that will be skipped too, so a wrong project id shows on every
        // import.
        if (!aStore.Project(id))
            throw ESeedError(QStringLiteral("entry %1: no project %2").arg(i + 1).arg(id));
        if (seeded.contains(id))
            aStore.AddVersion(id, text(e, QStringLiteral("time")), text(e, QStringLiteral("owner")),
                              model(e, QStringLiteral("show")));
    }
}

} // namespace

bool ImportFolder(TSyncStore &aStore, const QString &aFolder, QString *aError, QStringList *aLog)
{
    const QDir dir(aFolder);
    if (!dir.exists()) {
        if (aError)
            *aError = QStringLiteral("no seed folder %1").arg(aFolder);
        return false;
    }
    static const QStringList order = {QStringLiteral("users"),        QStringLiteral("projects"),
                                      QStringLiteral("prepared"),     QStringLiteral("versions"),
                                      QStringLiteral("templates"),    QStringLiteral("catalogues"),
                                      QStringLiteral("valueObjects"), QStringLiteral("settings"),
                                      QStringLiteral("officials"),    QStringLiteral("banks")};
    // All files first, then section by section across them, so users exist before the
    // projects that name them whatever file holds which.
    QList<QPair<QString, QJsonObject>> files;
    // Kept up to date before each step and declared outside the try, so the handler can tell where
    // it failed, as in: a.json, users entry 2: "login" is missing.
    QString where;
    try {
        for (const QString &name :
             dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            where = name;
            QFile file(dir.filePath(name));
            if (file.size() > kMaxSeedFileBytes)
                throw ESeedError(QStringLiteral("file too large"));
            if (!file.open(QIODevice::ReadOnly))
                throw ESeedError(file.errorString());
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
            if (parseError.error != QJsonParseError::NoError)
                throw ESeedError(parseError.errorString() + QStringLiteral(" at offset ") +
                                 QString::number(parseError.offset));
            if (!doc.isObject())
                throw ESeedError(QStringLiteral("a seed file is one JSON object"));
            const QJsonObject root = doc.object();
            // A misspelt section name stops the import while nothing is stored yet, instead of
            // being passed over.
            for (auto it = root.begin(); it != root.end(); ++it) {
                if (!order.contains(it.key()))
                    throw ESeedError(QStringLiteral("unknown section \"%1\"").arg(it.key()));
            }
            files.append({name, root});
        }
        for (const QString &section : order) {
            for (const auto &[name, root] : std::as_const(files)) {
                // An absent section, or one that is no array, gives an empty list and is skipped
                // without a log line.
                const QJsonArray entries = root.value(section).toArray();
                if (entries.isEmpty())
                    continue;
                if (section == QStringLiteral("versions")) {
                    where = name + QStringLiteral(", versions");
                    importVersions(aStore, entries);
                } else {
                    for (qsizetype i = 0; i < entries.size(); ++i) {
                        where = QStringLiteral("%1, %2 entry %3").arg(name, section).arg(i + 1);
                        if (!entries.at(i).isObject())
                            throw ESeedError(QStringLiteral("an entry is a JSON object"));
                        importSection(aStore, section, entries.at(i).toObject());
                    }
                }
                // The number is that of the entries in the file; users and versions skipped as
                // already present are counted too.
                if (aLog)
                    aLog->append(
                        QStringLiteral("%1: %2 %3").arg(name).arg(entries.size()).arg(section));
            }
        }
    } catch (const std::exception &e) {
        if (aError)
            *aError = QStringLiteral("%1: %2").arg(where, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace SyncSeed
