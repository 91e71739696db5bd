#include "../domain/DomainTestSupport.h"
#include "KOBUClock.h"
#include "KOBUCompEdit.h"
#include "KOBUGrid.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleVersions.h"
#include "KOBUOpenedShow.h"
#include "KOBUPartDialogs.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUScaling.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameTournamentPart.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

using DomainTest::FillPriceTable;
using DomainTest::Parse;
using DomainTest::TPriceRow;
using TDef = THvkKobuTournamentPartDef;
using TView = TKOBUFMXFrameTournamentPart;

namespace {

const QString kPreisgeld = QStringLiteral("Preisgeld zurückgesetzt\r\n");
const QString kSockel = QStringLiteral("Organisationsbeitrag korrigiert\r\n");

// Counts the show's notifications.
class TCountingObserver : public IKOBUModelObserver
{
public:
    void ReceiveNotification(int aMessage) override { messages << aMessage; }
    QList<int> messages;
};

// The show 4712 as the program opens it, its catalogue holding definitions made here and a
// price table, and one new competition of the show in its module and the competition view.
struct TFixture
{
    TFixture()
    {
        show->VANummer = QStringLiteral("325002");
        // No surcharge on the fees: the amounts below are the price table's.
        show->AdditionalNenngeld = 0;
        show->DatesAsString = QStringLiteral("20240504;20240505");
        def(QStringLiteral("LP-N"), [](TDef &d) {
            d.Disziplin = QStringLiteral("DRE");
            d.Aufgaben = QStringLiteral("A1,A5,E2");
            d.GeschlossenErlaubt = true;
            d.NennGeld = 7.5;
            d.StartGeld = 5;
        });
        def(QStringLiteral("LP-MAX"), [](TDef &d) {
            d.Disziplin = QStringLiteral("SPR");
            d.Pruefungssschluessel = QStringLiteral("SPR-A");
            d.Richtverfahren = QStringLiteral("520,3f");
            d.Bezeichnung1 = QStringLiteral("Springprüfung");
            d.MaxGeld = 1500;
        });
        def(QStringLiteral("LP-FAHR"), [](TDef &d) { d.TPTyp = TLPO2008TPTyp::lpo2008ptFahren; });
        def(QStringLiteral("LP-VS"),
            [](TDef &d) { d.TPTyp = TLPO2008TPTyp::lpo2008ptVielseitigkeit; });
        def(QStringLiteral("LP-VOLTI"),
            [](TDef &d) { d.TPTyp = TLPO2008TPTyp::lpo2008ptVoltigieren; });
        def(QStringLiteral("LP-SPR"), [](TDef &d) {
            d.Disziplin = QStringLiteral("SPR");
            d.Richtverfahren = QStringLiteral("A");
            d.Aufgaben = QStringLiteral("A1,A5");
        });
        def(QStringLiteral("WB-1"), [](TDef &d) {
            d.LPWB = TLPO2008Type::lpo2008WBO;
            d.Pruefungssschluessel = QStringLiteral("WB-1");
            d.Bezeichnung1 = QStringLiteral("Reiterwettbewerb");
            d.NennGeld = 30;
        });
        FillPriceTable(table, {TPriceRow{{"lpwb", "lp"},
                                         {"TN", "x"},
                                         {"TF", "x"},
                                         {"EM", "*"},
                                         {"Klassen", "A"},
                                         {"gpvon", "0"},
                                         {"gpbis", "100000"},
                                         {"ENOK", "x"},
                                         {"STNEOK", "x"},
                                         {"EiVA", "12"},
                                         {"NGVA", "7,5"},
                                         {"SGVA", "5"}}});
        catalog()->PriceTable().FillFrom(&table);
        part = new THvkKobuTournamentPartData();
        show->TournamentParts()->Add(part);
        part->SetNumber(7);
        part->Bezeichnung1 = QStringLiteral("Dressurprüfung");
        module.Models().AddOrSetValue(QString(), part);
        view.SetModule(&module);
        view.resize(1500, 900);
        show->Subscribe(&observer);
    }
    ~TFixture() { show->UnSubscribe(&observer); }

    THvkKobuTournamentPartDefCatalog *catalog() const { return opened.Version->Catalog(); }

    template<class F> TDef *def(const QString &aTemplateID, F aSetUp)
    {
        auto d = std::make_unique<TDef>();
        d->TemplateID = aTemplateID;
        d->LPWB = TLPO2008Type::lpo2008LPO;
        d->TPTyp = TLPO2008TPTyp::lpo2008ptNormal;
        d->Klasse = QStringLiteral("A");
        d->Disziplin = QStringLiteral("DRE");
        aSetUp(*d);
        TDef *result = d.get();
        catalog()->Add(std::move(d));
        return result;
    }

    // The competition follows aTemplateID ("" for none) and the view is loaded.
    void load(const QString &aTemplateID = QStringLiteral("LP-N"))
    {
        part->TemplateID = aTemplateID;
        view.Model2Frame();
        dialogs->messages.clear();
        observer.messages.clear();
    }

    void configs(const QString &aName, const QString &aValue)
    {
        show->Settings()->Configs()->SetAsJSON(
            Parse(QStringLiteral(R"([{"MTyp":"VVO","name":"%1","dt":"3","value":"%2"}])")
                      .arg(aName, aValue)));
    }

    QStringList texts() const { return dialogs->texts(); }

    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow opened;
    THvkKobuTournamentData *show = opened.Show;
    TKOBUModelValueObject table;
    THvkKobuTournamentPartData *part = nullptr;
    TKOBUModuleTournamentPart module{opened.VersionModule};
    TCountingObserver observer;
    TView view;
};

// Records the dialogs and runs onMessage first whenever a message is shown.
class TDialogsWithAction : public TKOBURecordingDialogs
{
public:
    int MessageDlg(const QString &aText, bool aWithCancel, const QString &aCaption,
                   bool aIgnoreKeys) override
    {
        if (onMessage)
            onMessage();
        return TKOBURecordingDialogs::MessageDlg(aText, aWithCancel, aCaption, aIgnoreKeys);
    }
    std::function<void()> onMessage;
};

// The competition's part form (demo form) as the show's settings carry it.
QString demoPartForm()
{
    QFile form(QStringLiteral(KOBU_DEMO_DIR "/forms/part.html"));
    if (!form.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(form.readAll());
}

} // namespace

class TestPartView : public QObject
{
    Q_OBJECT

private slots:
    void layout()
    {
        TFixture f;
        f.load();
        TView &v = f.view;
        QCOMPARE(v.Label1->text(), QStringLiteral("325002 / Prüfung Nr. 7 - Dressurprüfung"));
        QCOMPARE(v.GetTitle(), v.Label1->text());
        QCOMPARE(v.property("TournamentPart").value<QObject *>(), f.part);
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("LabelPanelText"))->text(),
                 QStringLiteral("Text Ausschreibung "));
        QVERIFY(v.MemoPreview->isReadOnly());
        QCOMPARE(v.ButtonChangePrKey->text(), QStringLiteral("Prüfung ändern"));
        QCOMPARE(v.ErrorAufgabe->toolTip(), QStringLiteral("Click mich..."));
        // Prompts, building blocks and bound properties of the additional texts.
        const QList<std::tuple<TKOBUTextEdit *, const char *, const char *, const char *>> texts = {
            {v.ZTAufgabe, "Zusatztext Aufgabe", "AufgabeText", "Aufgabe"},
            {v.ZTAusruestung, "Zusatztext Ausrüstung", "AusrText", "Ausr"},
            {v.ZTLeistungsklassen, "Zusatztext Leistungsklassen", "LeistungsklassenText",
             "Leistungsklassen"},
            {v.ZTPferdealter, "Zusatztext Pferdealter", "PferdeAlterText", "Pferdealter"},
            {v.ZTRichtverfahren, "Zusatztext Richtverfahren", "RichtverfahrenText",
             "PruefrichtlinienNr"},
            {v.ZTTeilnehmerkreis, "Zusatztext Teilnehmerkreis", "TeilnehmerkreisText",
             "Teilnehmerkreis"},
            {v.KOBUTextEditNenngeld, "Zusatztext Einsatz/Nenngeld", "NennGeldText", "NenngeldCalc"},
            {v.KOBUTextEditTime, "Zusatztext Tag/Zeit", "TDayStrText", "TDayStr"},
            {v.KOBUTextEdit1, "Zusatztext Startplätze ", "MaxHorsesText", "MaxHorses"},
            {v.ZTBezeichnung, "Zusatztext Bezeichnung", "BezeichnungText", "Bezeichnung2"},
        };
        for (const auto &[edit, prompt, property, blocks] : texts) {
            QCOMPARE(edit->TextPrompt, QString::fromUtf8(prompt));
            QCOMPARE(edit->PropertyName, QString::fromUtf8(property));
            QCOMPARE(edit->TextBaustein(), QString::fromUtf8(blocks));
        }
        QCOMPARE(v.KOBUEditGeldpreis->placeholderText(), QStringLiteral("Geldpreis in €"));
        QCOMPARE(v.KOBUEditGeldpreisAufteilung->placeholderText(),
                 QStringLiteral("Geldpreis-Aufteilung"));
        QCOMPARE(v.vEdit_Bezeichnung2->placeholderText(), QStringLiteral("Bezeichnung 2"));
        QCOMPARE(v.VDDLKs->PropNameList, QStringLiteral("LKL"));
        QCOMPARE(v.KOBUDropDownEditPferdealter->PropNameList, QStringLiteral("PferdeAlterL"));
        // Hidden until the show sets a maximum additional fee.
        QVERIFY(v.KOBUFloatEditZusatz->isHidden());
        QVERIFY(v.HelpZusatz->isHidden());
        f.configs(QStringLiteral("KOBU Zusatzgebühr"), QStringLiteral("10"));
        f.load();
        QVERIFY(!v.KOBUFloatEditZusatz->isHidden());
        QVERIFY(v.KOBUFloatEditZusatz->MinMaxValuesEnabled);
        QCOMPARE(v.KOBUFloatEditZusatz->MaxValue, 10.0);
        QCOMPARE(v.maxZusatz, 10.0);
        v.HelpZusatzClick();
        QCOMPARE(f.dialogs->messages.last().caption, QStringLiteral("Info"));
    }

    // Rule 1 and 2: "nur Einsatz" and the prize split by prize money, type and final.
    void moneyRules_data()
    {
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<double>("geld");
        QTest::addColumn<bool>("final");
        QTest::addColumn<bool>("einsatzEnabled");
        QTest::addColumn<bool>("splitEnabled");
        QTest::newRow("1500, normal") << "LP-N" << 1500.0 << false << true << false;
        QTest::newRow("1500, vaulting") << "LP-VOLTI" << 1500.0 << false << true << false;
        QTest::newRow("1500.01, normal") << "LP-N" << 1500.01 << false << true << false;
        QTest::newRow("1500.01, driving") << "LP-FAHR" << 1500.01 << false << true << false;
        QTest::newRow("1500.01, eventing") << "LP-VS" << 1500.01 << false << false << false;
        QTest::newRow("1500.01, no definition") << "" << 1500.01 << false << false << false;
        QTest::newRow("3999.99, normal") << "LP-N" << 3999.99 << false << true << false;
        QTest::newRow("4000, driving") << "LP-FAHR" << 4000.0 << false << true << true;
        QTest::newRow("4000.01, normal") << "LP-N" << 4000.01 << false << false << true;
        QTest::newRow("final, 100") << "LP-N" << 100.0 << true << true << true;
    }
    void moneyRules()
    {
        QFETCH(QString, templateID);
        QFETCH(double, geld);
        QFETCH(bool, final);
        QFETCH(bool, einsatzEnabled);
        QFETCH(bool, splitEnabled);
        TFixture f;
        f.part->Geld = geld;
        f.part->IsFinal = final;
        f.part->OnlyEinsatz = true;
        f.part->Partition = QStringLiteral("500,300");
        f.load(templateID);
        TView &v = f.view;
        QCOMPARE(v.KOBUCheckBoxEinsatzOnly->isEnabled(), einsatzEnabled);
        QCOMPARE(v.KOBUCheckBoxEinsatzOnly->isChecked(), einsatzEnabled);
        QCOMPARE(v.KOBUEditGeldpreisAufteilung->isEnabled(), splitEnabled);
        QCOMPARE(v.KOBUEditGeldpreisAufteilung->isReadOnly(), !splitEnabled);
        QCOMPARE(v.KOBUEditGeldpreisAufteilung->text(),
                 splitEnabled ? QStringLiteral("500,300") : QString());
        QCOMPARE(f.part->Partition, v.KOBUEditGeldpreisAufteilung->text());
    }

    // Rule 3: a task that is not in the list is split into entry and additional text.
    void taskRepair_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("taskAfter");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("note");
        QTest::newRow("entry with more words")
            << "A5 mit Trense"
            << "A5"
            << "mit Trense alt"
            << "Der Eintrag unter Aufgabe wurde auf den Zusatztext aufgeteilt.\r\n\r\nBitte "
               "überprüfen!";
        QTest::newRow("no entry begins it")
            << "Kür"
            << ""
            << "Kür alt"
            << "Der Eintrag unter Aufgabe wurde in den Zusatztext geschrieben.\r\n\r\nBitte "
               "überprüfen!";
        QTest::newRow("an entry") << "E2"
                                  << "E2"
                                  << "alt"
                                  << "";
    }
    void taskRepair()
    {
        QFETCH(QString, task);
        QFETCH(QString, taskAfter);
        QFETCH(QString, textAfter);
        QFETCH(QString, note);
        TFixture f;
        f.part->TemplateID = QStringLiteral("LP-N");
        f.part->SetAufgabe(task);
        f.part->SetAufgabeText(QStringLiteral("alt"));
        f.view.Model2Frame();
        TView &v = f.view;
        if (note.isEmpty()) {
            QCOMPARE(f.texts(), QStringList());
        } else {
            QCOMPARE(f.texts(),
                     QStringList{QStringLiteral("Die angegebene Aufgabe ist nicht in der Liste der "
                                                "Aufgaben enthalten.\r\n\r\n") +
                                 note});
            QCOMPARE(f.dialogs->messages.first().caption,
                     QStringLiteral("Aufgabe neu auswählen..."));
        }
        QVERIFY(!v.KOBUDropDownAufgabe->isHidden());
        QVERIFY(v.KOBUDropDownAufgabeEdit->isHidden());
        // Model and controls agree, also after writing the view back.
        for (int pass = 0; pass < 2; ++pass) {
            QCOMPARE(f.part->Aufgabe(), taskAfter);
            QCOMPARE(TKOBUTextEdit::HTMLToPlainText(f.part->AufgabeText()), textAfter);
            QCOMPARE(v.KOBUDropDownAufgabe->Text(), taskAfter);
            QCOMPARE(TKOBUTextEdit::HTMLToPlainText(v.ZTAufgabe->MyText()), textAfter);
            v.Frame2Model();
        }
        // The marker asks for a task while none is chosen from a list of several.
        QCOMPARE(v.ErrorAufgabe->isHidden(), !taskAfter.isEmpty());
        if (!taskAfter.isEmpty())
            return;
        v.ErrorAufgabeClick();
        QCOMPARE(f.dialogs->messages.last().caption,
                 QStringLiteral("Bitte eine Aufgabe auswählen"));
        QVERIFY(f.dialogs->messages.last().alert);
    }

    // Rule 5: the show-jumping lock of the task.
    void showJumpingLock_data()
    {
        QTest::addColumn<QString>("vaNummer");
        QTest::addColumn<QString>("richtverfahren");
        QTest::addColumn<bool>("listEnabled");
        QTest::addColumn<bool>("freeEnabled");
        QTest::addColumn<bool>("textLocked");
        QTest::newRow("86, A") << "860001"
                               << "A" << false << true << true;
        QTest::newRow("12, A") << "120001"
                               << "A" << false << false << true;
        QTest::newRow("86, 520,3f") << "860001"
                                    << "520,3f" << true << true << false;
        QTest::newRow("12, 520,3f") << "120001"
                                    << "520,3f" << true << true << false;
    }
    void showJumpingLock()
    {
        QFETCH(QString, vaNummer);
        QFETCH(QString, richtverfahren);
        QFETCH(bool, listEnabled);
        QFETCH(bool, freeEnabled);
        QFETCH(bool, textLocked);
        TFixture f;
        f.catalog()->ByTemplateID(QStringLiteral("LP-SPR"))->Richtverfahren = richtverfahren;
        f.show->VANummer = vaNummer;
        f.part->SetAufgabe(QStringLiteral("A5"));
        f.part->SetAufgabeText(QStringLiteral("<b>frei</b>"));
        f.part->TemplateID = QStringLiteral("LP-SPR");
        f.view.Model2Frame();
        TView &v = f.view;
        QCOMPARE(v.KOBUDropDownAufgabe->isEnabled(), listEnabled);
        QCOMPARE(v.KOBUDropDownAufgabeEdit->isEnabled(), freeEnabled);
        QCOMPARE(v.ZTAufgabe->isEnabled(), !textLocked);
        if (textLocked) {
            QCOMPARE(f.texts(), QStringList{"Zusatztext zur \"Aufgabe\" wird gelöscht!"});
            // Deleted either way: no cancel button that would change nothing.
            QVERIFY(!f.dialogs->messages.first().withCancel);
        } else {
            QCOMPARE(f.texts(), QStringList());
        }
        QCOMPARE(f.part->AufgabeText().isEmpty(), textLocked);
    }

    // Rule 9: "Geschlossen", the fee edits and the designation by rules and type.
    void closedAndFees_data()
    {
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<QString>("classes");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("closedEnabled");
        QTest::newRow("normal") << "LP-N"
                                << "5-6" << true << true;
        QTest::newRow("normal, 5,6") << "LP-N"
                                     << "5,6" << true << false;
        QTest::newRow("normal, 6") << "LP-N"
                                   << "6" << true << false;
        QTest::newRow("normal, not allowed") << "LP-N"
                                             << "5-6" << false << false;
        QTest::newRow("eventing") << "LP-VS"
                                  << "5-6" << true << true;
        QTest::newRow("driving") << "LP-FAHR"
                                 << "5-6" << true << false;
        QTest::newRow("WB") << "WB-1"
                            << "5-6" << true << false;
        QTest::newRow("no definition") << ""
                                       << "5-6" << true << true;
    }
    void closedAndFees()
    {
        QFETCH(QString, templateID);
        QFETCH(QString, classes);
        QFETCH(bool, allowed);
        QFETCH(bool, closedEnabled);
        TFixture f;
        if (TDef *d = f.catalog()->ByTemplateID(templateID))
            d->GeschlossenErlaubt = allowed;
        f.part->Leistungsklassen = classes;
        f.part->ClosedForPros = true;
        f.load(templateID);
        TView &v = f.view;
        QCOMPARE(v.VDDLKs->Text(), classes);
        QCOMPARE(v.KOBUCheckBoxGeschlossen->isEnabled(), closedEnabled);
        QCOMPARE(v.KOBUCheckBoxGeschlossen->isChecked(), closedEnabled);
        const bool wb = templateID == QStringLiteral("WB-1");
        const bool none = templateID.isEmpty();
        QCOMPARE(v.vEdit_Bezeichnung1->isReadOnly(), !wb);
        // Without definition the fee edits stay as they were made: read-only, bounded.
        QCOMPARE(v.KOBUFloatEditNenngeld->isReadOnly(), none);
        QCOMPARE(v.KOBUFloatEditStartgeld->isReadOnly(), none || wb);
        QCOMPARE(v.KOBUFloatEditNenngeld->MinMaxValuesEnabled, !wb);
        QCOMPARE(v.KOBUFloatEditStartgeld->isEnabled(), !wb);
        QCOMPARE(v.KOBUDropDownAufgabeEdit->isHidden(), !wb && !none);
    }

    // Leaving the prize money: contribution first, then the prices; the edits show the model.
    void prizeMoneyLeave_data()
    {
        QTest::addColumn<QString>("templateID");
        QTest::addColumn<double>("geld");
        QTest::addColumn<double>("sockel");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("geldAfter");
        QTest::addColumn<double>("sockelAfter");
        QTest::addColumn<QString>("partition");
        QTest::newRow("above MaxGeld")
            << "LP-MAX" << 2000.0 << 0.0 << kPreisgeld + "Nenngeld/Startgeld korrigiert" << 1500.0
            << 0.0 << "";
        QTest::newRow("above 4000 with contribution")
            << "LP-N" << 5000.0 << 5.0 << kSockel + "Nenngeld/Startgeld korrigiert" << 5000.0 << 0.0
            << "1250,1000,850,700,500,350,200,150";
        QTest::newRow("nothing to correct") << "LP-N" << 800.0 << 5.0 << "" << 800.0 << 5.0 << "";
    }
    void prizeMoneyLeave()
    {
        QFETCH(QString, templateID);
        QFETCH(double, geld);
        QFETCH(double, sockel);
        QFETCH(QString, message);
        QFETCH(double, geldAfter);
        QFETCH(double, sockelAfter);
        QFETCH(QString, partition);
        TFixture f;
        // The fees the price table gives for a contribution of 5 (or 0 above 4000).
        f.part->NennGeld = sockelAfter > 0 ? 12.5 : 1;
        f.part->Startgeld = 5;
        f.part->Sockelbetrag = sockel;
        f.load(templateID);
        TView &v = f.view;
        v.KOBUEditGeldpreis->SetValue(geld);
        v.GeldpreisExit();
        QCOMPARE(f.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(f.dialogs->messages.first().caption, QStringLiteral("Geldpreis-Info"));
        QCOMPARE(v.KOBUEditGeldpreis->Value(), geldAfter);
        QCOMPARE(v.KOBUFloatEditSockelbetrag->Value(), sockelAfter);
        QCOMPARE(v.KOBUFloatEditNenngeld->Value(), f.part->NennGeld);
        QCOMPARE(v.KOBUFloatEditNenngeld->MaxValue, f.part->NennGeld);
        QCOMPARE(f.part->NennGeld, 7.5 + sockelAfter);
        // A split the prices filled survives the write-back.
        v.RefreshPartText();
        QCOMPARE(f.part->Geld, geldAfter);
        QCOMPARE(f.part->Sockelbetrag, sockelAfter);
        QCOMPARE(f.part->Partition, partition);
    }

    void contributionAndLateEntry()
    {
        TFixture f;
        f.part->NennGeld = 7.5;
        f.part->Startgeld = 5;
        f.load();
        TView &v = f.view;
        // "nur Einsatz" with a contribution above what the prize money allows.
        v.KOBUFloatEditSockelbetrag->SetValue(8);
        v.KOBUCheckBoxEinsatzOnly->setChecked(true);
        v.EinsatzOnlyClick();
        QCOMPARE(v.KOBUFloatEditSockelbetrag->Value(), 5.0);
        QCOMPARE(f.texts().value(0).left(kSockel.size()), kSockel);
        QCOMPARE(f.part->NennGeld, 17.0);
        QCOMPARE(f.part->Startgeld, 0.0);
        QCOMPARE(v.KOBUFloatEditNenngeld->Value(), 17.0);

        // LP: leaving the contribution recomputes the fees; with late entry the note.
        f.dialogs->messages.clear();
        v.KOBUCheckBoxEinsatzOnly->setChecked(false);
        v.oldSockel = 5;
        v.KOBUFloatEditSockelbetrag->SetValue(2);
        v.KOBUCheckBoxHasLateEntry->setChecked(true);
        v.SockelbetragExit();
        QVERIFY(f.texts().value(0).startsWith(
            QStringLiteral("Bei \"Late Entry\" wird der zusätzliche Organisationsbeitrag nicht "
                           "berücksichtigt (siehe Durchführungsbestimmungen zu § 34.2).")));
        QCOMPARE(v.oldSockel, 2.0);
        // Leaving it unchanged does nothing.
        f.dialogs->messages.clear();
        v.SockelbetragExit();
        QCOMPARE(f.texts(), QStringList());
    }

    // WB: the contribution is part of the entry fee, late entry doubles the fee without it.
    void wbContributionAndLateEntry()
    {
        TFixture f;
        f.part->NennGeld = 30;
        f.part->Sockelbetrag = 0;
        f.load(QStringLiteral("WB-1"));
        TView &v = f.view;
        v.KOBUFloatEditSockelbetrag->SetValue(5);
        v.SockelbetragExit();
        QCOMPARE(f.texts(), QStringList{"Einsatz korrigiert"});
        QCOMPARE(f.part->NennGeld, 35.0);
        QCOMPARE(v.KOBUFloatEditNenngeld->Value(), 35.0);
        v.RefreshPartText();

        // With late entry the contribution only gets the note.
        f.part->NennGeld = 30;
        f.load(QStringLiteral("WB-1"));
        f.dialogs->messages.clear();
        v.KOBUCheckBoxHasLateEntry->setChecked(true);
        v.LateEntryClick();
        QCOMPARE(f.part->NennGeld, 50.0);
        QCOMPARE(v.KOBUFloatEditNenngeld->Value(), 50.0);
        QCOMPARE(f.dialogs->messages.last().caption, QStringLiteral("Late Entry"));
        QVERIFY(f.texts().last().startsWith(QStringLiteral("Nenngeld korrigiert.\r\n\r\nBei")));
        v.RefreshPartText();
        v.KOBUCheckBoxHasLateEntry->setChecked(false);
        v.LateEntryClick();
        QCOMPARE(f.part->NennGeld, 30.0);
        v.RefreshPartText();
        QCOMPARE(f.part->NennGeld, 30.0);
        QVERIFY(!f.part->HasLateEntry);

        f.dialogs->messages.clear();
        v.KOBUCheckBoxHasLateEntry->setChecked(true);
        v.oldSockel = 5;
        v.KOBUFloatEditSockelbetrag->SetValue(3);
        v.SockelbetragExit();
        QCOMPARE(f.texts().value(0).left(8), QStringLiteral("Bei \"Lat"));
    }

    void additionalFeeAndFeeBounds()
    {
        TFixture f;
        f.configs(QStringLiteral("KOBU Zusatzgebühr"), QStringLiteral("10"));
        f.part->NennGeld = 12.5;
        f.load();
        TView &v = f.view;
        // Above the show's maximum the edit clamps first, then the fee follows.
        v.show();
        QApplication::setActiveWindow(&v);
        QVERIFY(QTest::qWaitForWindowActive(&v));
        v.KOBUFloatEditZusatz->setFocus();
        v.KOBUFloatEditZusatz->setText(QStringLiteral("25"));
        v.vEdit_Bezeichnung2->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(v.KOBUFloatEditZusatz->Value(), 10.0);
        QCOMPARE(f.part->NennGeld, 22.5);
        QCOMPARE(f.part->Zusatzgebuehr, 10.0);
        QCOMPARE(f.texts(), QStringList{"Nenngeld korrigiert."});
        QCOMPARE(v.KOBUFloatEditNenngeld->MaxValue, 22.5);
        QCOMPARE(v.oldZusatz, 10.0);

        // The entry fee above its maximum is reset with the message.
        f.dialogs->messages.clear();
        v.KOBUFloatEditNenngeld->setFocus();
        v.KOBUFloatEditNenngeld->setText(QStringLiteral("99"));
        v.vEdit_Bezeichnung2->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(f.texts(), QStringList{"Einsatz/Nenngeld wurde zurückgesetzt."});
        QCOMPARE(f.dialogs->messages.first().caption,
                 QStringLiteral("Max. Einsatz/Nenngeld überschritten"));
        QCOMPARE(f.part->NennGeld, 22.5);
    }

    // Ages and years of birth count from the competition's day, the show's first day or
    // today.
    void ages_data()
    {
        QTest::addColumn<int>("tday");
        QTest::addColumn<QString>("dates");
        QTest::newRow("competition day") << 1 << "20240504;20240505";
        QTest::newRow("show's first day") << 0 << "20240504;20240505";
        QTest::newRow("today") << 0 << "";
    }
    void ages()
    {
        QFETCH(int, tday);
        QFETCH(QString, dates);
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2024, 11, 2), QTime(10, 0))));
        TFixture f;
        f.show->DatesAsString = dates;
        f.part->TDay = tday;
        f.load();
        TView &v = f.view;
        v.KOBUIntegerEditAgeFrom->SetValue(14);
        v.AgeFromExit();
        QCOMPARE(v.KOBUIntegerEditJgvon->Value(), 2010);
        v.KOBUIntegerEditJgBis->SetValue(2006);
        v.YearToExit();
        QCOMPARE(v.KOBUIntegerEditMaxAge->Value(), 18);
        v.KOBUIntegerEditMaxAge->SetValue(21);
        v.MaxAgeExit();
        QCOMPARE(v.KOBUIntegerEditJgBis->Value(), 2003);
        v.KOBUIntegerEditJgvon->SetValue(2012);
        v.YearFromExit();
        QCOMPARE(v.KOBUIntegerEditAgeFrom->Value(), 12);
        v.Frame2Model();
        QCOMPARE(f.part->MinAge, 12);
        QCOMPARE(f.part->MaxAge, 21);

        // A participant class sets both ages; the definition's youngest rider is a floor
        // that the years written back keep.
        f.catalog()->ByTemplateID(QStringLiteral("LP-N"))->MinAgeReiter = 10;
        v.VDDAltersklasse->SetText(QStringLiteral("Junioren"));
        v.AltersklasseExit();
        QCOMPARE(v.KOBUIntegerEditAgeFrom->Value(), 10);
        QCOMPARE(v.KOBUIntegerEditMaxAge->Value(), 18);
        QCOMPARE(v.KOBUIntegerEditJgBis->Value(), 2006);
        QCOMPARE(v.KOBUIntegerEditJgvon->Value(), 2014);
        v.Frame2Model();
        QCOMPARE(f.part->MinAge, 10);
        QCOMPARE(f.part->MaxAge, 18);
    }

    // Rule 8: a horse age below what the rules admit is raised, with the cut-off date named
    // when the competition is before it.
    void horseAge_data()
    {
        QTest::addColumn<int>("tday");
        QTest::addColumn<QString>("message");
        const QString change =
            QStringLiteral("Das Pferdealter wird geändert auf:\r\n\r\n5j.+ält.\r\n\r\nBitte "
                           "überprüfen!");
        QTest::newRow("20 April")
            << 1
            << QStringLiteral(
                   "Startberechtigung gemäß LPO für junge Pferde vor dem 01. Mai.\r\n\r\n") +
                   change;
        QTest::newRow("20 May") << 2 << change;
    }
    void horseAge()
    {
        QFETCH(int, tday);
        QFETCH(QString, message);
        TFixture f;
        f.show->DatesAsString = QStringLiteral("20240420;20240520");
        f.catalog()->ByTemplateID(QStringLiteral("LP-N"))->PferdeAlter = QStringLiteral("5j.+ält.");
        f.part->TDay = tday;
        f.part->PferdeAlter = QStringLiteral("5j.+ält.");
        f.load();
        TView &v = f.view;
        QCOMPARE(f.texts(), QStringList());
        v.KOBUDropDownEditPferdealter->setEditText(QStringLiteral("4j.+ält."));
        v.ApplyPartRules();
        QCOMPARE(f.texts(), QStringList{message});
        QCOMPARE(f.dialogs->messages.first().caption, QStringLiteral("Pferdealter setzen..."));
        QCOMPARE(v.KOBUDropDownEditPferdealter->currentText(), QStringLiteral("5j.+ält."));
        QCOMPARE(f.part->PferdeAlter, QStringLiteral("5j.+ält."));
    }

    // An international part on its first visit: the message moves the focus while the view
    // loads, and title and subtitle are not overwritten by the editors still empty.
    void initialisation()
    {
        TFixture f;
        TView &v = f.view;
        f.part->International = true;
        f.part->TemplateID = QStringLiteral("LP-N");
        f.part->TitleText = QStringLiteral("<p>Großer Preis</p>");
        f.part->SubTitleText = QStringLiteral("<p>Finale</p>");
        v.show();
        QApplication::setActiveWindow(&v);
        QVERIFY(QTest::qWaitForWindowActive(&v));
        v.vEdit_Bezeichnung2->setFocus(Qt::TabFocusReason);
        auto dialogs = std::make_shared<TDialogsWithAction>();
        dialogs->onMessage = [&v] {
            v.EditorTitle->setFocus(Qt::TabFocusReason);
            v.EditorSubTitle->setFocus(Qt::TabFocusReason);
            v.vEdit_Bezeichnung2->setFocus(Qt::TabFocusReason);
        };
        KOBUDialogs::Service::TScoped scoped(dialogs);
        v.Model2Frame();
        QCOMPARE(dialogs->texts(),
                 QStringList{"Internationale Prüfungen können nicht mit KObU bearbeitet werden."});
        QVERIFY(!v.IsInitializing);
        QVERIFY2(f.part->TitleText.contains(QStringLiteral("Großer Preis")),
                 qPrintable(f.part->TitleText));
        QVERIFY(f.part->SubTitleText.contains(QStringLiteral("Finale")));
        QCOMPARE(v.EditorTitle->toPlainText(), QStringLiteral("Großer Preis"));
    }

    // A rule that raises leaves the view initialised: the guarded handlers work on.
    void failingRuleLeavesTheHandlersWorking()
    {
        TFixture f;
        f.part->TemplateID = QStringLiteral("LP-N");
        f.part->International = true;
        bool thrown = false;
        {
            auto dialogs = std::make_shared<TDialogsWithAction>();
            dialogs->onMessage = [] {
                throw EKOBUError(QStringLiteral("kaputt"));
            };
            KOBUDialogs::Service::TScoped scoped(dialogs);
            try {
                f.view.Model2Frame();
            } catch (const EKOBUError &) {
                thrown = true;
            }
        }
        QVERIFY(thrown);
        QVERIFY(!f.view.IsInitializing);
        f.view.KOBUCheckBoxPriceNotPAid->setChecked(true);
        QVERIFY(f.part->GeldNichtAusgezahlt);
    }

    void preview()
    {
        TFixture f;
        f.show->Settings()->FormPart()->HTML = demoPartForm();
        QVERIFY(!f.show->Settings()->FormPart()->HTML.isEmpty());
        THvkKobuTournamentPartData *first = f.show->TournamentParts()->GetItems(0);
        TKOBUModuleTournamentPart module(f.opened.VersionModule);
        module.Models().AddOrSetValue(QString(), first);
        TView view;
        view.SetModule(&module);
        view.Model2Frame();
        const QString shown = view.MemoPreview->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("Prüfung 1: Dressurprüfung")), qPrintable(shown));
        QVERIFY(qobject_cast<TKOBUSafeTextDocument *>(view.MemoPreview->document()));
        // Collapsing clears it and remembers the width; opening renders again.
        view.resize(1400, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int wide = view.PanelText->width();
        view.PanelTextHeaderClick();
        QVERIFY(view.MemoPreview->toPlainText().isEmpty());
        QVERIFY(view.PanelText->width() < wide);
        QCOMPARE(view.oldWidth, float(wide));
        view.PanelTextHeaderClick();
        QCOMPARE(view.PanelText->width(), wide);
        QVERIFY(view.MemoPreview->toPlainText().contains(QStringLiteral("Prüfung 1:")));
    }

    void numberAndKey()
    {
        TFixture f;
        f.load();
        TView &v = f.view;
        // A number another competition has is corrected to the next free one.
        v.vEdit_Number->SetValue(2);
        v.NumberExit();
        QCOMPARE(f.dialogs->messages.size(), 1);
        QCOMPARE(f.dialogs->messages.first().caption, QStringLiteral("ACHTUNG!"));
        QVERIFY(f.part->Number() != 2);
        QCOMPARE(v.vEdit_Number->Value(), f.part->Number());
        QCOMPARE(f.observer.messages, QList<int>{107});
        QCOMPARE(v.Label1->text(),
                 QStringLiteral("325002 / Prüfung Nr. %1 - Dressurprüfung").arg(f.part->Number()));

        // Without definition the key cannot change.
        f.load(QString());
        v.ButtonChangePrKeyClick();
        QCOMPARE(f.texts(), QStringList{"Vorgang nicht möglich."});
        QVERIFY(f.dialogs->messages.first().alert);
    }

    void keyChange_data()
    {
        QTest::addColumn<bool>("selectorOk");
        QTest::addColumn<bool>("questionOk");
        QTest::newRow("selector cancelled") << false << true;
        QTest::newRow("question cancelled") << true << false;
        QTest::newRow("changed") << true << true;
    }
    void keyChange()
    {
        QFETCH(bool, selectorOk);
        QFETCH(bool, questionOk);
        TFixture f;
        f.part->Geld = 2000;
        f.part->NennGeld = 12.5;
        f.part->Startgeld = 5;
        f.catalog()->ByTemplateID(QStringLiteral("LP-N"))->Pruefungssschluessel =
            QStringLiteral("DRE-A");
        f.load(QStringLiteral("LP-N"));
        const QString before = f.part->GetAsJSONText();
        TView &v = f.view;
        QString explanation;
        QString caption;
        QString okText;
        // The selector runs modally: it is answered once it shows.
        QTimer::singleShot(0, &v, [&] {
            auto *dlg = v.findChild<TPartSelectorDlg *>();
            QVERIFY(dlg);
            explanation = dlg->Explanation();
            caption = dlg->windowTitle();
            okText = dlg->ButtonOK->text();
            // The user picks another discipline.
            dlg->SetSelectedDis(QStringLiteral("SPR"));
            dlg->InitGrid();
            for (int row = 0; row < dlg->Found().size(); ++row) {
                if (dlg->Found().at(row)->TemplateID == QStringLiteral("LP-MAX"))
                    dlg->Grid->setCurrentCell(row, 0);
            }
            if (selectorOk)
                dlg->accept();
            else
                dlg->reject();
        });
        f.dialogs->answers.enqueue(questionOk ? mrOk : mrCancel);
        v.ButtonChangePrKeyClick();
        QCOMPARE(explanation,
                 QStringLiteral("Bitte einen neuen Prüfungsschlüssel auswählen.\r\n\r\nSie können "
                                "die Einstellungen und den Suchbegriff ändern (hier das "
                                "Richtverfahren)."));
        QCOMPARE(caption, QStringLiteral("Prüfungsschlüssel ändern..."));
        QCOMPARE(okText, QStringLiteral("Auswählen"));
        if (!selectorOk || !questionOk) {
            QCOMPARE(f.part->GetAsJSONText(), before);
            QCOMPARE(f.observer.messages, QList<int>());
            if (selectorOk)
                QVERIFY(f.dialogs->messages.first().withCancel);
            return;
        }
        QCOMPARE(
            f.dialogs->messages.first().text,
            QStringLiteral("Der alte Prüfungsschlüssel\r\nDRE-A\r\nDressurprüfung\r\nwird "
                           "überschrieben mit\r\n\r\nSPR-A\r\nSpringprüfung\r\n\r\nBitte prüfen "
                           "Sie alle eingegebenen Daten und Texte.\r\nWeiter ?"));
        QCOMPARE(f.part->TemplateID, QStringLiteral("LP-MAX"));
        // The prices of the new definition: its highest prize money.
        QCOMPARE(f.dialogs->messages.value(1).caption, QStringLiteral("Geldpreis-Info"));
        QCOMPARE(f.part->Geld, 1500.0);
        QCOMPARE(v.KOBUEditGeldpreis->Value(), 1500.0);
        QCOMPARE(f.part->Bezeichnung1, QStringLiteral("Springprüfung"));
        QCOMPARE(f.observer.messages, QList<int>{107});
        QCOMPARE(v.Label1->text(), QStringLiteral("325002 / Prüfung Nr. 7 - Springprüfung"));
        QCOMPARE(v.vEdit_Bezeichnung1->text(), QStringLiteral("Springprüfung"));
    }

    void titleEditor()
    {
        TFixture f;
        f.show->Settings()->TextAdmin()->SetAsJSON(Parse(QStringLiteral(
            R"([{"tbs":{"MTyp":"TEXTE","name":"Prüfung","path":"CTOUP","tbs":[)"
            R"({"MTyp":"TEXT","name":"Gruss","path":"TitleText","text":"<b>Hallo</b>"}],)"
            R"("tbg":[{"MTyp":"TEXTE","name":"Mehr","path":"TitleText","tbg":[],"tbs":[)"
            R"({"MTyp":"TEXT","name":"B","path":"TitleText","text":"Welt"}]}]}}])")));
        f.load();
        TView &v = f.view;
        v.EditorTitle->setHtml(QStringLiteral("<p><font face=\"Arial\">Titel</font></p><p></p>"));
        v.TitleExit();
        QCOMPARE(f.dialogs->messages.size(), 1);
        QCOMPARE(f.dialogs->messages.first().caption, QStringLiteral("Zeilenumbrüche"));
        QVERIFY(f.texts().first().startsWith(QStringLiteral("Der Zeilenumburch am Ende")));
        QVERIFY(f.part->TitleText.contains(QStringLiteral("Titel")));
        QVERIFY(!f.part->TitleText.contains(QStringLiteral("<html"), Qt::CaseInsensitive));
        QVERIFY(!f.part->TitleText.contains(QStringLiteral("font"), Qt::CaseInsensitive));

        v.EditorTitle->setHtml(QStringLiteral("Titel"));
        v.TitleTextBlocksClick();
        QStringList entries;
        for (QAction *a : v.PopupMenuTB->findChildren<QAction *>()) {
            if (!a->objectName().isEmpty())
                entries << a->objectName();
        }
        QVERIFY(entries.contains(QStringLiteral("mi0")));
        QVERIFY(entries.contains(QStringLiteral("mig1j0")));
        v.PopupMenuTB->findChild<QAction *>(QStringLiteral("mi0"))->trigger();
        v.PopupMenuTB->hide();
        QCOMPARE(v.EditorTitle->toPlainText(), QStringLiteral("Titel\nHallo"));
        v.SubTitleTextBlocksClick();
        v.PopupMenuTB->hide();
        QVERIFY(!v.PopupMenuTB->findChild<QAction *>(QStringLiteral("mi0")));
        v.TitleTextBlocksClick();
        v.PopupMenuTB->findChild<QAction *>(QStringLiteral("mig1j0"))->trigger();
        v.PopupMenuTB->hide();
        QVERIFY(v.EditorTitle->toPlainText().endsWith(QStringLiteral("Welt")));
        f.dialogs->messages.clear();
        v.TitleExit();
        QCOMPARE(f.texts(), QStringList());
        QVERIFY(f.part->TitleText.contains(QStringLiteral("Welt")));
    }

    void scale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("factor");
        QTest::newRow("1680") << 1680 << 0.96;
        QTest::newRow("1679") << 1679 << 1.0;
        QTest::newRow("1681") << 1681 << 1.0;
        QTest::newRow("1920") << 1920 << 1.0;
        QTest::newRow("1024") << 1024 << 1.0;
    }
    void scale()
    {
        QFETCH(int, width);
        QFETCH(double, factor);
        QCOMPARE(TView::ScaleForScreenWidth(width), factor);
        const std::function<int()> saved = TView::ScreenWidthSource();
        TView::ScreenWidthSource() = [width] {
            return width;
        };
        const auto restore = qScopeGuard([saved] { TView::ScreenWidthSource() = saved; });
        // Inside a data area shown at 0.5 the view's fixed sizes carry both factors.
        QWidget area;
        KOBUScaling::SetScale(&area, 0.5);
        auto *view = new TView(&area);
        QCOMPARE(KOBUScaling::Scale(view), factor);
        KOBUScaling::Rescale(view);
        QCOMPARE(view->vEdit_Number->width(), int(std::lround(70 * 0.5 * factor)));
    }

    // One path through real widget events: type a prize money, Tab.
    void typedPrizeMoney()
    {
        TFixture f;
        f.part->NennGeld = 7.5;
        f.part->Startgeld = 5;
        f.load(QStringLiteral("LP-MAX"));
        TView &v = f.view;
        v.show();
        QApplication::setActiveWindow(&v);
        QVERIFY(QTest::qWaitForWindowActive(&v));
        v.KOBUEditGeldpreis->setFocus(Qt::MouseFocusReason);
        v.KOBUEditGeldpreis->selectAll();
        QTest::keyClicks(v.KOBUEditGeldpreis, QStringLiteral("2000"));
        QTest::keyClick(v.KOBUEditGeldpreis, Qt::Key_Tab);
        QTRY_COMPARE(f.dialogs->messages.size(), 1);
        QVERIFY(f.texts().first().startsWith(QStringLiteral("Preisgeld zurückgesetzt")));
        QCOMPARE(v.KOBUEditGeldpreis->text(), QStringLiteral("1500,00"));
        QCOMPARE(f.part->Geld, 1500.0);
    }
};

QTEST_MAIN(TestPartView)
#include "tst_partview.moc"
