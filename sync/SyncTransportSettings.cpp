/*
 * Builds the transport settings in layers: built-in defaults first, then environment variables,
 * then command-line arguments, each layer replacing only the fields it supplies. FromProcess
 * collects the real inputs and passes them to FromSources, which starts from Defaults. No settings
 * are kept between calls, so each call reads its sources anew.
 */
#include "SyncTransportSettings.h"

#include "HvkBasicParamSet.h"
#include "SyncServerLibrary_Intf.h"

#include <QCoreApplication>

namespace {

// The loopback address: the reference server listens there by default.
const QString kDefaultHost = QStringLiteral("127.0.0.1");

// Writes aOut only for a whole number above zero. The callers ignore the result and rely on this:
// with 5000 from the environment and "abc" or "0" on the command line, the timeout stays 5000.
bool parseTimeout(const QString &aText, int &aOut)
{
    bool ok = false;
    const int v = aText.trimmed().toInt(&ok);
    if (!ok || v <= 0)
        return false;
    aOut = v;
    return true;
}

} // namespace

TSyncTransportSettings TSyncTransportSettings::Defaults()
{
    TSyncTransportSettings s;
    s.EnvelopePassword = SyncServerLibrary::DefaultEnvelopePassword();
    s.DefaultHost = kDefaultHost;
    s.UpdatePublicKey = QStringLiteral(KOBU_DEFAULT_UPDATE_PUBLIC_KEY);
    return s;
}

TSyncTransportSettings TSyncTransportSettings::FromSources(const QStringList &aArguments,
                                                           const QProcessEnvironment &aEnvironment)
{
    TSyncTransportSettings s = Defaults();
    // The test is for presence, not content: a variable that is set but empty still replaces the
    // password, whereas an empty host below is ignored.
    if (aEnvironment.contains(QStringLiteral("KOBU_AES_PASSWORD")))
        s.EnvelopePassword = aEnvironment.value(QStringLiteral("KOBU_AES_PASSWORD"));
    const QString host = aEnvironment.value(QStringLiteral("KOBU_SYNC_DEFAULT_HOST"));
    if (!host.isEmpty())
        s.DefaultHost = host;
    parseTimeout(aEnvironment.value(QStringLiteral("KOBU_SYNC_TIMEOUT_MS")), s.TimeoutMs);
    if (aEnvironment.contains(QStringLiteral("KOBU_UPDATE_PUBLIC_KEY")))
        s.UpdatePublicKey = aEnvironment.value(QStringLiteral("KOBU_UPDATE_PUBLIC_KEY"));

    THvBasicParamSet params;
    params.SetFromArguments(aArguments.mid(1));
    const QString password = QStringLiteral("aespassword");
    if (params.GetValueSpecified(password))
        s.EnvelopePassword = params.GetValue(password);
    const QString defaultHost = params.GetValue(QStringLiteral("defaulthost"));
    if (!defaultHost.isEmpty())
        s.DefaultHost = defaultHost;
    parseTimeout(params.GetValue(QStringLiteral("synctimeout")), s.TimeoutMs);
    const QString updateKey = QStringLiteral("updatekey");
    if (params.GetValueSpecified(updateKey))
        s.UpdatePublicKey = params.GetValue(updateKey);
    return s;
}

TSyncTransportSettings TSyncTransportSettings::FromProcess()
{
    // QCoreApplication::arguments() needs an application object; without one only the defaults and
    // the environment count.
    const QStringList args =
        QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    return FromSources(args, QProcessEnvironment::systemEnvironment());
}
