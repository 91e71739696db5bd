#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The real kobu-sync-server program for a test: started with the given arguments
// (and "--port 0" unless they name a port), it is ready when it says where it listens.
// Stopped with SIGTERM when the object goes.
class TKOBUServerProcess
{
public:
    explicit TKOBUServerProcess(QString aProgram);
    ~TKOBUServerProcess();
    TKOBUServerProcess(const TKOBUServerProcess &) = delete;
    TKOBUServerProcess &operator=(const TKOBUServerProcess &) = delete;

    // True when the server listens within aTimeoutMs; false (aError: why, with its
    // output) when it ended or stayed silent.
    bool Start(const QStringList &aArgs, QString *aError = nullptr, int aTimeoutMs = 60000);
    quint16 Port() const { return fPort; }
    bool Running() const { return fProcess.state() != QProcess::NotRunning; }
    // Everything it wrote so far (standard output and error).
    QString Output();
    // SIGTERM, then waits; the exit code, or -1 when it did not end normally.
    int Stop(int aTimeoutMs = 20000);

    // Runs the program to its end (administration commands, refused starts) with
    // aInput on standard input; the exit code or -1. aOutput receives what it wrote.
    static int Run(const QString &aProgram, const QStringList &aArgs, const QByteArray &aInput = {},
                   QString *aOutput = nullptr, int aTimeoutMs = 60000);

private:
    QString fProgram;
    QProcess fProcess;
    QByteArray fOutput;
    quint16 fPort = 0;
};
