/*
 * Checks the view of a show's general data: how it fills and writes back its controls, the
 * calendar of show days with the bounds it sets for the closing date, the report, and the
 * hand-over to the "Landesverband". TVersionFixture wires an opened show to a real local handler
 * and a scripted server that write to one shared log, so the order of saves can be compared as a
 * list. Model2Frame() fills the view, and edits reach the show when Frame2Model() or an action of
 * the view writes them back. The hand-over ends by asking the controller to drop the show's scope;
 * the fixture posts that request and records it, so tests must let the event loop run before
 * looking at drops.
 */
#include "KOBUAppInfo.h"
#include "KOBUClock.h"
#include "KOBUCompEdit.h"
#include "KOBUDlgMessage.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUModuleVersions.h"
#include "KOBUOpenedShow.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUScriptedHandler.h"
#include "KOBUShowCheckDlg.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameContextPanels.h"
#include "KOBUUIFMXFrameTournamentVersion.h"

#include <QDir>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

using TLog = std::shared_ptr<QStringList>;

// The real local handler, logging each save into the shared log.
class TLoggedLocal : public TKOBUModelPersistancyHandlerwindows
{
public:
    // Takes the same name as the handler in init(), so both work in one folder and init() can
    // clear what a save has left there.
    explicit TLoggedLocal(TLog aLog)
        : TKOBUModelPersistancyHandlerwindows(QStringLiteral("demo"))
        , fLog(std::move(aLog))
    {}
    // Logs before saving, so the attempt appears in the log even when the save fails.
    bool SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args) override
    {
        *fLog << QStringLiteral("LOCAL ") + aModel->GetKey();
        return TKOBUModelPersistancyHandlerwindows::SaveModel(aModel, Args);
    }

private:
    // The log is shared with the remote handler and the fixture, which is why it is held by a
    // shared pointer.
    TLog fLog;
};

// Hands every call to the scripted server and logs its saves into the shared log.
class TLoggedRemote : public TKOBUModelPersistancyHandler
{
public:
    // The scripted handler is borrowed, not owned: the fixture holds it and queues the failures on
    // it.
    TLoggedRemote(TKOBUScriptedHandler *aScripted, TLog aLog)
        : TKOBUModelPersistancyHandler(QString())
        , fScripted(aScripted)
        , fLog(std::move(aLog))
    {}
    // Loads are passed on without a log entry; the log is compared as a list of saves.
    bool LoadModel(TKOBUModelBase *aModel, const QString &aKey, const QString &aTyp, int aLV,
                   const QString &aProgVersion) override
    {
        return fScripted->LoadModel(aModel, aKey, aTyp, aLV, aProgVersion);
    }
    bool SaveModel(TKOBUModelBase *aModel, const TKOBUSyncArgs &Args) override
    {
        // The save runs first here, the reverse of the local handler, because the log entry is the
        // text the scripted handler records for it. A save that fails is logged as well.
        const bool saved = fScripted->SaveModel(aModel, Args);
        *fLog << fScripted->Texts(QStringLiteral("SAVE")).constLast();
        return saved;
    }

private:
    TKOBUScriptedHandler *fScripted;
    TLog fLog;
};

// The opened show 4712 with its sub modules, the handlers of the program (the local one
// real, the server scripted), a scope stack of the project list and the show, and the
// view of the show's general data in a window. Drops are posted, as the main window
// posts them, and recorded.
struct TVersionFixture
{
    // The handlers go in before the modules and the view are set up. The view gets its controller
    // and module here but is not filled; a test does that with fill() or Model2Frame().
    TVersionFixture()
    {
        remote.AnswerFromDemoData();
        show.ProjectsModule.SetPersistancyHandler(std::make_unique<TLoggedRemote>(&remote, log));
        // The raw pointer is kept for its BasePath(), while ownership goes to the projects module
        // in the next statement.
        local = new TLoggedLocal(log);
        show.ProjectsModule.SetPersistancyHandlerLocal(
            std::unique_ptr<TKOBUModelPersistancyHandler>(local));
        show.VersionModule->CreateSubModules();
        module = show.VersionModule->Header();
        // The entry is copied and recorded from a zero timer, so the code that asks for the drop
        // has returned before anything happens. With the controller as context, the timer does not
        // fire after the controller is gone.
        controller.SetDoDisplayChangeDropScope([this](TKOBUControllerStackEntry e) {
            QTimer::singleShot(0, &controller, [this, e] { drops << e; });
        });
        // The project list lies at the bottom and the show on top, so dropping the show still
        // leaves a scope to return to.
        controller.Scopes().push({&show.ProjectsModule, 0, false});
        controller.Scopes().push({show.VersionModule, 0, true});
        // The window owns the frame as its child and deletes it; a test that deletes the frame
        // itself also clears the pointer.
        frame = new TKOBUFMXFrameTournamentVersion(&window);
        frame->SetController(&controller);
        frame->SetModule(module);
        window.resize(1400, 900);
        frame->resize(1400, 900);
    }

    // The show with these days (storage form) and late entry, shown in the view. Its
    // competitions lie on no day.
    void fill(const QString &aDays, bool aLateEntry = false)
    {
        // Taken off their days, the competitions cannot trigger the message about removed show
        // days in tests that merely click in the calendar.
        for (int i = 0; i < show.Show->TournamentParts()->Count(); ++i)
            part(i)->TDay = 0;
        // Written straight to the show and then displayed, so a test starts from a known state
        // whatever days the demo data has.
        show.Show->DatesAsString = aDays;
        show.Show->LateEntry = aLateEntry;
        frame->Model2Frame();
    }

    THvkKobuTournamentPartData *part(int i) const
    {
        return show.Show->TournamentParts()->GetItems(i);
    }

    TLog log = std::make_shared<QStringList>();
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow show;
    TKOBUScriptedHandler remote;
    // Owned by the projects module; valid as long as the show in this fixture.
    TLoggedLocal *local = nullptr;
    TKOBUModuleTournamentHeader *module = nullptr;
    TKOBUController controller;
    QList<TKOBUControllerStackEntry> drops;
    QWidget window;
    TKOBUFMXFrameTournamentVersion *frame = nullptr;
};

const QString kOutOfRange = QStringLiteral(
    "Der ausgwählte NENNSCHLUSS liegt außerhalb des gültigen Bereichs! Bitte überprüfen!");
// Stands alone when the local save has failed too; the sentence about the local copy is added just
// when that copy was written.
const QString kFailed = QStringLiteral("Die Übergabe an den Landesverband ist fehlgeschlagen.");
const QString kLocallySaved =
    QStringLiteral(" Die Daten sind lokal gesichert; bitte versuchen Sie es später noch einmal.");

// The value 0 means that there is no date. It becomes a null QDate, which the tables below write
// as QDate().
QDate dateOf(TDateTime aValue)
{
    return aValue == 0 ? QDate() : DateTimeToQDate(aValue);
}

// Sends the event directly, so the code for leaving a control runs without the control having had
// the focus or the window being active.
void leave(QWidget *aControl)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(aControl, &out);
}

// Asks the view to hand over again from inside the question, as a second click would.
class TReentrantDialogs : public TKOBURecordingDialogs
{
public:
    int MessageDlg(const QString &aText, bool aWithCancel, const QString &aCaption,
                   bool aIgnoreKeys) override
    {
        // Acts on questions with a cancel button. The pointer is cleared before the nested call,
        // so a question raised by that call could not start a third hand-over.
        if (frame && aWithCancel)
            std::exchange(frame, nullptr)->DeliverProjectToLV();
        return TKOBURecordingDialogs::MessageDlg(aText, aWithCancel, aCaption, aIgnoreKeys);
    }
    // Set by the test after the view is filled. While it is null, this class just records like its
    // base.
    TKOBUFMXFrameTournamentVersion *frame = nullptr;
};

} // namespace

// Tests build their own fixture, so they share just the local handler's folder on disk. The tables
// use day strings such as "20250510;20250511", the form in which the show stores its days.
class TestVersionView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. A row of the hand-over test
    // puts a folder where the show's file goes; left in place, it would make the local save of the
    // next row fail as well.
    void init()
    {
        TKOBUModelPersistancyHandlerwindows local(QStringLiteral("demo"));
        QDir(local.BasePath()).removeRecursively();
    }

    void layout()
    {
        TVersionFixture f;
        // Before the first fill the panels carry their own captions, and the calendar shows
        // February 2020.
        QCOMPARE(f.frame->FrameAddress->Title(), QStringLiteral("Adresse Veranstaltungsort"));
        // Read before the first fill, because Model2Frame() moves the calendar to the month of the
        // first show day.
        QCOMPARE(f.frame->Cal->yearShown(), 2020);
        QCOMPARE(f.frame->Cal->monthShown(), 2);
        // The window is shown first, as isVisible() is false for controls of a hidden window.
        f.window.show();
        f.frame->Model2Frame();
        QVERIFY(f.frame->ButtonDeliverLV->isVisible());
        QCOMPARE(f.frame->ButtonDeliverLV->text(), QStringLiteral("an LV übergeben"));
        QVERIFY(f.frame->ButtonSave->isVisible());
        // The text button after the title.
        QVERIFY(f.frame->BtnAusschreibung->isVisible());
        QCOMPARE(f.frame->BtnAusschreibung->text(), QStringLiteral("Text Anzeigen"));
        QCOMPARE(f.frame->BtnAusschreibung->font().pixelSize(), 12);
        QVERIFY(f.frame->BtnAusschreibung->x() > f.frame->Label1->x());
        QCOMPARE(f.frame->VLabelVANumber->text(), QStringLiteral("325002"));
        QCOMPARE(f.frame->vEdit_Location->text(), QStringLiteral("Beispielstadt"));
        // The same two days in three places: as a readable range in the edit and under the
        // calendar, and in storage form in the hidden edit.
        QCOMPARE(f.frame->vEdit_DaysAsDates->text(), QStringLiteral("05.-06.07.2025"));
        QCOMPARE(f.frame->CalFooter->text(), QStringLiteral("05.-06.07.2025"));
        QVERIFY(f.frame->vEdit_DaysAsDates->isReadOnly());
        QVERIFY(f.frame->vEdit_Veranstalter->isReadOnly());
        // Asked relative to the frame, so the answer is about the edit's own state and not about a
        // window that happens to be hidden.
        QVERIFY(!f.frame->vEdit_DatesAsString->isVisibleTo(f.frame));
        QCOMPARE(f.frame->vEdit_DatesAsString->text(), QStringLiteral("20250705;20250706"));
        // Plain labels at x 15, 15 px, one line, not cut.
        const QStringList labels{"LabelVerband",     "LabelVANumber",          "LabelDatum",
                                 "LabelOrt",         "LabelZusatzbezeichnung", "LabelVeranstalter",
                                 "LabelNennschluss", "LabelZeiteinteilung"};
        for (const QString &name : labels) {
            auto *label = f.frame->findChild<QLabel *>(name);
            // The label is found by object name, and the name is printed on failure, since the
            // loop would not tell which label it was.
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->x(), 15);
            QCOMPARE(label->font().pixelSize(), 15);
            QVERIFY(!label->wordWrap());
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
        }
        // The calendar at the right of the edits, on the month of the first day, its
        // range 14 days either side.
        QVERIFY(f.frame->Cal->mapTo(f.frame, QPoint()).x() >
                f.frame->vEdit_Location->mapTo(f.frame, QPoint()).x() +
                    f.frame->vEdit_Location->width());
        QCOMPARE(f.frame->Cal->monthShown(), 7);
        // 5 July minus 14 days is 21 June, and plus 14 days is 19 July. Both limits count from the
        // first day, not from the last.
        QCOMPARE(f.frame->Cal->minimumDate(), QDate(2025, 6, 21));
        QCOMPARE(f.frame->Cal->maximumDate(), QDate(2025, 7, 19));
        QCOMPARE(f.frame->Cal->dateTextFormat(QDate(2025, 7, 5)).background().color(),
                 QColor(Qt::white));
        // One format per show day: a larger map would mean that days are marked which do not
        // belong to the show.
        QCOMPARE(f.frame->Cal->dateTextFormat().size(), 2);
        QVERIFY(f.frame->Cal->styleSheet().contains(QStringLiteral("#077568")));
        // The timetable is the HTML form of the competitions per day, every line shown.
        QTRY_VERIFY(f.frame->KOBUHTMLZeiteinteilung->height() >=
                    f.frame->KOBUHTMLZeiteinteilung->sizeHint().height());
        // The view shows the HTML made by the show itself, so the text is compared with that and
        // not with a fixed string.
        QCOMPARE(f.frame->KOBUHTMLZeiteinteilung->text(), f.show.Show->PartsPerDayHTML());
        QCOMPARE(f.frame->KOBUTextEditAddText->TextPrompt,
                 QStringLiteral("Zusatztext Zusatzbezeichnung"));
        QCOMPARE(f.frame->KOBUTextEditZE->TextBaustein(), QStringLiteral("PartsPerDay"));
        // The venue and the account below the data, with the titles of the fill.
        QCOMPARE(f.frame->FrameAddress->parentWidget(), f.frame->PanelContacts);
        QCOMPARE(f.frame->FrameAccount->parentWidget(), f.frame->PanelContacts);
        QCOMPARE(f.frame->FrameAddress->Expander->Text(), QStringLiteral("Veranstaltungsort"));
        QCOMPARE(f.frame->FrameAccount->Expander->Text(), QStringLiteral("NeOn-Konto"));
        // The addresses are compared, not the contents: the panels have to edit the show's own
        // objects and not copies.
        QCOMPARE(f.frame->FrameAddress->Address(), f.show.Show->Veranstaltungsort());
        QCOMPARE(f.frame->FrameAccount->Account(), f.show.Show->NeOnKonto());
        QVERIFY(
            f.frame->PanelContacts->y() >
            f.frame->KOBUTextEditZE->mapTo(f.frame->PanelContacts->parentWidget(), QPoint()).y());
    }

    void withoutDaysTheCalendarShowsToday()
    {
        // Fixes the program's date at 9 March 2026 for this function and comes before the fixture,
        // so that the fill already sees it.
        KOBUClock::Scoped clock(KOBUClock::Fixed(QDateTime(QDate(2026, 3, 9), QTime(10, 0))));
        TVersionFixture f;
        f.fill(QString());
        // With no show day to turn to, the calendar goes to the month of the fixed clock, and no
        // day counts as chosen.
        QCOMPARE(f.frame->Cal->yearShown(), 2026);
        QCOMPARE(f.frame->Cal->monthShown(), 3);
        QVERIFY(f.frame->Days().isEmpty());
        QCOMPARE(f.frame->CalFooter->text(), QString());
    }

    // The column marker is the object name of the button. The designation and its text have
    // separate markers with the same message.
    void markers_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        const QString addText = QStringLiteral(
            "Die Zusatzbezeichung erscheint nicht in NeOn, aber im Verbandsjournal.");
        const QString neon = QStringLiteral("für NeOn beachten:");
        QTest::newRow("days") << "InfoDays"
                              << "Bitte die Turniertage über den Kalender ändern."
                              << "Info";
        QTest::newRow("additional designation") << "InfoAddText" << addText << neon;
        QTest::newRow("its text") << "InfoAddTextText" << addText << neon;
        QTest::newRow("timetable text")
            << "InfoZE"
            << "Dieser Zusatztext erscheint nicht in NeOn, aber im Verbandsjournal." << neon;
    }

    void markers()
    {
        QFETCH(QString, marker);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        TVersionFixture f;
        // Gives the show a designation, since that is the state in which the marker beside it is
        // shown.
        f.show.Show->AddText = QStringLiteral("Reitertag");
        f.frame->Model2Frame();
        auto *button = f.frame->findChild<QToolButton *>(marker);
        QVERIFY(button);
        button->click();
        // The whole list is compared, so one click must bring exactly one message.
        QCOMPARE(f.dialogs->texts(), QStringList{text});
        QCOMPARE(f.dialogs->messages.constFirst().caption, caption);
    }

    void daysEditDoubleClickAndAddTextMarker()
    {
        TVersionFixture f;
        f.window.show();
        f.show.Show->AddText.clear();
        f.frame->Model2Frame();
        QVERIFY(!f.frame->InfoAddText->isVisibleTo(f.frame));
        // The edit is read-only, and a double click on it leads to the same hint as the marker for
        // the days.
        QTest::mouseDClick(f.frame->vEdit_DaysAsDates, Qt::LeftButton);
        QCOMPARE(f.dialogs->texts(),
                 QStringList{QStringLiteral("Bitte die Turniertage über den Kalender ändern.")});
        // Leaving the designation shows its marker exactly while it holds text.
        f.frame->vEdit_AddText->setText(QStringLiteral("Reitertag"));
        // The marker is brought up to date on leaving the edit, so the test sends that event after
        // both changes of the text.
        leave(f.frame->vEdit_AddText);
        QVERIFY(f.frame->InfoAddText->isVisibleTo(f.frame));
        f.frame->vEdit_AddText->clear();
        leave(f.frame->vEdit_AddText);
        QVERIFY(!f.frame->InfoAddText->isVisibleTo(f.frame));
    }

    // The rows cover the date below, inside, on and above the bounds, with late entry off and on.
    // The column stored is what the show holds after the write-back, caption the title of the
    // message or nothing.
    void closingDate_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("lateEntry");
        // true: late entry is switched in the box after the fill; false: the show has it.
        QTest::addColumn<bool>("viaBox");
        // The control the user leaves: the date or the late-entry box.
        QTest::addColumn<QString>("leaves");
        QTest::addColumn<QDate>("entered");
        QTest::addColumn<QDate>("minDate");
        QTest::addColumn<QDate>("maxDate");
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QString>("caption");

        const QString may = QStringLiteral("20250510;20250511");
        // The first show day is 10 May. Without late entry the closing date runs from 28 days
        // before it, 12 April, to 5 days before it, 5 May.
        const QDate offMin(2025, 4, 12), offMax(2025, 5, 5);
        // With late entry the range moves to 7 days before the first day, 3 May, up to the day
        // itself, 10 May.
        const QDate onMin(2025, 5, 3), onMax(2025, 5, 10);
        const QString early = QStringLiteral("Nennschluss zu früh");
        const QString late = QStringLiteral("Nennschluss zu spät");
        // One day below the lower bound: the date is moved to the bound, not put back to an
        // earlier value.
        QTest::newRow("off, before") << may << false << false << "date" << QDate(2025, 4, 11)
                                     << offMin << offMax << offMin << early;
        QTest::newRow("off, inside") << may << false << false << "date" << QDate(2025, 4, 20)
                                     << offMin << offMax << QDate(2025, 4, 20) << QString();
        // The bound itself is allowed, so the date stays and no message comes.
        QTest::newRow("off, first bound")
            << may << false << false << "date" << offMin << offMin << offMax << offMin << QString();
        QTest::newRow("off, after") << may << false << false << "date" << QDate(2025, 5, 6)
                                    << offMin << offMax << offMax << late;
        // While there are bounds, a missing date counts as too early and is replaced by the lower
        // bound.
        QTest::newRow("off, no date")
            << may << false << false << "date" << QDate() << offMin << offMax << offMin << early;
        QTest::newRow("on, before") << may << true << false << "date" << QDate(2025, 5, 2) << onMin
                                    << onMax << onMin << early;
        QTest::newRow("on, inside") << may << true << false << "date" << QDate(2025, 5, 8) << onMin
                                    << onMax << QDate(2025, 5, 8) << QString();
        QTest::newRow("on, after") << may << true << false << "date" << QDate(2025, 5, 11) << onMin
                                   << onMax << onMax << late;
        // 20 April is fine without late entry, but switching it on raises the lower bound to 3
        // May. Leaving the box then has to correct the date, although the date control was not
        // touched.
        QTest::newRow("switched on, leaving the box")
            << may << true << true << "box" << QDate(2025, 4, 20) << onMin << onMax << onMin
            << early;
        // Without show days there is nothing to count from, so both bounds are empty and even a
        // date years away is kept.
        QTest::newRow("no days, any date stays")
            << QString() << false << false << "date" << QDate(2031, 1, 1) << QDate() << QDate()
            << QDate(2031, 1, 1) << QString();
        // The same holds for a missing date: no bounds, no correction and no message.
        QTest::newRow("no days, no date stays") << QString() << true << true << "box" << QDate()
                                                << QDate() << QDate() << QDate() << QString();
    }

    void closingDate()
    {
        QFETCH(QString, days);
        QFETCH(bool, lateEntry);
        QFETCH(bool, viaBox);
        QFETCH(QString, leaves);
        QFETCH(QDate, entered);
        QFETCH(QDate, minDate);
        QFETCH(QDate, maxDate);
        QFETCH(QDate, stored);
        QFETCH(QString, caption);
        TVersionFixture f;
        // When the row uses the box, the show starts without late entry; otherwise the fill alone
        // would set the bounds, and the switch would not be tested.
        f.fill(days, lateEntry && !viaBox);
        if (viaBox)
            f.frame->CBLateEntry->setChecked(lateEntry);
        // The bounds must be right before a date is entered, after the fill or right after the box
        // was switched.
        QCOMPARE(dateOf(f.frame->EditNennschluss->MinDate), minDate);
        QCOMPARE(dateOf(f.frame->EditNennschluss->MaxDate), maxDate);
        // Setting the date by code does not correct it; that happens when the control is left in
        // the next step.
        f.frame->EditNennschluss->SetDate(entered.isValid() ? QDateToDateTime(entered) : 0);
        leave(leaves == QLatin1String("box") ? static_cast<QWidget *>(f.frame->CBLateEntry)
                                             : f.frame->EditNennschluss);
        // The show gets the date at the write-back, after the correction, so a value out of range
        // does not get that far.
        f.frame->Frame2Model();
        QCOMPARE(dateOf(f.show.Show->Nennschluss), stored);
        if (caption.isEmpty()) {
            QCOMPARE(f.dialogs->texts(), QStringList{});
        } else {
            // The text is the same in both directions; the caption tells too early from too late.
            QCOMPARE(f.dialogs->texts(), QStringList{kOutOfRange});
            QCOMPARE(f.dialogs->messages.constFirst().caption, caption);
        }
    }

    void theBoundsFollowTheFirstDay()
    {
        TVersionFixture f;
        f.fill(QStringLiteral("20250510;20250511"));
        // 9 May becomes the first day in front of 10 May, so the bounds move back one day: 28 days
        // before is 11 April, 5 days before is 4 May.
        f.frame->CalSelectDate(QDate(2025, 5, 9));
        QCOMPARE(dateOf(f.frame->EditNennschluss->MinDate), QDate(2025, 4, 11));
        QCOMPARE(dateOf(f.frame->EditNennschluss->MaxDate), QDate(2025, 5, 4));
        f.frame->CBLateEntry->setChecked(true);
        // 7 days before 9 May is 2 May, and the upper bound is the first day itself.
        QCOMPARE(dateOf(f.frame->EditNennschluss->MinDate), QDate(2025, 5, 2));
        QCOMPARE(dateOf(f.frame->EditNennschluss->MaxDate), QDate(2025, 5, 9));
        // No day left: no bounds, any date stays.
        for (const QDate d : {QDate(2025, 5, 9), QDate(2025, 5, 10), QDate(2025, 5, 11)})
            f.frame->CalSelectDate(d);
        // Clicking a chosen day removes it, so the three clicks above leave no day. The value 0
        // stands for no bound.
        QCOMPARE(f.frame->EditNennschluss->MinDate, 0.0);
        QCOMPARE(f.frame->EditNennschluss->MaxDate, 0.0);
        f.frame->EditNennschluss->SetDate(QDateToDateTime(QDate(2030, 1, 1)));
        // Calls the exit handler directly; without bounds it must neither change the date nor
        // report anything.
        f.frame->EditNennschlussExit();
        QCOMPARE(f.frame->EditNennschluss->Date(), QDateToDateTime(QDate(2030, 1, 1)));
        QVERIFY(f.dialogs->messages.isEmpty());
    }

    // The column dates is the form for the reader, storage the form the show keeps. Clicks are
    // applied in order, and each one switches its day on or off.
    void calendar_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QList<QDate>>("clicks");
        QTest::addColumn<QString>("dates");
        QTest::addColumn<QString>("storage");

        QTest::newRow("a selected day goes")
            << "20250510;20250511" << QList<QDate>{QDate(2025, 5, 11)} << "10.05.2025"
            << "20250510";
        // The new day is sorted in between the others, and the unbroken run from 10 to 12 May is
        // shortened to a range for the reader.
        QTest::newRow("a day between two goes in order")
            << "20250510;20250512" << QList<QDate>{QDate(2025, 5, 11)} << "10.-12.05.2025"
            << "20250510;20250511;20250512";
        QTest::newRow("a day before the first")
            << "20250510;20250511" << QList<QDate>{QDate(2025, 5, 9)} << "09.-11.05.2025"
            << "20250509;20250510;20250511";
        // Days that do not follow each other are listed singly, with a comma between them.
        QTest::newRow("a day after the last, apart")
            << "20250510" << QList<QDate>{QDate(2025, 5, 17)} << "10.05.2025,17.05.2025"
            << "20250510;20250517";
        // Removing the last day is allowed and leaves both texts empty.
        QTest::newRow("the last day goes")
            << "20250510" << QList<QDate>{QDate(2025, 5, 10)} << QString() << QString();
        QTest::newRow("on and off again")
            << "20250510" << QList<QDate>{QDate(2025, 5, 12), QDate(2025, 5, 12)} << "10.05.2025"
            << "20250510";
    }

    void calendar()
    {
        QFETCH(QString, days);
        QFETCH(QList<QDate>, clicks);
        QFETCH(QString, dates);
        QFETCH(QString, storage);
        TVersionFixture f;
        f.fill(days);
        // The signal is emitted by hand, so the test does not depend on where the calendar draws a
        // day.
        for (const QDate &d : clicks)
            emit f.frame->Cal->clicked(d);
        QCOMPARE(f.frame->vEdit_DaysAsDates->text(), dates);
        QCOMPARE(f.frame->vEdit_DatesAsString->text(), storage);
        QCOMPARE(f.frame->CalFooter->text(), dates);
        // Exactly the show days are marked.
        QList<QDate> marked = f.frame->Cal->dateTextFormat().keys();
        std::sort(marked.begin(), marked.end());
        // Compared with the view's own list of days, so the marks cannot keep a day that has been
        // removed.
        QCOMPARE(marked, f.frame->Days());
        // The show changes at the next write-back only.
        QCOMPARE(f.show.Show->DatesAsString, days);
        // Up to here the clicks have changed the view alone; this call brings the storage form
        // into the show.
        f.frame->Frame2Model();
        QCOMPARE(f.show.Show->DatesAsString, storage);
        // fill() has taken the competitions off their days, so removing a day has nothing to
        // report.
        QVERIFY(f.dialogs->messages.isEmpty());
    }

    void atMost21Days()
    {
        TVersionFixture f;
        QStringList days;
        // Builds 1 to 21 May in storage form, exactly the largest number of days allowed.
        for (int d = 1; d <= 21; ++d)
            days << QDate(2025, 5, d).toString(QStringLiteral("yyyyMMdd"));
        f.fill(days.join(QLatin1Char(';')));
        QCOMPARE(f.frame->Days().size(), 21);
        // The 22nd day is refused with a message, and list, marks and text all stay as they were.
        f.frame->CalSelectDate(QDate(2025, 5, 22));
        QCOMPARE(f.dialogs->texts(), QStringList{QStringLiteral(
                                         "Es können höchstens 21 Turniertage ausgewählt werden.")});
        QCOMPARE(f.dialogs->messages.constFirst().caption, QStringLiteral("Info"));
        QCOMPARE(f.frame->Days().size(), 21);
        QVERIFY(!f.frame->Days().contains(QDate(2025, 5, 22)));
        QCOMPARE(f.frame->Cal->dateTextFormat().size(), 21);
        QCOMPARE(f.frame->vEdit_DaysAsDates->text(), QStringLiteral("01.-21.05.2025"));
        // Removing one still works, and then a new one may come.
        f.frame->CalSelectDate(QDate(2025, 5, 21));
        f.frame->CalSelectDate(QDate(2025, 5, 22));
        QCOMPARE(f.frame->Days().size(), 21);
        // The count is still one: taking a day away and adding another stays within the limit and
        // needs no second message.
        QCOMPARE(f.dialogs->messages.size(), 1);
    }

    // A competition stores its day as a position in the list, counted from 1, with 0 for no day.
    // The column tday is the position expected for the competition on 11 May after the click.
    void competitionsKeepTheirDate_data()
    {
        QTest::addColumn<QDate>("click");
        QTest::addColumn<int>("tday");
        QTest::addColumn<QStringList>("messages");
        // With 9 May in front, the days are 9, 10 and 11 May. The competition on 11 May moves from
        // position 2 to 3, so that it keeps its date.
        QTest::newRow("a day added before") << QDate(2025, 5, 9) << 3 << QStringList{};
        // With 11 May gone there is no position left for it: it gets 0, and the message counts one
        // competition.
        QTest::newRow("its day removed")
            << QDate(2025, 5, 11) << 0
            << QStringList{QStringLiteral("1 Prüfung(en) lagen auf einem entfernten Turniertag "
                                          "und stehen nicht mehr in der vorläufigen "
                                          "Zeiteinteilung.")};
    }

    void competitionsKeepTheirDate()
    {
        QFETCH(QDate, click);
        QFETCH(int, tday);
        QFETCH(QStringList, messages);
        TVersionFixture f;
        f.fill(QStringLiteral("20250510;20250511"));
        // This competition lies on 10 May, which stays in both rows, so it must not be counted in
        // the message.
        f.part(0)->TDay = 1;
        f.part(1)->TDay = 2;
        f.frame->CalSelectDate(click);
        f.frame->Frame2Model();
        QCOMPARE(f.part(1)->TDay, tday);
        // A competition that had no day before must not be given one when positions are worked out
        // again.
        QCOMPARE(f.part(2)->TDay, 0);
        QCOMPARE(f.dialogs->texts(), messages);
        if (!messages.isEmpty())
            QCOMPARE(f.dialogs->messages.constFirst().caption, QStringLiteral("Info"));
        // Told once.
        f.frame->Frame2Model();
        QCOMPARE(f.dialogs->texts(), messages);
    }

    void roundTrip()
    {
        // Changes the controls of the view and of both panels, writes back once and reads the
        // result from the show's JSON. That covers the key names as well as the values.
        TVersionFixture f;
        f.fill(QStringLiteral("20250510;20250511"));
        f.frame->vEdit_Location->setText(QStringLiteral("Neustadt"));
        f.frame->vEdit_AddText->setText(QStringLiteral("Reitertag"));
        f.frame->KOBUTextEditAddText->SetMyText(QStringLiteral("<p>Zusatz</p>"));
        f.frame->KOBUTextEditVeranstalter->SetMyText(QStringLiteral("<p>Verein</p>"));
        f.frame->KOBUTextEditZE->SetMyText(QStringLiteral("<p>ZE</p>"));
        f.frame->EditNennschluss->SetDate(QDateToDateTime(QDate(2025, 4, 20)));
        f.frame->CBLateEntry->setChecked(true);
        // Adds a third day through the calendar, so the text under "Dates" must hold three days
        // after the write-back.
        f.frame->CalSelectDate(QDate(2025, 5, 12));
        // The address and account panels have no write-back call of their own here; the view's
        // Frame2Model() has to include them.
        f.frame->FrameAddress->EditStrasse->setText(QStringLiteral("Am Turnierplatz 1"));
        f.frame->FrameAddress->EditPLZ->setText(QStringLiteral("12345"));
        f.frame->FrameAddress->EditOrt->setText(QStringLiteral("Neustadt"));
        f.frame->FrameAccount->EditIBAN->setText(QStringLiteral("DE02120300000000202051"));
        f.frame->FrameAccount->EditBIC->setText(QStringLiteral("BYLADEM1001"));
        f.frame->FrameAccount->EditBank->setText(QStringLiteral("Demobank"));
        f.frame->FrameAccount->EditInhaber->setText(QStringLiteral("RFV Beispielstadt"));
        // The days' text edit is written back too; the show ignores it.
        f.frame->Frame2Model();
        const QJsonObject json =
            QJsonDocument::fromJson(f.show.Show->GetAsJSONText().toUtf8()).object();
        QCOMPARE(json.value("Loc").toString(), QStringLiteral("Neustadt"));
        QCOMPARE(json.value("AddText").toString(), QStringLiteral("Reitertag"));
        // For the formatted texts it is enough that the word is there, since the editor may settle
        // the HTML around it.
        QVERIFY(json.value("AddTextText").toString().contains(QStringLiteral("Zusatz")));
        QVERIFY(json.value("VeranstalterText").toString().contains(QStringLiteral("Verein")));
        QVERIFY(json.value("ZEText").toString().contains(QStringLiteral("ZE")));
        // Just the beginning is compared, which leaves room for a time after the date.
        QVERIFY(json.value("RegEnd").toString().startsWith(QStringLiteral("2025-04-20")));
        // The flag is stored as the string "True". A JSON boolean would give an empty text here
        // and fail.
        QCOMPARE(json.value("LateEntry").toString(), QStringLiteral("True"));
        QCOMPARE(json.value("Dates").toString(), QStringLiteral("20250510;20250511;20250512"));
        // The number has not been edited and must come through the write-back unchanged.
        QCOMPARE(json.value("VANr").toString(), QStringLiteral("325002"));
        const QJsonObject venue = json.value("VOrt").toObject();
        QCOMPARE(venue.value("Street").toString(), QStringLiteral("Am Turnierplatz 1"));
        QCOMPARE(venue.value("ZIP").toString(), QStringLiteral("12345"));
        QCOMPARE(venue.value("Town").toString(), QStringLiteral("Neustadt"));
        const QJsonObject account = json.value("NeOn").toObject();
        QCOMPARE(account.value("IBAN").toString(), QStringLiteral("DE02120300000000202051"));
        QCOMPARE(account.value("BIC").toString(), QStringLiteral("BYLADEM1001"));
        QCOMPARE(account.value("Bank").toString(), QStringLiteral("Demobank"));
        QCOMPARE(account.value("Owner").toString(), QStringLiteral("RFV Beispielstadt"));
        QVERIFY(f.dialogs->messages.isEmpty());
    }

    void aBrokenFillLeavesTheDays()
    {
        TVersionFixture f;
        f.fill(QStringLiteral("20250510;20250511"));
        // This day is known to the view but not yet to the show; after the broken fill it must not
        // be written.
        f.frame->CalSelectDate(QDate(2025, 5, 12));
        // The next fill breaks off at its first control: the show is not in the
        // module's models for a moment.
        f.module->Models().Remove(QString());
        // The fill has to pass the failure on, not swallow it. The model is put back right after,
        // so the later write-back finds the show again.
        QVERIFY_THROWS_EXCEPTION(std::exception, f.frame->Model2Frame());
        f.module->Models().AddOrSetValue(QString(), f.show.Show);
        f.frame->vEdit_Location->setText(QStringLiteral("Neustadt"));
        // Remembers the town as the show has it, because the edit in the panel below must have no
        // effect.
        const QString town = f.show.Show->Veranstaltungsort()->Ort;
        f.frame->FrameAddress->EditOrt->setText(QStringLiteral("Anderswo"));
        // After a fill that broke off, the plain edit is still written, but days and address are
        // left alone: their controls may not match the show.
        f.frame->Frame2Model();
        QCOMPARE(f.show.Show->Location, QStringLiteral("Neustadt"));
        QCOMPARE(f.show.Show->DatesAsString, QStringLiteral("20250510;20250511"));
        QCOMPARE(f.show.Show->Veranstaltungsort()->Ort, town);
    }

    // The column answer is the reply to the first question: 1 goes on, 2 cancels. failType is the
    // type of save the server refuses, scopes the depth of the stack before the click, state the
    // project state afterwards, and log the saves in their order.
    void handOver_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("failType");
        QTest::addColumn<bool>("localFails");
        QTest::addColumn<int>("scopes");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("dropped");
        // Messages after the question.
        QTest::addColumn<QStringList>("messages");

        // The log line of the header save. It ends with the state sent to the server, which is
        // already the new one, 5.
        const QString head = QStringLiteral("SAVE 4712 HEAD ") + KOBUProgramVersion() +
                             QStringLiteral(" Sommerturnier Beispielstadt 2025 5");
        // The full course: the local copy first, then the show, then the header with the new
        // state.
        const QStringList all{QStringLiteral("LOCAL V4712"), QStringLiteral("SAVE V4712 VTOUR"),
                              head};
        // When the server refuses the show, the hand-over stops there and no header is sent, so
        // the server does not hear of a new state without the data.
        const QStringList showOnly{QStringLiteral("LOCAL V4712"),
                                   QStringLiteral("SAVE V4712 VTOUR")};
        // Marks a message whose beginning alone is compared further down, as the rest depends on
        // the cause of the error.
        const QString localError = QStringLiteral("LOCAL ERROR");

        QTest::newRow("OK") << 1 << QString() << false << 2 << all << 5 << true << QStringList{};
        QTest::newRow("the show is not delivered") << 1 << "VTOUR" << false << 2 << showOnly << 4
                                                   << false << QStringList{kFailed + kLocallySaved};
        // The header save is in the log although it was refused, since attempts are logged. The
        // project has to be at 4 again or still.
        QTest::newRow("the header is not delivered")
            << 1 << "HEAD" << false << 2 << all << 4 << false
            << QStringList{kFailed + kLocallySaved};
        // A failed local copy is reported but does not stop the hand-over; the show still reaches
        // state 5 and is dropped.
        QTest::newRow("the local save fails, the show is delivered")
            << 1 << QString() << true << 2 << all << 5 << true << QStringList{localError};
        // Both saves have failed, so the message must not claim that the data are saved locally.
        QTest::newRow("the local save fails, the show is not delivered")
            << 1 << "VTOUR" << true << 2 << showOnly << 4 << false
            << QStringList{localError, kFailed};
        // Cancelling the first question leaves everything as it was: no save, not even the local
        // one, and no further message.
        QTest::newRow("Cancel") << 2 << QString() << false << 2 << QStringList{} << 4 << false
                                << QStringList{};
        // With a single scope on the stack there is nothing to go back to, so the hand-over
        // succeeds without a drop.
        QTest::newRow("one scope only")
            << 1 << QString() << false << 1 << all << 5 << false << QStringList{};
    }

    void handOver()
    {
        QFETCH(int, answer);
        QFETCH(QString, failType);
        QFETCH(bool, localFails);
        QFETCH(int, scopes);
        QFETCH(QStringList, log);
        QFETCH(int, state);
        QFETCH(bool, dropped);
        QFETCH(QStringList, messages);
        TVersionFixture f;
        f.fill(QStringLiteral("20250705;20250706"));
        // The start state is checked so that the 4 expected in the failing rows means unchanged.
        QCOMPARE(int(f.show.Header->ProjectStatus()), 4);
        // The header is saved under the key 4712, the show under V4712, so the refusal has to name
        // the key that fits the type.
        if (!failType.isEmpty())
            f.remote.FailSave(failType, failType == QLatin1String("HEAD")
                                            ? QStringLiteral("4712")
                                            : QStringLiteral("V4712"));
        // A folder where the show's file goes makes the local save fail.
        if (localFails)
            QVERIFY(QDir().mkpath(f.local->BasePath() + QStringLiteral("V4712.json")));
        while (f.controller.Scopes().size() > scopes)
            f.controller.Scopes().pop();
        // Copied before the click, because a successful hand-over takes this entry off the stack.
        const TKOBUControllerStackEntry top = f.controller.Scopes().top();
        // Changed in the view alone; it reaches the server only if the hand-over writes the view
        // back first.
        f.frame->vEdit_Location->setText(QStringLiteral("Neustadt"));
        // Answers are taken in the order they are queued: this one for the hand-over question, the
        // next for the question about the findings. After Cancel the second one is not used.
        f.dialogs->answers.enqueue(answer);
        // The demo show has findings (its addresses have no kind yet): the report's question.
        f.dialogs->answers.enqueue(1);

        f.frame->ButtonDeliverLV->click();

        // The complete list is compared, so a save that is missing, doubled or out of order fails
        // here.
        QCOMPARE(*f.log, log);
        QCOMPARE(int(f.show.Header->ProjectStatus()), state);
        if (!log.isEmpty()) {
            // The show as it is in the view, the header with its new state.
            const TKOBUSyncArgs showArgs = f.remote.SavedArgs().constFirst();
            QVERIFY(showArgs.value(2).toString().contains(QStringLiteral("Neustadt")));
        }
        // Three entries mean that the header was sent. Its arguments start with the key and end
        // with the new state.
        if (log.size() == 3) {
            const TKOBUSyncArgs headArgs = f.remote.SavedArgs().constLast();
            QCOMPARE(headArgs.size(), 5);
            QCOMPARE(headArgs.value(0).toString(), QStringLiteral("4712"));
            QCOMPARE(headArgs.value(4).toInt(), 5);
        }
        // The questions are taken off the front one by one, so that the messages of the row are
        // what remains.
        QStringList shown = f.dialogs->texts();
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown.takeFirst().startsWith(QStringLiteral("Ihre Arbeit an dieser")));
        QCOMPARE(f.dialogs->messages.constFirst().caption,
                 QStringLiteral("KOBU Bearbeitung beenden..."));
        // The report's question comes after the first one was answered with 1, so it is expected
        // in those rows only.
        if (answer == 1) {
            QVERIFY(!shown.isEmpty());
            QVERIFY(shown.takeFirst().startsWith(QStringLiteral("Der Prüfbericht meldet ")));
        }
        QCOMPARE(shown.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            if (messages[i] == QLatin1String("LOCAL ERROR"))
                QVERIFY(shown[i].startsWith(
                    QStringLiteral("Die Daten konnten nicht lokal gespeichert werden:")));
            else
                QCOMPARE(shown[i], messages[i]);
        }
        if (dropped) {
            // The drop is posted and arrives with the event loop, hence the retrying comparison.
            // The scope itself has been taken off the stack by the view or its controller.
            QTRY_COMPARE(f.drops.size(), 1);
            QCOMPARE(f.drops.constFirst().Module, top.Module);
            QCOMPARE(f.controller.Scopes().size(), scopes - 1);
        } else {
            // Gives a drop posted by mistake the time to arrive; without the wait, a count of zero
            // would prove nothing.
            QTest::qWait(20);
            QCOMPARE(f.drops.size(), 0);
            QCOMPARE(f.controller.Scopes().size(), scopes);
        }
    }

    // The report groups the findings by area with their counts, errors red and notes grey;
    // a double click and Enter select the module where the finding is fixed.
    void reportGroupsAndSelects()
    {
        TVersionFixture f;
        f.fill(QStringLiteral("20250705;20250706"));
        // Two competitions now have the number 1, which gives the report an error that the test
        // can name and mend later.
        f.part(1)->SetNumber(1);
        QList<TKOBUModuleBase *> selected;
        f.controller.SetDoDisplayChangeSelectModule(
            [&selected](TKOBUModuleBase *aModule) { selected << aModule; });
        // Not written back by the test: the button has to do that before it checks.
        f.frame->vEdit_Location->setText(QStringLiteral("Neustadt"));

        f.frame->BtnPruefbericht->click();
        TKOBUShowCheckDlg *report = f.frame->Report();
        QVERIFY(report && report->isVisible());
        // The check saw what the view holds.
        QCOMPARE(f.show.Show->Location, QStringLiteral("Neustadt"));

        // A reference to the report's own list, so its size changes with the next check.
        const QList<TKOBUShowFinding> &findings = report->Findings();
        QStringList headings;
        QStringList expected;
        for (int i = 0; i < report->TreeFindings->topLevelItemCount(); ++i)
            headings << report->TreeFindings->topLevelItem(i)->text(0);
        // The expected headings are built from the findings in the fixed order of areas, skipping
        // areas without findings, and then compared with the tree as a whole.
        for (const QString &area : KOBUShowCheckArea::All()) {
            const auto n =
                std::count_if(findings.cbegin(), findings.cend(),
                              [&area](const TKOBUShowFinding &x) { return x.Area == area; });
            if (n > 0)
                expected << area + QStringLiteral(" (%1)").arg(n);
        }
        QCOMPARE(headings, expected);
        QVERIFY(headings.contains(QStringLiteral("Adressen (2)")));

        // The second competition numbered 1: an error, selecting that competition's module.
        QTreeWidgetItem *dayItem = nullptr;
        QTreeWidgetItem *noteItem = nullptr;
        // The iterator visits headings and findings alike; headings drop out because their texts
        // do not match.
        for (QTreeWidgetItemIterator it(report->TreeFindings); *it; ++it) {
            if ((*it)->text(0) == QStringLiteral("Prüfung 1: die Nummer ist mehrfach vergeben."))
                dayItem = *it;
            if ((*it)->text(1) == QStringLiteral("Hinweis"))
                noteItem = *it;
        }
        // Both rows must exist before they are dereferenced below.
        QVERIFY(dayItem && noteItem);
        QCOMPARE(dayItem->foreground(0).color(),
                 TKOBUShowCheckDlg::SeverityColour(TKOBUFindingSeverity::Fehler));
        QCOMPARE(noteItem->foreground(0).color(),
                 TKOBUShowCheckDlg::SeverityColour(TKOBUFindingSeverity::Hinweis));
        // A double click hands the finding to the view, which asks the controller to select the
        // module.
        emit report->TreeFindings->itemDoubleClicked(dayItem, 0);
        TKOBUModuleBase *partModule =
            f.show.VersionModule->Parts()->PartList().ItemWithModel(f.part(1));
        // The module is looked up by its competition, so the test does not rely on its place in
        // the list.
        QVERIFY(partModule);
        QCOMPARE(selected, QList<TKOBUModuleBase *>{partModule});

        // Enter on an address finding selects the address module.
        for (QTreeWidgetItemIterator it(report->TreeFindings); *it; ++it) {
            // When several rows begin this way, the last one stays current. The text names the
            // address, and the selection has to lead to its module.
            if ((*it)->text(0).startsWith(QStringLiteral("Rechnung: ")))
                report->TreeFindings->setCurrentItem(*it);
        }
        QTest::keyClick(report->TreeFindings, Qt::Key_Return);
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected.constLast(),
                 static_cast<TKOBUModuleBase *>(f.show.VersionModule->Rechnung()));

        // Fixed in the show, the next check has one finding less.
        const qsizetype before = findings.size();
        // The change is made in the show and not in the report, so it is the recheck that has to
        // notice it.
        f.part(1)->SetNumber(2);
        report->ButtonRecheck->click();
        QCOMPARE(report->Findings().size(), before - 1);

        // The report goes with its view.
        const QPointer<TKOBUShowCheckDlg> alive = report;
        delete f.frame;
        // The frame has left its window on deletion; clearing the pointer keeps the fixture from
        // holding a dead one.
        f.frame = nullptr;
        QTRY_VERIFY(!alive);
    }

    // With findings the hand-over asks first; Abbrechen sends nothing.
    void handOverWithFindingsCancelled()
    {
        TVersionFixture f;
        f.fill(QStringLiteral("20250705;20250706"));
        // 1 to the hand-over question, then 2 to the question about the findings.
        f.dialogs->answers.enqueue(1);
        f.dialogs->answers.enqueue(2);
        f.frame->ButtonDeliverLV->click();
        // Not even the local copy is written: the findings are asked about before the first save.
        QCOMPARE(*f.log, QStringList{});
        QCOMPARE(int(f.show.Header->ProjectStatus()), 4);
        const QStringList shown = f.dialogs->texts();
        QCOMPARE(shown.size(), 2);
        // The number in the question is taken from the report that was opened with it, so the test
        // does not depend on how many findings the demo show has.
        QCOMPARE(shown.at(1), QStringLiteral("Der Prüfbericht meldet %1 Punkte. Trotzdem an den "
                                             "Landesverband übergeben?")
                                  .arg(f.frame->Report()->Findings().size()));
        // With more than one finding the plural form of the sentence is the right one to compare.
        QVERIFY(f.frame->Report()->Findings().size() > 1);
        QCOMPARE(f.dialogs->messages.at(1).caption, QStringLiteral("Prüfbericht"));
        QVERIFY(f.dialogs->messages.at(1).withCancel);
        // The report stays open after cancelling, so the user can work through the findings.
        QVERIFY(f.frame->Report()->isVisible());
        QTest::qWait(20);
        QCOMPARE(f.drops.size(), 0);
    }

    void aSecondClickWhileTheQuestionIsOpenIsIgnored()
    {
        TVersionFixture f;
        // Replaces the fixture's dialogs for this function, so the messages are read from this
        // object and not from f.dialogs.
        auto dialogs = std::make_shared<TReentrantDialogs>();
        KOBUDialogs::Service::TScoped scoped(dialogs);
        f.fill(QStringLiteral("20250705;20250706"));
        // Set after the fill, so the nested call comes from the hand-over's own question.
        dialogs->frame = f.frame;
        f.frame->DeliverProjectToLV();
        // The hand-over question and the report's question.
        QCOMPARE(dialogs->messages.size(), 2);
        // One show and one header: a nested hand-over that had run as well would have doubled the
        // saves.
        QCOMPARE(f.remote.Texts(QStringLiteral("SAVE")).size(), 2);
        QTRY_COMPARE(f.drops.size(), 1);
        // Once it has ended, the button works again.
        f.controller.Scopes().push({f.show.VersionModule, 0, true});
        f.frame->DeliverProjectToLV();
        // Two more saves prove that the lock against a second click is released at the end.
        QCOMPARE(f.remote.Texts(QStringLiteral("SAVE")).size(), 4);
    }

    void withoutAShowNothingIsHandedOver()
    {
        TVersionFixture f;
        // A show that belongs to no project, marked as loaded so that its state does not get in
        // the way.
        THvkKobuTournamentData loose;
        loose.SetStatus(TKOBUModelStatus::vmsLoaded);
        // The header module sits under the fixture's version module but holds the loose show, so
        // no project fits the show that is displayed.
        TKOBUModuleTournamentHeader module(f.show.VersionModule);
        module.Models().AddOrSetValue(QString(), &loose);
        f.frame->SetModule(&module);
        f.frame->DeliverProjectToLV();
        // Entry 1 is the message after the first question. value() gives an empty text when there
        // is no such entry, so the comparison fails instead of reading past the end.
        QCOMPARE(f.dialogs->texts().value(1),
                 QStringLiteral("Übergabe nicht möglich: keine Veranstaltung gefunden."));
        // The refusal comes before the first save, the local one included.
        QCOMPARE(*f.log, QStringList{});
        QTest::qWait(20);
        QCOMPARE(f.drops.size(), 0);
    }

    void aDropThatFreesTheViewRunsClean()
    {
        TVersionFixture f;
        // A version module of its own, freed by the drop with its modules and frames.
        auto *version = new TKOBUModuleTournamentVersion(f.show.Project);
        version->Models().AddOrSetValue(QString(), f.show.Version);
        version->CreateSubModules();
        // A guarded pointer, since the test has to see the view disappear without having deleted
        // it.
        QPointer<TKOBUFMXFrameTournamentVersion> frame =
            new TKOBUFMXFrameTournamentVersion(&f.window);
        // Registers the frame for the header module, so that it goes when the module goes.
        f.controller.AddFrame(version->Header(), frame);
        frame->SetController(&f.controller);
        frame->SetModule(version->Header());
        frame->Model2Frame();
        // Takes the place of the fixture's callback and frees the module in a posted step. The
        // view's click handler has returned by then and does not run on in a deleted object.
        f.controller.SetDoDisplayChangeDropScope([&f, version](TKOBUControllerStackEntry e) {
            QTimer::singleShot(0, &f.controller, [&f, version, e] {
                f.drops << e;
                delete version;
            });
        });
        frame->ButtonDeliverLV->click();
        // Waits until the posted step has freed the view; the drop must have come exactly once.
        QTRY_VERIFY(frame.isNull());
        QCOMPARE(f.drops.size(), 1);
    }
};

// Creates the application object and runs the test functions; the include below belongs to the
// Q_OBJECT class defined in this source.
QTEST_MAIN(TestVersionView)
#include "tst_versionview.moc"
