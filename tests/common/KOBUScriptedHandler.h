#pragma once

#include "KOBUPersistancyHandler.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <map>

class QThread;

// A persistence handler that answers loads from a table and records every call with its
// thread. Loads behave like the sync handler's: only a model in status vmsUnknown is
// asked for, an answer that is no JSON object or "{}" is a failure, a read that raises
// passes the error on. Safe to use from several threads.
class TKOBUScriptedHandler : public TKOBUModelPersistancyHandler
{
public:
    struct Call
    {
        QString text; // "LOAD <typ> <key> <lv> '<version>'", "SAVE <key> <typ> ...", "IBAN ..."
        QThread *thread = nullptr;
    };

    TKOBUScriptedHandler();

    // What a load of (aTyp, aKey) answers; the key "*" stands for every key of the type.
    // Without an entry a load fails.
    void Answer(const QString &aTyp, const QString &aKey, const QString &aJson);
    void Fail(const QString &aTyp, const QString &aKey);
    void Raise(const QString &aTyp, const QString &aKey, const QString &aError);
    // Answers from data/demo as the demo server does: shows ("VERSION", the last saved
    // version, else the prepared show; "VTOUR" the last version), templates ("CTOU",
    // "CTOUP"), catalogues ("CAT": the one valid on the day asked for), value objects and
    // the settings ("TSET", every key).
    void AnswerFromDemoData();
    // What the bank look-ups answer for this IBAN or BIC; without an entry they stay
    // unanswered (as without a connection).
    void AnswerIBAN(const QString &aIBAN, const TKOBUIBANCheck &aAnswer);
    void AnswerBIC(const QString &aBIC, const TKOBUBICCheck &aAnswer);
    // What the next register search answers; searches take the answers in order and
    // answer "[]" once none is left.
    void AnswerSearch(const QString &aAnswer);
    // Saves of (aTyp, aKey) answer false.
    void FailSave(const QString &aTyp, const QString &aKey);
    // Each load first takes one permit of aGate (none: loads do not wait).
    void BlockLoads(QSemaphore *aGate) { fGate = aGate; }

    bool LoadModel(TKOBUModelBase *aModel, const QString &aKey, const QString &aTyp, int aLV,
                   const QString &aProgVersion) override;
    bool SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args) override;
    // Recorded as "IBAN <iban>" and "BIC <bic>".
    TKOBUIBANCheck CheckIBAN(const QString &aIBAN) override;
    TKOBUBICCheck CheckBIC(const QString &aBIC) override;
    // Recorded as "SEARCHO <request text>".
    QString SearchOfficials(const QString &aSearchString) override;

    QList<Call> Calls() const;
    // The texts of the calls, optionally only those starting with aPrefix.
    QStringList Texts(const QString &aPrefix = {}) const;
    // The arguments of every save in order.
    QList<TKOBUSyncArgs> SavedArgs() const;
    void ClearCalls();

private:
    enum class TKind { Json, Fail, Raise };
    struct TEntry
    {
        TKind kind = TKind::Fail;
        QString text;
    };
    using TKey = QPair<QString, QString>;

    mutable QMutex fMutex;
    QHash<TKey, TEntry> fTable;
    // Catalogues by their first valid day (yyyymmdd).
    std::map<QString, QString> fCatalogues;
    QList<TKey> fFailedSaves;
    QHash<QString, TKOBUIBANCheck> fIBANs;
    QHash<QString, TKOBUBICCheck> fBICs;
    QStringList fSearchAnswers;
    QList<Call> fCalls;
    QList<TKOBUSyncArgs> fSaved;
    std::atomic<QSemaphore *> fGate{nullptr};
};
