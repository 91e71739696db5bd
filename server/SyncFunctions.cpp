/*
 * Answers the named calls of the sync service from the store. Install registers the handlers; the
 * service then passes each call to its method, which reads the arguments by position and returns a
 * TSyncFunctionResult. Apart from the login and the crash report, handlers start with
 * requireSession, and those that touch a show go on to requireProject, which checks that the user
 * is assigned to it. Refusals are mostly thrown as EKOBUError with a German text, while a failed
 * login and a refused crash report are ordinary answers. The newest version of a few shows is kept
 * in memory under a mutex.
 */
#include "SyncFunctions.h"

#include "KOBUBankCheck.h"
#include "KOBUClock.h"
#include "KOBUError.h"
#include "KOBUText.h"
#include "SyncServerLogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kEmpty = QStringLiteral("{}");

QString compact(const QJsonObject &aObject)
{
    return QString::fromUtf8(QJsonDocument(aObject).toJson(QJsonDocument::Compact));
}

QString compact(const QJsonArray &aArray)
{
    return QString::fromUtf8(QJsonDocument(aArray).toJson(QJsonDocument::Compact));
}

// Flags leave as the texts "True" and "False", not as JSON booleans; readBool takes both forms
// back.
QString boolText(bool aValue)
{
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

// A JSON boolean counts as it is, otherwise the text decides: "true", "-1" and "1" are true. A
// bare JSON number has no text and a missing value neither, so both read as false.
bool readBool(const QJsonValue &aValue)
{
    if (aValue.isBool())
        return aValue.toBool();
    const QString text = aValue.toString().trimmed();
    return text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
           text == QStringLiteral("-1") || text == QStringLiteral("1");
}

// A JSON object sent by the client; anything else is refused with a clear text.
QJsonObject parseObject(const QString &aText, const QString &aWhat)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(aText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EKOBUError(QStringLiteral("%1: kein gültiges JSON-Objekt").arg(aWhat));
    return doc.object();
}

// A missing argument reads as an empty text, so handlers may ask for optional ones without looking
// at the count.
QString arg(const ArrayOfVariant &aArgs, int aIndex)
{
    return aArgs.value(aIndex).toString();
}

TSyncFunctionResult answer(const QVariant &aValue)
{
    return TSyncFunctionResult{aValue, {}};
}

// Printable ASCII only, for the log.
QString loggable(const QString &aText)
{
    QString out;
    // Blanks and line breaks are replaced too: "a b" becomes "a?b", and a login cannot begin a log
    // line of its own.
    for (const QChar c : aText.left(64))
        out.append(c.unicode() > 0x20 && c.unicode() < 0x7F ? c : QLatin1Char('?'));
    return out;
}

} // namespace

// Serves all threads from one store. The lambda holds a reference, so aStore must outlive this
// object.
TKOBUSyncFunctions::TKOBUSyncFunctions(TSyncStore &aStore, int aSessionIdleMinutes,
                                       int aClockOffsetDays)
    : TKOBUSyncFunctions([&aStore]() -> TSyncStore & { return aStore; }, aSessionIdleMinutes,
                         aClockOffsetDays)
{}

// aStore is empty after the move, so the sessions and the report limit are built from fStore.
// Members are initialised in the order of their declaration: fStore has to be declared before
// both.
TKOBUSyncFunctions::TKOBUSyncFunctions(TSyncStoreOfThread aStore, int aSessionIdleMinutes,
                                       int aClockOffsetDays)
    : fStore(std::move(aStore))
    , fSessions(fStore, aSessionIdleMinutes)
    , fClockOffsetDays(aClockOffsetDays)
    , fReportLimit(fStore, QStringLiteral("reports"), kReportsPerHour)
{}

// The registered functions hold this object's address, so it must live as long as the service may
// call them.
void TKOBUSyncFunctions::Install(TKOBUSyncServerService &aService)
{
    // Turns a pointer to a member into a callable that the service can keep.
    const auto bind =
        [this](TSyncFunctionResult (TKOBUSyncFunctions::*aMethod)(const TSyncFunctionCall &)) {
            return [this, aMethod](const TSyncFunctionCall &aCall) {
                return (this->*aMethod)(aCall);
            };
        };
    aService.RegisterFunction(QStringLiteral("KOBUAUTHENTICATE"),
                              bind(&TKOBUSyncFunctions::authenticate));
    aService.RegisterFunction(QStringLiteral("KOBUMODEL"), bind(&TKOBUSyncFunctions::model));
    aService.RegisterFunction(QStringLiteral("KOBUSAVEMODEL"),
                              bind(&TKOBUSyncFunctions::saveModel));
    aService.RegisterFunction(QStringLiteral("KOBUSEARCHO"),
                              bind(&TKOBUSyncFunctions::searchOfficials));
    aService.RegisterFunction(QStringLiteral("KOBUBIC"), bind(&TKOBUSyncFunctions::checkBic));
    aService.RegisterFunction(QStringLiteral("KOBUSEPA"), bind(&TKOBUSyncFunctions::sepa));
    aService.RegisterFunction(QStringLiteral("EXCEPTION"), bind(&TKOBUSyncFunctions::exception));
    // Reports are read through a hook of their own instead of a named function, so readExceptions
    // checks the session itself.
    aService.SetExceptionReader(
        [this](const QUuid &aClientId, qint32 aStartFrom, TROSyncDateTime aDate) {
            return readExceptions(aClientId, aStartFrom, aDate);
        });
    aService.SetUserResolver(
        [this](const QUuid &aClientId) { return loggable(fSessions.LoginOf(aClientId)); });
}

// The offset moves only the date: with 1, the last day of a month becomes the first of the next at
// the same time of day.
QString TKOBUSyncFunctions::NowText() const
{
    const QDateTime now = KOBUClock::Now();
    return now.date().addDays(fClockOffsetDays).toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char('T') + now.time().toString(QStringLiteral("HH:mm:ss.zzz")) +
           QLatin1Char('Z');
}

// Call this before anything is read or written, since the user id for the store comes from the
// session. A missing session has its own exception type, ESyncNotLoggedIn, which sets it apart
// from other refusals.
TSyncSession TKOBUSyncFunctions::requireSession(const TSyncFunctionCall &aCall)
{
    const std::optional<TSyncSession> session = fSessions.Touch(aCall.ClientId);
    if (!session)
        throw ESyncNotLoggedIn(QStringLiteral("Nicht angemeldet: bitte melden Sie sich an."));
    return *session;
}

qint64 TKOBUSyncFunctions::requireProject(const TSyncSession &aSession, const QString &aKey,
                                          const QString &aPrefix)
{
    bool ok = false;
    // With the prefix "H" the key "H17" gives 17; with an empty prefix "17" does. A missing
    // prefix, "H" alone or "Hx" leaves ok false and is refused before the store is asked.
    const qint64 id = aKey.startsWith(aPrefix) ? aKey.mid(aPrefix.size()).toLongLong(&ok) : 0;
    if (!ok)
        throw EKOBUError(QStringLiteral("Ungültiger Schlüssel einer Veranstaltung: %1").arg(aKey));
    // An unknown project and a foreign one get the same answer.
    if (!store().IsAssigned(id, aSession.UserId))
        throw EKOBUError(QStringLiteral("Kein Zugriff auf die Veranstaltung %1.").arg(id));
    return id;
}

// ---- KOBUAUTHENTICATE (user, password)

TSyncFunctionResult TKOBUSyncFunctions::authenticate(const TSyncFunctionCall &aCall)
{
    if (aCall.Args.size() < 2)
        throw EKOBUError(QStringLiteral("KOBUAUTHENTICATE erwartet Benutzer und Passwort."));
    const QString login = arg(aCall.Args, 0).trimmed();
    const QString password = arg(aCall.Args, 1);
    // A refused login is a normal answer with the status "error" and a text for the user; only a
    // call with too few arguments throws.
    const auto reply = [](const QString &aStatus, const QString &aMsg) {
        return answer(compact(
            QJsonObject{{QStringLiteral("status"), aStatus}, {QStringLiteral("msg"), aMsg}}));
    };
    // A failed login ends the session the client id had.
    const int wait = fSessions.BeginLogin(login, aCall.ClientId);
    // While the wait lasts, the password is not checked at all, so even the right one is refused.
    if (wait > 0) {
        fSessions.Drop(aCall.ClientId);
        return reply(
            QStringLiteral("error"),
            QStringLiteral("Zu viele fehlgeschlagene Anmeldungen. Bitte versuchen Sie es in %1 "
                           "Sekunden erneut.")
                .arg(wait));
    }
    // An empty login never reaches the store and ends in the same refusal as a wrong password. The
    // answer does not tell which of the two entries was wrong.
    const std::optional<TStoredUser> user =
        login.isEmpty() ? std::nullopt : store().CheckPassword(login, password);
    if (!user) {
        fSessions.Drop(aCall.ClientId);
        qCInfo(lcSyncFunctions).noquote() << "login refused for" << loggable(login);
        return reply(QStringLiteral("error"),
                     QStringLiteral("Benutzername oder Passwort ist falsch."));
    }
    // One transaction: on SQLite each one waits for the others' writes.
    store().InTransaction([&] {
        fSessions.RecordSuccess(login, aCall.ClientId);
        fSessions.Bind(aCall.ClientId, user->Id, user->Login, user->IsAdmin);
        store().RecordLogin(user->Id, NowText());
    });
    return reply(QStringLiteral("OK"), user->IsAdmin ? QStringLiteral("Admin-Login") : QString());
}

// ---- KOBUMODEL (key, type code, regional body, program version)

QString TKOBUSyncFunctions::environment(const TSyncSession &aSession)
{
    // A user without any project gets the same "noUser" as one who no longer exists.
    const std::optional<TStoredUser> user = store().UserById(aSession.UserId);
    const QList<TStoredProject> projects = store().ProjectsOfUser(aSession.UserId);
    if (!user || projects.isEmpty())
        return compact(QJsonObject{{QStringLiteral("error"), QStringLiteral("noUser")}});
    QJsonArray headers;
    // Ids, states and federations go out as texts: the project 17 has the id "17".
    for (const TStoredProject &p : projects) {
        const QJsonObject data{
            {QStringLiteral("text"), p.Description},
            {QStringLiteral("blankTemplate"), boolText(p.BlankTemplate)},
            {QStringLiteral("templatesT"), QJsonArray::fromStringList(p.TemplatesT)},
            {QStringLiteral("templatesTP"), QJsonArray::fromStringList(p.TemplatesTP)},
            {QStringLiteral("MTyp"), QStringLiteral("TREG")},
        };
        headers.append(QJsonObject{
            {QStringLiteral("name"), p.Name},
            {QStringLiteral("id"), QString::number(p.Id)},
            {QStringLiteral("state"), QString::number(p.State)},
            {QStringLiteral("lv"), QString::number(p.Federation)},
            {QStringLiteral("data"), data},
            {QStringLiteral("MTyp"), QStringLiteral("HEAD")},
        });
    }
    // Without a previous login "last" carries a fixed date in place of an empty text. The three
    // flags are the ones a client sends back through saveModel with the type ENV.
    const QJsonObject settings{
        {QStringLiteral("name"), user->DisplayName},
        {QStringLiteral("last"), user->PreviousLogin.isEmpty()
                                     ? QStringLiteral("1899-12-30T00:00:00.000Z")
                                     : user->PreviousLogin},
        {QStringLiteral("savepwd"), boolText(user->SavePassword)},
        {QStringLiteral("setset"), boolText(user->SaveSettings)},
        {QStringLiteral("noClosed"), boolText(user->NoClosed)},
        {QStringLiteral("MTyp"), QStringLiteral("BASE")},
    };
    return compact(
        QJsonObject{{QStringLiteral("projects"), headers}, {QStringLiteral("settings"), settings}});
}

// The type code selects the source, and the meaning of the key depends on it: a login for ENV, a
// project number with or without a letter for the show types, a date for CAT.
TSyncFunctionResult TKOBUSyncFunctions::model(const TSyncFunctionCall &aCall)
{
    const TSyncSession session = requireSession(aCall);
    if (aCall.Args.size() < 2)
        throw EKOBUError(QStringLiteral("KOBUMODEL erwartet Schlüssel und Typ."));
    const QString key = arg(aCall.Args, 0);
    const QString typ = arg(aCall.Args, 1);
    // Where the store has nothing, the client still gets a JSON object, "{}", and no empty text.
    const auto orEmpty = [](const QString &aJson) {
        return answer(aJson.isEmpty() ? kEmpty : aJson);
    };

    if (typ == QStringLiteral("ENV")) {
        // The key only has to match the session's login, in any case of letters; the data itself
        // is looked up by the session's user id.
        if (key.compare(session.Login, Qt::CaseInsensitive) != 0)
            throw EKOBUError(QStringLiteral("Kein Zugriff auf die Daten eines anderen Benutzers."));
        return answer(environment(session));
    }
    if (typ == QStringLiteral("CTOU") || typ == QStringLiteral("CTOUP"))
        return orEmpty(store().Template(typ, key));
    if (typ == QStringLiteral("HAND")) {
        const qint64 id = requireProject(session, key, QStringLiteral("H"));
        const QList<TStoredVersion> versions = store().Versions(id);
        // A show without versions answers "{}", not an object with an empty "vlist".
        if (versions.isEmpty())
            return answer(kEmpty);
        QJsonArray list;
        for (const TStoredVersion &v : versions) {
            list.append(QJsonObject{{QStringLiteral("id"), QString::number(v.Id)},
                                    {QStringLiteral("time"), v.Time},
                                    {QStringLiteral("owner"), v.Owner},
                                    {QStringLiteral("MTyp"), QStringLiteral("VERSION")}});
        }
        return answer(
            compact(QJsonObject{{QStringLiteral("vlist"), list}, {QStringLiteral("MTyp"), typ}}));
    }
    if (typ == QStringLiteral("VERSION") || typ == QStringLiteral("VTOUR")) {
        // "V17" with VTOUR and "17" with VERSION mean the same project.
        const qint64 id = requireProject(
            session, key, typ == QStringLiteral("VTOUR") ? QStringLiteral("V") : QString());
        // Number and text come as one pair, so the answer key below cannot mix the number of one
        // version with the text of another.
        const auto [version, last] = newestVersion(id);
        if (!last.isEmpty()) {
            // A stored version's answer stays the same; the text's hash guards against a
            // number used again after the database was changed by hand.
            TSyncFunctionResult result = answer(last);
            result.AnswerKey =
                QStringLiteral("version %1 %2 %3").arg(id).arg(version).arg(qHash(last));
            return result;
        }
        // Without a stored version the two types part: VTOUR answers "{}", VERSION falls back to
        // the prepared show. Neither answer gets an AnswerKey, which is set for stored versions
        // only.
        if (typ == QStringLiteral("VTOUR"))
            return answer(kEmpty);
        return orEmpty(store().PreparedShow(id));
    }
    if (typ == QStringLiteral("CAT")) {
        const QDate date = QDate::fromString(key, QStringLiteral("yyyyMMdd"));
        // The key goes on to the store as text, so its form is settled here. A 30th of February
        // has eight digits and is still refused.
        if (key.size() != 8 || !date.isValid())
            throw EKOBUError(
                QStringLiteral("Ungültiges Datum für den Prüfungskatalog: %1").arg(key));
        return orEmpty(store().CatalogueValidOn(key));
    }
    if (typ == QStringLiteral("VVO"))
        return orEmpty(store().ValueObject(key));
    // A missing or non-numeric third argument reads as 0.
    if (typ == QStringLiteral("TSET"))
        return orEmpty(store().TournamentSettings(aCall.Args.value(2).toInt()));
    // Every type not handled above is taken as a document of this user. A new type code needs its
    // branch before this line, or it ends up here.
    return orEmpty(store().Document(session.UserId, key, typ));
}

// Asks the store for the newest id on every call and loads the text only when that id differs from
// the one in memory. The id 0 stands for a show without versions.
std::pair<qint64, QString> TKOBUSyncFunctions::newestVersion(qint64 aProjectId)
{
    const qint64 newest = store().LastVersionId(aProjectId);
    if (newest == 0)
        return {0, QString()};
    {
        std::lock_guard lock(fNewestMutex);
        const auto it = fNewest.constFind(aProjectId);
        if (it != fNewest.constEnd() && it->first == newest)
            return *it;
    }
    // The mutex is not held during this load, so a slow read does not block other threads. Two
    // threads may load the same version at once; the later insert then just replaces an equal
    // entry.
    const std::pair<qint64, QString> version = store().LastVersion(aProjectId);
    std::lock_guard lock(fNewestMutex);
    // A full cache gives up the entry at its beginning, whatever its age; that show is simply
    // loaded again when next asked for. A show already held replaces its own entry and pushes out
    // no other.
    if (fNewest.size() >= kKeptVersions && !fNewest.contains(aProjectId))
        fNewest.erase(fNewest.begin());
    fNewest.insert(aProjectId, version);
    return version;
}

// ---- KOBUSAVEMODEL (key, type code, JSON) or (id, "HEAD", version or origin, name, state)

TSyncFunctionResult TKOBUSyncFunctions::saveModel(const TSyncFunctionCall &aCall)
{
    const TSyncSession session = requireSession(aCall);
    // The number of arguments tells the two forms apart: five carry a project's state and no JSON,
    // three carry a document.
    if (aCall.Args.size() == 5) {
        saveProjectState(session, aCall.Args);
        return answer(QStringLiteral("OK"));
    }
    if (aCall.Args.size() != 3)
        throw EKOBUError(QStringLiteral("KOBUSAVEMODEL erwartet 3 oder 5 Argumente, nicht %1.")
                             .arg(aCall.Args.size()));
    const QString key = arg(aCall.Args, 0);
    const QString typ = arg(aCall.Args, 1);
    const QString json = arg(aCall.Args, 2);
    // Parsed before any branch, so no text that fails to parse as an object is stored. VTOUR and
    // the documents keep the client's text as sent, not a rewritten form of this object.
    const QJsonObject object = parseObject(json, QStringLiteral("KOBUSAVEMODEL %1").arg(typ));

    if (typ == QStringLiteral("VTOUR")) {
        const qint64 id = requireProject(session, key, QStringLiteral("V"));
        // The cache needs no clearing here, since newestVersion compares its id with the store's
        // on each call.
        store().AddVersion(id, NowText(), QStringLiteral("KOBU"), json);
    } else if (typ == QStringLiteral("ENV")) {
        const QJsonValue settings = object.value(QStringLiteral("settings"));
        if (!settings.isObject())
            throw EKOBUError(QStringLiteral("KOBUSAVEMODEL ENV: \"settings\" fehlt."));
        const QJsonObject s = settings.toObject();
        // Only these three flags are taken over; the rest of the object is ignored. A flag that is
        // missing is saved as false.
        store().SaveUserSettings(session.UserId, readBool(s.value(QStringLiteral("savepwd"))),
                                 readBool(s.value(QStringLiteral("setset"))),
                                 readBool(s.value(QStringLiteral("noClosed"))));
    } else {
        // Counterpart of the last line of model(): the same user id, key and type find the
        // document again.
        store().PutDocument(session.UserId, key, typ, json);
    }
    return answer(QStringLiteral("OK"));
}

void TKOBUSyncFunctions::saveProjectState(const TSyncSession &aSession, const ArrayOfVariant &aArgs)
{
    if (arg(aArgs, 1) != QStringLiteral("HEAD"))
        throw EKOBUError(QStringLiteral("KOBUSAVEMODEL mit 5 Argumenten erwartet den Typ HEAD."));
    const qint64 id = requireProject(aSession, arg(aArgs, 0).trimmed(), QString());
    bool ok = false;
    const int state = aArgs.value(4).toString().trimmed().toInt(&ok);
    // The states 0 to 5 are accepted; "6", "-1" and "x" are refused before anything is recorded.
    if (!ok || state < 0 || state > 5)
        throw EKOBUError(
            QStringLiteral("Ungültiger Status der Veranstaltung: %1").arg(arg(aArgs, 4)));
    const QString text = arg(aArgs, 2);
    const QString name = arg(aArgs, 3);
    // The start of work sends its origin and no name; the hand-over the program version and the
    // name.
    const bool start = name.isEmpty() && (text == QStringLiteral("Leer") ||
                                          text.startsWith(QStringLiteral("Vorlage ")) ||
                                          text.startsWith(QLatin1Char('C')));
    // "Leer" with an empty name is recorded as "start". The same text with a name is a "handover",
    // as is an empty name with a text that fits none of the three forms.
    store().RecordProjectState(
        id, TStoredOrigin{NowText(), aSession.Login,
                          start ? QStringLiteral("start") : QStringLiteral("handover"), text, name,
                          state});
}

// ---- KOBUSEARCHO ({"last", "first", "ph"})

TSyncFunctionResult TKOBUSyncFunctions::searchOfficials(const TSyncFunctionCall &aCall)
{
    // Called for its check alone: the search is open to every logged-in user, and the session's
    // data is not needed.
    requireSession(aCall);
    const QJsonObject query = parseObject(arg(aCall.Args, 0), QStringLiteral("KOBUSEARCHO"));
    const QString last = query.value(QStringLiteral("last")).toString().trimmed();
    const QString first = query.value(QStringLiteral("first")).toString().trimmed();
    const bool phonetic = readBool(query.value(QStringLiteral("ph")));
    QJsonArray out;
    // Without any name the answer is "[]" and the store is not searched.
    if (last.isEmpty() && first.isEmpty())
        return answer(compact(out));
    for (const TStoredOfficial &o : store().SearchOfficials(last, first, phonetic, kMaxOfficials)) {
        // A stored text that is no JSON object gives an empty one, so that entry holds nothing but
        // "Quali". The insert below replaces a "Quali" the stored text may already have.
        QJsonObject person = QJsonDocument::fromJson(o.PersonJson.toUtf8()).object();
        QJsonArray quali;
        for (const auto &[f, q] : o.Quali)
            quali.append(QJsonObject{{QStringLiteral("f"), f}, {QStringLiteral("q"), q}});
        person.insert(QStringLiteral("Quali"), quali);
        out.append(person);
    }
    return answer(compact(out));
}

// ---- KOBUBIC (BIC)

TSyncFunctionResult TKOBUSyncFunctions::checkBic(const TSyncFunctionCall &aCall)
{
    requireSession(aCall);
    // The complaint is the whole answer, as plain text and not wrapped in JSON as in KOBUSEPA.
    const QString complaint = KOBUBankCheck::CheckBic(arg(aCall.Args, 0));
    // The bank directory fills in banks; it knows too few to refuse a well-formed BIC
    // of a valid country.
    return answer(complaint);
}

// ---- KOBUSEPA (IBAN)

TSyncFunctionResult TKOBUSyncFunctions::sepa(const TSyncFunctionCall &aCall)
{
    requireSession(aCall);
    QString iban;
    // Besides the complaint this fills iban, which the lookup below uses once there is no
    // complaint.
    const QString complaint = KOBUBankCheck::CheckIban(arg(aCall.Args, 0), &iban);
    const auto reply = [](const QString &aResult, const QString &aBic, const QString &aBank) {
        return answer(compact(QJsonObject{{QStringLiteral("Result"), aResult},
                                          {QStringLiteral("BIC"), aBic},
                                          {QStringLiteral("Bank"), aBank}}));
    };
    if (!complaint.isEmpty())
        return reply(complaint, QString(), QString());
    const QString code = KOBUBankCheck::GermanBankCode(iban);
    if (!code.isEmpty()) {
        if (const std::optional<TBankEntry> bank = store().BankByCode(QStringLiteral("DE"), code))
            return reply(QString(), bank->Bic, bank->Name);
    }
    // Reached both when the IBAN yields no German bank code and when the directory does not know
    // the code. A bank that was found answers with an empty "Result" instead.
    return reply(QStringLiteral("LAND"), QString(), QString());
}

// ---- EXCEPTION (federation, message, class, number, report; screenshot in the stream)
//
// Anyone may send a report, logged in or not, so what one stores is bounded: the texts
// are cut, a screenshot that is no PNG or too large is dropped, each client id and each
// address may send a few per hour, and only the newest reports are kept.

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

QString cutReport(const QString &aReport)
{
    static const QString mark = QStringLiteral("\r\n[Bericht gekürzt]");
    const qsizetype max = TKOBUSyncFunctions::kMaxReportBytes;
    // One UTF-16 unit takes at most three bytes in UTF-8, so 1000 units need no more than 3000.
    // Short reports pass this first test without being converted.
    if (aReport.size() * 3 <= max || aReport.toUtf8().size() <= max)
        return aReport;
    // The mark's own bytes are taken off the limit first, so the cut text and the mark together
    // stay within it.
    return KOBUText::LeftUtf8(aReport, max - mark.toUtf8().size()) + mark;
}

// The key of a peer address: an IPv6 host commonly has a whole /64 network to itself,
// so that network counts as one address.
QString peerKey(const QHostAddress &aPeer)
{
    bool isV4 = false;
    // An IPv4 address mapped into IPv6 is converted as well, so a host has one key whichever way
    // it connects.
    const quint32 v4 = aPeer.toIPv4Address(&isV4);
    if (isV4)
        return QStringLiteral("a:") + QHostAddress(v4).toString();
    if (aPeer.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR v6 = aPeer.toIPv6Address();
        // The first 8 of the 16 bytes are the 64 bits of the network.
        return QStringLiteral("a:") +
               QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(v6.c), 8).toHex()) +
               QStringLiteral("::/64");
    }
    return QStringLiteral("a:") + aPeer.toString();
}

} // namespace

TSyncFunctionResult TKOBUSyncFunctions::exception(const TSyncFunctionCall &aCall)
{
    // Taken before the report is built, so a refused one stores nothing. The prefixes "c:" and
    // "a:" keep client ids and addresses apart among the keys.
    if (!fReportLimit.TryTake(
            {QStringLiteral("c:") + aCall.ClientId.toString(), peerKey(aCall.Peer)})) {
        qCWarning(lcSyncServer).noquote()
            << "crash report refused: too many within the hour from" << aCall.Peer.toString();
        return answer(false);
    }
    TStoredException e;
    // The report's date is the server's date, with the clock offset.
    e.Date = SyncServerLibrary::ToSyncDateTime(KOBUClock::Now().date().addDays(fClockOffsetDays),
                                               KOBUClock::Now().time());
    // A missing or non-numeric federation is stored as 0.
    e.Federation = aCall.Args.value(0).toInt();
    // The message is bounded in UTF-8 bytes, the class and the number below in characters.
    e.Message = KOBUText::LeftUtf8(arg(aCall.Args, 1), kMaxMessageBytes);
    e.ErrorClass = arg(aCall.Args, 2).left(kMaxNameChars);
    e.Number = arg(aCall.Args, 3).left(kMaxNameChars);
    e.Report = cutReport(arg(aCall.Args, 4));
    // A screenshot that fails either test is left out without a word; the report is still stored
    // and answered with true.
    if (aCall.TransportStream.size() <= kMaxScreenshotBytes &&
        aCall.TransportStream.startsWith(kPngSignature))
        e.Screenshot = aCall.TransportStream;
    store().AddException(e, kKeptReports);
    return answer(true);
}

ArrayOfException TKOBUSyncFunctions::readExceptions(const QUuid &aClientId, qint32 aStartFrom,
                                                    TROSyncDateTime aDate)
{
    const std::optional<TSyncSession> session = fSessions.Touch(aClientId);
    // No session and a session without admin rights get the same refusal. Touch is called
    // directly, so ESyncNotLoggedIn is not raised here.
    if (!session || !session->IsAdmin)
        throw EKOBUError(QStringLiteral("Fehlerberichte sind nur für Administratoren lesbar."));
    ArrayOfException out;
    // The reader gets the date, the federation as text and the report as UTF-8 bytes; message,
    // class, number and screenshot are not passed on.
    for (const TStoredException &e : store().Exceptions(aStartFrom, aDate))
        out.append(ExceptionStructure{e.Date, QString::number(e.Federation), e.Report.toUtf8()});
    return out;
}
