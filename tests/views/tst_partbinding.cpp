/*
 * Checks the round trip between a tournament part and the controls bound to its properties:
 * Model2Frame shows the stored values and Frame2Model writes the controls back. The fixture joins
 * a catalogue definition and a part through the same TemplateID, registers the part with a module
 * and hands that module to a frame. Both tests bind their controls by property name first, then
 * show, edit and write back, and compare the displayed texts as well as the part's values.
 */
#include "KOBUCompEdit.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleBase.h"
#include "KOBUUIHandlerFMX.h"

#include <QTest>

namespace {

// A competition of a show whose catalogue knows its definition, bound in a frame as the
// part view binds it.
struct TBindingFixture
{
    TBindingFixture()
    {
        auto def = std::make_unique<THvkKobuTournamentPartDef>();
        def->TemplateID = QStringLiteral("LP-A");
        def->LPWB = TLPO2008Type::lpo2008LPO;
        def->Klasse = QStringLiteral("A");
        version.Catalog()->Add(std::move(def));
        // The same TemplateID as the definition above: it ties the part to the catalogue entry,
        // from which LPWB() and Klasse() are answered.
        part->TemplateID = QStringLiteral("LP-A");
        version.Tournament()->TournamentParts()->Add(part);
        module.Models().AddOrSetValue(QString(), part);
        frame.SetModule(&module);
    }

    template<class C> C *bind(const QString &aProperty, const QString &aChoices = QString())
    {
        auto *c = new C(frame.PanelData);
        c->PropertyName = aProperty;
        // Decided per control type at compile time: a type without PropNameList can still be
        // bound, and aChoices is then ignored.
        if constexpr (requires { c->PropNameList; })
            c->PropNameList = aChoices;
        frame.AddBoundControl(c);
        return c;
    }

    // Destroyed in reverse order, so the frame goes first, then the module, and the version with
    // its catalogue last.
    TKOBUModelProjectVersion version;
    THvkKobuTournamentPartData *part = new THvkKobuTournamentPartData();
    TKOBUModuleBase module;
    TKOBUFMXFrame frame;
};

} // namespace

class TestPartBinding : public QObject
{
    Q_OBJECT

private slots:
    // Stored values beyond the plain choices survive showing and writing back.
    void dropDownsKeepTheStoredValues()
    {
        TBindingFixture f;
        THvkKobuTournamentPartData &p = *f.part;
        p.HorseTyp = TVHorseType::htHorseGPony;
        p.TimeOfDay = TVTournamentPartDayTime::tpdtNoon;
        p.MaxHorses = 5;
        p.MaxRiders = 2;
        p.Teilnehmerkreis = QStringLiteral("Vereinsmitglieder");
        auto *horses = f.bind<TKOBUDropDown>("HorseTyp", "HorseTypes");
        auto *time = f.bind<TKOBUDropDown>("TimeOfDay", "TimeOfDayStrings");
        auto *maxHorses = f.bind<TKOBUDropDown>("MaxHorsesAsString", "MaxHorsesList");
        auto *maxRiders = f.bind<TKOBUDropDown>("MaxRidersAsString", "MaxRidersList");
        auto *riders = f.bind<TKOBUDropDown>("Teilnehmerkreis", "TeilnehmerkreisL");
        f.frame.Model2Frame();
        QCOMPARE(horses->Text(), QStringLiteral("Pferde/G-Ponys"));
        QCOMPARE(time->Text(), QStringLiteral("mittags"));
        QCOMPARE(maxHorses->Text(), QStringLiteral("5"));
        QCOMPARE(maxRiders->Text(), QStringLiteral("2"));
        QCOMPARE(riders->Text(), QStringLiteral("Vereinsmitglieder"));

        // No control was touched since showing, so each display text has to convert back to the
        // value it came from, for example "mittags" to tpdtNoon.
        f.frame.Frame2Model();
        QCOMPARE(p.HorseTyp, TVHorseType::htHorseGPony);
        QCOMPARE(p.TimeOfDay, TVTournamentPartDayTime::tpdtNoon);
        QCOMPARE(p.MaxHorses, 5);
        QCOMPARE(p.MaxRiders, 2);
        QCOMPARE(p.Teilnehmerkreis, QStringLiteral("Vereinsmitglieder"));

        // A choice made in the control is written.
        maxHorses->SetText(QStringLiteral("1"));
        riders->SetText(QStringLiteral("Junioren"));
        f.frame.Frame2Model();
        QCOMPARE(p.MaxHorses, 1);
        QCOMPARE(p.Teilnehmerkreis, QStringLiteral("Junioren"));
    }

    // The read-only edits of the definition's values are written back like every bound
    // control; that must neither raise nor stop the controls after them.
    void readOnlyValuesTakeTheWriteBack()
    {
        TBindingFixture f;
        QList<TKOBUEdit *> edits;
        for (const char *name :
             {"DIS", "LPWB", "Klasse", "Stars", "PrKey", "Ausr", "PruefRichtlinienNr"})
            edits << f.bind<TKOBUEdit>(QString::fromLatin1(name));
        // Bound after the seven definition values, so its text reaches the part only if their
        // write back did not end the run.
        auto *title = f.bind<TKOBUEdit>("TitleText");
        f.frame.Model2Frame();
        // The indices follow the name list above. The fixture sets a value for LPWB and Klasse but
        // none for DIS, hence the empty text.
        QCOMPARE(edits.at(0)->text(), QString());
        QCOMPARE(edits.at(1)->text(), QStringLiteral("LP"));
        QCOMPARE(edits.at(2)->text(), QStringLiteral("A"));
        for (TKOBUEdit *edit : edits)
            edit->setText(QStringLiteral("geändert"));
        title->setText(QStringLiteral("Titel"));
        f.frame.Frame2Model();
        QCOMPARE(f.part->LPWB(), QStringLiteral("LP"));
        QCOMPARE(f.part->Klasse(), QStringLiteral("A"));
        QCOMPARE(f.part->TitleText, QStringLiteral("Titel"));
    }
};

QTEST_MAIN(TestPartBinding)
#include "tst_partbinding.moc"
