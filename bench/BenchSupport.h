#pragma once

// Shared by the sync benchmarks: runs one call on several client threads for a
// bounded time and count, and prints its figures.
#include "ROHttpClientChannel.h"
#include "SyncStore.h"

#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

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
inline TFigures measure(int aClients, double aSeconds,
                        const std::function<std::function<void()>()> &aMakeClient)
{
    std::vector<std::vector<qint64>> samples(aClients);
    std::vector<std::thread> threads;
    std::atomic<bool> failed{false};
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < aClients; ++c) {
        threads.emplace_back([&, c] {
            std::function<void()> one;
            try {
                one = aMakeClient();
            } catch (const std::exception &e) {
                std::fprintf(stderr, "client set-up failed: %s\n", e.what());
                failed = true;
                return;
            }
            QElapsedTimer t;
            while (wall.elapsed() < qint64(aSeconds * 1000) &&
                   int(samples[c].size()) < kMaxPerClient) {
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

// Our call against its baseline, measured in turns: a change of the machine's load
// (other programs) hits both alike. The ratios are the medians over the rounds; the
// figures are those of the round with the median time ratio. Count 0 = failed.
struct TComparison
{
    TFigures Ours;
    TFigures Base;
    double P50Ratio = 0;        // our median time / the baseline's
    double ThroughputRatio = 0; // our calls per second / the baseline's
};

inline TComparison compare(int aClients, double aSeconds,
                           const std::function<std::function<void()>()> &aOurs,
                           const std::function<std::function<void()>()> &aBase)
{
    constexpr int kRounds = 5;
    std::vector<std::pair<TFigures, TFigures>> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const TFigures ours = measure(aClients, aSeconds / kRounds, aOurs);
        const TFigures base = measure(aClients, aSeconds / kRounds, aBase);
        if (ours.Count == 0 || base.Count == 0)
            return {};
        rounds.emplace_back(ours, base);
    }
    const auto median = [&](const std::function<double(const TFigures &, const TFigures &)> &aOf) {
        std::vector<std::pair<double, int>> values;
        for (int r = 0; r < kRounds; ++r)
            values.emplace_back(aOf(rounds[r].first, rounds[r].second), r);
        std::sort(values.begin(), values.end());
        return values[kRounds / 2];
    };
    const auto p50 = median([](const TFigures &o, const TFigures &b) { return o.P50Ms / b.P50Ms; });
    const auto rps =
        median([](const TFigures &o, const TFigures &b) { return o.PerSecond / b.PerSecond; });
    return TComparison{rounds[p50.second].first, rounds[p50.second].second, p50.first, rps.first};
}

inline void print(const char *aWhat, int aClients, const TFigures &f)
{
    std::printf("%-28s clients=%d n=%lld per_s=%.0f p50_ms=%.3f p99_ms=%.3f\n", aWhat, aClients,
                qlonglong(f.Count), f.PerSecond, f.P50Ms, f.P99Ms);
    std::fflush(stdout);
}

// A show with enough competitions to weigh about aBytes as JSON text.
inline QString BigShow(qsizetype aBytes)
{
    QString parts;
    for (int i = 1; parts.size() < aBytes; ++i) {
        if (!parts.isEmpty())
            parts += QLatin1Char(',');
        parts +=
            QStringLiteral(
                R"({"Nr":"%1","Name":"Dressurreiterprüfung Kl. A*","Day":"1","Nenngeld":"12,5",)"
                R"("Startgeld":"8","Preisgeld":"150","Text":"Aufgabe A5 nach der Aufgabensammlung, )"
                R"(geritten in einer Abteilung","MTyp":"VPART"})")
                .arg(i);
    }
    return QStringLiteral(
               R"({"Comment":"","Dates":"20250510;20250511","Loc":"Demohausen","Parts":[%1],"MTyp":"VTOUR"})")
        .arg(parts);
}

// A database at aPath with a user per login (password = login), each with a project
// of its own (aFirstProject, aFirstProject + 1, ...) that holds aShow as its newest
// version. False (with the reason printed) when it cannot be written.
inline bool SeedDatabase(const QString &aPath, const QStringList &aLogins, qint64 aFirstProject,
                         const QString &aShow, const QString &aPassword = {})
{
    TSyncStore store;
    QString error;
    if (!store.Open(aPath, &error, aPassword)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    store.SetPasswordIterations(1000);
    for (qsizetype i = 0; i < aLogins.size(); ++i) {
        const QString &login = aLogins[i];
        const qint64 project = aFirstProject + i;
        store.AddUser(login, login, login, false, &error);
        store.PutProject(TStoredProject{project, login, 3, 4, QString(), false, {}, {}}, true);
        store.AssignProject(project, login, &error);
        store.AddVersion(project, QStringLiteral("2025-03-01T10:00:00.000Z"),
                         QStringLiteral("KOBU"), aShow);
    }
    return true;
}

// KOBU_BENCH_SECONDS, bounded to 0.1 .. 60; 2 by default.
inline double benchSeconds()
{
    return qEnvironmentVariableIsSet("KOBU_BENCH_SECONDS")
               ? qBound(0.1, qEnvironmentVariable("KOBU_BENCH_SECONDS").toDouble(), 60.0)
               : 2.0;
}

// Clients that POST aBody to the server's /echo and expect it back: the baseline.
// Each keeps its connection alive, as the sync client does.
inline std::function<std::function<void()>()> bareEchoClient(const QUrl &aEchoUrl,
                                                             const QByteArray &aBody)
{
    return [aEchoUrl, aBody]() -> std::function<void()> {
        auto channel = std::make_shared<THvROHttpClientChannel>();
        channel->TargetUrl = aEchoUrl;
        channel->UserAgent = QStringLiteral("bench");
        channel->TimeoutMs = 10000;
        channel->MaxResponseBytes = 1 << 22;
        return [channel, aBody] {
            const TROHttpReply r = channel->Post(aBody);
            if (r.Status != 200 || r.Body.size() != aBody.size())
                throw std::runtime_error("bare POST failed");
        };
    };
}

} // namespace bench
