/*
 * Runs stored inputs and systematic variations of them through the linked fuzz entry point, or
 * writes the seeds to a folder. The entry point's result is ignored, so a bad input shows itself
 * only by stopping the process. The exit code is 0 on success, 1 when a file cannot be read or
 * written or none was found, and 2 for a call without arguments.
 */
#include "KOBUFuzzReplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize);

namespace {

void run(const QByteArray &aInput)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(aInput.constData()),
                           size_t(aInput.size()));
}

// Returns the number of runs, 4n + 1 for n bytes: 3 bytes give 1 + 3 truncations + 9 replacements
// = 13, and an empty input gives 1. A replacement equal to the original byte is run and counted
// too.
qsizetype replayWithMutations(const QByteArray &aInput)
{
    qsizetype runs = 0;
    run(aInput);
    ++runs;
    for (qsizetype n = 0; n < aInput.size(); ++n, ++runs)
        run(aInput.left(n));
    for (qsizetype i = 0; i < aInput.size(); ++i) {
        for (const char value : {'\x00', '\x7F', '\xFF'}) {
            // A fresh copy for each run, so that exactly one byte differs from the input.
            QByteArray mutated = aInput;
            mutated[i] = value;
            run(mutated);
            ++runs;
        }
    }
    return runs;
}

} // namespace

int KOBUFuzzReplayMain(int argc, char *argv[], const TKOBUFuzzSeeds &aSeeds)
{
    // Only exactly three arguments select this mode; otherwise the option is taken for a corpus
    // path. The folder must exist, as opening a file does not create it.
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        for (const auto &[name, bytes] : aSeeds()) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                return 1;
            }
        }
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus file or folder>... | --write-seeds <folder>\n",
                     argv[0]);
        return 2;
    }
    qsizetype files = 0;
    qsizetype runs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList paths;
        if (QFileInfo(path).isDir()) {
            // Sorted by name for a repeatable order; subfolders are not entered.
            for (const QFileInfo &fi : QDir(path).entryInfoList(QDir::Files, QDir::Name))
                paths.append(fi.filePath());
        } else {
            paths.append(path);
        }
        for (const QString &p : paths) {
            QFile f(p);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(p));
                return 1;
            }
            runs += replayWithMutations(f.readAll());
            ++files;
        }
    }
    // Empty folders alone must not count as a passed replay.
    if (files == 0) {
        std::fprintf(stderr, "no corpus files found\n");
        return 1;
    }
    std::printf("replayed %lld files, %lld inputs\n", qlonglong(files), qlonglong(runs));
    return 0;
}
