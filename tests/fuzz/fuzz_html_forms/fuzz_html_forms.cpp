// Fuzz entry point for the HTML forms: the input is loaded as a form (field block and
// HTML), saved and loaded again, and merged body-only against a small show whose
// competition form is the input too; and it is converted from the older inline form
// and merged. A saved form must load back to the same text. Loading may refuse a
// field block with EKOBUError; a crash, a sanitizer report or an endless loop is a
// finding.
#include "HvkJSONObjects.h"
#include "HvkUtilHTMLForms.h"
#include "KOBUError.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The first saved show of the demo data: one competition, an official, texts.
THvkKobuTournamentData *smallShow()
{
    RegisterContactModels();
    QFile file(QStringLiteral(KOBU_DEMO_DIR "/shows.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the demo shows");
    auto *show = new THvkKobuTournamentData;
    show->SetAsJSON(QJsonDocument::fromJson(file.readAll())
                        .object()
                        .value(QStringLiteral("versions"))
                        .toArray()
                        .at(0)
                        .toObject()
                        .value(QStringLiteral("show")));
    return show;
}

void merge(TMergableHTML &aForm, THvkKobuTournamentData &aShow)
{
    try {
        aForm.MergeHTMLBodyOnly(&aShow);
    } catch (const EKOBUError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    static THvkKobuTournamentData *const show = smallShow();
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char *>(aData), qsizetype(aSize));
    show->Settings()->FormPart()->HTML = input;

    TMergableHTML form(&HTMLInformationFactory());
    bool loaded = true;
    try {
        form.LoadFromString(input);
    } catch (const EKOBUError &) {
        loaded = false;
    }
    if (loaded) {
        const QString saved = form.SaveToString();
        TMergableHTML back(&HTMLInformationFactory());
        back.LoadFromString(saved);
        if (back.SaveToString() != saved) {
            std::fprintf(stderr, "the saved form does not load back the same\n%s\n%s\n",
                         qPrintable(saved), qPrintable(back.SaveToString()));
            std::abort();
        }
        merge(form, *show);
    }

    TMergableHTML old(&HTMLInformationFactory());
    old.HTML = old.TokenDic.ConvertFromOld(input);
    merge(old, *show);
    return 0;
}
