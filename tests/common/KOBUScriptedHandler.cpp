/*
 * Stands in for the program's persistence in tests: answers are stored first, then handed out to
 * loads, saves, look-ups and searches, whose texts and threads are logged for later checks. The
 * helpers at the top turn entries of the demo JSON files into the same stored texts a test can set
 * by hand. One non-recursive mutex guards tables and log, so no method may call another locking
 * one while holding it. Loads choose their answer under the mutex but wait and fill the model
 * outside it.
 */
#include "KOBUScriptedHandler.h"

#include "KOBUError.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace {

// A file that cannot be opened raises; one that does not parse as a JSON object yields an empty
// object, so its sections are simply empty.
QJsonObject demoFile(const QString &aName)
{
    QFile file(QDir(QStringLiteral(KOBU_DEMO_DIR)).filePath(aName));
    if (!file.open(QIODevice::ReadOnly))
        throw EKOBUError(QStringLiteral("Demodaten fehlen: ") + file.fileName());
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonArray section(const QString &aFile, const QString &aSection)
{
    return demoFile(aFile).value(aSection).toArray();
}

// A value with its "@file:NAME" strings replaced by the demo file's text, as the server's
// seed import does.
QJsonValue withFiles(const QJsonValue &aValue)
{
    if (aValue.isString() && aValue.toString().startsWith(QStringLiteral("@file:"))) {
        QFile file(QDir(QStringLiteral(KOBU_DEMO_DIR)).filePath(aValue.toString().mid(6)));
        if (!file.open(QIODevice::ReadOnly))
            throw EKOBUError(QStringLiteral("Demodaten fehlen: ") + file.fileName());
        return QString::fromUtf8(file.readAll());
    }
    // Recurses through nested objects only; an array comes back unchanged, with any "@file:"
    // strings inside it.
    if (aValue.isObject()) {
        QJsonObject out = aValue.toObject();
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = withFiles(it.value());
        return out;
    }
    return aValue;
}

// A model that is no object becomes "{}", which LoadModel counts as a failed load.
QString text(const QJsonValue &aModel)
{
    return QString::fromUtf8(
        QJsonDocument(withFiles(aModel).toObject()).toJson(QJsonDocument::Compact));
}

// Empty when the member is missing or is no JSON string; an unquoted 4712 would give "" and so an
// empty key.
QString field(const QJsonValue &aEntry, const char *aName)
{
    return aEntry.toObject().value(QLatin1String(aName)).toString();
}

} // namespace

TKOBUScriptedHandler::TKOBUScriptedHandler()
    : TKOBUModelPersistancyHandler(QString())
{}

void TKOBUScriptedHandler::Answer(const QString &aTyp, const QString &aKey, const QString &aJson)
{
    QMutexLocker lock(&fMutex);
    fTable.insert({aTyp, aKey}, {TKind::Json, aJson});
}

void TKOBUScriptedHandler::Fail(const QString &aTyp, const QString &aKey)
{
    QMutexLocker lock(&fMutex);
    fTable.insert({aTyp, aKey}, {TKind::Fail, {}});
}

void TKOBUScriptedHandler::Raise(const QString &aTyp, const QString &aKey, const QString &aError)
{
    QMutexLocker lock(&fMutex);
    fTable.insert({aTyp, aKey}, {TKind::Raise, aError});
}

void TKOBUScriptedHandler::AnswerFromDemoData()
{
    // Prepared shows go in first because insert replaces an equal key: a project that also has
    // versions ends up with its last version.
    for (const QJsonValue &e : section(QStringLiteral("shows.json"), QStringLiteral("prepared")))
        Answer(QStringLiteral("VERSION"), field(e, "project"), text(e[QStringLiteral("show")]));
    // The versions are in time order: the last one of a project wins.
    for (const QJsonValue &e : section(QStringLiteral("shows.json"), QStringLiteral("versions"))) {
        Answer(QStringLiteral("VERSION"), field(e, "project"), text(e[QStringLiteral("show")]));
        Answer(QStringLiteral("VTOUR"), QStringLiteral("V") + field(e, "project"),
               text(e[QStringLiteral("show")]));
    }
    for (const QJsonValue &e : section(QStringLiteral("shows.json"), QStringLiteral("templates")))
        Answer(field(e, "typ"), field(e, "key"), text(e[QStringLiteral("model")]));
    for (const QJsonValue &e :
         section(QStringLiteral("reference.json"), QStringLiteral("valueObjects")))
        Answer(QStringLiteral("VVO"), field(e, "key"), text(e[QStringLiteral("model")]));
    for (const QJsonValue &e :
         section(QStringLiteral("reference.json"), QStringLiteral("settings")))
        Answer(QStringLiteral("TSET"), QStringLiteral("*"), text(e[QStringLiteral("model")]));
    // Locked only now: each Answer above takes fMutex itself and would deadlock if it were already
    // held.
    QMutexLocker lock(&fMutex);
    for (const QJsonValue &e :
         section(QStringLiteral("catalogues.json"), QStringLiteral("catalogues")))
        fCatalogues[field(e, "validFrom")] = text(e[QStringLiteral("model")]);
}

void TKOBUScriptedHandler::FailSave(const QString &aTyp, const QString &aKey)
{
    QMutexLocker lock(&fMutex);
    fFailedSaves.append({aTyp, aKey});
}

bool TKOBUScriptedHandler::LoadModel(TKOBUModelBase *aModel, const QString &aKey,
                                     const QString &aTyp, int aLV, const QString &aProgVersion)
{
    TEntry entry;
    {
        QMutexLocker lock(&fMutex);
        fCalls.append(
            {QStringLiteral("LOAD %1 %2 %3 '%4'").arg(aTyp, aKey).arg(aLV).arg(aProgVersion),
             QThread::currentThread()});
        // The exact key wins over "*", and both win over the catalogues; with no match the entry
        // keeps its default kind Fail. It is a copy, so changing the table while the load waits at
        // the gate no longer affects it.
        if (fTable.contains({aTyp, aKey}))
            entry = fTable.value({aTyp, aKey});
        else if (fTable.contains({aTyp, QStringLiteral("*")}))
            entry = fTable.value({aTyp, QStringLiteral("*")});
        else if (aTyp == QStringLiteral("CAT")) {
            // The catalogue valid on the day: the last one starting on or before it.
            auto it = fCatalogues.upper_bound(aKey);
            // With catalogues from "20230101" and "20240101", the day "20230615" finds "20240101"
            // as the first later start and steps back to "20230101". For "20221231" the first
            // later start is begin(), so the load fails. Text order is date order because the days
            // are yyyymmdd.
            if (it != fCatalogues.begin())
                entry = {TKind::Json, std::prev(it)->second};
        }
    }
    // The mutex is released by now, so a test can see the waiting load in Calls() and other calls
    // go on. The permit is not given back: three loads need three permits.
    if (QSemaphore *gate = fGate.load())
        gate->acquire();
    if (!aModel)
        return false;
    if (aModel->Status() != TKOBUModelStatus::vmsUnknown)
        return aModel->Status() == TKOBUModelStatus::vmsLoaded;
    switch (entry.kind) {
    case TKind::Fail:
        return false;
    case TKind::Raise:
        throw EKOBUError(entry.text);
    case TKind::Json:
        break;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(entry.text.toUtf8());
    // Text that does not parse gives a null document and fails here too. The status stays
    // vmsUnknown, so a later load of the model asks again.
    if (!doc.isObject() || doc.object().isEmpty())
        return false;
    aModel->SetAsJSON(doc.object());
    aModel->SetStatus(TKOBUModelStatus::vmsLoaded);
    return true;
}

bool TKOBUScriptedHandler::SaveModel(TKOBUModelBase *, const TKOBUSyncArgs &Args)
{
    QMutexLocker lock(&fMutex);
    QStringList parts{QStringLiteral("SAVE")};
    // The arguments "4712", "VERSION" and a JSON text are logged as "SAVE 4712 VERSION"; with four
    // arguments the third is logged as well. fSaved keeps the whole list either way.
    for (int i = 0; i < Args.size(); ++i) {
        // The JSON text of a model save is left out of the call's text.
        if (!(Args.size() == 3 && i == 2))
            parts << Args[i].toString();
    }
    fCalls.append({parts.join(QLatin1Char(' ')), QThread::currentThread()});
    fSaved.append(Args);
    // Args carry the key before the type, TKey the type before the key. The match is exact: "*" is
    // no wildcard for saves.
    const TKey key{Args.value(1).toString(), Args.value(0).toString()};
    return !fFailedSaves.contains(key);
}

void TKOBUScriptedHandler::AnswerIBAN(const QString &aIBAN, const TKOBUIBANCheck &aAnswer)
{
    QMutexLocker lock(&fMutex);
    fIBANs.insert(aIBAN, aAnswer);
}

void TKOBUScriptedHandler::AnswerBIC(const QString &aBIC, const TKOBUBICCheck &aAnswer)
{
    QMutexLocker lock(&fMutex);
    fBICs.insert(aBIC, aAnswer);
}

TKOBUIBANCheck TKOBUScriptedHandler::CheckIBAN(const QString &aIBAN)
{
    QMutexLocker lock(&fMutex);
    fCalls.append({QStringLiteral("IBAN ") + aIBAN, QThread::currentThread()});
    return fIBANs.value(aIBAN);
}

TKOBUBICCheck TKOBUScriptedHandler::CheckBIC(const QString &aBIC)
{
    QMutexLocker lock(&fMutex);
    fCalls.append({QStringLiteral("BIC ") + aBIC, QThread::currentThread()});
    return fBICs.value(aBIC);
}

void TKOBUScriptedHandler::AnswerSearch(const QString &aAnswer)
{
    QMutexLocker lock(&fMutex);
    fSearchAnswers.append(aAnswer);
}

QString TKOBUScriptedHandler::SearchOfficials(const QString &aSearchString)
{
    QMutexLocker lock(&fMutex);
    fCalls.append({QStringLiteral("SEARCHO ") + aSearchString, QThread::currentThread()});
    // The search text plays no part in choosing the answer, only the order does.
    return fSearchAnswers.isEmpty() ? QStringLiteral("[]") : fSearchAnswers.takeFirst();
}

QList<TKOBUScriptedHandler::Call> TKOBUScriptedHandler::Calls() const
{
    QMutexLocker lock(&fMutex);
    return fCalls;
}

QStringList TKOBUScriptedHandler::Texts(const QString &aPrefix) const
{
    QStringList out;
    // Calls() locks and returns a copy, so fMutex must not be held here. An empty prefix matches
    // every text.
    for (const Call &c : Calls()) {
        if (c.text.startsWith(aPrefix))
            out << c.text;
    }
    return out;
}

QList<TKOBUSyncArgs> TKOBUScriptedHandler::SavedArgs() const
{
    QMutexLocker lock(&fMutex);
    return fSaved;
}

// Forgets only the records; stored answers, failing saves and queued searches stay in force, so a
// test can clear after its set-up.
void TKOBUScriptedHandler::ClearCalls()
{
    QMutexLocker lock(&fMutex);
    fCalls.clear();
    fSaved.clear();
}
