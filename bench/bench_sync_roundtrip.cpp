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

    TComparison one;
    for (int clients : {1, 8}) {
        const TComparison c = compare(clients, seconds, connectorClient, bareClient);
        if (c.Ours.Count == 0) {
            std::fprintf(stderr, "a measurement failed\n");
            return 1;
        }
        print("connect+processrequest", clients, c.Ours);
        print("bare_post", clients, c.Base);
        std::printf("ratios clients=%d p50=%.2f throughput=%.2f\n", clients, c.P50Ratio,
                    c.ThroughputRatio);
        if (clients == 1)
            one = c;
    }
    server.Stop();
    // One round trip is two HTTP exchanges (GetServerTime, then ProcessRequest), both
    // on the kept connection; the ratio compares it with one bare exchange of the
    // request's size on a kept connection (2 is the floor).
    std::printf("RESULT rt_per_s=%.0f p50_ms=%.3f p99_ms=%.3f overhead_ratio=%.2f\n",
                one.Ours.PerSecond, one.Ours.P50Ms, one.Ours.P99Ms, one.P50Ratio);
    return 0;
}
