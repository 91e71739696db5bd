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
#include "SyncLoad.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace bench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("KOBU_BENCH_SECONDS") ? benchSeconds() : 20.0;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("load.sqlite"));
    const QString show = BigShow(50 * 1024);
    if (!SeedDatabase(db, LoadLogins(), kLoadFirstProject, show))
        return 1;

    QProcess server;
    const quint16 port = StartServerProgram(server, {QStringLiteral("--db"), db});
    if (port == 0)
        return 1;
    TLoadFigures figures = RunLoad({port}, server.processId(), seconds, show);
    server.terminate();
    server.waitForFinished(20000);

    PrintLoad("load", figures);
    std::printf("RESULT load_per_s=%.0f errors=%lld rss_2s_kb=%lld peak_kb=%lld peak_growth=%.2f\n",
                figures.PerSecond(), qlonglong(figures.Errors), qlonglong(figures.RssAfter2sKb),
                qlonglong(figures.PeakKb),
                figures.RssAfter2sKb > 0 ? double(figures.PeakKb) / double(figures.RssAfter2sKb)
                                         : 0.0);
    return 0;
}
