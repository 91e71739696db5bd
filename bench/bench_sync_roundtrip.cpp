// Round trips of Connect + ProcessRequest (the ECHO function) against a sync
// server on loopback, for 1 and 8 concurrent clients, compared with a bare HTTP
// POST of the same body size to the same server in the same run. Prints figures;
// it never passes or fails. KOBU_BENCH_SECONDS sets the time per measurement
// (default 2); each client stops after 20000 round trips at the latest.
#include "HvSyncClientConnectorRO.h"
#include "ROHttpClientChannel.h"
#include "SyncServerRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxPerClient = 20000;

struct TFigures
{
    double PerSecond = 0;
    double P50Ms = 0;
    double P99Ms = 0;
    qsizetype Count = 0;
};

// Runs aOne on aClients threads until the time is up; each thread gets its own
// state from aMakeClient.
TFigures measure(int aClients, double aSeconds,
                 const std::function<std::function<void()>()> &aMakeClient)
{
    std::vector<std::vector<qint64>> samples(aClients);
    std::vector<std::thread> threads;
    std::atomic<bool> failed{false};
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < aClients; ++c) {
        threads.emplace_back([&, c] {
            std::function<void()> one = aMakeClient();
            QElapsedTimer t;
            while (wall.elapsed() < qint64(aSeconds * 1000) && int(samples[c].size()) < kMaxPerClient) {
                t.start();
                try {
                    one();
                } catch (const std::exception &e) {
                    std::fprintf(stderr, "call failed: %s\n", e.what());
                    failed = true;
                    return;
                }
                samples[c].push_back(t.nsecsElapsed());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    std::vector<qint64> all;
    for (const auto &s : samples)
        all.insert(all.end(), s.begin(), s.end());
    TFigures f;
    if (all.empty() || failed)
        return f;
    std::sort(all.begin(), all.end());
    f.Count = qsizetype(all.size());
    f.PerSecond = double(all.size()) / elapsed;
    f.P50Ms = double(all[all.size() / 2]) / 1e6;
    f.P99Ms = double(all[std::min(all.size() - 1, all.size() * 99 / 100)]) / 1e6;
    return f;
}

void print(const char *aWhat, int aClients, const TFigures &f)
{
    std::printf("%-28s clients=%d n=%lld per_s=%.0f p50_ms=%.3f p99_ms=%.3f\n", aWhat, aClients,
                qlonglong(f.Count), f.PerSecond, f.P50Ms, f.P99Ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("KOBU_BENCH_SECONDS")
                               ? qBound(0.1, qEnvironmentVariable("KOBU_BENCH_SECONDS").toDouble(), 60.0)
                               : 2.0;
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
    const auto bareClient = [&]() -> std::function<void()> {
        return [&] {
            const TROHttpReply r = HttpPost(echoUrl, bareBody, QStringLiteral("bench"), 10000, 1 << 20);
            if (r.Status != 200 || r.Body.size() != bareBody.size())
                throw std::runtime_error("bare POST failed");
        };
    };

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
