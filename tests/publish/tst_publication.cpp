/*
 * Follows an announcement from the stored demo show to the finished PDF. BuildPublicationHTML
 * merges a show with its form into HTML, and WritePDFFile or WriteDocumentAsPDF turns HTML into
 * pages. The PDF is judged from outside, by searching its raw bytes and by running the poppler
 * tools pdfinfo, pdftotext and pdftoppm, which must be installed. demoShow() supplies the two
 * slots that need a full show; the others make their own input.
 */
#include "HvkJSONObjects.h"
#include "KOBUError.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUPublication.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

QByteArray readFile(const QString &aPath)
{
    QFile file(aPath);
    // A file that cannot be opened gives an empty array, so a wrong demo path shows up only later,
    // as missing content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The newest saved version of demo show 4712 with the demo forms in its settings.
std::unique_ptr<THvkKobuTournamentData> demoShow()
{
    const QJsonArray versions =
        QJsonDocument::fromJson(readFile(QStringLiteral(KOBU_DEMO_DIR "/shows.json")))
            .object()
            .value(QStringLiteral("versions"))
            .toArray();
    QJsonObject newest;
    for (const QJsonValue &v : versions) {
        const QJsonObject entry = v.toObject();
        // Times are compared as strings, which finds the newest only if they are written with the
        // largest unit first. The empty start object yields an empty time, so the first matching
        // entry with a time wins against it.
        if (entry.value(QStringLiteral("project")).toString() == u"4712" &&
            entry.value(QStringLiteral("time")).toString() >
                newest.value(QStringLiteral("time")).toString())
            newest = entry;
    }
    auto show = std::make_unique<THvkKobuTournamentData>();
    show->SetAsJSON(newest.value(QStringLiteral("show")));
    // The forms come from files of their own. Setting them after SetAsJSON makes them the ones in
    // use, whatever the loaded show carried.
    show->Settings()->FormTournament()->HTML =
        QString::fromUtf8(readFile(QStringLiteral(KOBU_DEMO_DIR "/forms/announcement.html")));
    show->Settings()->FormPart()->HTML =
        QString::fromUtf8(readFile(QStringLiteral(KOBU_DEMO_DIR "/forms/part.html")));
    return show;
}

// The page objects of a PDF (not the page tree).
int pageObjects(const QByteArray &aPdf)
{
    // The lookahead rejects a following letter, so /Type /Page counts and /Type /Pages does not.
    // Latin-1 maps each byte to one character, so binary parts of the PDF do no harm to the
    // search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(aPdf)); it.hasNext(); it.next())
        ++n;
    return n;
}

// The output of a poppler tool, blanks normalised.
QString poppler(const QString &aTool, const QStringList &aArguments)
{
    QProcess p;
    p.start(aTool, aArguments);
    // Also false if the tool cannot be started; the empty result then fails the caller's checks.
    if (!p.waitForFinished(30000))
        return {};
    // Runs of blanks and line breaks become one blank, so expected texts can be written with
    // single blanks and still match across a wrapped line.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// The announcement of a show: merged from its settings' form, written as PDF.
class TestPublication : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the registration is in place when the first show is
    // built.
    void initTestCase() { RegisterContactModels(); }

    void formErrorsAreMessages_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("message");
        QTest::newRow("no form") << ""
                                 << "Für diese Veranstaltung ist kein Formular für die "
                                    "Ausschreibung hinterlegt.";
        QTest::newRow("blank form") << " \r\n "
                                    << "Für diese Veranstaltung ist kein Formular für die "
                                       "Ausschreibung hinterlegt.";
        // The expected message is only the beginning here; the details of the error follow after
        // the line break.
        QTest::newRow("broken field block")
            << "<html><head><xml id=\"fields\" style=\"display:none;\"><Fields><f></xml>"
               "</head><body>x</body></html>"
            << "Das Formular für die Ausschreibung ist fehlerhaft:\r\n";
    }
    void formErrorsAreMessages()
    {
        QFETCH(QString, form);
        QFETCH(QString, message);
        THvkKobuTournamentData show;
        show.Settings()->FormTournament()->HTML = form;
        QList<int> steps;
        const TKOBUPublication pub = BuildPublicationHTML(&show, [&](int p) { steps << p; });
        QVERIFY(!pub.Ok());
        QVERIFY2(pub.Error.startsWith(message), qPrintable(pub.Error));
        // A message ending in a full stop is complete. One that ends in a line break must be
        // followed by more text, so an error without its details fails here.
        QVERIFY(pub.Error.size() > message.size() || message.endsWith(u'.'));
        QVERIFY(pub.HTML.isEmpty());
        // Step 80 is reported on success, as the demo show proves, so it must not appear after an
        // error.
        QVERIFY(!steps.contains(80));
    }

    void announcementOfTheDemoShow()
    {
        auto show = demoShow();
        // Characters with a meaning in HTML have to arrive escaped, and the line break in AddText
        // has to become a blank; both results are in the expected list below.
        show->Veranstaltungsort()->Strasse = QStringLiteral("Hof & Wiese <Halle 2>");
        show->AddText = QStringLiteral("Reitverein\r\nDemohausen");
        QList<int> steps;
        const TKOBUPublication pub = BuildPublicationHTML(show.get(), [&](int p) { steps << p; });
        QVERIFY2(pub.Ok(), qPrintable(pub.Error));
        QCOMPARE(steps, QList<int>({60, 80}));
        const QString &html = pub.HTML;
        QStringList expected = {QStringLiteral("Nr. 325002 in Beispielstadt"),
                                QStringLiteral("05.07.2025"),
                                QStringLiteral("06.07.2025"),
                                QStringLiteral("Hof &amp; Wiese &lt;Halle 2&gt;"),
                                QStringLiteral("Anna Meier"),
                                QStringLiteral("Reitverein Demohausen")};
        THvkKobuTournamentPartsData *parts = show->TournamentParts();
        QCOMPARE(parts->Count(), 3);
        // The expected lines are built from the show's own data. They are searched for unescaped,
        // so this works for titles without ampersands or angle brackets.
        for (int i = 0; i < parts->Count(); ++i)
            expected << QStringLiteral("Prüfung %1: %2")
                            .arg(parts->GetItems(i)->Number())
                            .arg(parts->GetItems(i)->Bezeichnung1);
        for (const QString &text : expected)
            QVERIFY2(html.contains(text), qPrintable(text + QStringLiteral("\n") + html));
        // None of these error texts, raw line breaks or body tags may be left in the merged HTML.
        for (const char *unexpected :
             {":n/a:", "???", "Fehler bei", "wrong format char", "property ", "\r\n", "<body"})
            QVERIFY2(!html.contains(QString::fromUtf8(unexpected)), unexpected);
    }

    void pdfOfTheAnnouncement()
    {
        auto show = demoShow();
        const TKOBUPublication pub = BuildPublicationHTML(show.get());
        QVERIFY2(pub.Ok(), qPrintable(pub.Error));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Ausschreibung.pdf"));
        const int pages = WritePDFFile(pub.HTML, path, QStringLiteral("Ausschreibung 325002"));
        QVERIFY(pages >= 1);
        const QByteArray pdf = readFile(path);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
        // The returned page count is checked twice, against the page objects in the file and
        // against what pdfinfo reports.
        QCOMPARE(pageObjects(pdf), pages);
        const QString info = poppler(QStringLiteral("pdfinfo"), {path});
        for (const QString &expected :
             {QStringLiteral("Title: Ausschreibung 325002"), QStringLiteral("Creator: KOBU"),
              QStringLiteral("Pages: %1").arg(pages),
              QStringLiteral("Page size: 595 x 842 pts (A4)")})
            QVERIFY2(info.contains(expected), qPrintable(info));
        // The dash makes pdftotext write to standard output, which poppler() reads.
        const QString text = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        for (const char *expected : {"325002", "Beispielstadt", "05.07.2025", "Anna Meier"})
            QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Prüfung 2: Springprüfung")), qPrintable(text));
    }

    void pagesBreakCleanly()
    {
        // Filler moves the blocks over every place on the page. The lines of a block that runs
        // over a page's end show on the next page only, not also in a margin, nothing is lost,
        // and headings stay with their text.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.pdf"));
        for (int filler = 0; filler < 24; ++filler) {
            // Each of the 50 blocks has one Titel and one Schluss, and the other text contains
            // neither word. A count of 50 below thus rules out both lost lines and lines shown
            // twice.
            const QString html = QStringLiteral("<p>Füllung</p>").repeated(filler) +
                                 (QStringLiteral("<h3>Titel</h3><p>") +
                                  QStringLiteral("Ein langer Absatz, der umbricht. ").repeated(12) +
                                  QStringLiteral("Schluss</p>"))
                                     .repeated(50);
            const int pages = WritePDFFile(html, path, QStringLiteral("t"));
            QVERIFY(pages > 1);
            const QStringList texts =
                QString::fromUtf8([&] {
                    // poppler() is no use here: its blank normalising would swallow the form feeds
                    // that separate the pages.
                    QProcess p;
                    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
                    p.waitForFinished(30000);
                    return p.readAllStandardOutput();
                }())
                    .split(u'\f', Qt::SkipEmptyParts);
            // pdftotext ends each page with a form feed, and the empty piece after the last one is
            // skipped. A page without text would be skipped too and make the count too small.
            QCOMPARE(texts.size(), pages);
            QCOMPARE(texts.join(QString()).count(QStringLiteral("Titel")), 50);
            QCOMPARE(texts.join(QString()).count(QStringLiteral("Schluss")), 50);
            // A heading never ends a page: it goes on with its text.
            for (const QString &page : texts)
                QVERIFY2(!page.trimmed().endsWith(QStringLiteral("Titel")),
                         qPrintable(QString::number(filler)));
            // Nothing shows in the top and bottom margins (50 pt each; 25 px at 36 dpi).
            QVERIFY(QProcess::execute(QStringLiteral("pdftoppm"),
                                      {QStringLiteral("-r"), QStringLiteral("36"),
                                       QStringLiteral("-png"), path,
                                       dir.filePath(QStringLiteral("p"))}) == 0);
            const QStringList pngs =
                QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files);
            QCOMPARE(pngs.size(), pages);
            for (const QString &png : pngs) {
                // With one byte per pixel, the first width() bytes of a scan line are exactly the
                // visible pixels, without padding.
                const QImage image =
                    QImage(dir.filePath(png)).convertToFormat(QImage::Format_Grayscale8);
                for (int y = 0; y < image.height(); ++y) {
                    // Skips the text area. A page 421 px high is checked in rows 0 to 22 and 398
                    // to 420, which leaves 2 px of each 25 px margin for smoothed edges.
                    if (y >= 23 && y < image.height() - 23)
                        continue;
                    const uchar *row = image.constScanLine(y);
                    QVERIFY2(std::all_of(row, row + image.width(), [](uchar g) { return g > 240; }),
                             qPrintable(QStringLiteral("%1 %2 %3").arg(filler).arg(png).arg(y)));
                }
                // Pictures left behind would be counted again in the next round, which uses the
                // same directory and prefix.
                QFile::remove(dir.filePath(png));
            }
        }
    }

    void onlyInlineImagesAreEmbedded()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("red.png"));
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(png));
        QByteArray inlinePng;
        QBuffer buffer(&inlinePng);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");

        // Writes a page with the given image source into memory and tells whether the 8 px wide
        // picture is in it. The pattern stays within one dictionary, and the word boundary keeps a
        // width of 80 from matching.
        const auto images = [&](const QString &aSrc) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            WriteDocumentAsPDF(QStringLiteral("<p>Bild: <img src=\"%1\"></p>").arg(aSrc), &out,
                               QStringLiteral("Bild"));
            // A refused image leaves a 1 x 1 placeholder; the picture is 8 x 8.
            static const QRegularExpression picture(
                QStringLiteral("/Subtype\\s*/Image[^>]*/Width\\s+8\\b"));
            return picture.match(QString::fromLatin1(out.data())).hasMatch();
        };
        QVERIFY(!images(png));
        QVERIFY(!images(QStringLiteral("file://") + png));
        // The same picture inline must be found. Without this check, the two refusals above would
        // also pass if the pattern never matched.
        QVERIFY(images(QStringLiteral("data:image/png;base64,") +
                       QString::fromLatin1(inlinePng.toBase64())));
    }
};

// Unlike a guiless main, this creates a GUI application, which Qt needs for fonts and thus for
// laying out the pages.
QTEST_MAIN(TestPublication)
#include "tst_publication.moc"
