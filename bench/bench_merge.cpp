// Merges the demo announcement form body-only against a large show and compares the
// time with a naive pass over the same template in the same run. The show is the demo
// project 4712's newest one, grown to 200 competitions (copies of its competitions,
// numbers 1 to 200 over its two days, texts of about 300 characters) and 10 officials;
// its part form is the demo part form, which the announcement's list token merges once
// per competition. The naive pass replaces each "<%name%>" of the announcement by the
// value the engine computed for it beforehand (both outputs are compared first). The same
// is measured for the form with its whole body on one line. Prints figures; it never
// passes or fails.
//
// Last line: RESULT parts=200 html_kb=<merged size> merge_ms=<median engine merge>
// naive_ms=<median naive pass> ratio_to_naive=<merge/naive>
// oneline_ratio=<one-line merge / one-line naive pass>
#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicStringProcs.h"
#include "HvkJSONObjects.h"
#include "HvkUtilHTMLForms.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include "BenchDemoShow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// "<%name%>" replaced by the values, name by name, then the body taken.
QString naiveMerge(const QString &aHTML, const QList<QPair<QString, QString>> &aValues)
{
    QString out = aHTML;
    for (const auto &[name, value] : aValues)
        out.replace(QStringLiteral("<%") + name + QStringLiteral("%>"), value);
    return BodyOfHTML(out);
}

struct TFigures
{
    double Merge = 0;
    double Naive = 0;
    qsizetype Size = 0;
};

TFigures measure(TMergableHTML &aForm, THvkKobuTournamentData &aShow)
{
    QList<QPair<QString, QString>> values;
    for (const QString &name : aForm.TokenDic.Names()) {
        TBasicInformationEvaluation evaluation(aForm.TokenDic.GetInstance(name));
        evaluation.evaluate(&aShow);
        values.append({name, evaluation.ResultAsHTML()});
    }
    const QString merged = aForm.MergeHTMLBodyOnly(&aShow);
    if (merged != naiveMerge(aForm.HTML, values))
        throw std::runtime_error("engine and naive pass differ");
    TFigures f;
    f.Size = merged.size();
    f.Merge = medianMs([&] { (void)aForm.MergeHTMLBodyOnly(&aShow); });
    f.Naive = medianMs([&] { (void)naiveMerge(aForm.HTML, values); });
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    RegisterContactModels();
    const int parts = 200;
    try {
        THvkKobuTournamentData show;
        show.SetAsJSON(grownShow(parts));
        if (show.TournamentParts()->Count() != parts || show.Officials()->Count() != 10)
            throw std::runtime_error("show not grown");
        show.Settings()->FormPart()->HTML =
            QString::fromUtf8(demoFile(QStringLiteral("forms/part.html")));

        TMergableHTML form(&HTMLInformationFactory());
        form.LoadFromString(QString::fromUtf8(demoFile(QStringLiteral("forms/announcement.html"))));
        const TFigures lines = measure(form, show);

        // The body on one line.
        const qsizetype body = form.HTML.indexOf(QStringLiteral("<body"));
        form.HTML = form.HTML.left(body) + form.HTML.mid(body).remove(QStringLiteral("\r\n")) +
                    QStringLiteral("\r\n");
        const TFigures oneLine = measure(form, show);

        std::printf("parts=%d merged_chars=%lld\n", parts, qlonglong(lines.Size));
        std::printf("lines:    merge %.2f ms, naive %.2f ms\n", lines.Merge, lines.Naive);
        std::printf("one line: merge %.2f ms, naive %.2f ms\n", oneLine.Merge, oneLine.Naive);
        std::printf("RESULT parts=%d html_kb=%.0f merge_ms=%.2f naive_ms=%.2f ratio_to_naive=%.2f "
                    "oneline_ratio=%.2f\n",
                    parts, double(lines.Size) * 2 / 1024, lines.Merge, lines.Naive,
                    lines.Merge / lines.Naive, oneLine.Merge / oneLine.Naive);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_merge: %s\n", e.what());
        return 1;
    }
    return 0;
}
