/*
 * Tests the contact views of an opened show: the detail panels by themselves, the bank look-ups
 * with their popups, and the full view with its kind chooser and person part. The fixtures build
 * on each other: one opens the show with a scripted handler and recorded dialogs, and two derive
 * from it to put either a whole view or a single account panel on top. Data runs in a circle, from
 * the model into the edits with Model2Frame, then typed or clicked changes, then back with
 * Frame2Model, and the tests check both ends. Dialogs do not block here, because their texts are
 * recorded and their answers are queued before the action that opens them. Most checks read
 * isHidden, since few tests show a window.
 */
#include "HvkJSONObjects.h"
#include "KOBUCompEdit.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUOpenedShow.h"
#include "KOBUScriptedHandler.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameContextPanels.h"
#include "KOBUUIFMXFrameObjContexts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Must equal the organiser's name in the opened show: the chooser's first entry and the
// organiser's name field are both compared with it.
const QString kOrganiser = QStringLiteral("Reit- und Fahrverein Beispielstadt e.V.");
// This text and the ones below are compared character by character, with their \r\n breaks, so a
// changed wording in the panels has to be changed here too.
const QString kNotChecked =
    QStringLiteral("Die IBAN konnte nicht geprüft werden (keine Antwort vom KOBU-Server).");
const QString kLand = QStringLiteral(
    "Aus der IBAN konnten keine weiteren Kontodaten ermittelt werden.\r\nDie IBAN selbst ist "
    "gültig.\r\nBitte prüfen Sie die restlichen Einträge auf deren Gültigkeit.");
const QString kBICReplaced = QStringLiteral(
    "Die aus der IBAN ermittelte BIC weicht von der alten Eingabe ab!\r\n\r\nDer alte Eintrag "
    "wird ersetzt.");
const QString kBankQuestion =
    QStringLiteral("Die durch die IBAN ermittelte Bank-Bezeichnung weicht von den alten "
                   "Einträgen ab!\r\n\r\nDennoch Ersetzen?");
const QString kPostcode = QStringLiteral(
    "Die Postleitzahl enthält ungültige Zeichen!\r\nBitte überprüfen Sie die Eingabe.");
// The scripted answer is stored under this exact text and the request is logged with it, so the
// edit has to be filled from the same constant.
const QString kIBAN = QStringLiteral("DE77100100100123456789");

// The opened show 4712 with its sub modules, a scripted remote handler (it answers the
// bank look-ups) and recorded dialogs. aPrepare runs on the show before the sub modules
// are built.
struct TShowFixture
{
    explicit TShowFixture(const std::function<void(THvkKobuTournamentData *)> &aPrepare = {})
    {
        // The raw pointer is taken before the move, because h is empty afterwards. The projects
        // module then owns the handler, and the tests use the pointer only to script answers and
        // read the logged requests.
        auto h = std::make_unique<TKOBUScriptedHandler>();
        handler = h.get();
        opened.ProjectsModule.SetPersistancyHandler(std::move(h));
        // A default-constructed std::function tests as false, so a fixture without a preparation
        // leaves the show as it was opened.
        if (aPrepare)
            aPrepare(opened.Show);
        opened.VersionModule->CreateSubModules();
    }

    // Finds a sub module by its displayed title; the first match decides. The result is null when
    // no title matches, and also when the match is not a contact module, because the cast then
    // fails.
    TKOBUModuleObjWContexts *module(const QString &aTitle) const
    {
        for (TKOBUModuleBase *m : opened.VersionModule->SubModules()) {
            if (m->GetTitle() == aTitle)
                return qobject_cast<TKOBUModuleObjWContexts *>(m);
        }
        return nullptr;
    }

    // Declared first, so recording starts before the show is opened and ends only after the show
    // is gone: members are built in this order and destroyed in reverse.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow opened;
    TKOBUScriptedHandler *handler = nullptr;
};

// The contact view of one of the show's contact modules, loaded as the main window does.
struct TViewFixture : TShowFixture
{
    // The base constructor runs first. The show is therefore prepared and its sub modules exist by
    // the time module() searches for aTitle in the body.
    explicit TViewFixture(const QString &aTitle,
                          const std::function<void(THvkKobuTournamentData *)> &aPrepare = {})
        : TShowFixture(aPrepare)
    {
        window.resize(1000, 800);
        // The window owns the view as its parent. Being a member of the derived fixture, the
        // window is destroyed before the show in the base, so the view does not outlive the models
        // it displays.
        view = new TKOBUFMXFrameObjContexts(&window);
        view->resize(1000, 800);
        // The module has to be set before loading, because the view gets its contact through it.
        view->SetModule(module(aTitle));
        view->Model2Frame();
    }

    THvkKobuTournamentData *show() const { return opened.Show; }
    TKOBUModelWithContexts *contact() const { return view->GetTheObject(); }
    // Which of the six panels are shown, in layout order, as a string of 0 and 1.
    QString shownPanels() const
    {
        // Reads isHidden rather than isVisible, which would be false for every panel while the
        // window is not shown. The digits stand for address, phone, e-mail, account, fax and web,
        // so "101000" means address and e-mail only.
        QString s;
        for (QWidget *p : QList<QWidget *>{view->FrameAddress, view->FrameTelefon, view->FrameEMail,
                                           view->FrameAccount, view->FrameFax, view->FrameWWW})
            s += p->isHidden() ? QLatin1Char('0') : QLatin1Char('1');
        return s;
    }
    // Chooses entry aIndex with clicks and confirms.
    void choose(int aIndex)
    {
        // The radio buttons are named by position: 0 is the organiser, 1 a new person, 2 a new
        // firm. The lookup goes through the object name, so the names have to keep following the
        // order of the entries.
        auto *radio =
            view->changeFrame->findChild<QRadioButton *>(QStringLiteral("TypeRadio%1").arg(aIndex));
        // A failing QVERIFY returns from choose() only. The calling test runs on, so its own
        // checks after the call still matter.
        QVERIFY(radio);
        radio->click();
        // A click on a disabled button does nothing, so without this check a chooser that ignored
        // the radio button would only show up later as an unchanged contact.
        QVERIFY(view->changeFrame->BtnSelected->isEnabled());
        view->changeFrame->BtnSelected->click();
    }

    QWidget window;
    TKOBUFMXFrameObjContexts *view = nullptr;
};

// An account panel in a plain view bound to the entries module of the show.
struct TAccountFixture : TShowFixture
{
    TAccountFixture()
    {
        // The module is bound before the panel is built inside the view. The panel reaches the
        // handler through the view it sits in; one that sits in no view sends no request.
        frame.SetModule(module(QStringLiteral("Nennungen")));
        panel = new TKOBUFMXFrameAccount(frame.PanelData);
        panel->SetAccount(&account);
        // Loads the still empty account, so each test starts with empty edits and fills them
        // itself.
        panel->Account2Edits();
    }

    TKOBUFMXFrame frame;
    THvkJSONAccountData account;
    TKOBUFMXFrameAccount *panel = nullptr;
};

// Keeps the popups only, in the order they opened. A test that also compares the total number of
// messages can thereby notice a message that came up as an ordinary dialog.
QStringList popups(const TKOBURecordingDialogs &aDialogs)
{
    QStringList texts;
    for (const auto &m : aDialogs.messages) {
        if (m.popup)
            texts << m.text;
    }
    return texts;
}

} // namespace

// Lets QtTest carry the set of contexts in a data column and fetch it again. The macro has to
// stand outside any namespace and before the first use of the type as a metatype.
Q_DECLARE_METATYPE(TKOBUContextTypes)

class TestContactViews : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the first test, so the registration is done before any
    // fixture opens a show.
    void initTestCase() { RegisterContactModels(); }

    // ---- detail panels ----------------------------------------------------------------

    void panelsFillAndWriteBack()
    {
        // The panel is bound to this object by pointer and does not follow it: values move only
        // when Adress2Edits or Edits2Address is called.
        THvkJSONAddressData address;
        address.Strasse = QStringLiteral("Reitweg 1");
        address.PLZ = QStringLiteral("12345");
        address.Ort = QStringLiteral("Beispielstadt");
        TKOBUFMXFrameAddress panel;
        panel.Adress2Edits(); // no object: nothing happens
        panel.SetAddress(&address);
        panel.Adress2Edits();
        QCOMPARE(panel.EditOrt->text(), QStringLiteral("Beispielstadt"));
        // Only the street is edited. The postcode check after writing back shows that an untouched
        // field returns with the value it was loaded with.
        panel.EditStrasse->setText(QStringLiteral("Am Platz 2"));
        panel.Edits2Address();
        QCOMPARE(address.Strasse, QStringLiteral("Am Platz 2"));
        QCOMPARE(address.PLZ, QStringLiteral("12345"));

        // An object that dies leaves the panel without one.
        auto telefon = std::make_unique<THvkJSONTelefonData>();
        TKOBUFMXFrameTelefon tel;
        tel.SetTelefon(telefon.get());
        // Deletes the object while the panel is still bound to it. The panel has to notice this
        // itself, since nobody calls SetTelefon again.
        telefon.reset();
        QCOMPARE(tel.Telefon(), nullptr);
        // With the object gone, neither direction may do anything: writing must not touch freed
        // memory, and loading must not clear the typed number.
        tel.EditNumber->setText(QStringLiteral("040 1"));
        tel.Edits2Telefon();
        tel.Telefon2Edits();
        QCOMPARE(tel.EditNumber->text(), QStringLiteral("040 1"));

        // Layout as designed: labels 12 px at x 15, street and postcode at x 130.
        const auto *label = panel.findChild<QLabel *>(QStringLiteral("LabelStrasse"));
        QVERIFY(label);
        QCOMPARE(label->x(), 15);
        QCOMPARE(label->font().pixelSize(), 12);
        QCOMPARE(panel.EditStrasse->geometry().topLeft(), QPoint(130, 10));
        QCOMPARE(panel.EditPLZ->geometry().topLeft(), QPoint(130, 50));
        // QRect::right() is x + width - 1, hence the + 1 before the gap of 10. A postcode 100 wide
        // at x 130 has right() 229, so the town would start at 240.
        QCOMPARE(panel.EditOrt->x(), panel.EditPLZ->geometry().right() + 1 + 10);
        // Postcode, gap and town together are as wide as the street, which lines up the right
        // edges of both rows.
        QCOMPARE(panel.EditOrt->width(), panel.EditStrasse->width() - panel.EditPLZ->width() - 10);
        TKOBUFMXFrameEMail mail;
        QCOMPARE(mail.NeOnInfoEMail->font().pixelSize(), 16);
    }

    void captions_data()
    {
        // An open header shows the title alone. A closed one adds a summary of the edits, so the
        // user can read the values without opening the panel.
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("closed");
        QTest::newRow("address") << "address"
                                 << "Adresse"
                                 << "Adresse: Str 1, 12345 Ort";
        QTest::newRow("phone") << "phone"
                               << "Telefon"
                               << "Telefon: 040 1 / 0170 2";
        QTest::newRow("e-mail") << "e-mail"
                                << "E-Mail"
                                << "E-Mail: a@b.de";
        QTest::newRow("account") << "account"
                                 << "Bankverbindung"
                                 << "Bankverbindung: IBAN DE1 (Bank A)";
        QTest::newRow("fax") << "fax"
                             << "Fax-Nummer"
                             << "Fax-Nummer: 040 3";
        QTest::newRow("web") << "web"
                             << "WWW"
                             << "WWW: www.x.de";
    }

    void captions()
    {
        QFETCH(QString, panel);
        QFETCH(QString, open);
        QFETCH(QString, closed);
        // The panels have no parent, so this pointer owns them. No data object is bound either:
        // the summary in the header comes from the edits, not from a model.
        std::unique_ptr<TKOBUFMXContextPanel> p;
        if (panel == QLatin1String("address")) {
            auto *a = new TKOBUFMXFrameAddress;
            a->EditStrasse->setText(QStringLiteral("Str 1"));
            a->EditPLZ->setText(QStringLiteral("12345"));
            a->EditOrt->setText(QStringLiteral("Ort"));
            p.reset(a);
        } else if (panel == QLatin1String("phone")) {
            auto *t = new TKOBUFMXFrameTelefon;
            t->EditNumber->setText(QStringLiteral("040 1"));
            t->EditMobile->setText(QStringLiteral("0170 2"));
            p.reset(t);
        } else if (panel == QLatin1String("e-mail")) {
            auto *e = new TKOBUFMXFrameEMail;
            e->EditEMail->setText(QStringLiteral("a@b.de"));
            p.reset(e);
        } else if (panel == QLatin1String("account")) {
            auto *a = new TKOBUFMXFrameAccount;
            a->EditIBAN->setText(QStringLiteral("DE1"));
            a->EditBank->setText(QStringLiteral("Bank A"));
            p.reset(a);
        } else if (panel == QLatin1String("fax")) {
            auto *f = new TKOBUFMXFrameFax;
            f->EditFax->setText(QStringLiteral("040 3"));
            p.reset(f);
        } else {
            // Any name not matched above ends here, so a new data row needs its own branch or it
            // would silently test the web panel.
            auto *w = new TKOBUFMXFrameWeb;
            w->EditWWW->setText(QStringLiteral("www.x.de"));
            p.reset(w);
        }
        QCOMPARE(p->Expander->Text(), open);
        // Taken before the panel is closed, to show at the end that opening it again restores
        // exactly this height.
        const int openHeight = p->height();
        QTest::mouseClick(p->Expander->Header, Qt::LeftButton);
        QVERIFY(!p->Expander->IsExpanded());
        QCOMPARE(p->Expander->Text(), closed);
        // The panel follows the expander's height.
        QCOMPARE(p->height(), p->Expander->height());
        QVERIFY(p->height() < openHeight);
        QTest::mouseClick(p->Expander->Header, Qt::LeftButton);
        QCOMPARE(p->Expander->Text(), open);
        QCOMPARE(p->height(), openHeight);
    }

    void titles()
    {
        TKOBUFMXFrameAddress address;
        address.SetTitle(QStringLiteral("Veranstaltungsort"));
        QCOMPARE(address.Expander->Text(), QStringLiteral("Veranstaltungsort"));
        TKOBUFMXFrameAccount account;
        account.SetTitle(QStringLiteral("Konto für NeOn"));
        // The edits are empty and the fixed parts of the summary remain, which gives two blanks
        // after "IBAN" (one on each side of the missing number) and an empty pair of brackets.
        account.Expander->SetExpanded(false);
        QCOMPARE(account.Expander->Text(), QStringLiteral("Konto für NeOn: IBAN  ()"));
    }

    void postcode_data()
    {
        // "kept" is the text after the exit rule and "message" whether it complained. Characters
        // that do not belong are removed with a message, while a leading minus and surrounding
        // blanks pass and stay in the text.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("message");
        QTest::newRow("a letter") << "12a45"
                                  << "1245" << true;
        QTest::newRow("a dash inside") << "12-45"
                                       << "1245" << true;
        QTest::newRow("led by a minus") << "-5"
                                        << "-5" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
        QTest::newRow("blanks around") << " 12345 "
                                       << " 12345 " << false;
    }

    void postcode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, message);
        TKOBURecordingDialogs::Guard dialogs;
        TKOBUFMXFrameAddress panel;
        // setText moves no focus, so the exit rule does not run by itself and is called directly.
        // throughRealEvents covers the way through the Tab key.
        panel.EditPLZ->setText(typed);
        panel.EditPLZExit();
        QCOMPARE(panel.EditPLZ->text(), kept);
        QCOMPARE(dialogs->texts(), message ? QStringList{kPostcode} : QStringList{});
        if (message)
            QCOMPARE(dialogs->messages[0].caption, QStringLiteral("ACHTUNG"));
    }

    void capitalsInIBANAndBIC()
    {
        // The text is entered key by key, as a user would. The bank name is typed as a
        // counter-check: it has to keep its small letters, so the conversion belongs to the two
        // code fields and not to the whole panel.
        TKOBUFMXFrameAccount panel;
        QTest::keyClicks(panel.EditIBAN, QStringLiteral("de77x"));
        QCOMPARE(panel.EditIBAN->text(), QStringLiteral("DE77X"));
        QTest::keyClicks(panel.EditBIC, QStringLiteral("demo"));
        QCOMPARE(panel.EditBIC->text(), QStringLiteral("DEMO"));
        QTest::keyClicks(panel.EditBank, QStringLiteral("bank"));
        QCOMPARE(panel.EditBank->text(), QStringLiteral("bank"));
    }

    void ibanCheck_data()
    {
        // The "found" columns are what the handler answers, the "typed" ones what stands in the
        // edits before the check, and "bic" and "bank" what stands there afterwards. With
        // "answered" false the handler gets no answer for the IBAN.
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("foundBic");
        QTest::addColumn<QString>("foundBank");
        QTest::addColumn<QString>("typedBic");
        QTest::addColumn<QString>("typedBank");
        QTest::addColumn<QList<int>>("answers"); // the popups' outcomes in order
        QTest::addColumn<QString>("marks");      // "tick", "error" or ""
        QTest::addColumn<QString>("bic");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QStringList>("shown");

        const QString demoBic = QStringLiteral("DEMODEBBXXX");
        const QString demoBank = QStringLiteral("Demobank Berlin");
        // A typed BIC that differs is replaced without a question; the popup only states it. The
        // bank names are equal, so no second popup follows.
        QTest::newRow("found, other BIC typed")
            << true << "" << demoBic << demoBank << "OLDBIC" << demoBank << QList<int>{} << "tick"
            << demoBic << demoBank << QStringList{kBICReplaced};
        // An empty field counts as no earlier entry, not as a deviation, so it is filled without a
        // popup.
        QTest::newRow("found, BIC and bank empty: filled silently")
            << true << "" << demoBic << demoBank << ""
            << "" << QList<int>{} << "tick" << demoBic << demoBank << QStringList{};
        // For the bank the user is asked. Of the four outcomes in this and the next three rows
        // only mrYes, the OK button, replaces the name; a click on the text, the timer and
        // cancelling all keep "Meine Bank".
        QTest::newRow("other bank, OK button")
            << true << "" << demoBic << demoBank << demoBic << "Meine Bank" << QList<int>{mrYes}
            << "tick" << demoBic << demoBank << QStringList{kBankQuestion};
        QTest::newRow("other bank, click on the text")
            << true << "" << demoBic << demoBank << demoBic << "Meine Bank" << QList<int>{mrOk}
            << "tick" << demoBic << "Meine Bank" << QStringList{kBankQuestion};
        QTest::newRow("other bank, timer")
            << true << "" << demoBic << demoBank << demoBic << "Meine Bank" << QList<int>{mrNone}
            << "tick" << demoBic << "Meine Bank" << QStringList{kBankQuestion};
        QTest::newRow("other bank, Abbrechen")
            << true << "" << demoBic << demoBank << demoBic << "Meine Bank" << QList<int>{mrCancel}
            << "tick" << demoBic << "Meine Bank" << QStringList{kBankQuestion};
        // The result "LAND" is not a complaint: the IBAN gets its tick, but there are no bank data
        // to fill in, so both typed entries stay and a popup asks the user to check them.
        QTest::newRow("LAND") << true << "LAND"
                              << ""
                              << ""
                              << "MYBIC"
                              << "Meine Bank" << QList<int>{} << "tick"
                              << "MYBIC"
                              << "Meine Bank" << QStringList{kLand};
        // Any other text as result is a complaint. It is shown word for word, sets the error mark
        // and leaves the entries alone.
        QTest::newRow("complaint")
            << true << "Die Prüfsumme der IBAN ist falsch."
            << ""
            << ""
            << "MYBIC"
            << "Meine Bank" << QList<int>{} << "error"
            << "MYBIC"
            << "Meine Bank" << QStringList{QStringLiteral("Die Prüfsumme der IBAN ist falsch.")};
        // No answer says nothing about the IBAN, so neither mark appears and only the popup tells
        // that it was not checked.
        QTest::newRow("unanswered") << false << ""
                                    << ""
                                    << ""
                                    << "MYBIC"
                                    << "Meine Bank" << QList<int>{} << ""
                                    << "MYBIC"
                                    << "Meine Bank" << QStringList{kNotChecked};
        // BIC and bank are handled separately: the missing BIC must not wipe out the typed one,
        // while the bank that was found still fills its empty field.
        QTest::newRow("found BIC empty: the typed one kept")
            << true << ""
            << "" << demoBank << "MYBIC"
            << "" << QList<int>{} << "tick"
            << "MYBIC" << demoBank << QStringList{};
        QTest::newRow("nothing found: nothing replaced") << true << ""
                                                         << ""
                                                         << ""
                                                         << "MYBIC"
                                                         << "Meine Bank" << QList<int>{} << "tick"
                                                         << "MYBIC"
                                                         << "Meine Bank" << QStringList{};
    }

    void ibanCheck()
    {
        QFETCH(bool, answered);
        QFETCH(QString, result);
        QFETCH(QString, foundBic);
        QFETCH(QString, foundBank);
        QFETCH(QString, typedBic);
        QFETCH(QString, typedBank);
        QFETCH(QList<int>, answers);
        QFETCH(QString, marks);
        QFETCH(QString, bic);
        QFETCH(QString, bank);
        QFETCH(QStringList, shown);
        TAccountFixture f;
        if (answered)
            f.handler->AnswerIBAN(kIBAN, {true, result, foundBic, foundBank});
        f.panel->EditIBAN->setText(kIBAN);
        f.panel->EditBIC->setText(typedBic);
        f.panel->EditBank->setText(typedBank);
        // Queued before the exit rule runs, because the recorder answers each popup during the
        // call. Rows with an empty list open statements only, or no popup at all.
        f.dialogs->popupAnswers.append(answers);
        // The BIC is replaced only after its popup has closed.
        QString bicWhilePopup;
        // Runs while a popup counts as open and captures locals by reference, so it may only be
        // called before this test returns. The row with the replaced BIC should see "OLDBIC" here
        // and "DEMODEBBXXX" after the call.
        f.dialogs->onPopup = [&] {
            bicWhilePopup = f.panel->EditBIC->text();
        };
        f.panel->EditIBANExit();
        // Exactly one request is expected, whatever popups follow it.
        QCOMPARE(f.handler->Texts(QStringLiteral("IBAN")), QStringList{"IBAN " + kIBAN});
        QCOMPARE(popups(*f.dialogs), shown);
        // Together with the line above this shows that every message was a popup: an ordinary
        // dialog would raise the count but not appear in popups().
        QCOMPARE(f.dialogs->messages.size(), shown.size());
        if (shown.contains(kBICReplaced))
            QCOMPARE(bicWhilePopup, typedBic);
        for (const auto &m : f.dialogs->messages) {
            // The popups are placed at the error image even when the check ends with a tick. A
            // width above 10 shows that the text was measured, because 10 is the fixed part added
            // to it.
            QCOMPARE(m.anchor, QStringLiteral("ImageIBANError"));
            QVERIFY(m.width > 10);
            QCOMPARE(m.withCancel, m.text == kBankQuestion);
        }
        // Both images are checked in each row, so a row with empty marks requires both to be
        // hidden.
        QCOMPARE(f.panel->ImageIBANOk->isHidden(), marks != QLatin1String("tick"));
        QCOMPARE(f.panel->ImageIBANError->isHidden(), marks != QLatin1String("error"));
        QCOMPARE(f.panel->EditBIC->text(), bic);
        QCOMPARE(f.panel->EditBank->text(), bank);
        // The label keeps the text of the last popup after it has closed.
        if (!shown.isEmpty())
            QCOMPARE(f.panel->LblError->text(), shown.last());
    }

    void ibanCheckNeedsAnIBANAndAView()
    {
        TAccountFixture f;
        // An empty field is skipped without a request, so a user can tab through the account panel
        // without being bothered.
        f.panel->EditIBANExit(); // empty
        TKOBUFMXFrameAccount alone;
        alone.EditIBAN->setText(kIBAN);
        alone.EditIBANExit(); // in no view: no handler
        // Both cases are checked at once: no request reached the handler, and no popup claimed
        // that the check had failed.
        QCOMPARE(f.handler->Texts(QStringLiteral("IBAN")), QStringList{});
        QVERIFY(f.dialogs->messages.isEmpty());
    }

    void bicCheck_data()
    {
        // An unanswered BIC check stays silent, unlike the one for the IBAN: no mark and no popup.
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("complaint");
        QTest::addColumn<QString>("marks");
        QTest::newRow("complaint") << true << "BIC unbekannt"
                                   << "error";
        QTest::newRow("valid") << true << ""
                               << "tick";
        QTest::newRow("unanswered") << false << ""
                                    << "";
    }

    void bicCheck()
    {
        QFETCH(bool, answered);
        QFETCH(QString, complaint);
        QFETCH(QString, marks);
        TAccountFixture f;
        if (answered)
            f.handler->AnswerBIC(QStringLiteral("DEMODEBBXXX"), {true, complaint});
        // Marks of an earlier check do not stay.
        f.panel->ImageBICOk->setVisible(true);
        f.panel->ImageBICError->setVisible(true);
        f.panel->EditBIC->setText(QStringLiteral("DEMODEBBXXX"));
        f.panel->EditBICExit();
        QCOMPARE(f.handler->Texts(QStringLiteral("BIC")), QStringList{"BIC DEMODEBBXXX"});
        QCOMPARE(f.panel->ImageBICOk->isHidden(), marks != QLatin1String("tick"));
        QCOMPARE(f.panel->ImageBICError->isHidden(), marks != QLatin1String("error"));
        // Only a complaint opens a popup; a valid or unanswered BIC expects an empty list.
        QCOMPARE(popups(*f.dialogs),
                 marks == QLatin1String("error") ? QStringList{complaint} : QStringList{});
        if (marks == QLatin1String("error")) {
            QCOMPARE(f.dialogs->messages[0].anchor, QStringLiteral("ImageBICError"));
            // Without the screen factor: the text's width plus 10.
            QCOMPARE(f.dialogs->messages[0].width, f.panel->LblError->sizeHint().width() + 10);
        }
    }

    // A popup opened by an exit rule takes the focus from the window: that is no exit of
    // the control the user moved to, and the rule does not run again.
    void popupRunsNoOtherExitRule()
    {
        // Uses real focus changes between two panels in one view. Each rule leaves a trace when it
        // runs, a logged request or a message, so an extra run cannot go unnoticed.
        TShowFixture f;
        TKOBUFMXFrame frame;
        frame.SetModule(f.module(QStringLiteral("Nennungen")));
        frame.resize(900, 600);
        auto *address = new TKOBUFMXFrameAddress(frame.PanelData);
        auto *account = new TKOBUFMXFrameAccount(frame.PanelData);
        // Placed apart, so that the later mouse click reaches the postcode and not a panel lying
        // above it.
        address->move(0, 0);
        account->move(0, 150);
        frame.show();
        // Focus events reach a window's controls only while it is active, so nothing below works
        // before this wait has succeeded.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Both answers lead to a popup, and so to a loss of focus right in the middle of an exit
        // rule.
        f.handler->AnswerIBAN(kIBAN, {true, QStringLiteral("LAND"), {}, {}});
        f.handler->AnswerBIC(QStringLiteral("X"), {true, QStringLiteral("BIC unbekannt")});
        // An invalid postcode is left in place on purpose: if its rule ran by mistake, the text
        // would lose its letter and a further message would be recorded.
        address->EditPLZ->setText(QStringLiteral("12a"));
        account->EditBIC->setText(QStringLiteral("X"));
        // While "open", the popup is a real modal window.
        f.dialogs->onPopup = [&] {
            // exec() runs its own event loop and takes the activation from the frame. The timer
            // closes the dialog after 50 ms; without it the test would hang here.
            QDialog popup(&frame);
            QTimer::singleShot(50, &popup, &QDialog::accept);
            popup.exec();
        };
        account->EditIBAN->setText(kIBAN);
        account->EditIBAN->setFocus(Qt::OtherFocusReason);
        // Tab from the IBAN to the BIC: only the IBAN rule.
        QTest::keyClick(account->EditIBAN, Qt::Key_Tab);
        // The test platform does not give the window back its activation by itself.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // The focus comes back through events after the activation, so the check is repeated until
        // it holds or times out.
        QTRY_VERIFY(account->EditBIC->hasFocus());
        QCOMPARE(f.handler->Texts(QStringLiteral("IBAN")), QStringList{"IBAN " + kIBAN});
        QCOMPARE(f.handler->Texts(QStringLiteral("BIC")), QStringList{});
        QCOMPARE(f.dialogs->texts(), QStringList{kLand});

        // A click from the BIC into the postcode: only the BIC rule.
        QTest::mouseClick(address->EditPLZ, Qt::LeftButton);
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTRY_VERIFY(address->EditPLZ->hasFocus());
        QCOMPARE(f.handler->Texts(QStringLiteral("BIC")), QStringList{"BIC X"});
        QCOMPARE(f.handler->Texts(QStringLiteral("IBAN")), QStringList{"IBAN " + kIBAN});
        QCOMPARE(f.dialogs->texts(), (QStringList{kLand, QStringLiteral("BIC unbekannt")}));
        // The unchanged "12a" shows that the postcode rule did not run, although its field
        // received the focus while the BIC popup took it away.
        QCOMPARE(address->EditPLZ->text(), QStringLiteral("12a"));
    }

    void realPopup()
    {
        // Works with the dialog class itself instead of the recorder, to check its layout and its
        // results.
        QWidget owner;
        owner.resize(400, 300);
        auto *anchor = new QLabel(QStringLiteral("x"), &owner);
        anchor->setGeometry(100, 100, 20, 20);
        owner.show();
        TKOBUPopupDlg dlg(&owner);
        dlg.Prepare(QStringLiteral("Eine Frage?"), true, anchor, 300);
        // In milliseconds: without any action the popup closes itself after ten seconds.
        QCOMPARE(dlg.Timer1->interval(), 10000);
        QVERIFY(!dlg.ButtonCancel->isHidden());
        QCOMPARE(dlg.LblError->font().pixelSize(), 16);
        QVERIFY(dlg.LblError->font().bold());
        QCOMPARE(dlg.width(), 300);
        // The height follows the text: with a label 20 high and a button 25 high it is 20 + 30 +
        // 25 + 20 = 95.
        QCOMPARE(dlg.height(),
                 dlg.LblError->sizeHint().height() + 30 + dlg.ButtonOK->sizeHint().height() + 20);
        // The popup starts at the anchor's right edge. Here the anchor lies at x 100 and is 20
        // wide, so that is 120 px from the owner's left edge, in screen coordinates.
        QCOMPARE(dlg.pos().x(), anchor->mapToGlobal(QPoint(anchor->width(), 0)).x());

        // Each way of closing gives its own result.
        const QList<std::pair<std::function<void()>, int>> ways{
            {[&] { dlg.ButtonOK->click(); }, mrYes},
            {[&] { dlg.ButtonCancel->click(); }, mrCancel},
            {[&] { QTest::mouseClick(dlg.LblError, Qt::LeftButton); }, mrOk},
            {[&] { dlg.Timer1->setInterval(20); }, mrNone}};
        // exec() blocks, so each way of closing is queued first and then runs inside the dialog's
        // own loop. The timer case shortens the interval to 20 ms and therefore stays last, so
        // that the early timeout cannot close the dialog in one of the other cases.
        for (const auto &[close, result] : ways) {
            QTimer::singleShot(0, &dlg, close);
            QCOMPARE(dlg.exec(), result);
            // A timer still running after the dialog has closed could fire into the next exec()
            // and end it with the wrong result.
            QVERIFY(!dlg.Timer1->isActive());
        }
        // A statement has no "Abbrechen".
        dlg.Prepare(QStringLiteral("Gut."), false, anchor, 0);
        QVERIFY(dlg.ButtonCancel->isHidden());
    }

    // ---- the view: kind chooser ---------------------------------------------------------

    void freshContactShowsTheChooser()
    {
        TViewFixture f(QStringLiteral("Nennungen"));
        QVERIFY(f.contact());
        // Compares the exact class. A qobject_cast would also accept a person or a firm, and the
        // point here is that no kind has been chosen yet.
        QCOMPARE(f.contact()->metaObject(), &TKOBUModelWithContexts::staticMetaObject);
        QCOMPARE(f.view->ObjFrame, nullptr);
        QVERIFY(f.view->changeFrame);
        QVERIFY(!f.view->changeFrame->isHidden());
        // The order of these entries is also the meaning of the index passed to choose(), so a new
        // entry in front would shift every test that uses it.
        QCOMPARE(f.view->changeFrame->Items(),
                 (QStringList{QStringLiteral(" Veranstalter: ") + kOrganiser,
                              QStringLiteral("  neue Person"), QStringLiteral("  neue Firma")}));
        QVERIFY(f.view->changeFrame->BtnBack->isHidden());
        QVERIFY(!f.view->changeFrame->BtnSelected->isEnabled());
        QCOMPARE(f.shownPanels(), QStringLiteral("000000"));
        f.view->changeFrame->findChild<QRadioButton *>(QStringLiteral("TypeRadio2"))->click();
        QVERIFY(f.view->changeFrame->BtnSelected->isEnabled());

        // Saving while choosing writes nothing and leaves the chooser on screen.
        f.view->Frame2Model();
        QVERIFY(!f.view->changeFrame->isHidden());
        QCOMPARE(f.contact()->metaObject(), &TKOBUModelWithContexts::staticMetaObject);
    }

    void newPersonForTheEntries()
    {
        TViewFixture f(QStringLiteral("Nennungen"));
        // A QPointer turns null when its object dies, which lets the test prove further down that
        // the replaced contact is still alive when the kind change returns.
        QPointer<TKOBUModelWithContexts> old = f.show()->Nennung();
        old->Adresse()->Strasse = QStringLiteral("Alter Weg 1");
        // Copied before the change, because the new contact must take over this set from the one
        // it replaces.
        const TKOBUContextTypes contexts = old->ContextsToShow();
        f.choose(1);
        auto *person = qobject_cast<THvkJSONPerson *>(f.show()->Nennung());
        QVERIFY(person);
        QVERIFY(person != old);
        QCOMPARE(f.contact(), person);
        QCOMPARE(person->MasterModel(), f.show());
        QVERIFY(!f.show()->Submodels().contains(old.data()));
        QCOMPARE(person->ContextsToShow(), contexts);
        QCOMPARE(person->Adresse()->Strasse, QString()); // nothing copied
        QVERIFY(qobject_cast<TKOBUFMXObjFramePerson *>(f.view->ObjFrame));
        QVERIFY(f.view->changeFrame->isHidden());
        // Every panel but the account, the fourth digit, is shown.
        QCOMPARE(f.shownPanels(), QStringLiteral("111011"));
        QCOMPARE(f.view->FrameAddress->EditStrasse->text(), QString());
        QVERIFY(!f.view->findChild<TKOBUFMXObjFramePerson *>()->BtnChangeType->isHidden());

        // The replaced contact is freed after the kind change returned, even at once
        // (as a show that frees what its setter replaces would): nothing points into it.
        QVERIFY(old);
        // Deleting it by hand is allowed even if a deferred deletion is pending, as Qt drops the
        // posted events of a destroyed object. Any pointer the view still held would now dangle,
        // and the load and save steps below would run into it.
        delete old.data();
        f.view->FrameAddress->EditStrasse->setText(QStringLiteral("Neuer Weg 2"));
        f.view->Frame2Model();
        QCOMPARE(person->Adresse()->Strasse, QStringLiteral("Neuer Weg 2"));
        // No event loop runs between these lines, so deferred deletions are carried out
        // explicitly. Loading and saving once more then shows that the view needs none of the
        // objects that were freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.view->Model2Frame();
        f.view->Frame2Model();
        QCOMPARE(f.view->FrameAddress->EditStrasse->text(), QStringLiteral("Neuer Weg 2"));
        QVERIFY(f.show()->GetAsJSONText().contains(QStringLiteral("\"VPERSON\"")));
    }

    void organiser_data()
    {
        // The organiser's type is compared without regard to case and surrounding blanks. The
        // expected code cannot be formed by putting a letter in front of it, as the FNRC row
        // shows.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typ"); // the type code of the new contact
        QTest::newRow("VEREIN") << "VEREIN"
                                << "VVEREIN";
        QTest::newRow("Verein with blanks") << " Verein "
                                            << "VVEREIN";
        QTest::newRow("FNRC") << "FNRC"
                              << "FNHRC";
    }

    void organiser()
    {
        QFETCH(QString, type);
        QFETCH(QString, typ);
        // The lambda captures the fetched type by reference, which is fine because the fixture
        // runs it only inside its constructor.
        TViewFixture f(QStringLiteral("Rechnung"),
                       [&](THvkKobuTournamentData *T) { T->VeranstalterType = type; });
        f.choose(0);
        TKOBUModelWithContexts *organiser = f.show()->Rechnung();
        QCOMPARE(organiser->Typ(), typ);
        QCOMPARE(f.contact(), organiser);
        auto *part = qobject_cast<TKOBUFMXObjFrameData *>(f.view->ObjFrame);
        QVERIFY(part);
        QCOMPARE(part->EditName->text(), kOrganiser);
        // The organiser's name comes from the show, so it is not to be typed here, and saving must
        // still leave it in the contact.
        QVERIFY(part->EditName->isReadOnly());
        f.view->Frame2Model();
        QCOMPARE(organiser->GetName(), kOrganiser);
        QCOMPARE(f.shownPanels(), QStringLiteral("101000"));

        // A firm's name is its own.
        f.view->ChangeType();
        f.choose(2);
        // Fetched again because the chosen kind gets its own part; the earlier pointer must not be
        // used after the change.
        part = qobject_cast<TKOBUFMXObjFrameData *>(f.view->ObjFrame);
        QVERIFY(part);
        QVERIFY(qobject_cast<THvkJSONFirma *>(f.show()->Rechnung()));
        QVERIFY(!part->EditName->isReadOnly());
        QCOMPARE(part->EditName->text(), QString());
    }

    void unknownOrganiserType()
    {
        TViewFixture f(QStringLiteral("Rechnung"), [](THvkKobuTournamentData *T) {
            T->VeranstalterType = QStringLiteral("GmbH");
        });
        // Remembered to show that a refused choice replaces nothing, neither in the show nor in
        // the view.
        TKOBUModelWithContexts *before = f.show()->Rechnung();
        f.choose(0);
        QCOMPARE(f.dialogs->texts(), QStringList{QStringLiteral("Veranstalter-Typ unbekannt")});
        QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Fehler..."));
        QCOMPARE(f.show()->Rechnung(), before);
        QCOMPARE(f.contact(), before);
        // After the error the chooser stays and no object part exists, so the user can go on by
        // picking another entry.
        QVERIFY(!f.view->changeFrame->isHidden());
        QCOMPARE(f.view->ObjFrame, nullptr);
        // The way on is still open.
        f.choose(1);
        QVERIFY(qobject_cast<THvkJSONPerson *>(f.show()->Rechnung()));
    }

    void changeTypeAndBack()
    {
        // The contact is already a person when the view loads, so the view opens with the person
        // part instead of the chooser.
        TViewFixture f(QStringLiteral("Rechnung"), [](THvkKobuTournamentData *T) {
            T->SetRechnung(std::make_unique<THvkJSONPerson>(T));
        });
        auto *part = qobject_cast<TKOBUFMXObjFramePerson *>(f.view->ObjFrame);
        QVERIFY(part);
        // Set in the edits only. No Frame2Model is called before the click, so the values can
        // reach the contact only through the change button itself.
        part->VE_Firstname->setText(QStringLiteral("Anna"));
        f.view->FrameAddress->EditOrt->setText(QStringLiteral("Musterdorf"));
        part->BtnChangeType->click();
        // What was typed is in the contact before the kinds are offered.
        auto *person = qobject_cast<THvkJSONPerson *>(f.contact());
        QCOMPARE(person->FirstName(), QStringLiteral("Anna"));
        QCOMPARE(person->Adresse()->Ort, QStringLiteral("Musterdorf"));
        QVERIFY(!f.view->changeFrame->isHidden());
        QVERIFY(!f.view->changeFrame->BtnBack->isHidden());
        QVERIFY(part->isHidden());
        QCOMPARE(f.shownPanels(), QStringLiteral("000000"));
        // Saving while the chooser covers an existing contact must not close it.
        f.view->Frame2Model();
        QVERIFY(!f.view->changeFrame->isHidden());

        // Going back shows the same part with the same contact again. Nothing is rebuilt, which is
        // why the pointers taken above can still be compared.
        f.view->changeFrame->BtnBack->click();
        QVERIFY(f.view->changeFrame->isHidden());
        QVERIFY(!part->isHidden());
        QCOMPARE(f.shownPanels(), QStringLiteral("101000"));
        QCOMPARE(f.contact(), person);

        // The same kind again keeps the contact.
        f.view->ChangeType();
        f.choose(1);
        QCOMPARE(f.contact(), person);
        // The same pointer is expected, not an equal person: a new object would have lost what was
        // typed before.
        QCOMPARE(f.show()->Rechnung(), person);
    }

    // ---- the view: person part ---------------------------------------------------------

    void lockedPerson()
    {
        // Both numbers are set before the view loads. Without them the same contact comes up
        // unlocked, as unlockedPersonEditsItsNumber shows.
        TViewFixture f(QStringLiteral("NeOn Verwalter"), [](THvkKobuTournamentData *T) {
            T->NeOnAP()->SetHvID(12345);
            T->NeOnAP()->SetPartnerID(4711);
        });
        auto *part = qobject_cast<TKOBUFMXObjFramePerson *>(f.view->ObjFrame);
        QVERIFY(part);
        QVERIFY(part->Locked());
        QVERIFY(!part->KOBUDropDownAnrede->isEnabled());
        QVERIFY(part->VE_Firstname->isReadOnly());
        QVERIFY(part->VE_Lastname->isReadOnly());
        QVERIFY(part->EditPID->isReadOnly());
        QVERIFY(!part->BubbleLock->isHidden());
        QVERIFY(part->BtnUnLock->isEnabled());
        QCOMPARE(part->VE_Firstname->text(), QStringLiteral("Lena"));
        QCOMPARE(part->EditPID->text(), QStringLiteral("4711"));
        // The administrator keeps its kind and shows its hint beside the e-mail.
        QVERIFY(part->BtnChangeType->isHidden());
        // Only phone and e-mail are offered for this contact, since its set of contexts differs
        // from that of the other modules.
        QCOMPARE(f.shownPanels(), QStringLiteral("011000"));
        QCOMPARE(f.view->FrameEMail->NeOnInfoEMail->text(),
                 QStringLiteral("Nur Info an LV; NeOn verwendet nur die dort hinterlegte "
                                "EMail-Adresse."));

        // The hint has to be clicked before unlocking, because the button is hidden as soon as the
        // lock is gone. It gives the first of the two recorded messages.
        part->BubbleLock->click();
        part->BtnUnLock->click();
        QVERIFY(!part->Locked());
        QCOMPARE(part->EditPID->text(), QString());
        // Unlocking cuts the link in the model at once, without a Frame2Model; -1 is the value of
        // a person without a link.
        QCOMPARE(f.show()->NeOnAP()->HvID(), -1);
        QVERIFY(part->KOBUDropDownAnrede->isEnabled());
        QVERIFY(!part->VE_Firstname->isReadOnly());
        QVERIFY(!part->EditPID->isReadOnly());
        QVERIFY(part->BubbleLock->isHidden());
        QVERIFY(!part->RoundRect3->isHidden());
        QVERIFY(!part->BtnUnLock->isEnabled());
        part->RoundRect3->click();
        f.view->Frame2Model();
        // The partner number follows only when saving: the emptied edit is written back as 0.
        QCOMPARE(f.show()->NeOnAP()->PartnerID(), 0);
        QCOMPARE(f.dialogs->texts(),
                 (QStringList{
                     QStringLiteral("Die Daten der hier eingetragenen Person sind mit der "
                                    "angezeigten NeOn-Kennung verknüpft und die Namensfelder "
                                    "daher gesperrt.\r\nUm eine andere Person einzutragen, heben "
                                    "Sie bitte die Sperre auf."),
                     QStringLiteral("Tragen Sie hier bitte - soweit bekannt - die NeOn-Kennung "
                                    "der hier angegebenen Person ein.\r\n\r\nIhr Landesverband "
                                    "kann so die Person besser identifizieren und Verwechslungen "
                                    "vermeiden.")}));
        for (const auto &m : f.dialogs->messages)
            QCOMPARE(m.caption, QStringLiteral("Info"));
    }

    void unlockedPersonEditsItsNumber()
    {
        TViewFixture f(QStringLiteral("NeOn Verwalter"));
        auto *part = qobject_cast<TKOBUFMXObjFramePerson *>(f.view->ObjFrame);
        QVERIFY(part);
        QVERIFY(!part->Locked());
        QVERIFY(!part->EditPID->isReadOnly());
        QVERIFY(part->BubbleLock->isHidden());
        // The number is typed as text and has to arrive as the integer 815, together with the name
        // from the same save.
        part->EditPID->setText(QStringLiteral("815"));
        part->VE_Lastname->setText(QStringLiteral("Muster"));
        f.view->Frame2Model();
        QCOMPARE(f.show()->NeOnAP()->PartnerID(), 815);
        QCOMPARE(f.show()->NeOnAP()->LastName(), QStringLiteral("Muster"));
    }

    // ---- the view: panels --------------------------------------------------------------

    void panelsBySet_data()
    {
        using C = TKOBUContextType;
        // The digits of "shown" follow the layout order, not the order in the set: address and
        // bank are the first and fourth panels, which gives "100100".
        QTest::addColumn<TKOBUContextTypes>("set");
        QTest::addColumn<QString>("shown");
        QTest::newRow("all") << TKOBUContextTypes::All() << "111111";
        QTest::newRow("none") << TKOBUContextTypes{} << "000000";
        QTest::newRow("address and bank")
            << TKOBUContextTypes{C::vctAddress, C::vctBank} << "100100";
        QTest::newRow("phone, fax, web")
            << TKOBUContextTypes{C::vctTelefon, C::vctFax, C::vctWWW} << "010011";
        QTest::newRow("e-mail") << TKOBUContextTypes{C::vctEMail} << "001000";
    }

    void panelsBySet()
    {
        QFETCH(TKOBUContextTypes, set);
        QFETCH(QString, shown);
        // Every section gets its own value, so a panel bound to the wrong one would show up. The
        // account is set explicitly because a new firm has none.
        TViewFixture f(QStringLiteral("Rechnung"), [](THvkKobuTournamentData *T) {
            auto firm = std::make_unique<THvkJSONFirma>(T);
            firm->Adresse()->Strasse = QStringLiteral("Str 1");
            firm->Telefon()->Number = QStringLiteral("040 1");
            firm->EMAil()->EMail = QStringLiteral("a@b.de");
            firm->Fax()->FaxNumber = QStringLiteral("040 2");
            firm->Web()->WWW = QStringLiteral("www.x.de");
            auto account = std::make_unique<THvkJSONAccountData>();
            account->IBAN = QStringLiteral("DE1");
            firm->SetAccount(std::move(account));
            T->SetRechnung(std::move(firm));
        });
        TKOBUModelWithContexts *c = f.contact();
        c->SetContextsToShow(set);
        // The view was already loaded by the fixture with the earlier set, so it has to load again
        // before the new one takes effect.
        f.view->Model2Frame();
        QCOMPARE(f.shownPanels(), shown);
        // The order has to match shownPanels(), because the same index picks the edit, its digit
        // in shown and, further down, the value in the model.
        const QList<std::pair<QLineEdit *, QString>> edits{
            {f.view->FrameAddress->EditStrasse, QStringLiteral("Str 1")},
            {f.view->FrameTelefon->EditNumber, QStringLiteral("040 1")},
            {f.view->FrameEMail->EditEMail, QStringLiteral("a@b.de")},
            {f.view->FrameAccount->EditIBAN, QStringLiteral("DE1")},
            {f.view->FrameFax->EditFax, QStringLiteral("040 2")},
            {f.view->FrameWWW->EditWWW, QStringLiteral("www.x.de")}};
        for (int i = 0; i < edits.size(); ++i) {
            if (shown[i] == QLatin1Char('1'))
                QCOMPARE(edits[i].first->text(), edits[i].second);
            // Hidden edits are overwritten as well. If saving did not skip their panels, "neu"
            // would end up in sections the user never saw.
            edits[i].first->setText(QStringLiteral("neu"));
        }
        // Only what is shown is written back.
        f.view->Frame2Model();
        // Read after saving. Account() can be used without a test for null because the preparation
        // gave the firm an account.
        const QStringList values{c->Adresse()->Strasse, c->Telefon()->Number, c->EMAil()->EMail,
                                 c->Account()->IBAN,    c->Fax()->FaxNumber,  c->Web()->WWW};
        for (int i = 0; i < edits.size(); ++i)
            QCOMPARE(values[i],
                     shown[i] == QLatin1Char('1') ? QStringLiteral("neu") : edits[i].second);
    }

    void accountCreatedWhenTyped()
    {
        TViewFixture f(QStringLiteral("Rechnung"), [](THvkKobuTournamentData *T) {
            T->SetRechnung(std::make_unique<THvkJSONFirma>(T));
        });
        TKOBUModelWithContexts *c = f.contact();
        c->SetContextsToShow(TKOBUContextTypes::All());
        f.view->Model2Frame();
        // The account panel is shown but empty. Saving it must not create an account, or every
        // contact that was merely looked at would gain an empty one.
        f.view->Frame2Model();
        QCOMPARE(c->Account(), nullptr); // nothing typed, nothing made
        f.view->FrameAccount->EditIBAN->setText(QStringLiteral("DE1"));
        f.view->Frame2Model();
        QVERIFY(c->Account());
        QCOMPARE(c->Account()->IBAN, QStringLiteral("DE1"));
    }

    // One path as a user takes it: a postcode typed and left with Tab, then a kind chosen
    // with clicks.
    void throughRealEvents()
    {
        TViewFixture f(QStringLiteral("Nennungen"));
        // Real focus and mouse handling need a visible, active window, which the fixture alone
        // does not provide.
        f.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        auto *radio = f.view->changeFrame->findChild<QRadioButton *>(QStringLiteral("TypeRadio1"));
        // On the button's circle: a radio button takes clicks on its circle and text only.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        QVERIFY(f.view->changeFrame->BtnSelected->isEnabled());
        QTest::mouseClick(f.view->changeFrame->BtnSelected, Qt::LeftButton);
        QVERIFY(qobject_cast<THvkJSONPerson *>(f.show()->Nennung()));
        // Fetched after the kind was chosen, when the view has its new contact and the address
        // panel is shown.
        QLineEdit *plz = f.view->FrameAddress->EditPLZ;
        QTRY_VERIFY(plz->isVisible());
        QTest::mouseClick(plz, Qt::LeftButton);
        QTRY_VERIFY(plz->hasFocus());
        QTest::keyClicks(plz, QStringLiteral("12a45"));
        // Tab moves the focus away, and that alone starts the exit rule. It removes the letter
        // from "12a45" and records one message.
        QTest::keyClick(plz, Qt::Key_Tab);
        QCOMPARE(plz->text(), QStringLiteral("1245"));
        QCOMPARE(f.dialogs->texts(), QStringList{kPostcode});
        // The recorder opens no window, so the message does not disturb the Tab and the focus
        // still lands on the town.
        QVERIFY(f.view->FrameAddress->EditOrt->hasFocus());
        f.view->Frame2Model();
        QCOMPARE(f.show()->Nennung()->Adresse()->PLZ, QStringLiteral("1245"));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestContactViews)
#include "tst_contactviews.moc"
