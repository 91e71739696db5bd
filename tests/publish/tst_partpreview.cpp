/*
 * Renders the preview of one competition through the HTML form kept in the show's settings and
 * checks the resulting text. Plain names must arrive escaped and procedure text with its markup,
 * while a form with unreadable fields raises an error.
 */
#include "HvkJSONObjects.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUPartPreview.h"

#include <QFile>
#include <QTest>

class TestPartPreview : public QObject
{
    Q_OBJECT

private slots:
    void previewOfAPart()
    {
        THvkKobuTournamentData show;
        QFile form(QStringLiteral(KOBU_DEMO_DIR "/forms/part.html"));
        QVERIFY(form.open(QIODevice::ReadOnly));
        show.Settings()->FormPart()->HTML = QString::fromUtf8(form.readAll());
        auto *part = new THvkKobuTournamentPartData();
        part->SetNumber(1);
        part->Bezeichnung1 = QStringLiteral("Dressurprüfung <A> & mehr");
        part->SetRichtverfahrenText(QStringLiteral("<p>nach <b>Richtverfahren</b> 401</p>"));
        // The preview takes its form from the show, so the part has to be added before it is
        // rendered.
        show.TournamentParts()->Add(part);

        const QString html = PartPreviewHTML(part);
        QVERIFY2(html.contains(QStringLiteral("Prüfung 1: Dressurprüfung &lt;A&gt; &amp; mehr")),
                 qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("nach <b>Richtverfahren</b> 401<br>")),
                 qPrintable(html));
        QVERIFY(!html.contains(QStringLiteral("\r\n")));
        // The result is a fragment without a body element of its own.
        QVERIFY(!html.contains(QStringLiteral("<body")));

        // A form whose field block does not read is reported.
        show.Settings()->FormPart()->HTML =
            QStringLiteral("<xml id=\"fields\" style=\"display:none;\"><Fields><f></xml>");
        QVERIFY_THROWS_EXCEPTION(EKOBUError, PartPreviewHTML(part));
        // A part outside any show has no form to fill; that gives an empty string, not an error.
        THvkKobuTournamentPartData alone;
        QCOMPARE(PartPreviewHTML(&alone), QString());
    }
};

QTEST_GUILESS_MAIN(TestPartPreview)
#include "tst_partpreview.moc"
