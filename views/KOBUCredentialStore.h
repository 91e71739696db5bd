#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Where the saved login password lives: the operating system's credential store, keyed
// by user ID. Never the settings file.
class TKOBUCredentialStore
{
public:
    virtual ~TKOBUCredentialStore() = default;

    using ReadDone = std::function<void(bool aFound, const QString &aPassword)>;
    using WriteDone = std::function<void(bool aOk, const QString &aError)>;

    // Whether a store is known to be missing (after a request found none).
    virtual bool Unavailable() const = 0;
    // Reads the password of aUser; aDone runs on the GUI thread, in aContext's life.
    virtual void ReadPassword(const QString &aUser, QObject *aContext, ReadDone aDone) = 0;
    // Stores or removes the password of aUser; may be called from any thread, the work
    // happens on the GUI thread. aDone (optional) runs there.
    virtual void WritePassword(const QString &aUser, const QString &aPassword,
                               WriteDone aDone = {}) = 0;
    virtual void DeletePassword(const QString &aUser, WriteDone aDone = {}) = 0;
};

// The store of the operating system (libsecret/KWallet, the Windows credential manager).
// There is no fallback that would write the password into a plain file.
class TKOBUSystemCredentialStore : public TKOBUCredentialStore
{
public:
    bool Unavailable() const override { return fUnavailable; }
    void ReadPassword(const QString &aUser, QObject *aContext, ReadDone aDone) override;
    void WritePassword(const QString &aUser, const QString &aPassword,
                       WriteDone aDone = {}) override;
    void DeletePassword(const QString &aUser, WriteDone aDone = {}) override;

private:
    bool fUnavailable = false;
};

namespace KOBUCredentials {

// Replaces the store and returns the previous one (none restores the system's store).
std::unique_ptr<TKOBUCredentialStore> SetStore(std::unique_ptr<TKOBUCredentialStore> aStore);
TKOBUCredentialStore &Store();

// The message shown once when no credential store can be reached.
QString UnavailableMessage();

} // namespace KOBUCredentials
