// Fuzz entry point for the binary message reader and the envelopes: the input is
// read as a bare message and as an enveloped one, and every operation's request
// and response reader runs over it. Errors must be EWireError; anything else
// (a crash, a sanitizer report, an endless loop) is a finding.
#include "ROBinMessage.h"
#include "ROEnvelope.h"
#include "SyncServerLibrary_Intf.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr qsizetype kMaxBody = 1 << 20;

void readAsEveryOperation(const ROWire::TROParsedMessage &aMessage)
{
    using SyncServerLibrary::TSyncOperation;
    try {
        SyncServerLibrary::ReadRequest(aMessage);
    } catch (const EWireError &) {
    }
    for (TSyncOperation op : {TSyncOperation::GetServerTime, TSyncOperation::ProcessRequest,
                              TSyncOperation::GetExceptions}) {
        try {
            SyncServerLibrary::ReadResponse(aMessage, op);
        } catch (const EWireError &) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    const QByteArray input(reinterpret_cast<const char *>(aData), qsizetype(aSize));
    try {
        readAsEveryOperation(ROWire::ParseMessage(input, kMaxBody));
    } catch (const EWireError &) {
    }
    try {
        ROWire::TROAESEncryptionEnvelope envelope;
        envelope.Password = SyncServerLibrary::DefaultEnvelopePassword();
        ROWire::TROBinMessage message;
        message.AddEnvelope(&envelope);
        const auto opened = message.UnwrapIncoming(input);
        if (opened.Enveloped)
            readAsEveryOperation(ROWire::ParseMessage(opened.Message, kMaxBody));
    } catch (const EWireError &) {
    }
    return 0;
}
