#pragma once

#include "KOBUService.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// How a call of the credential store ended.
enum class TKOBUCredentialResult {
    Ok,          // done (a delete of a password that was not there included)
    NotFound,    // a read found no password
    Unavailable, // no store can be reached on this computer
    Denied,      // the user or the system refused the access
    Failed       // any other error of the store
};

// Where the saved login password lives: the operating system's credential store, keyed
// by user ID. Never the settings file.
//
// Whether a store can be used is asked once (Probe) before the settings view offers to
// save the password; until then, and after any answer but "found" or "not found", there
// is none. The store's own (English) error texts go to the log; the user reads the
// German texts of KOBUCredentials.
class TKOBUCredentialStore
{
public:
    enum class TAvailability { Unknown, Available, Unavailable };

    virtual ~TKOBUCredentialStore() = default;

    using ReadDone = std::function<void(bool aFound, const QString &aPassword)>;
    using WriteDone = std::function<void(TKOBUCredentialResult aResult)>;
    using ProbeDone = std::function<void(bool aAvailable)>;

    virtual TAvailability Availability() const = 0;
    bool Available() const { return Availability() == TAvailability::Available; }
    // Asks the store once whether it can be reached; later calls answer what the first
    // one found. aDone (optional) runs on the GUI thread, in aContext's life.
    virtual void Probe(QObject *aContext, ProbeDone aDone = {}) = 0;
    // Reads the password of aUser; aDone runs on the GUI thread, in aContext's life.
    virtual void ReadPassword(const QString &aUser, QObject *aContext, ReadDone aDone) = 0;
    // Stores or removes the password of aUser; GUI thread only. aDone (optional) runs
    // there later, in aContext's life.
    virtual void WritePassword(const QString &aUser, const QString &aPassword, QObject *aContext,
                               WriteDone aDone = {}) = 0;
    virtual void DeletePassword(const QString &aUser, QObject *aContext, WriteDone aDone = {}) = 0;
};

// The store of the operating system (libsecret/KWallet, the Windows credential manager).
// There is no fallback that would write the password into a plain file.
class TKOBUSystemCredentialStore : public TKOBUCredentialStore
{
public:
    TKOBUSystemCredentialStore();

    TAvailability Availability() const override;
    void Probe(QObject *aContext, ProbeDone aDone = {}) override;
    void ReadPassword(const QString &aUser, QObject *aContext, ReadDone aDone) override;
    void WritePassword(const QString &aUser, const QString &aPassword, QObject *aContext,
                       WriteDone aDone = {}) override;
    void DeletePassword(const QString &aUser, QObject *aContext, WriteDone aDone = {}) override;

    struct TState;

private:
    // Shared with the jobs' callbacks, which may outlive the store.
    std::shared_ptr<TState> fState;
};

// The system's store (made the first time the store is asked for without a replacement).
std::shared_ptr<TKOBUCredentialStore> KOBUMakeSystemCredentialStore();

namespace KOBUCredentials {

// The replaceable store (GUI thread); the system's store unless replaced.
using Service = TKOBUService<TKOBUCredentialStore, TKOBUServiceThreads::GuiThread,
                             &KOBUMakeSystemCredentialStore>;

// The note shown where no credential store can be reached.
QString UnavailableMessage();
// What the user reads after a failed write or delete (empty for Ok).
QString WriteErrorText(TKOBUCredentialResult aResult);
QString DeleteErrorText(TKOBUCredentialResult aResult);

} // namespace KOBUCredentials
