// A load test of the real kobu-sync-server program on loopback: 8 clients, each
// logged in as its own user, mix KOBUAUTHENTICATE, KOBUMODEL (ENV, and VERSION of a
// show of about 50 KB) and KOBUSAVEMODEL (the show again, and a small document) for
// KOBU_BENCH_SECONDS (default 20; each client stops after 20000 calls at the
// latest). Prints calls per second, p50/p99 per function, the errors (there should
// be none) and the server's resident memory: after the first 2 seconds, and its
// peak. It never passes or fails.
//
// Last line: RESULT load_per_s=<calls per second> errors=<count> rss_2s_kb=<resident
// after 2 s> peak_kb=<peak resident> peak_growth=<peak / resident after 2 s>
#include "BenchSupport.h"

#include "HvSyncClientConnectorRO.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <mutex>

using namespace bench;

namespace {

// Also the number of users and projects seeded: load0 to load7 with the projects 4700 to 4707.
constexpr int kClients = 8;

// One kind of call of the mix, with the answer it must give.
struct TCallKind
{
    QString Name;
    QString Func;
    // Gets the client's index, from which a call can derive that client's own login or project.
    std::function<QVariantList(int aClient)> Args;
    std::function<bool(const QString &aAnswer)> Check;
};

// Takes the first word after the field name: "VmRSS:   20480 kB" gives 20480. aField must include
// the colon. Returns 0 when the process has ended, the field is missing or there is no /proc, so 0
// means "not known".
qint64 residentKb(qint64 aPid, const char *aField)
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // benchSeconds would fall back to 2 seconds, so the default of 20 is chosen here; a value that
    // is set still goes through its bounds of 0.1 to 60.
    const double seconds = qEnvironmentVariableIsSet("KOBU_BENCH_SECONDS") ? benchSeconds() : 20.0;
    // Declared before the server process, so it is destroyed after it, and the directory with the
    // database is removed last.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("load.sqlite"));
    const QString show = BigShow(50 * 1024);
    QStringList logins;
    for (int i = 0; i < kClients; ++i)
        logins.append(QStringLiteral("load%1").arg(i));
    // Must finish before the server starts: the store is local to SeedDatabase, so it is gone
    // before the server opens the same file. Client i later relies on login load<i> owning project
    // 4700 + i.
    if (!SeedDatabase(db, logins, 4700, show))
        return 1;

    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice()); // the request log
    // Port 0 lets the system pick a free one, so the real port has to be read from what the server
    // prints.
    server.start(QStringLiteral(KOBU_SERVER_PROGRAM),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), db});
    QByteArray said;
    // Output can arrive in pieces, so it is collected up to the first line end. The loop also ends
    // when nothing comes for 20 seconds or the server exits.
    while (!said.contains('\n') && server.waitForReadyRead(20000))
        said += server.readAllStandardOutput();
    // The digits after the last colon: "listening on host:40123" gives 40123. Without a colon the
    // whole text is converted, which fails and gives 0, and the check below reports it.
    const quint16 port = said.mid(said.lastIndexOf(':') + 1).trimmed().toUShort();
    if (!said.contains("listening on") || port == 0) {
        std::fprintf(stderr, "server did not start: %s\n", said.constData());
        return 1;
    }
    const qint64 pid = server.processId();

    const QString doc = QStringLiteral(R"({"note":"%1"})").arg(QString(200, QLatin1Char('x')));
    // The numbers in round below are indexes into this list, so moving a row changes the mix.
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
             return QVariantList{QString::number(4700 + c), QStringLiteral("VERSION"), -1,
                                 QString()};
         },
         [&show](const QString &a) {
             // An exact match holds during the whole run, because savemodel_show stores the same
             // text again.
             return a == show;
         }},
        {QStringLiteral("savemodel_show"), QStringLiteral("KOBUSAVEMODEL"),
         [&show](int c) {
             return QVariantList{QStringLiteral("V%1").arg(4700 + c), QStringLiteral("VTOUR"),
                                 show};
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

    // Guards samples alone; errors and calls are atomic. The main thread reads samples only after
    // the join.
    std::mutex mutex;
    QHash<QString, std::vector<qint64>> samples;
    std::atomic<qint64> errors{0};
    std::atomic<qint64> calls{0};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // c is captured by value because the loop changes it. The rest is captured by reference
        // and stays alive until the threads are joined.
        threads.emplace_back([&, c] {
            TSyncTransportSettings settings = TSyncTransportSettings::Defaults();
            settings.TimeoutMs = 10000;
            THvkSyncClientConnectorRO connector(settings);
            QHash<QString, std::vector<qint64>> mine;
            QElapsedTimer t;
            for (int n = 0; n < kMaxPerClient && wall.elapsed() < qint64(seconds * 1000); ++n) {
                // The list has ten entries, so call 17 takes entry 7, which is kind 3,
                // savemodel_show. Half of the calls are model_version.
                const TCallKind &kind = kinds[round[n % round.size()]];
                // The time covers Connect, the request and the check of its answer.
                t.start();
                try {
                    if (connector.Connect(QStringLiteral("127.0.0.1"), port) != 0)
                        throw std::runtime_error("date mismatch");
                    if (!kind.Check(connector.Request(kind.Func, kind.Args(c)).toString()))
                        throw std::runtime_error("wrong answer");
                    // Failed calls leave no sample, so the percentiles describe good answers only,
                    // while calls counts both kinds.
                    mine[kind.Name].push_back(t.nsecsElapsed());
                } catch (const std::exception &e) {
                    // The count is shared, so five messages are printed for all clients together,
                    // not five for each.
                    if (++errors <= 5)
                        std::fprintf(stderr, "%s failed: %s\n", qPrintable(kind.Name), e.what());
                }
                ++calls;
            }
            // Samples are merged once per thread after its last call, so waiting for the lock does
            // not enter a measured time.
            std::lock_guard lock(mutex);
            for (auto it = mine.begin(); it != mine.end(); ++it)
                samples[it.key()].insert(samples[it.key()].end(), it->begin(), it->end());
        });
    }
    // The server's memory while the clients run.
    qint64 rssAfter2s = 0;
    while (wall.elapsed() < qint64(seconds * 1000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Taken once, at the first look after 2 seconds. A run of 1 second leaves it at 0, and
        // peak_growth then prints 0.00.
        if (rssAfter2s == 0 && wall.elapsed() >= 2000)
            rssAfter2s = residentKb(pid, "VmRSS:");
    }
    for (std::thread &t : threads)
        t.join();
    // Read after the join, so calls that ran past the time limit count in both the total and the
    // time.
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    // The kernel keeps this peak itself, so one read is enough, but it must come before the server
    // ends and its /proc entry goes.
    const qint64 peak = residentKb(pid, "VmHWM:");
    server.terminate();
    server.waitForFinished(20000);

    std::printf("clients=%d seconds=%.1f calls=%lld errors=%lld\n", kClients, elapsed,
                qlonglong(calls.load()), qlonglong(errors.load()));
    for (const TCallKind &kind : kinds) {
        // Creates an empty entry for a kind without a good answer, which is skipped below.
        std::vector<qint64> &s = samples[kind.Name];
        std::sort(s.begin(), s.end());
        if (s.empty())
            continue;
        // 250 samples give the indexes 125 and 247; a single sample serves as both figures.
        std::printf("%-16s n=%zu p50_ms=%.3f p99_ms=%.3f\n", qPrintable(kind.Name), s.size(),
                    double(s[s.size() / 2]) / 1e6,
                    double(s[std::min(s.size() - 1, s.size() * 99 / 100)]) / 1e6);
    }
    std::printf("RESULT load_per_s=%.0f errors=%lld rss_2s_kb=%lld peak_kb=%lld peak_growth=%.2f\n",
                double(calls.load()) / elapsed, qlonglong(errors.load()), qlonglong(rssAfter2s),
                qlonglong(peak), rssAfter2s > 0 ? double(peak) / double(rssAfter2s) : 0.0);
    return 0;
}
