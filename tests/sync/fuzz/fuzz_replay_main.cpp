// Replays the wire codec's fuzz corpus without libFuzzer (any compiler); with
// --write-seeds <dir> it writes the seed corpus made from the codec itself.
#include "KOBUFuzzReplay.h"
#include "ROBinMessage.h"
#include "ROEnvelope.h"
#include "SyncServerLibrary_Intf.h"

namespace {

// Returns pairs of a seed name and the bytes of one message. The codec's own writers make the
// bytes, so a change of the wire format reaches the seeds when they are written again.
QList<QPair<QString, QByteArray>> seeds()
{
    using namespace SyncServerLibrary;
    // A fixed id, since a generated one would make the seeds differ from run to run.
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
    // One argument for each kind of value: text, a negative number, a boolean, a fraction, a
    // number beyond 32 bits (2 to the power of 40), raw bytes, a nested list, an invalid variant
    // and a variant holding a null pointer.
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
    // The copy keeps the function, client id and stream of the request above; only the arguments
    // change, to a repeated letter that compresses well.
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
    // One entry with a report and one without, so the optional field occurs in both forms.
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
    envelope.Password = DefaultEnvelopePassword();
    // The fuzz target opens envelopes with the same default password, so these seeds get past
    // decryption and reach the message parser.
    out.append(
        {QStringLiteral("enveloped-getservertime"), envelope.Wrap(WriteRequest(time, false))});
    out.append(
        {QStringLiteral("enveloped-processrequest"), envelope.Wrap(WriteRequest(process, false))});
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    return KOBUFuzzReplayMain(argc, argv, seeds);
}
