// Fuzz entry point for the RTF reader: the input is read as RTF bytes and, taken as
// UTF-8, as RTF text and through the text transformer's RTF2Str. Anything but a normal
// return (a crash, a sanitizer report, an endless loop) is a finding.
#include "HvkBasicTransforms.h"
#include "KOBURtfReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    const QByteArray input(reinterpret_cast<const char *>(aData), qsizetype(aSize));
    ReadRtfElements(input);
    const QString text = QString::fromUtf8(input);
    ReadRtfElements(text);
    TNullTextTransformer transformer(nullptr, nullptr);
    transformer.RTF2Str(text);
    return 0;
}
