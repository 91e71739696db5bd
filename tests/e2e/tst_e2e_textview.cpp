/*
 * Inserts the first ready-made text block through the real popup menu, saves, and reads the show
 * back from the server. The editor is checked before saving and the stored HTML afterwards, so a
 * failure tells whether inserting or storing went wrong. The test needs a running server, and it
 * works on the demo show's "Besondere Bestimmungen" entry.
 */
#include "KOBUCompEdit.h"
#include "KOBUE2EHarness.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUSyncMessageRouting.h"
#include "KOBUUIFMXFrameText.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

// The free-text view in the main window against the real server program: a text block
// chosen from the menu arrives in the stored text on the server.
class TestE2ETextView : public QObject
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

    void aTextBlockArrivesOnTheServer()
    {
        TKOBUE2EClient c(fServer.Port());
        QVERIFY(c.openDemoShow(QSize(1600, 900)));
        QVERIFY(c.selectItem(QStringLiteral("Besondere Bestimmungen")));
        auto *view = qobject_cast<TKOBUFMXFrameText *>(c.dlg->ActiveFrame());
        QVERIFY(view);
        // Kept to show later that the block was added behind the existing text and left that text
        // unchanged.
        const QString before = view->RichEditor->toPlainText();
        QTest::qWait(50);
        c.screenshot(QStringLiteral("text-opened"));

        QVERIFY(view->ButtonTextBausteine->isVisible());
        QTest::mouseClick(view->ButtonTextBausteine, Qt::LeftButton);
        QMenu *menu = view->PopupMenuTextBausteine;
        QTRY_VERIFY(menu->isVisible());
        c.screenshot(QStringLiteral("text-blocks-menu"));
        // value(0) gives null for an empty menu, so the next check fails cleanly where an index
        // access would not.
        QAction *first = menu->actions().value(0);
        QVERIFY(first);
        QCOMPARE(first->text(), QStringLiteral("Haftung"));
        // A click at the centre of the action's rectangle goes through the menu's own mouse
        // handling, which also closes the menu.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(first).center());
        QTRY_VERIFY(!menu->isVisible());
        const QString block = QStringLiteral("Der Veranstalter haftet nicht für Unfälle und "
                                             "Diebstähle.");
        QCOMPARE(view->RichEditor->document()->lastBlock().text(), block);
        QVERIFY(view->RichEditor->toPlainText().startsWith(before));
        QTest::qWait(50);
        c.screenshot(QStringLiteral("text-block-inserted"));

        QTest::mouseClick(view->ButtonSave, Qt::LeftButton);
        // Saving must raise no dialog; if one appears, its text becomes the failure message.
        QVERIFY2(c.dialogs->messages.isEmpty(), qPrintable(c.dialogs->texts().join('|')));

        // What the server keeps, read by a login of its own.
        TKOBUE2EReader reader(fServer.Port());
        QVERIFY(reader.LoggedIn());
        const std::unique_ptr<THvkKobuTournamentData> show = reader.Show(4712);
        QVERIFY(show);
        const QString stored = show->BesBestimmungen()->myText();
        // The stored text is HTML, so the block has to be the last paragraph, with a plain p
        // element of its own.
        QVERIFY2(stored.endsWith(QStringLiteral("<p>") + block + QStringLiteral("</p>")),
                 qPrintable(stored));
    }
};

QTEST_MAIN(TestE2ETextView)
#include "tst_e2e_textview.moc"
