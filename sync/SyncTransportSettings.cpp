#include "SyncTransportSettings.h"

#include "SyncServerLibrary_Intf.h"

#include <QCoreApplication>

namespace {

// The loopback address: the reference server listens there by default.
const QString kDefaultHost = QStringLiteral("127.0.0.1");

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
    s.EnvelopePassword = SyncServerLibrary::DefaultEnvelopePassword;
    s.DefaultHost = kDefaultHost;
    return s;
}

TSyncTransportSettings TSyncTransportSettings::FromSources(const QStringList &aArguments,
                                                           const QProcessEnvironment &aEnvironment)
{
    TSyncTransportSettings s = Defaults();
    if (aEnvironment.contains(QStringLiteral("KOBU_AES_PASSWORD")))
        s.EnvelopePassword = aEnvironment.value(QStringLiteral("KOBU_AES_PASSWORD"));
    const QString host = aEnvironment.value(QStringLiteral("KOBU_SYNC_DEFAULT_HOST"));
    if (!host.isEmpty())
        s.DefaultHost = host;
    parseTimeout(aEnvironment.value(QStringLiteral("KOBU_SYNC_TIMEOUT_MS")), s.TimeoutMs);

    for (qsizetype i = 1; i < aArguments.size(); ++i) {
        const QString &arg = aArguments.at(i);
        if (arg.size() < 2 || !arg.startsWith(QLatin1Char('/')))
            continue;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = arg.mid(1, eq - 1).toLower();
        const QString value = arg.mid(eq + 1);
        if (name == QLatin1String("aespassword"))
            s.EnvelopePassword = value;
        else if (name == QLatin1String("defaulthost") && !value.isEmpty())
            s.DefaultHost = value;
        else if (name == QLatin1String("synctimeout"))
            parseTimeout(value, s.TimeoutMs);
    }
    return s;
}

TSyncTransportSettings TSyncTransportSettings::FromProcess()
{
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments()
                                                          : QStringList();
    return FromSources(args, QProcessEnvironment::systemEnvironment());
}
