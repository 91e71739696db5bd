// Replays the RTF reader's fuzz corpus without libFuzzer (any compiler); with
// --write-seeds <dir> it writes the seed corpus.
#include "KOBUFuzzReplay.h"

namespace {

// Each seed is plain RTF without a leading selector byte, since the entry point hands the whole
// input to the reader.
QList<QPair<QString, QByteArray>> seeds()
{
    return {
        {QStringLiteral("document"),
         QByteArrayLiteral(
             "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
             "{\\f1\\froman Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}"
             "{\\*\\generator Writer 1.0;}\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 "
             "\\b Fett\\b0  \\i kursiv\\i0  \\ul unter\\ulnone  \\strike weg\\strike0"
             "\\par\\pard\\qj M\\'fcller \\u8364?\\tab x\\line y\\par}")},
        {QStringLiteral("lists"),
         QByteArrayLiteral(
             "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
             "{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}"
             "\\pard{\\pntext\\f1\\'b7\\tab}Eins\\par{\\pntext\\f1\\'b7\\tab}Zwei\\par"
             "\\pard{\\listtext 1.\\tab}Drei\\par\\pard Ende\\par}")},
        {QStringLiteral("picture"),
         QByteArrayLiteral("{\\rtf1 vor{\\*\\shppict{\\pict\\pngblip\\picw10\\pich10 "
                           "89504e470d0a}}{\\nonshppict{\\pict\\wmetafile8 0100}}nach"
                           "{\\bin4 {}\\}x}\\uc2\\u-4000??z}")},
    };
}

} // namespace

int main(int argc, char *argv[])
{
    return KOBUFuzzReplayMain(argc, argv, seeds);
}
