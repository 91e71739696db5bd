// "KOBUMODEL" of a saved show of about 50 KB from the sync server with its database,
// for 1 and 8 concurrent clients (each logged in on its own client id), compared with a
// bare POST of the answer's size to the same server in the same run. Prints figures; it
// never passes or fails. KOBU_BENCH_SECONDS sets the time per measurement (default 2);
// each client stops after 20000 calls at the latest.
//
// Each figure is measured in five rounds taken in turns with its baseline (see
// bench::compare). Both keep their connection alive.
//
// Last line: RESULT model_rps=<calls per second, 1 client> p99_ms=<1 client>
// ratio_to_bare=<median time of a model call / median time of a bare POST, 1 client>
// throughput_ratio_8_clients=<model calls per second / bare POSTs per second, 8 clients>
#include "BenchSupport.h"

#include "HvSyncClientConnectorRO.h"
#include "ROHttpClientChannel.h"
#include "SyncServerRunner.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

using namespace bench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = benchSeconds();
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.sqlite"));
    const QString show = BigShow(50 * 1024);
    if (!SeedDatabase(db, {QStringLiteral("bench")}, 4711, show))
        return 1;
    TSyncServerConfig config;
    config.TestFunctions = true;
    config.DatabasePath = db;
    TSyncServerRunner server(config);
    QString error;
    if (!server.Start(0, &error)) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(error));
        return 1;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("kobu.server.info=false"));
    const quint16 port = server.Port();
    const QString host = QStringLiteral("127.0.0.1");
    TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
    settings.TimeoutMs = 10000;

    // The bare POST carries and gets back as many bytes as the model's answer.
    const QByteArray bareBody(show.toUtf8().size(), 'b');
    const QUrl echoUrl(QStringLiteral("http://127.0.0.1:%1/echo").arg(port));
    std::printf("show_bytes=%lld seconds_per_run=%.1f\n", qlonglong(bareBody.size()), seconds);

    const auto modelClient = [&]() -> std::function<void()> {
        auto connector = std::make_shared<THvkSyncClientConnectorRO>(settings);
        if (connector->Connect(host, port) != 0)
            throw std::runtime_error("date mismatch");
        if (!connector
                 ->Request(QStringLiteral("KOBUAUTHENTICATE"),
                           {QStringLiteral("bench"), QStringLiteral("bench")})
                 .toString()
                 .contains(QStringLiteral("\"OK\"")))
            throw std::runtime_error("login failed");
        return [connector, &show] {
            const QString answer =
                connector
                    ->Request(QStringLiteral("KOBUMODEL"),
                              {QStringLiteral("4711"), QStringLiteral("VERSION"), -1, QString()})
                    .toString();
            if (answer.size() != show.size())
                throw std::runtime_error("wrong show");
        };
    };
    const auto bareClient = bareEchoClient(echoUrl, bareBody);

    TComparison one, eight;
    for (int clients : {1, 8}) {
        const TComparison c = compare(clients, seconds, modelClient, bareClient);
        if (c.Ours.Count == 0) {
            std::fprintf(stderr, "a measurement failed\n");
            return 1;
        }
        print("kobumodel_50kb", clients, c.Ours);
        print("bare_post_50kb", clients, c.Base);
        std::printf("ratios clients=%d p50=%.2f throughput=%.2f\n", clients, c.P50Ratio,
                    c.ThroughputRatio);
        (clients == 1 ? one : eight) = c;
    }
    server.Stop();
    std::printf("RESULT model_rps=%.0f p99_ms=%.3f ratio_to_bare=%.2f "
                "throughput_ratio_8_clients=%.2f\n",
                one.Ours.PerSecond, one.Ours.P99Ms, one.P50Ratio, eight.ThroughputRatio);
    return 0;
}
