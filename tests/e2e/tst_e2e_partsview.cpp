/*
 * Adds three competitions to the demo show in three different ways, saves, and looks them up on
 * the server through a separate login. Each addition is checked at once by the grid's row count
 * and the newly selected part, so the three steps build on each other and their order matters. The
 * two additions that open a modal dialog register a callback first, which fills in and confirms
 * the dialog while the button click is still being handled. At the end a key press in the grid
 * opens one competition in its own view, which must work on the very same part object.
 */
#include "KOBUE2EHarness.h"
#include "KOBUGrid.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleVersions.h"
#include "KOBUPartDialogs.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameTournamentParts.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using TView = TKOBUFMXFrameTournamentParts;
using TPart = THvkKobuTournamentPartData;

// Builds the text under which a competition stands in the window's item list: number, space, first
// title. Number 7 with the title "Dressur" gives "7 Dressur". The part must not be null.
QString listTitle(const TPart *aPart)
{
    return QString::number(aPart->Number()) + QLatin1Char(' ') + aPart->Bezeichnung1;
}

} // namespace

// The competitions grid in the main window against the real server program: parts added
// as free competition, from the catalogue and from the project's template arrive on the
// server.
class TestE2EPartsView : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

private slots:
    void initTestCase()
    {
        RouteModuleMessagesToDialogs();
        fServer.Start(0, true);
    }

    void cleanupTestCase() { fServer.Stop(); }

    void newPartsArriveOnTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        QVERIFY(c.openDemoShow(QSize(1900, 1000)));
        QVERIFY(c.selectItem(QStringLiteral("Prüfungen Übersicht")));
        auto *view = qobject_cast<TView *>(c.dlg->ActiveFrame());
        QVERIFY(view);
        TKOBUGrid *grid = view->PartsGrid;
        THvkKobuTournamentPartsData *parts = view->Parts();
        QVERIFY(parts);
        // Taken before anything is added. The expected counts below are before + 1, + 2 and + 3.
        const int before = grid->rowCount();
        QCOMPARE(before, parts->Count());
        QVERIFY(before > 0);
        // Lets pending events such as painting run, so that the picture shows the finished grid.
        QTest::qWait(50);
        c.screenshot(QStringLiteral("parts-grid-opened"));

        // A free competition.
        QTest::mouseClick(view->BtnWB1000, Qt::LeftButton);
        // The texts must match as a whole list, so exactly this one question may have been asked.
        // It stays in the list until it is cleared before saving.
        QCOMPARE(c.dialogs->texts(),
                 QStringList{"Neuen frei definierbaren Wettbewerb\r\n(Prüfungsschlüssel "
                             "WB1000)\r\nhinzufügen?"});
        QCOMPARE(grid->rowCount(), before + 1);
        // A QPointer turns null when its object is destroyed. The parts are used again after
        // further additions and after saving, where a check would then fail instead of reading a
        // dead object.
        const QPointer<TPart> free = view->SelectedPart();
        QVERIFY(free);
        QCOMPARE(free->TemplateID, QStringLiteral("WB1000"));
        QVERIFY2(c.itemTexts().contains(listTitle(free)), qPrintable(c.itemTexts().join('|')));
        // The rebuilt list still stands on the overview.
        QCOMPARE(c.dlg->ItemText(c.dlg->ItemIndex()), QStringLiteral("Prüfungen Übersicht"));

        // From the catalogue: dressage.
        bool selectorShown = false;
        // Registered before the click below, since that click opens the dialog. The flag set here
        // proves that the dialog really appeared.
        WhenModal<TPartSelectorDlg>([&](TPartSelectorDlg *d) {
            selectorShown = true;
            // Chosen by its text, so the test does not depend on the position of the entry.
            d->ComboDis->setCurrentIndex(d->ComboDis->findText(QStringLiteral("Dressur (DRE)")));
            QTest::qWait(50);
            c.screenshot(QStringLiteral("parts-selector-dressage"), d);
            QVERIFY(d->SelectedDef());
            QCOMPARE(d->SelectedDef()->Disziplin, QStringLiteral("DRE"));
            d->ButtonOK->click();
        });
        QTest::mouseClick(view->BtnNewPart, Qt::LeftButton);
        QVERIFY(selectorShown);
        QCOMPARE(grid->rowCount(), before + 2);
        const QPointer<TPart> dressage = view->SelectedPart();
        // Also compared with the earlier part, because the selection has to have moved on to the
        // new row.
        QVERIFY(dressage && dressage != free);
        QCOMPARE(dressage->DIS(), QStringLiteral("DRE"));

        // From the project's template.
        bool templatesShown = false;
        WhenModal<TPartFromTemplateDlg>([&](TPartFromTemplateDlg *d) {
            templatesShown = true;
            // The project offers a single template, and it is expected to be selected without any
            // input.
            QCOMPARE(d->Grid->rowCount(), 1);
            QVERIFY(d->Selected());
            c.screenshot(QStringLiteral("parts-template-dialog"), d);
            d->ButtonOK->click();
        });
        // Asked before the click, because the new competition is expected to take this number.
        const int next = view->Tournament()->GetNextNumber();
        QTest::mouseClick(view->BtnNewFromTemplate, Qt::LeftButton);
        QVERIFY(templatesShown);
        QCOMPARE(grid->rowCount(), before + 3);
        const QPointer<TPart> fromTemplate = view->SelectedPart();
        QVERIFY(fromTemplate && fromTemplate != free && fromTemplate != dressage);
        QCOMPARE(fromTemplate->Number(), next);
        QCOMPARE(fromTemplate->HvID, 0);
        QVERIFY(c.itemTexts().contains(listTitle(fromTemplate)));
        QTest::qWait(50);
        c.screenshot(QStringLiteral("parts-grid-three-added"));

        // Drops the question asked for the free competition. What is found after saving therefore
        // comes from the saving.
        c.dialogs->messages.clear();
        QTest::mouseClick(view->ButtonSave, Qt::LeftButton);
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));

        // What the server keeps, read by a login of its own.
        struct TExpected
        {
            QString TemplateID;
            int Number;
            int HvID;
        };
        // Plain copies of the values, taken after saving, to compare with the stored parts. For
        // the part from the template the HvID must be 0, as checked above.
        const QList<TExpected> expected{{free->TemplateID, free->Number(), free->HvID},
                                        {dressage->TemplateID, dressage->Number(), dressage->HvID},
                                        {fromTemplate->TemplateID, fromTemplate->Number(), 0}};
        {
            // The block ends the reader and frees the show it read before the test goes on in the
            // main window.
            TKOBUE2EReader reader(fServer.Port());
            QVERIFY(reader.LoggedIn());
            const std::unique_ptr<THvkKobuTournamentData> show = reader.Show(4712);
            QVERIFY(show);
            THvkKobuTournamentPartsData *stored = show->TournamentParts();
            QCOMPARE(stored->Count(), before + 3);
            for (const TExpected &e : expected) {
                // Searches all stored parts, so their order on the server does not matter.
                // Template, number and HvID must match in one and the same part.
                bool found = false;
                for (int i = 0; i < stored->Count(); ++i) {
                    const TPart *p = stored->Item(i);
                    found = found || (p->TemplateID == e.TemplateID && p->Number() == e.Number &&
                                      p->HvID == e.HvID);
                }
                QVERIFY2(found,
                         qPrintable(e.TemplateID + QLatin1Char(' ') + QString::number(e.Number)));
            }
        }

        // F2 on the last row selects that row's competition.
        const int last = grid->rowCount() - 1;
        // Fetched from the row before the key press, to have something to compare the opened view
        // with.
        auto *lastPart = qobject_cast<TPart *>(grid->RowObject(last));
        grid->setCurrentCell(last, TView::colName1);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        // The view may change with a delay. The first half of the condition covers a moment
        // without any active frame, the second waits until the overview has been replaced.
        QTRY_VERIFY(c.dlg->ActiveFrame() && c.dlg->ActiveFrame() != view);
        auto *opened = qobject_cast<TKOBUModuleTournamentPart *>(c.dlg->ActiveFrame()->Module());
        QVERIFY(opened);
        // Compares pointers: the view must edit the part of the grid itself and not a copy of it.
        QCOMPARE(opened->MyModel(), lastPart);
        QCOMPARE(c.dlg->ItemText(c.dlg->ItemIndex()), listTitle(lastPart));
    }
};

QTEST_MAIN(TestE2EPartsView)
#include "tst_e2e_partsview.moc"
