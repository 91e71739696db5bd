// Fuzz entry point for the JSON readers of the models: the first byte chooses the
// model class, the rest is its JSON text. Whatever reads is written; for the classes
// the program saves, that text is read into a new object of the class and written
// again, and the two texts must be equal. A reader may refuse a text with EKOBUError;
// a crash, a sanitizer report, an endless loop or a saved text that does not survive
// its own round trip is a finding.
#include "HvkJSONObjects.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

using TCreate = std::function<std::unique_ptr<THvkJSONData>()>;

struct TModelClass
{
    TCreate Create;
    // Whether the program saves the class's JSON and reads it back. The tournament
    // settings are only ever read: their text blocks and configs write their type code.
    bool Saved;
};

template<class T> TModelClass make(bool aSaved = true)
{
    return {[] { return std::make_unique<T>(); }, aSaved};
}

// The model classes that read JSON from the server or from local files.
const TModelClass kModels[] = {
    make<THvkKobuTournamentData>(),
    make<TKOBUModelEnvironment>(),
    make<THvkKobuTournamentPartDefCatalog>(),
    make<TKOBUModelTournamentSettings>(false),
    make<TKOBUModelValueObject>(),
    make<TKOBUTextBlocks>(),
    make<THvkKobuTournamentPartData>(),
};
constexpr size_t kModelCount = sizeof(kModels) / sizeof(kModels[0]);

// The text aText reads as in a new model, or nothing when the model refuses it.
std::optional<QString> readAndWrite(const TCreate &aCreate, const QString &aText)
{
    const std::unique_ptr<THvkJSONData> model = aCreate();
    try {
        if (!model->SetAsJSONText(aText))
            return std::nullopt;
    } catch (const EKOBUError &) {
        return std::nullopt;
    }
    return model->GetAsJSONText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    static const bool registered = (RegisterContactModels(), true);
    Q_UNUSED(registered);
    if (aSize == 0)
        return 0;
    const TModelClass &model = kModels[aData[0] % kModelCount];
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char *>(aData + 1), qsizetype(aSize - 1));
    const std::optional<QString> first = readAndWrite(model.Create, input);
    if (!model.Saved || !first || first->isEmpty())
        return 0;
    const std::optional<QString> second = readAndWrite(model.Create, *first);
    if (second != first) {
        std::fprintf(stderr, "model %d: the written text does not read back the same\n%s\n%s\n",
                     int(aData[0] % kModelCount), qPrintable(*first),
                     second ? qPrintable(*second) : "(refused)");
        std::abort();
    }
    return 0;
}
