// Fuzz entry point for the RTF reader: the input is read as RTF bytes and, taken as
// UTF-8, as RTF text. Anything but a normal return (a crash, a sanitizer report, an
// endless loop) is a finding.
#include "KOBURtfReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    const QByteArray input(reinterpret_cast<const char *>(aData), qsizetype(aSize));
    ReadRtfElements(input);
    RtfToPlainText(QString::fromUtf8(input));
    return 0;
}
