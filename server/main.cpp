#include "SyncHttpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kobu-sync-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KOBU reference sync server"));
    parser.addHelpOption();
    const QCommandLineOption addressOpt(QStringLiteral("address"),
                                        QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("Port to listen on, 0 = any free port (default 9000)."),
                                     QStringLiteral("port"), QStringLiteral("9000"));
    const QCommandLineOption offsetOpt(QStringLiteral("clock-offset-days"),
                                       QStringLiteral("Days added to the server's date (for tests)."),
                                       QStringLiteral("days"), QStringLiteral("0"));
    const QCommandLineOption passwordOpt(
        QStringLiteral("password"),
        QStringLiteral("Password of the AES envelope (else KOBU_AES_PASSWORD, else the built-in one)."),
        QStringLiteral("password"));
    const QCommandLineOption maxOpt(QStringLiteral("max-request-bytes"),
                                    QStringLiteral("Largest request accepted."),
                                    QStringLiteral("bytes"));
    const QCommandLineOption testOpt(QStringLiteral("test-functions"),
                                     QStringLiteral("Offer the ECHO function and /echo (tests and benchmarks)."));
    parser.addOptions({addressOpt, portOpt, offsetOpt, passwordOpt, maxOpt, testOpt});
    parser.process(app);

    const auto fail = [](const QString &aText) {
        std::fprintf(stderr, "kobu-sync-server: %s\n", qPrintable(aText));
        return 2;
    };

    TSyncServerConfig config;
    if (parser.isSet(passwordOpt))
        config.EnvelopePassword = parser.value(passwordOpt);
    else if (qEnvironmentVariableIsSet("KOBU_AES_PASSWORD"))
        config.EnvelopePassword = qEnvironmentVariable("KOBU_AES_PASSWORD");
    bool ok = false;
    config.ClockOffsetDays = parser.value(offsetOpt).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("invalid --clock-offset-days"));
    if (parser.isSet(maxOpt)) {
        config.MaxRequestBytes = parser.value(maxOpt).toLongLong(&ok);
        if (!ok || config.MaxRequestBytes <= 0)
            return fail(QStringLiteral("invalid --max-request-bytes"));
    }
    config.TestFunctions = parser.isSet(testOpt);
    const QHostAddress address(parser.value(addressOpt));
    if (address.isNull())
        return fail(QStringLiteral("invalid --address"));
    const uint port = parser.value(portOpt).toUInt(&ok);
    if (!ok || port > 65535)
        return fail(QStringLiteral("invalid --port"));

    TKOBUSyncHttpServer server(config);
    QString error;
    if (!server.Listen(address, quint16(port), &error))
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address.toString())
                        .arg(port)
                        .arg(error));
    std::printf("kobu-sync-server listening on %s:%u\n", qPrintable(address.toString()),
                unsigned(server.Port()));
    std::fflush(stdout);
    return app.exec();
}
