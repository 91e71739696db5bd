// The load of bench_sync_load against three set-ups in one run: one server process on
// SQLite, one on PostgreSQL, and two processes on one PostgreSQL database with the
// clients spread over both (as behind a load balancer). PostgreSQL is a cluster of
// the benchmark's own (see ScratchPostgres), flushing to disk as SQLite does. Each
// set-up gets a fresh database and KOBU_BENCH_SECONDS (default 20); every server
// answers on one thread per core unless KOBU_BENCH_SERVER_THREADS says otherwise. It
// never passes or fails.
//
// Last line: RESULT sqlite_per_s=<..> pg1_per_s=<..> pg2_per_s=<..>
// pg1_vs_sqlite=<pg1 / sqlite> pg2_vs_pg1=<pg2 / pg1> pg2_vs_sqlite=<pg2 / sqlite>
// errors=<all set-ups>
#include "ScratchPostgres.h"
#include "SyncLoad.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using namespace bench;

namespace {

// Runs the load against aProcesses servers on aDb; -1 when one did not start.
double measureSetUp(const char *aTitle, const QString &aDb, const QString &aPassword,
                    int aProcesses, double aSeconds, const QString &aShow, qint64 *aErrors)
{
    QStringList args = {QStringLiteral("--db"), aDb};
    if (qEnvironmentVariableIsSet("KOBU_BENCH_SERVER_THREADS"))
        args += {QStringLiteral("--threads"), qEnvironmentVariable("KOBU_BENCH_SERVER_THREADS")};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!aPassword.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), aPassword);
    std::vector<std::unique_ptr<QProcess>> servers;
    QList<quint16> ports;
    for (int i = 0; i < aProcesses; ++i) {
        servers.push_back(std::make_unique<QProcess>());
        const quint16 port = StartServerProgram(*servers.back(), args, env);
        if (port == 0)
            return -1;
        ports.append(port);
    }
    TLoadFigures figures = RunLoad(ports, servers.front()->processId(), aSeconds, aShow);
    for (const auto &server : servers) {
        server->terminate();
        server->waitForFinished(20000);
    }
    PrintLoad(aTitle, figures);
    *aErrors += figures.Errors;
    return figures.PerSecond();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("KOBU_BENCH_SECONDS") ? benchSeconds() : 20.0;
    const QString show = BigShow(50 * 1024);
    std::printf("cores=%d\n", QThread::idealThreadCount());
    qint64 errors = 0;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("load.sqlite"));
    if (!SeedDatabase(file, LoadLogins(), kLoadFirstProject, show))
        return 1;
    const double sqlite = measureSetUp("sqlite_1_process", file, {}, 1, seconds, show, &errors);

    TScratchPostgres cluster;
    QString error;
    if (!cluster.Start(&error, true)) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(error));
        return 1;
    }
    double pg[2] = {0, 0};
    for (int processes = 1; processes <= 2; ++processes) {
        const QString db = cluster.CreateDatabase(&error);
        if (db.isEmpty() ||
            !SeedDatabase(db, LoadLogins(), kLoadFirstProject, show, cluster.Password())) {
            std::fprintf(stderr, "PostgreSQL database: %s\n", qPrintable(error));
            return 1;
        }
        pg[processes - 1] =
            measureSetUp(processes == 1 ? "postgresql_1_process" : "postgresql_2_processes", db,
                         cluster.Password(), processes, seconds, show, &errors);
    }
    if (sqlite <= 0 || pg[0] <= 0 || pg[1] <= 0)
        return 1;
    std::printf("RESULT sqlite_per_s=%.0f pg1_per_s=%.0f pg2_per_s=%.0f pg1_vs_sqlite=%.2f "
                "pg2_vs_pg1=%.2f pg2_vs_sqlite=%.2f errors=%lld\n",
                sqlite, pg[0], pg[1], pg[0] / sqlite, pg[1] / pg[0], pg[1] / sqlite,
                qlonglong(errors));
    return 0;
}
