#pragma once

#include "SyncServerLibrary_Intf.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Settings of the connection to the sync server that are not part of the
// service itself. Each can be given on the command line (slash form, name without
// regard to case: /aespassword=..., /defaulthost=..., /synctimeout=<ms>) or in the
// environment (KOBU_AES_PASSWORD, KOBU_SYNC_DEFAULT_HOST, KOBU_SYNC_TIMEOUT_MS);
// the update key likewise (see UpdatePublicKey);
// the command line wins.
struct TSyncTransportSettings
{
    // Password of the AES message envelope.
    QString EnvelopePassword;
    // Host used when the command line names none.
    QString DefaultHost;
    // Upper bound of one HTTP exchange (connect, send, receive).
    int TimeoutMs = SyncServerLibrary::kDefaultSyncTimeoutMs;
    // Public key (Base64 of the 32 bytes) that program updates must be signed with
    // (/updatekey=..., KOBU_UPDATE_PUBLIC_KEY); the default is the build's, empty
    // when the build names none, and then no update is offered.
    QString UpdatePublicKey;

    // The built-in defaults only.
    static TSyncTransportSettings Defaults();
    // Defaults, overridden by aEnvironment, overridden by aArguments (the first
    // argument is the program's path and is skipped).
    static TSyncTransportSettings FromSources(const QStringList &aArguments,
                                              const QProcessEnvironment &aEnvironment);
    // From this process's command line and environment.
    static TSyncTransportSettings FromProcess();
};
