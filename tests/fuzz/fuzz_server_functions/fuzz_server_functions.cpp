// Fuzz entry point for the sync functions of the server: a session of the demo user on
// a server over a temporary database with the demo seed. The first byte of the input
// chooses the function, the rest holds its arguments separated by NUL bytes; an
// argument whose first byte is 1, 2, 3 or 4 is an integer, a Boolean, a null or a
// float, any other a text. Every call goes the whole way of a request (envelope,
// message, dispatch). The answer may be an exception; a crash, a sanitizer report, an
// endless loop, or a demo user whose environment no longer reads afterwards is a
// finding.
#include "ServerTestSupport.h"
#include "SyncSeed.h"

#include <QJsonArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char *const kFunctions[] = {"KOBUMODEL", "KOBUSAVEMODEL", "KOBUSEARCHO",
                                  "KOBUBIC",   "KOBUSEPA",      "EXCEPTION"};
constexpr size_t kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

struct TFuzzServer
{
    TFuzzServer()
    {
        QString error;
        if (!SyncSeed::ImportFolder(Fixture.Store, QStringLiteral(KOBU_DEMO_DIR), &error))
            qFatal("demo seed: %s", qPrintable(error));
        const TCallOutcome login = Fixture.Call(Client, QStringLiteral("KOBUAUTHENTICATE"),
                                                {QStringLiteral("demo"), QStringLiteral("demo")});
        if (login.Object().value(QStringLiteral("status")).toString() != QStringLiteral("OK"))
            qFatal("demo login: %s", qPrintable(login.Text()));
    }

    TServerFixture Fixture;
    QUuid Client = QUuid::createUuid();
};

QVariant argument(const QByteArray &aField)
{
    const QByteArray rest = aField.mid(1);
    switch (aField.isEmpty() ? 0 : aField.at(0)) {
    case 1:
        return rest.toLongLong();
    case 2:
        return !rest.isEmpty() && rest.at(0) != '0';
    case 3:
        return QVariant();
    case 4:
        return rest.toDouble();
    default:
        return QString::fromUtf8(aField);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    // Destroyed at exit, which removes the database folder.
    static TFuzzServer server;
    if (aSize == 0)
        return 0;
    const QString func = QLatin1String(kFunctions[aData[0] % kFunctionCount]);
    QVariantList args;
    if (aSize > 1) {
        const QByteArray rest(reinterpret_cast<const char *>(aData + 1), qsizetype(aSize - 1));
        for (const QByteArray &field : rest.split('\0'))
            args.append(argument(field));
    }
    server.Fixture.Call(server.Client, func, args);

    const TCallOutcome env = server.Fixture.Call(server.Client, QStringLiteral("KOBUMODEL"),
                                                 {QStringLiteral("demo"), QStringLiteral("ENV")});
    if (!env.Ok || env.Object().value(QStringLiteral("projects")).toArray().isEmpty()) {
        std::fprintf(stderr, "the demo user's environment no longer reads after %s: %s\n",
                     qPrintable(func), qPrintable(env.Text()));
        std::abort();
    }
    return 0;
}
