#pragma once

#include "SyncRateLimit.h"
#include "SyncServerService.h"
#include "SyncSessions.h"
#include "SyncStore.h"

#include <QHash>

#include <functional>
#include <mutex>
#include <utility>

// The sync functions on top of the store: login, models, officials, bank checks and
// crash reports. Every function but the login and the crash report needs a session;
// project data is served only to users the project is assigned to. The functions
// may run on several threads at once when each has its own store, and in several
// processes on one database: the sessions and the limits live in the database.
class TKOBUSyncFunctions
{
public:
    // The longest list the officials search answers.
    static constexpr int kMaxOfficials = 200;
    // Projects whose newest show text is kept in memory.
    static constexpr int kKeptVersions = 64;
    // Crash reports: the longest report text and message (UTF-8 bytes) and error class
    // and number (characters) stored; a longer report is cut and marked.
    static constexpr qsizetype kMaxReportBytes = 256 * 1024;
    static constexpr qsizetype kMaxMessageBytes = 4 * 1024;
    static constexpr qsizetype kMaxNameChars = 256;
    // A larger screenshot, or one that is no PNG, is dropped (the report is kept).
    static constexpr qsizetype kMaxScreenshotBytes = 4 * 1024 * 1024;
    // Reports taken per hour from one client id and from one address; beyond, the
    // answer is false and nothing is stored.
    static constexpr int kReportsPerHour = 10;
    // Only the newest reports are kept.
    static constexpr int kKeptReports = 500;

    // One store, used on its own thread only.
    TKOBUSyncFunctions(TSyncStore &aStore, int aSessionIdleMinutes, int aClockOffsetDays);
    TKOBUSyncFunctions(TSyncStoreOfThread aStore, int aSessionIdleMinutes, int aClockOffsetDays);

    // Registers the functions, the crash report reader and the user resolver.
    void Install(TKOBUSyncServerService &aService);

    TSyncSessions &Sessions() { return fSessions; }

    // The server's "now" in the models' date-time form ("2025-05-10T14:03:00.000Z").
    QString NowText() const;

private:
    TSyncSession requireSession(const TSyncFunctionCall &aCall);
    qint64 requireProject(const TSyncSession &aSession, const QString &aKey,
                          const QString &aPrefix);

    TSyncFunctionResult authenticate(const TSyncFunctionCall &aCall);
    TSyncFunctionResult model(const TSyncFunctionCall &aCall);
    TSyncFunctionResult saveModel(const TSyncFunctionCall &aCall);
    TSyncFunctionResult searchOfficials(const TSyncFunctionCall &aCall);
    TSyncFunctionResult checkBic(const TSyncFunctionCall &aCall);
    TSyncFunctionResult sepa(const TSyncFunctionCall &aCall);
    TSyncFunctionResult exception(const TSyncFunctionCall &aCall);
    ArrayOfException readExceptions(const QUuid &aClientId, qint32 aStartFrom,
                                    TROSyncDateTime aDate);

    QString environment(const TSyncSession &aSession);
    // The newest saved version's number and text ({0, ""} when there is none). A
    // version never changes, so its text is read once and kept while it is the newest
    // (which a cheap look at its number tells).
    std::pair<qint64, QString> newestVersion(qint64 aProjectId);
    void saveProjectState(const TSyncSession &aSession, const ArrayOfVariant &aArgs);

    TSyncStore &store() const { return fStore(); }

    TSyncStoreOfThread fStore;
    TSyncSessions fSessions;
    int fClockOffsetDays;
    std::mutex fNewestMutex;
    QHash<qint64, std::pair<qint64, QString>> fNewest; // project -> (version, text)
    // In the database, so the limit holds across every thread and process.
    TSyncHourlyLimit fReportLimit;
};
