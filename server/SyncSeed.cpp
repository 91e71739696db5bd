/*
 * Fills the store from the JSON files of a seed folder. ImportFolder first reads and checks every
 * file, then walks the sections in a fixed order inside one transaction and hands each entry to
 * importSection, or a whole list of saved shows to importVersions. Small readers turn JSON values
 * into text, numbers and flags, and models have their "@file:" values replaced on the way. Any
 * fault is thrown as an exception, which leaves the transaction and is turned into an error text
 * naming the file and entry.
 */
#include "SyncSeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SyncSeed {

namespace {

// Applies to each seed file and to each file named by an "@file:" value, not to their sum.
constexpr qint64 kMaxSeedFileBytes = 64 * 1024 * 1024;

// Carries its text as UTF-8, which ImportFolder reads back as UTF-8, so names with umlauts survive
// in the message.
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
    // The JSON type decides the form: "12" and 12 both give "12", and true gives "True".
    const QJsonValue v = aObject.value(aKey);
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toInteger());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Reached for a missing key, but also for null, an array or an object. An optional value then
    // reads as empty.
    if (aRequired)
        throw ESeedError(QStringLiteral("\"%1\" is missing").arg(aKey));
    return {};
}

// Takes 12, "12" and " 12 " alike, while "12a" and an empty string are refused. A missing key
// already throws in text().
qint64 number(const QJsonObject &aObject, const QString &aKey)
{
    bool ok = false;
    const qint64 n = text(aObject, aKey).trimmed().toLongLong(&ok);
    if (!ok)
        throw ESeedError(QStringLiteral("\"%1\" is not a number").arg(aKey));
    return n;
}

// A missing key means false. JSON true and 1 count as true, as do "true" in any case, "1" and
// "-1"; any other text, such as "yes", is false.
bool flag(const QJsonObject &aObject, const QString &aKey)
{
    const QString t = text(aObject, aKey, false);
    return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
           t == QStringLiteral("-1") || t == QStringLiteral("1");
}

// Bounds the recursion of withFiles: the model itself is level 0, and a value at level 65 is
// refused.
constexpr int kMaxModelDepth = 64;
const QString kFilePrefix = QStringLiteral("@file:");

// The text of the file an "@file:NAME" value names. NAME is relative to the seed folder
// and must stay inside it: absolute names, "..", and symbolic links leading out are
// refused.
QString fileValue(const QString &aFolder, const QString &aName)
{
    // Does not return, so each check below can rely on the ones before it having passed.
    const auto refuse = [&](const QString &aWhy) {
        throw ESeedError(QStringLiteral("\"@file:%1\": %2").arg(aName, aWhy));
    };
    // The colon and the leading backslash catch Windows forms such as "C:show.json", whatever the
    // platform takes for absolute.
    if (aName.isEmpty() || QDir::isAbsolutePath(aName) || aName.startsWith(u'\\') ||
        aName.contains(u':'))
        refuse(QStringLiteral("only a file inside the seed folder may be named"));
    // Compares whole path parts, for both separators: "a/../b" and "a\..\b" are refused, while a
    // file called "a..b.json" is allowed.
    if (aName.split(u'/').contains(QStringLiteral("..")) ||
        aName.split(u'\\').contains(QStringLiteral("..")))
        refuse(QStringLiteral("\"..\" is not allowed"));
    // Canonical paths have symbolic links resolved, so the comparison below is between real
    // locations. They are empty when nothing exists there.
    const QString root = QFileInfo(aFolder).canonicalFilePath();
    const QFileInfo info(QDir(aFolder).filePath(aName));
    const QString target = info.canonicalFilePath();
    if (target.isEmpty() || !info.isFile())
        refuse(QStringLiteral("no such file"));
    // The added slash matters: without it, a folder "/data/seed" would also accept
    // "/data/seed2/show.json".
    if (root.isEmpty() || !target.startsWith(root + u'/'))
        refuse(QStringLiteral("the file lies outside the seed folder"));
    // Opens the resolved path, the one that was compared with the folder, rather than the name as
    // written.
    QFile file(target);
    if (file.size() > kMaxSeedFileBytes)
        refuse(QStringLiteral("file too large"));
    if (!file.open(QIODevice::ReadOnly))
        refuse(file.errorString());
    return QString::fromUtf8(file.readAll());
}

// aValue with every string "@file:NAME" inside it replaced by the text of that file.
QJsonValue withFiles(const QString &aFolder, const QJsonValue &aValue, int aDepth = 0)
{
    // Checked on entry, before descending any further.
    if (aDepth > kMaxModelDepth)
        throw ESeedError(QStringLiteral("a model is nested too deeply"));
    // The file's content becomes one JSON string, even if it holds JSON itself. It is not searched
    // again, so an "@file:" inside it stays plain text.
    if (aValue.isString()) {
        const QString s = aValue.toString();
        return s.startsWith(kFilePrefix) ? QJsonValue(fileValue(aFolder, s.mid(kFilePrefix.size())))
                                         : aValue;
    }
    if (aValue.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : aValue.toArray())
            out.append(withFiles(aFolder, v, aDepth + 1));
        return out;
    }
    if (aValue.isObject()) {
        QJsonObject out = aValue.toObject();
        // Only the values are replaced; an object's keys stay as they are, even one that begins
        // with "@file:".
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = withFiles(aFolder, it.value(), aDepth + 1);
        return out;
    }
    // Numbers, booleans and null cannot name a file and pass unchanged.
    return aValue;
}

// A model as the server stores it: compact JSON, "@file:" values read in.
QString model(const QString &aFolder, const QJsonObject &aObject, const QString &aKey)
{
    const QJsonValue v = aObject.value(aKey);
    // The model itself cannot be an "@file:" string, only values inside it can.
    if (!v.isObject())
        throw ESeedError(QStringLiteral("\"%1\" must be a JSON object").arg(aKey));
    return QString::fromUtf8(
        QJsonDocument(withFiles(aFolder, v).toObject()).toJson(QJsonDocument::Compact));
}

// A missing key gives an empty list, so a project without "users" or templates is accepted.
QStringList keys(const QJsonObject &aObject, const QString &aKey)
{
    QStringList out;
    for (const QJsonValue &v : aObject.value(aKey).toArray())
        out.append(v.toString());
    return out;
}

// Stores one entry of any section but "versions", which needs its whole list at once. It runs
// inside ImportFolder's transaction, so a throw here undoes the folder's earlier entries too.
void importSection(TSyncStore &aStore, const QString &aFolder, const QString &aSection,
                   const QJsonObject &e)
{
    if (aSection == QStringLiteral("users")) {
        const QString login = text(e, QStringLiteral("login"));
        // An existing login is left alone: importing the folder again does not put back its
        // password, name or admin flag.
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
        // Stored before the assignments below, which refer to it by its id.
        aStore.PutProject(p, false);
        for (const QString &login : keys(e, QStringLiteral("users"))) {
            QString error;
            // A login that cannot be assigned fails the whole folder instead of leaving the
            // project with fewer users than the seed names.
            if (!aStore.AssignProject(p.Id, login, &error))
                throw ESeedError(error);
        }
    } else if (aSection == QStringLiteral("prepared")) {
        aStore.SetPreparedShow(number(e, QStringLiteral("project")),
                               model(aFolder, e, QStringLiteral("show")));
    } else if (aSection == QStringLiteral("templates")) {
        const QString typ = text(e, QStringLiteral("typ"));
        // The comparison is exact, so "ctou" is refused as well.
        if (typ != QStringLiteral("CTOU") && typ != QStringLiteral("CTOUP"))
            throw ESeedError(
                QStringLiteral("a template is of type CTOU or CTOUP, not %1").arg(typ));
        aStore.PutTemplate(typ, text(e, QStringLiteral("key")),
                           model(aFolder, e, QStringLiteral("model")));
    } else if (aSection == QStringLiteral("catalogues")) {
        const QString from = text(e, QStringLiteral("validFrom"));
        const QDate validFrom = QDate::fromString(from, QStringLiteral("yyyyMMdd"));
        // Needs eight characters and a real day: "20250510" passes, "20250230" does not.
        if (from.size() != 8 || !validFrom.isValid())
            throw ESeedError(QStringLiteral("\"validFrom\" must be a date yyyymmdd"));
        const QString stored = model(aFolder, e, QStringLiteral("model"));
        // The server serves a catalogue from validFrom on, while clients key it and show its
        // validity by its own "from": both must name the same day.
        const QJsonObject catalogue = e.value(QStringLiteral("model")).toObject();
        const QString name = catalogue.value(QStringLiteral("name")).toString();
        const QString modelFrom = text(catalogue, QStringLiteral("from"), false);
        if (modelFrom.isEmpty())
            throw ESeedError(QStringLiteral("catalogue \"%1\" has no \"from\"").arg(name));
        // The first ten characters are the day: "2025-05-10T00:00:00.000Z" is cut to "2025-05-10",
        // which agrees with a "validFrom" of "20250510".
        if (modelFrom.left(10) != validFrom.toString(QStringLiteral("yyyy-MM-dd")))
            throw ESeedError(
                QStringLiteral("catalogue \"%1\": \"validFrom\" %2 differs from its \"from\" %3")
                    .arg(name, from, modelFrom));
        aStore.PutCatalogue(from, stored);
    } else if (aSection == QStringLiteral("valueObjects")) {
        aStore.PutValueObject(text(e, QStringLiteral("key")),
                              model(aFolder, e, QStringLiteral("model")));
    } else if (aSection == QStringLiteral("settings")) {
        aStore.PutTournamentSettings(int(number(e, QStringLiteral("lv"))),
                                     model(aFolder, e, QStringLiteral("model")));
    } else if (aSection == QStringLiteral("officials")) {
        // The id, the names and the qualification pairs are passed next to the stored model, taken
        // from the same entry, so the two agree. Without "Quali" the list of pairs is empty.
        const QJsonObject person = e.value(QStringLiteral("person")).toObject();
        QList<QPair<int, int>> quali;
        for (const QJsonValue &q : e.value(QStringLiteral("Quali")).toArray())
            quali.append({int(number(q.toObject(), QStringLiteral("f"))),
                          int(number(q.toObject(), QStringLiteral("q")))});
        aStore.PutOfficial(text(person, QStringLiteral("PartnerID")),
                           model(aFolder, e, QStringLiteral("person")),
                           text(person, QStringLiteral("LastName")),
                           text(person, QStringLiteral("FirstName")), quali);
    } else if (aSection == QStringLiteral("banks")) {
        // Country and BIC are stored in capitals, so "de" becomes "DE"; the bank code and the name
        // stay as written.
        aStore.PutBank(TBankEntry{
            text(e, QStringLiteral("country")).toUpper(), text(e, QStringLiteral("code")),
            text(e, QStringLiteral("bic")).toUpper(), text(e, QStringLiteral("name"))});
    } else {
        throw ESeedError(QStringLiteral("unknown section"));
    }
}

// Saved shows are added only to projects without any, so a second import adds none.
void importVersions(TSyncStore &aStore, const QString &aFolder, const QJsonArray &aEntries)
{
    // Holds the projects that had no versions before this list. It has to be complete before the
    // first AddVersion: with two entries for project 7, the second would otherwise find the first
    // one's version and be skipped.
    QSet<qint64> seeded;
    for (const QJsonValue &v : aEntries) {
        const qint64 id = number(v.toObject(), QStringLiteral("project"));
        if (!seeded.contains(id) && aStore.Versions(id).isEmpty())
            seeded.insert(id);
    }
    for (qsizetype i = 0; i < aEntries.size(); ++i) {
        const QJsonObject e = aEntries.at(i).toObject();
        const qint64 id = number(e, QStringLiteral("project"));
        // Checked for every entry, also for those that add nothing, so a wrong project id does not
        // go unnoticed.
        if (!aStore.Project(id))
            throw ESeedError(QStringLiteral("entry %1: no project %2").arg(i + 1).arg(id));
        if (seeded.contains(id))
            aStore.AddVersion(id, text(e, QStringLiteral("time")), text(e, QStringLiteral("owner")),
                              model(aFolder, e, QStringLiteral("show")));
    }
}

} // namespace

// Returns true as well when the folder holds no JSON files; nothing is imported then.
bool ImportFolder(TSyncStore &aStore, const QString &aFolder, QString *aError, QStringList *aLog)
{
    const QDir dir(aFolder);
    if (!dir.exists()) {
        if (aError)
            *aError = QStringLiteral("no seed folder %1").arg(aFolder);
        return false;
    }
    // Serves as the import order and as the list of known section names. A new section needs an
    // entry here and a branch in importSection, and must follow the sections it refers to, as
    // "versions" follows "projects".
    static const QStringList order = {QStringLiteral("users"),        QStringLiteral("projects"),
                                      QStringLiteral("prepared"),     QStringLiteral("versions"),
                                      QStringLiteral("templates"),    QStringLiteral("catalogues"),
                                      QStringLiteral("valueObjects"), QStringLiteral("settings"),
                                      QStringLiteral("officials"),    QStringLiteral("banks")};
    // All files first, then section by section across them, so users exist before the
    // projects that name them whatever file holds which.
    QList<QPair<QString, QJsonObject>> files;
    // Follows the work along, so the handler at the end can say which file and entry failed.
    QString where;
    try {
        // Sorted by name, so the order does not depend on the file system. Subfolders and other
        // suffixes are passed over, which leaves room for files that are only named by "@file:".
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
            for (auto it = root.begin(); it != root.end(); ++it) {
                // A misspelt section name stops the import here, before the store is touched.
                if (!order.contains(it.key()))
                    throw ESeedError(QStringLiteral("unknown section \"%1\"").arg(it.key()));
            }
            files.append({name, root});
        }
        // One transaction for the folder: a fault anywhere imports nothing of it.
        aStore.InTransaction([&] {
            // Sections are the outer loop: a user in the last file is stored before a project in
            // the first one.
            for (const QString &section : order) {
                for (const auto &[name, root] : std::as_const(files)) {
                    const QJsonArray entries = root.value(section).toArray();
                    if (entries.isEmpty())
                        continue;
                    if (section == QStringLiteral("versions")) {
                        where = name + QStringLiteral(", versions");
                        // Takes the file's whole list, so a project whose versions are spread over
                        // two files gets only those of the first.
                        importVersions(aStore, dir.absolutePath(), entries);
                    } else {
                        for (qsizetype i = 0; i < entries.size(); ++i) {
                            where = QStringLiteral("%1, %2 entry %3").arg(name, section).arg(i + 1);
                            if (!entries.at(i).isObject())
                                throw ESeedError(QStringLiteral("an entry is a JSON object"));
                            importSection(aStore, dir.absolutePath(), section,
                                          entries.at(i).toObject());
                        }
                    }
                    // Reports the entries found in the file, not the rows added: users that exist
                    // already and versions that were skipped count too.
                    if (aLog)
                        aLog->append(
                            QStringLiteral("%1: %2 %3").arg(name).arg(entries.size()).arg(section));
                }
            }
        });
    } catch (const std::exception &e) {
        // Also receives exceptions from the store, as long as they derive from std::exception.
        if (aError)
            *aError = QStringLiteral("%1: %2").arg(where, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace SyncSeed
