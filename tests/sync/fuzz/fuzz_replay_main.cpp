// Replays a fuzz corpus through the fuzz entry point without libFuzzer (any
// compiler), and runs a fixed set of mutations of each file: every truncation and
// single-byte changes at every position. With --write-seeds <dir> it writes the
// seed corpus made from the codec itself.
#include "ROBinMessage.h"
#include "ROEnvelope.h"
#include "SyncServerLibrary_Intf.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize);

namespace {

void run(const QByteArray &aInput)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(aInput.constData()),
                           size_t(aInput.size()));
}

qsizetype replayWithMutations(const QByteArray &aInput)
{
    qsizetype runs = 0;
    run(aInput);
    ++runs;
    for (qsizetype n = 0; n < aInput.size(); ++n, ++runs)
        run(aInput.left(n));
    for (qsizetype i = 0; i < aInput.size(); ++i) {
        for (const char value : {'\x00', '\x7F', '\xFF'}) {
            QByteArray mutated = aInput;
            mutated[i] = value;
            run(mutated);
            ++runs;
        }
    }
    return runs;
}

QList<QPair<QString, QByteArray>> seeds()
{
    using namespace SyncServerLibrary;
    const QUuid client(QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}"));
    QList<QPair<QString, QByteArray>> out;
    TSyncRequest time;
    time.Operation = TSyncOperation::GetServerTime;
    time.ClientId = client;
    out.append({QStringLiteral("request-getservertime"), WriteRequest(time, false)});
    TSyncRequest process;
    process.Operation = TSyncOperation::ProcessRequest;
    process.ClientId = client;
    process.Func = QStringLiteral("KOBUMODEL");
    process.Args = {QStringLiteral("abc"),
                    QStringLiteral("ENV"),
                    -1,
                    QStringLiteral("1.2.3.4"),
                    true,
                    2.5,
                    QVariant(qlonglong(1) << 40),
                    QByteArray("\x01\x02"),
                    QVariantList{1, QString()},
                    QVariant(),
                    QVariant::fromValue(nullptr)};
    process.TransportStream = "png";
    out.append({QStringLiteral("request-processrequest"), WriteRequest(process, false)});
    TSyncRequest big = process;
    big.Args = {QString(5000, QLatin1Char('x'))};
    out.append({QStringLiteral("request-compressed"), WriteRequest(big, true)});
    TSyncRequest exceptions;
    exceptions.Operation = TSyncOperation::GetExceptions;
    exceptions.StartFrom = 2;
    exceptions.Date = 45000;
    out.append({QStringLiteral("request-getexceptions"), WriteRequest(exceptions, false)});
    TSyncResponse listResponse;
    listResponse.Operation = TSyncOperation::GetExceptions;
    listResponse.Exceptions = {{45000.5, QStringLiteral("Hannover"), QByteArray("r")},
                               {1, QString(), std::nullopt}};
    out.append(
        {QStringLiteral("response-getexceptions"), WriteResponse(client, listResponse, false)});
    TSyncResponse result;
    result.Operation = TSyncOperation::ProcessRequest;
    result.Result = QStringLiteral("{\"a\":1}");
    out.append({QStringLiteral("response-processrequest"), WriteResponse(client, result, false)});
    out.append({QStringLiteral("response-exception"),
                ROWire::ComposeExceptionMessage(client, QStringLiteral("E"), QStringLiteral("text"),
                                                false)});
    ROWire::TROAESEncryptionEnvelope envelope;
    envelope.Password = DefaultEnvelopePassword;
    out.append(
        {QStringLiteral("enveloped-getservertime"), envelope.Wrap(WriteRequest(time, false))});
    out.append(
        {QStringLiteral("enveloped-processrequest"), envelope.Wrap(WriteRequest(process, false))});
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--write-seeds") {
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        for (const auto &[name, bytes] : seeds()) {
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
    if (files == 0) {
        std::fprintf(stderr, "no corpus files found\n");
        return 1;
    }
    std::printf("replayed %lld files, %lld inputs\n", qlonglong(files), qlonglong(runs));
    return 0;
}
