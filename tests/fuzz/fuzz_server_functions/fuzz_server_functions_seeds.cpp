// Replays the sync functions' fuzz corpus without libFuzzer (any compiler); with
// --write-seeds <dir> it writes one call of each kind the client makes.
#include "KOBUFuzzReplay.h"

namespace {

// Function number (as the entry point counts them) and the arguments.
QPair<QString, QByteArray> call(const char *aName, char aFunction,
                                std::initializer_list<QByteArray> aArgs)
{
    // No NUL follows the function byte, as the entry point splits only what comes after it.
    // Function 0 with "demo" and "ENV" gives 1 + 4 + 1 + 3 = 9 bytes. An argument cannot hold a
    // NUL itself, or it would be read as two.
    QByteArray bytes(1, aFunction);
    bytes += QList<QByteArray>(aArgs).join('\0');
    return {QLatin1String(aName), bytes};
}

QList<QPair<QString, QByteArray>> seeds()
{
    // Positions in the entry point's kFunctions; a change of order there has to be repeated here.
    const char model = 0, save = 1, search = 2, bic = 3, sepa = 4, exception = 5;
    // An argument that starts with \x01 arrives as an integer, so "\x01" "3" is the number 3,
    // while the "2" of save-head stays a text. The two literals are written apart because a hex
    // escape takes every hex digit that follows: "\x013" would be the single byte 0x13. The empty
    // first argument of model-tset leaves an empty field, which is read as an empty text.
    return {
        call("model-env", model, {"demo", "ENV"}),
        call("model-version", model,
             {"4712", "VERSION",
              "\x01"
              "3",
              "1.2.3.4"}),
        call("model-vtour", model, {"V4712", "VTOUR"}),
        call("model-hand", model, {"H4713", "HAND"}),
        call("model-cat", model, {"20250705", "CAT"}),
        call("model-vvo", model, {"9025", "VVO"}),
        call("model-tset", model,
             {"", "TSET",
              "\x01"
              "3"}),
        call("model-template", model, {"TP-DRESSUR-A", "CTOUP"}),
        call("model-document", model, {"EM", "PROF"}),
        call("save-version", save,
             {"V4714", "VTOUR", "{\"MTyp\":\"CTOU\",\"Bezeichnung1\":\"Neu\",\"parts\":[]}"}),
        call("save-env", save,
             {"demo", "ENV",
              "{\"settings\":{\"savepwd\":\"True\",\"setset\":\"False\",\"noClosed\":\"True\"}}"}),
        call("save-document", save, {"EM", "PROF", "{\"a\":\"1\"}"}),
        call("save-head", save, {"4714", "HEAD", "1.0.0.1", "Turnier", "2"}),
        call("save-head-start", save, {"4714", "HEAD", "Vorlage T2024-0815", "", "1"}),
        call("search", search, {"{\"last\":\"Mei\",\"first\":\"A\",\"ph\":\"\"}"}),
        call("bic", bic, {"DEUTDEFFXXX"}),
        call("sepa", sepa, {"DE89 3704 0044 0532 0130 00"}),
        call("exception", exception,
             {"\x01"
              "3",
              "Fehler", "EKOBUError", "1.0.0.1", "report\r\nline 2"}),
    };
}

} // namespace

int main(int argc, char *argv[])
{
    return KOBUFuzzReplayMain(argc, argv, seeds);
}
