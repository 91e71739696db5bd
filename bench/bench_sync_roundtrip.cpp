// Round trips of Connect + ProcessRequest (the ECHO function) against a sync
// server on loopback, for 1 and 8 concurrent clients, compared with a bare HTTP
// POST of the same body size to the same server in the same run. Prints figures;
// it never passes or fails. KOBU_BENCH_SECONDS sets the time per measurement
// (default 2); each client stops after 20000 round trips at the latest.
#include "BenchSupport.h"

#include "HvSyncClientConnectorRO.h"
#include "ROHttpClientChannel.h"
#include "SyncServerRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

using namespace bench;

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = benchSeconds();
    TSyncServerConfig config;
    config.TestFunctions = true;
    TSyncServerRunner server(config);
    QString error;
    if (!server.Start(0, &error)) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(error));
        return 1;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("kobu.server.info=false"));
    const quint16 port = server.Port();
    const QString host = QStringLiteral("127.0.0.1");
    // About the size of a small model's JSON.
    const QString payload(600, QLatin1Char('j'));

    TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
    settings.TimeoutMs = 10000;

    // The enveloped ProcessRequest's size, for the bare POST of the same size.
    SyncServerLibrary::TSyncRequest req;
    req.Operation = SyncServerLibrary::TSyncOperation::ProcessRequest;
    req.Func = QStringLiteral("ECHO");
    req.Args = {payload};
    ROWire::TROAESEncryptionEnvelope env;
    env.Password = settings.EnvelopePassword;
    const QByteArray bareBody(env.Wrap(SyncServerLibrary::WriteRequest(req, true)).size(), 'b');
    const QUrl echoUrl(QStringLiteral("http://127.0.0.1:%1/echo").arg(port));
    std::printf("body_bytes=%lld seconds_per_run=%.1f\n", qlonglong(bareBody.size()), seconds);

    const auto connectorClient = [&]() -> std::function<void()> {
        auto connector = std::make_shared<THvkSyncClientConnectorRO>(settings);
        return [connector, host, port, payload] {
            if (connector->Connect(host, port) != 0)
                throw std::runtime_error("date mismatch");
            if (connector->Request(QStringLiteral("ECHO"), {payload}).toString() != payload)
                throw std::runtime_error("wrong echo");
        };
    };
    const auto bareClient = bareEchoClient(echoUrl, bareBody);

    TFigures rt1, bare1;
    for (int clients : {1, 8}) {
        const TFigures rt = measure(clients, seconds, connectorClient);
        const TFigures bare = measure(clients, seconds, bareClient);
        print("connect+processrequest", clients, rt);
        print("bare_post", clients, bare);
        if (clients == 1) {
            rt1 = rt;
            bare1 = bare;
        }
    }
    server.Stop();
    // One round trip is two HTTP exchanges (GetServerTime, then ProcessRequest);
    // the ratio compares it with one bare exchange of the request's size.
    const double ratio = bare1.P50Ms > 0 ? rt1.P50Ms / bare1.P50Ms : 0;
    std::printf("RESULT rt_per_s=%.0f p50_ms=%.3f p99_ms=%.3f overhead_ratio=%.2f\n", rt1.PerSecond,
                rt1.P50Ms, rt1.P99Ms, ratio);
    return 0;
}
