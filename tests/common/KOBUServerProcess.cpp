/*
 * Runs a server program as a child process and learns from its output which port it took. Start
 * launches it, gathers output in fOutput until "listening on" appears and reads the port from that
 * line; Output and Stop add to the same buffer. Stop sets the port back to 0 and ends the child,
 * first politely, then by force. Run works apart from this state, with a process of its own.
 */
#include "KOBUServerProcess.h"

#include <QDeadlineTimer>

#include <csignal>

TKOBUServerProcess::TKOBUServerProcess(QString aProgram)
    : fProgram(std::move(aProgram))
{
    fProcess.setProcessChannelMode(QProcess::MergedChannels);
}

TKOBUServerProcess::~TKOBUServerProcess()
{
    Stop();
}

bool TKOBUServerProcess::Start(const QStringList &aArgs, QString *aError, int aTimeoutMs)
{
    Stop();
    // Cleared after Stop, which still appends the old child's last words; a leftover "listening
    // on" would end the wait below at once.
    fOutput.clear();
    QStringList args = aArgs;
    if (!args.contains(QStringLiteral("--port")))
        args << QStringLiteral("--port") << QStringLiteral("0");
    fProcess.start(fProgram, args);
    const QDeadlineTimer deadline(aTimeoutMs);
    const auto fail = [&](const QString &aWhy) {
        if (aError)
            *aError = aWhy + QStringLiteral(": ") + QString::fromUtf8(fOutput);
        Stop();
        return false;
    };
    if (!fProcess.waitForStarted(int(deadline.remainingTime())))
        return fail(QStringLiteral("the server did not start"));
    while (!fOutput.contains("listening on")) {
        if (deadline.hasExpired())
            return fail(QStringLiteral("the server did not listen in time"));
        if (!fProcess.waitForReadyRead(int(qMin<qint64>(200, deadline.remainingTime()))) &&
            fProcess.state() == QProcess::NotRunning) {
            // The child may have written its line just before it ended, so the rest is read before
            // the start counts as failed.
            fOutput += fProcess.readAll();
            if (!fOutput.contains("listening on"))
                return fail(QStringLiteral("the server ended"));
        }
        fOutput += fProcess.readAll();
    }
    QByteArray line = fOutput.mid(fOutput.indexOf("listening on"));
    line = line.left(line.indexOf('\n'));
    // "listening on host:54321" gives 54321. Text that is no number gives 0, which the next line
    // turns into a failure.
    fPort = quint16(line.mid(line.lastIndexOf(':') + 1).trimmed().toUInt());
    return fPort != 0 || fail(QStringLiteral("no port in the server's output"));
}

QString TKOBUServerProcess::Output()
{
    fOutput += fProcess.readAll();
    return QString::fromUtf8(fOutput);
}

int TKOBUServerProcess::Stop(int aTimeoutMs)
{
    fPort = 0;
    if (fProcess.state() == QProcess::NotRunning)
        return fProcess.exitStatus() == QProcess::NormalExit ? fProcess.exitCode() : -1;
    ::kill(pid_t(fProcess.processId()), SIGTERM);
    // A child that dies of the SIGTERM itself counts as a crash and also gives -1, so an exit code
    // of 0 shows that the server handled the signal.
    if (!fProcess.waitForFinished(aTimeoutMs)) {
        fProcess.kill();
        fProcess.waitForFinished();
        return -1;
    }
    fOutput += fProcess.readAll();
    return fProcess.exitStatus() == QProcess::NormalExit ? fProcess.exitCode() : -1;
}

int TKOBUServerProcess::Run(const QString &aProgram, const QStringList &aArgs,
                            const QByteArray &aInput, QString *aOutput, int aTimeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(aProgram, aArgs);
    if (!p.waitForStarted(10000))
        return -1;
    p.write(aInput);
    // Ends the child's standard input; a program that reads to the end of its input would
    // otherwise wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(aTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (aOutput)
        *aOutput = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
