/*
 * Fills in the contact views of an opened show in a real main window, saves, and compares what a
 * second login reads from the server. Both tests share one server and one database: the first
 * leaves saved contacts and a local copy behind, and the second meets that copy when it opens the
 * same show. The second also stops the server midway to see the bank check without an answer.
 * open() must come before select(), since the views' list items belong to the opened show.
 */
#include "HvkJSONObjects.h"
#include "KOBUE2EHarness.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleObjWContext.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameContextPanels.h"
#include "KOBUUIFMXFrameObjContexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

const QString kSommer = QStringLiteral("Sommerturnier Beispielstadt 2025");
const QString kOrganiser = QStringLiteral("Reit- und Fahrverein Beispielstadt e.V.");

// Chooses entry aIndex of the view's chooser with clicks and confirms.
bool choose(TKOBUFMXFrameObjContexts *aView, int aIndex)
{
    if (!aView->changeFrame || aView->changeFrame->isHidden())
        return false;
    auto *radio =
        aView->changeFrame->findChild<QRadioButton *>(QStringLiteral("TypeRadio%1").arg(aIndex));
    if (!radio)
        return false;
    // On the button's circle: a radio button takes clicks on its circle and text only.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    QTest::mouseClick(aView->changeFrame->BtnSelected, Qt::LeftButton);
    // True means that the clicks were sent; which view came up is for the caller to check in
    // ObjFrame.
    return true;
}

} // namespace

// The contact views in the main window against the real server program: the kind chosen,
// filled in and saved arrives in the server's version of the show; the bank checks ask
// the server.
class TestE2EContactViews : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

    // A client logged in as demo with show 4712 opened from the server and pushed.
    TKOBUModuleTournamentVersion *open(TKOBUE2EClient &c)
    {
        // login() returns no result, so a failed login shows here as a missing list item and gives
        // null.
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        if (!c.selectItem(kSommer))
            return nullptr;
        TKOBUModuleProject *p = c.project(4712);
        if (!p)
            return nullptr;
        // Set before the opening, as in the project view, so that a local copy left by an earlier
        // test is known.
        c.setChangedLocal(p);
        TKOBUModuleTournamentVersion *m = c.openOnWorker(p, false);
        if (m)
            c.push(m);
        return m;
    }

    TKOBUFMXFrameObjContexts *select(TKOBUE2EClient &c, const QString &aTitle)
    {
        if (!c.selectItem(aTitle))
            return nullptr;
        // Null also when the item opened a different kind of frame, so callers verify the pointer
        // before use.
        return qobject_cast<TKOBUFMXFrameObjContexts *>(c.dlg->ActiveFrame());
    }

private slots:
    void initTestCase()
    {
        RegisterContactModels();
        RouteModuleMessagesToDialogs();
        // Port 0 takes a free port; the fresh database means that the contacts start as the demo
        // data has them.
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void entriesAndBillingArriveOnTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        c.dlg->resize(1400, 900);
        c.dlg->show();
        QVERIFY(open(c));
        TKOBUFMXFrameObjContexts *view = select(c, QStringLiteral("Nennungen"));
        QVERIFY(view);
        QVERIFY(view->changeFrame && !view->changeFrame->isHidden());
        QCOMPARE(view->changeFrame->Items().value(0),
                 QStringLiteral(" Veranstalter: ") + kOrganiser);
        c.screenshot(QStringLiteral("01-nennungen-chooser"));

        QVERIFY(choose(view, 1));
        auto *person = qobject_cast<TKOBUFMXObjFramePerson *>(view->ObjFrame);
        QVERIFY(person);
        QTest::keyClicks(person->VE_Firstname, QStringLiteral("Hanna"));
        // keyClicks cannot type umlauts: those are set directly.
        person->VE_Lastname->setText(QStringLiteral("Größe"));
        view->FrameAddress->EditStrasse->setText(QStringLiteral("Turnierstraße 5"));
        QTest::keyClicks(view->FrameAddress->EditPLZ, QStringLiteral("12345"));
        QTest::keyClicks(view->FrameAddress->EditOrt, QStringLiteral("Beispielstadt"));
        QTest::keyClicks(view->FrameEMail->EditEMail, QStringLiteral("nennung@example.org"));
        c.screenshot(QStringLiteral("02-person-panels-open"));
        // Clicking a header closes its open panel. With the address closed, its header sums up the
        // fields: street, then ZIP and town.
        QTest::mouseClick(view->FrameTelefon->Expander->Header, Qt::LeftButton);
        QTest::mouseClick(view->FrameFax->Expander->Header, Qt::LeftButton);
        QTest::mouseClick(view->FrameAddress->Expander->Header, Qt::LeftButton);
        QCOMPARE(view->FrameAddress->Expander->Text(),
                 QStringLiteral("Adresse: Turnierstraße 5, 12345 Beispielstadt"));
        // The panels below a closed one move up (the layout follows on the event loop).
        QTRY_COMPARE(view->FrameTelefon->y(),
                     view->FrameAddress->y() + view->FrameAddress->height() + 6);
        c.screenshot(QStringLiteral("03-person-panels-closed"));
        // The save handler is called directly for its result; an empty message list then shows
        // that no dialog came up on the way.
        QVERIFY(view->ButtonSaveClick());
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));

        // A separate login with its own connection, so the values compared come from the server
        // and not from the client's memory.
        TKOBUE2EReader reader(fServer.Port());
        QVERIFY(reader.LoggedIn());
        const QJsonObject stored =
            QJsonDocument::fromJson(
                reader.Model(QStringLiteral("4712"), QStringLiteral("VERSION")).toUtf8())
                .object();
        // Nenn holds the entries contact, and its MTyp tells which kind was chosen, so the choice
        // is checked along with the fields.
        const QJsonObject nenn = stored.value(QStringLiteral("Nenn")).toObject();
        QCOMPARE(nenn.value(QStringLiteral("MTyp")).toString(), QStringLiteral("VPERSON"));
        QCOMPARE(nenn.value(QStringLiteral("FirstName")).toString(), QStringLiteral("Hanna"));
        QCOMPARE(nenn.value(QStringLiteral("LastName")).toString(), QStringLiteral("Größe"));
        const QJsonObject address = nenn.value(QStringLiteral("VAddress")).toObject();
        QCOMPARE(address.value(QStringLiteral("Street")).toString(),
                 QStringLiteral("Turnierstraße 5"));
        QCOMPARE(address.value(QStringLiteral("ZIP")).toString(), QStringLiteral("12345"));
        QCOMPARE(address.value(QStringLiteral("Town")).toString(), QStringLiteral("Beispielstadt"));

        // The billing address: the organiser, a club of that name.
        view = select(c, QStringLiteral("Rechnung"));
        QVERIFY(view);
        QVERIFY(choose(view, 0));
        auto *data = qobject_cast<TKOBUFMXObjFrameData *>(view->ObjFrame);
        QVERIFY(data);
        QCOMPARE(data->EditName->text(), kOrganiser);
        QVERIFY(data->EditName->isReadOnly());
        QVERIFY(view->ButtonSaveClick());
        std::unique_ptr<THvkKobuTournamentData> show = reader.Show(4712);
        QVERIFY(show);
        // The model class stands for the kind: a club for billing, while the entries contact is
        // still the person saved before, so the second save did not overwrite it.
        QVERIFY(qobject_cast<THvkJSONVerein *>(show->Rechnung()));
        QCOMPARE(show->Rechnung()->GetName(), kOrganiser);
        QVERIFY(qobject_cast<THvkJSONPerson *>(show->Nennung()));
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
    }

    void accountPanelAgainstTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        // The first test left a local copy: the question about it is answered with OK (the
        // server's version).
        TKOBUModuleTournamentVersion *m = open(c);
        QVERIFY(m);
        // The question asked on opening was recorded too; without clearing it, the check for an
        // empty list below would fail.
        c.dialogs->messages.clear();
        auto *module =
            qobject_cast<TKOBUModuleObjWContexts *>(m->property("Nennung").value<QObject *>());
        QVERIFY(module);
        // The account panel stands in a frame of its own outside the main window, and that frame
        // gets the opened show's module before the panel is built.
        TKOBUFMXFrame frame;
        frame.SetModule(module);
        frame.resize(900, 300);
        THvkJSONAccountData account;
        auto *panel = new TKOBUFMXFrameAccount(frame.PanelData);
        panel->SetAccount(&account);
        panel->Account2Edits();
        frame.show();

        panel->EditIBAN->setText(QStringLiteral("DE77100100100123456789"));
        // setText() does not move the focus, so the handler for leaving the field is called by
        // hand.
        panel->EditIBANExit();
        // isHidden() tells whether the mark itself was hidden, whatever the state of its parents.
        QVERIFY(!panel->ImageIBANOk->isHidden());
        QVERIFY(panel->ImageIBANError->isHidden());
        QCOMPARE(panel->EditBIC->text(), QStringLiteral("DEMODEBBXXX"));
        QCOMPARE(panel->EditBank->text(), QStringLiteral("Demobank Berlin"));
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));
        {
            // screenshot() grabs the main window, which does not contain this frame.
            const QString folder = qEnvironmentVariable("KOBU_E2E_SHOTS");
            if (!folder.isEmpty())
                frame.grab().save(folder + QStringLiteral("/04-account-checked.png"));
        }

        panel->EditIBAN->setText(QStringLiteral("AT611904300234573201"));
        panel->EditIBANExit();
        // This number counts as valid too, but a popup comes with it, and BIC and bank keep the
        // values filled in for the number before.
        QVERIFY(!panel->ImageIBANOk->isHidden());
        QCOMPARE(c.dialogs->messages.size(), 1);
        QVERIFY(c.dialogs->messages[0].popup);
        QVERIFY(c.dialogs->messages[0].text.contains(QStringLiteral("Die IBAN selbst ist gültig")));
        QCOMPARE(panel->EditBIC->text(), QStringLiteral("DEMODEBBXXX"));
        QCOMPARE(panel->EditBank->text(), QStringLiteral("Demobank Berlin"));

        // Without the server nothing is checked and nothing changes.
        fServer.Stop();
        c.dialogs->messages.clear();
        panel->EditIBAN->setText(QStringLiteral("DE89370400440532013000"));
        panel->EditIBANExit();
        // Neither mark shows: the OK of the previous number is taken back, but no error is
        // claimed. BIC and bank still hold the first answer.
        QVERIFY(panel->ImageIBANOk->isHidden());
        QVERIFY(panel->ImageIBANError->isHidden());
        QCOMPARE(c.dialogs->texts(),
                 QStringList{QStringLiteral(
                     "Die IBAN konnte nicht geprüft werden (keine Antwort vom KOBU-Server).")});
        QCOMPARE(panel->EditBIC->text(), QStringLiteral("DEMODEBBXXX"));
        QCOMPARE(panel->EditBank->text(), QStringLiteral("Demobank Berlin"));
        // Leaving the BIC adds no second message, so the count stays at 1.
        panel->EditBICExit();
        QVERIFY(panel->ImageBICOk->isHidden());
        QVERIFY(panel->ImageBICError->isHidden());
        QCOMPARE(c.dialogs->messages.size(), 1);
        // Restarted on the same database, so that cleanupTestCase() again finds a running server
        // to stop.
        fServer.Start();
    }
};

QTEST_MAIN(TestE2EContactViews)
#include "tst_e2e_contactviews.moc"
