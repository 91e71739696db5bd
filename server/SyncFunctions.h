#pragma once

#include "SyncServerService.h"
#include "SyncSessions.h"
#include "SyncStore.h"

// The sync functions on top of the store: login, models, officials, bank checks and
// crash reports. Every function but the login and the crash report needs a session;
// project data is served only to users the project is assigned to.
class TKOBUSyncFunctions
{
public:
    // The longest list the officials search answers.
    static constexpr int kMaxOfficials = 200;

    TKOBUSyncFunctions(TSyncStore &aStore, int aSessionIdleMinutes, int aClockOffsetDays);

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
    void saveProjectState(const TSyncSession &aSession, const ArrayOfVariant &aArgs);

    TSyncStore &fStore;
    TSyncSessions fSessions;
    int fClockOffsetDays;
};
