// The announcement of a large show: merge and PDF against Qt's own render of the same
// finished HTML in the same run. The show is the demo project 4712's newest one grown to
// 200 competitions (numbers 1 to 200 over its two days, texts of about 300 characters),
// 10 officials and 6 fees, with the demo forms in its settings. The baseline is a plain
// QTextDocument: setHtml, layout and print into a buffer. Median of 7 runs after a warm-up;
// prints figures, never passes or fails.
//
// Last line: RESULT parts=200 pages=<pages> html_kb=<merged size> merge_ms=<merge>
// render_ms=<Qt's render> pdf_ms=<our PDF> publish_ms=<read + merge + our PDF>
// ratio_merge_to_render=<merge/render> ratio_pdf_to_render=<our PDF/render>
#include "HvkJSONObjects.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUPublication.h"

#include "BenchDemoShow.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>
#include <memory>

namespace {

// The show read from its JSON text with the forms from theirs, as a publication starts.
std::unique_ptr<THvkKobuTournamentData> readShow(const QByteArray &aShow, const QString &aForm,
                                                 const QString &aPartForm)
{
    auto show = std::make_unique<THvkKobuTournamentData>();
    show->SetAsJSON(QJsonDocument::fromJson(aShow).object());
    show->Settings()->FormTournament()->HTML = aForm;
    show->Settings()->FormPart()->HTML = aPartForm;
    return show;
}

// Qt's own render: a plain document, laid out and printed by Qt on the same page.
qsizetype qtRender(const QString &aHTML)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 50, 20, 50), QPageLayout::Point));
    QTextDocument document;
    document.setHtml(aHTML);
    document.print(&writer);
    return buffer.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterContactModels();
    const int parts = 200;
    try {
        const QByteArray showJson =
            QJsonDocument(grownShow(parts, 6)).toJson(QJsonDocument::Compact);
        const QString form = QString::fromUtf8(demoFile(QStringLiteral("forms/announcement.html")));
        const QString partForm = QString::fromUtf8(demoFile(QStringLiteral("forms/part.html")));
        auto show = readShow(showJson, form, partForm);
        if (show->TournamentParts()->Count() != parts)
            throw std::runtime_error("show not grown");

        const TKOBUPublication publication = BuildPublicationHTML(show.get());
        if (!publication.Ok())
            throw std::runtime_error(publication.Error.toStdString());
        QBuffer check;
        check.open(QIODevice::WriteOnly);
        const int pages = WriteDocumentAsPDF(publication.HTML, &check, QStringLiteral("Bench"));

        const double merge = medianMs([&] { (void)BuildPublicationHTML(show.get()); });
        const double render = medianMs([&] { (void)qtRender(publication.HTML); });
        const double pdf = medianMs([&] {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            (void)WriteDocumentAsPDF(publication.HTML, &out, QStringLiteral("Bench"));
        });
        const double all = medianMs([&] {
            auto fresh = readShow(showJson, form, partForm);
            const TKOBUPublication p = BuildPublicationHTML(fresh.get());
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            (void)WriteDocumentAsPDF(p.HTML, &out, QStringLiteral("Bench"));
        });

        std::printf("parts=%d pages=%d merged_chars=%lld pdf_bytes=%lld\n", parts, pages,
                    qlonglong(publication.HTML.size()), qlonglong(check.size()));
        std::printf("merge %.2f ms, Qt's render %.2f ms, our PDF %.2f ms, publish %.2f ms\n", merge,
                    render, pdf, all);
        std::printf("RESULT parts=%d pages=%d html_kb=%.0f merge_ms=%.2f render_ms=%.2f "
                    "pdf_ms=%.2f publish_ms=%.2f ratio_merge_to_render=%.2f "
                    "ratio_pdf_to_render=%.2f\n",
                    parts, pages, double(publication.HTML.size()) * 2 / 1024, merge, render, pdf,
                    all, merge / render, pdf / render);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_publish: %s\n", e.what());
        return 1;
    }
    return 0;
}
