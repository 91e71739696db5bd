#pragma once

// The load test of the real kobu-sync-server program: 8 clients, each logged in as
// its own user, mix KOBUAUTHENTICATE, KOBUMODEL (ENV, and VERSION of a show of about
// 50 KB) and KOBUSAVEMODEL (the show again, and a small document). Shared by the load
// benchmarks.
#include "BenchSupport.h"

#include "HvSyncClientConnectorRO.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <mutex>

namespace bench {

constexpr int kLoadClients = 8;
constexpr qint64 kLoadFirstProject = 4700;

// The logins of the load's clients (each user's password is its login).
inline QStringList LoadLogins()
{
    QStringList logins;
    for (int i = 0; i < kLoadClients; ++i)
        logins.append(QStringLiteral("load%1").arg(i));
    return logins;
}

inline qint64 ResidentKb(qint64 aPid, const char *aField)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(aPid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(aField))
            return line.mid(qstrlen(aField)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts the server program with aArgs (and "--port 0") and aEnvironment; its port,
// or 0 when it did not start.
inline quint16 StartServerProgram(
    QProcess &aServer, const QStringList &aArgs,
    const QProcessEnvironment &aEnvironment = QProcessEnvironment::systemEnvironment())
{
    aServer.setStandardErrorFile(QProcess::nullDevice()); // the request log
    aServer.setProcessEnvironment(aEnvironment);
    aServer.start(QStringLiteral(KOBU_SERVER_PROGRAM),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0")} + aArgs);
    QByteArray said;
    while (!said.contains('\n') && aServer.waitForReadyRead(20000))
        said += aServer.readAllStandardOutput();
    const quint16 port = said.mid(said.lastIndexOf(':') + 1).trimmed().toUShort();
    if (!said.contains("listening on") || port == 0) {
        std::fprintf(stderr, "server did not start: %s\n", said.constData());
        return 0;
    }
    return port;
}

struct TLoadFigures
{
    double Seconds = 0;
    qint64 Calls = 0;
    qint64 Errors = 0;
    QHash<QString, std::vector<qint64>> Samples; // ns per call, by kind
    QStringList Kinds;                           // in the order of the mix
    qint64 RssAfter2sKb = 0;                     // of the first server
    qint64 PeakKb = 0;

    double PerSecond() const { return Seconds > 0 ? double(Calls) / Seconds : 0; }
};

// Runs the load for aSeconds (each client stops after kMaxPerClient calls at the
// latest); client c calls the server on aPorts[c % size]. The memory is that of the
// server aPid.
inline TLoadFigures RunLoad(const QList<quint16> &aPorts, qint64 aPid, double aSeconds,
                            const QString &aShow)
{
    // One kind of call of the mix, with the answer it must give.
    struct TCallKind
    {
        QString Name;
        QString Func;
        std::function<QVariantList(int aClient)> Args;
        std::function<bool(const QString &aAnswer)> Check;
    };
    const QString doc = QStringLiteral(R"({"note":"%1"})").arg(QString(200, QLatin1Char('x')));
    const QList<TCallKind> kinds = {
        {QStringLiteral("authenticate"), QStringLiteral("KOBUAUTHENTICATE"),
         [](int c) {
             return QVariantList{QStringLiteral("load%1").arg(c), QStringLiteral("load%1").arg(c)};
         },
         [](const QString &a) {
             return a.contains(QStringLiteral("\"OK\""));
         }},
        {QStringLiteral("model_env"), QStringLiteral("KOBUMODEL"),
         [](int c) {
             return QVariantList{QStringLiteral("load%1").arg(c), QStringLiteral("ENV")};
         },
         [](const QString &a) {
             return a.contains(QStringLiteral("\"projects\""));
         }},
        {QStringLiteral("model_version"), QStringLiteral("KOBUMODEL"),
         [](int c) {
             return QVariantList{QString::number(kLoadFirstProject + c), QStringLiteral("VERSION"),
                                 -1, QString()};
         },
         [&aShow](const QString &a) {
             return a == aShow;
         }},
        {QStringLiteral("savemodel_show"), QStringLiteral("KOBUSAVEMODEL"),
         [&aShow](int c) {
             return QVariantList{QStringLiteral("V%1").arg(kLoadFirstProject + c),
                                 QStringLiteral("VTOUR"), aShow};
         },
         [](const QString &a) {
             return a == QStringLiteral("OK");
         }},
        {QStringLiteral("savemodel_doc"), QStringLiteral("KOBUSAVEMODEL"),
         [&doc](int) {
             return QVariantList{QStringLiteral("note"), QStringLiteral("XDOC"), doc};
         },
         [](const QString &a) {
             return a == QStringLiteral("OK");
         }},
    };
    // One round: a login, then mostly reads of the show, some saves.
    const QList<int> round = {0, 1, 2, 2, 2, 2, 2, 3, 4, 4};

    TLoadFigures out;
    for (const TCallKind &kind : kinds)
        out.Kinds.append(kind.Name);
    std::mutex mutex;
    std::atomic<qint64> errors{0};
    std::atomic<qint64> calls{0};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < kLoadClients; ++c) {
        threads.emplace_back([&, c] {
            TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
            settings.TimeoutMs = 10000;
            THvkSyncClientConnectorRO connector(settings);
            const quint16 port = aPorts[c % aPorts.size()];
            QHash<QString, std::vector<qint64>> mine;
            QElapsedTimer t;
            for (int n = 0; n < kMaxPerClient && wall.elapsed() < qint64(aSeconds * 1000); ++n) {
                const TCallKind &kind = kinds[round[n % round.size()]];
                t.start();
                try {
                    if (connector.Connect(QStringLiteral("127.0.0.1"), port) != 0)
                        throw std::runtime_error("date mismatch");
                    if (!kind.Check(connector.Request(kind.Func, kind.Args(c)).toString()))
                        throw std::runtime_error("wrong answer");
                    mine[kind.Name].push_back(t.nsecsElapsed());
                } catch (const std::exception &e) {
                    if (++errors <= 5)
                        std::fprintf(stderr, "%s failed: %s\n", qPrintable(kind.Name), e.what());
                }
                ++calls;
            }
            std::lock_guard lock(mutex);
            for (auto it = mine.begin(); it != mine.end(); ++it)
                out.Samples[it.key()].insert(out.Samples[it.key()].end(), it->begin(), it->end());
        });
    }
    // The server's memory while the clients run.
    while (wall.elapsed() < qint64(aSeconds * 1000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (out.RssAfter2sKb == 0 && wall.elapsed() >= 2000)
            out.RssAfter2sKb = ResidentKb(aPid, "VmRSS:");
    }
    for (std::thread &t : threads)
        t.join();
    out.Seconds = double(wall.nsecsElapsed()) / 1e9;
    out.PeakKb = ResidentKb(aPid, "VmHWM:");
    out.Calls = calls.load();
    out.Errors = errors.load();
    return out;
}

// Calls, errors and p50/p99 per kind of call, under aTitle.
inline void PrintLoad(const char *aTitle, TLoadFigures &aFigures)
{
    std::printf("%s: clients=%d seconds=%.1f calls=%lld errors=%lld calls_per_s=%.0f\n", aTitle,
                kLoadClients, aFigures.Seconds, qlonglong(aFigures.Calls),
                qlonglong(aFigures.Errors), aFigures.PerSecond());
    for (const QString &name : aFigures.Kinds) {
        std::vector<qint64> &s = aFigures.Samples[name];
        std::sort(s.begin(), s.end());
        if (s.empty())
            continue;
        std::printf("  %-16s n=%zu p50_ms=%.3f p99_ms=%.3f\n", qPrintable(name), s.size(),
                    double(s[s.size() / 2]) / 1e6,
                    double(s[std::min(s.size() - 1, s.size() * 99 / 100)]) / 1e6);
    }
}

} // namespace bench
