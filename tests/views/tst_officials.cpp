/*
 * Checks the officials view, its search dialog and the functions that query the register, with a
 * scripted handler answering in place of a server. A fixture opens one show and puts the view on
 * it. Most tests fill the list of officials, call Model2Frame to build the grid rows, then act
 * through a button or a committed cell edit and compare entries, cells, sent requests and shown
 * messages. Answers must be scripted before the action that needs them, because search, dialog and
 * message box are served while that action runs. Dialog result 1 stands for OK and 2 for cancel.
 */
#include "HvkJSONObjects.h"
#include "KOBUGrid.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleVersions.h"
#include "KOBUOpenedShow.h"
#include "KOBUScriptedHandler.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameOfficials.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using TView = TKOBUFMXFrameOfficials;

// Start of each message about a failed search. The tests expect a blank line and the raw answer
// after it, except for the answer "{}", where this sentence stands alone.
const QString kFailed =
    QStringLiteral("Die Suche im Register der Turnier-Offiziellen ist fehlgeschlagen.");
// Compared character by character with the shown message, so the \r\n in the middle is part of the
// expectation.
const QString kNoFunction =
    QStringLiteral("Es sind Offizielle ohne Funktion (z.B. Richter, ParcoursChef usw.) "
                   "eingetragen.\r\nBitte wählen Sie je eine Funktion aus!");

// One register official as the server answers it: a person with its (f, q) pairs.
QJsonObject official(const QString &aFirst, const QString &aLast, int aPartnerID,
                     const QList<QPair<int, int>> &aQuali, const QString &aSex = "0")
{
    QJsonArray quali;
    for (const auto &[f, q] : aQuali)
        quali.append(QJsonObject{{"f", f}, {"q", q}});
    // PartnerID and Sex travel as text while f and q stay JSON numbers. The difference matters for
    // f: the answers test expects a whole answer to be refused when an f arrives as text.
    return QJsonObject{{"MTyp", "VPERSON"}, {"FirstName", aFirst},
                       {"LastName", aLast}, {"PartnerID", QString::number(aPartnerID)},
                       {"Sex", aSex},       {"Title", ""},
                       {"Quali", quali}};
}

// An empty list gives "[]", which counts as a successful search without a hit. It is not the same
// as "{}", which counts as a failed one.
QString answer(const QList<QJsonObject> &aOfficials)
{
    QJsonArray list;
    for (const QJsonObject &o : aOfficials)
        list.append(o);
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Anna Meier judges (1, 3); Clara Schmitt designs courses (5, 1).
const QJsonObject kMeier = official("Anna", "Meier", 10001, {{1, 3}});
// Fits course designers only, so an answer holding this and the judge above leaves exactly one
// candidate for either function.
const QJsonObject kSchmitt = official("Clara", "Schmitt", 10003, {{5, 1}});
// Same names as the first judge but another FN-ID, another sex and a fitting f of 2. Together the
// two make a search for a judge ambiguous, which is what brings up the dialog.
const QJsonObject kMeierToo = official("Anna", "Meier", 10005, {{2, 2}}, "1");

// Short form of one entry for setOfficials. UserCanEdit false stands for an official taken from
// the register, whose name and ID cells are locked.
struct TOfficial
{
    QString First;
    QString Last;
    QString Func;
    int PartnerID = 0;
    bool UserCanEdit = true;
};

// The show 4712 as the program opens it (qualification table and regional settings of the
// demo data), its officials module, the officials view on it, and a scripted search
// dialog: onDialog answers it (cancel without).
struct TFixture
{
    // The order counts: the handler must be able to answer before the table and the settings are
    // loaded through it, and the show must be in the module's models before the view gets the
    // module.
    TFixture()
    {
        RegisterContactModels();
        auto h = std::make_unique<TKOBUScriptedHandler>();
        // The plain pointer is taken before the move below hands ownership to the projects module.
        // It serves for scripting answers and reading calls, and must not be deleted here.
        handler = h.get();
        handler->AnswerFromDemoData();
        opened.ProjectsModule.SetPersistancyHandler(std::move(h));
        TKOBUModelValueObject table;
        handler->LoadModel(&table, QStringLiteral("1"), table.Typ(), -1, QString());
        // Searches turn (f, q) pairs into short codes through this lookup. Without the table the
        // expected texts such as "DR;" could not come out.
        show()->QualiLookup()->FillFrom(&table);
        handler->LoadModel(show()->Settings(), QStringLiteral("V4712"), show()->Settings()->Typ(),
                           3, QString());
        // Drops the two loads above from the record, so that a test sees only the calls it causes
        // itself.
        handler->ClearCalls();
        module.Models().AddOrSetValue(QString(), opened.Show);
        view.SetModule(&module);
        // Replaces the modal run of the search dialog, which would otherwise wait for a user. The
        // function and the number of results are noted before onDialog runs, so they show what the
        // view handed over and not what a search inside the callback finds. The lambda holds this,
        // so a fixture must stay where it was built.
        view.SearchDialogRunner = [this](TOfficialSearchDlg &aDialog) {
            dialogFunctions << aDialog.Function();
            dialogResults << aDialog.ResultCount();
            return onDialog ? onDialog(aDialog) : 2;
        };
        view.resize(1400, 600);
        view.show();
    }

    THvkKobuTournamentData *show() const { return opened.Show; }
    THvkKobuOfficials *officials() const { return opened.Show->Officials(); }
    TKOBUGrid *grid() const { return view.GridOfficials; }
    THvkKobuOfficialsEntry *entry(int i) const { return officials()->GetItems(i); }

    // Replaces the entries in the model only. The grid keeps its old rows until Model2Frame runs,
    // so that call has to follow before a test touches a cell.
    void setOfficials(const QList<TOfficial> &aOfficials)
    {
        officials()->Clear();
        for (const TOfficial &o : aOfficials) {
            auto e = std::make_unique<THvkKobuOfficialsEntry>(nullptr);
            e->Func = o.Func;
            e->UserCanEdit = o.UserCanEdit;
            e->Person()->SetFirstName(o.First);
            e->Person()->SetLastName(o.Last);
            e->Person()->SetPartnerID(o.PartnerID);
            // The list takes ownership of the entry. Sex, title, qualification and days keep their
            // defaults, which is why the layout test finds "Frau", an empty qualification and "0"
            // days.
            officials()->AddItem(std::move(e));
        }
    }

    // Replaces the whole configuration with this single entry, so any other value from the demo
    // settings is gone afterwards.
    void setCategories(const QString &aValue)
    {
        show()->Settings()->Configs()->SetAsJSON(
            QJsonArray{QJsonObject{{"MTyp", "VVO"},
                                   {"name", QStringLiteral("KOBU Kategorien Offizielle")},
                                   {"dt", "3"},
                                   {"value", aValue}}});
    }

    // Types aText into a cell as a committed edit does.
    void type(int aRow, int aCol, const QString &aText)
    {
        grid()->SetCell(aRow, aCol, aText);
        // The handler takes column before row, the reverse of SetCell above.
        // GridOfficialsSelectCell of the dialog has the same column-first order.
        view.GridOfficialsCellEditDone(aCol, aRow);
    }

    QStringList row(int aRow) const
    {
        QStringList cells;
        for (int col = 0; col < grid()->ColumnCount(); ++col)
            cells << grid()->Cell(aRow, col);
        return cells;
    }

    bool editable(int aRow, int aCol) const
    {
        // Asks the flag of the item itself, so this tells whether a user could open an editor
        // there. SetCell in type() works regardless of it.
        return grid()->item(aRow, aCol)->flags() & Qt::ItemIsEditable;
    }

    // The texts keep their "SEARCHO " prefix, so expected values must contain it too.
    QStringList searches() const { return handler->Texts(QStringLiteral("SEARCHO ")); }

    // Members are built in the order written here and destroyed in reverse. The module needs
    // opened to exist and the view uses the module, so moving one of them up would leave a
    // reference to something not yet built or already destroyed.
    TKOBURecordingDialogs::Guard dialogs;
    TKOBUOpenedShow opened;
    // Not owned: the object belongs to opened.ProjectsModule and lives as long as that does.
    TKOBUScriptedHandler *handler = nullptr;
    TKOBUModuleTournamentOfficials module{opened.VersionModule};
    TView view;
    std::function<int(TOfficialSearchDlg &)> onDialog;
    QStringList dialogFunctions;
    QList<int> dialogResults;
};

} // namespace

// Qt Test runs a slot once for each row of the _data slot with the same name. Tests that need a
// view build their own TFixture inside the slot, so no entry, scripted answer or recorded message
// passes from one row to the next.
class TestOfficials : public QObject
{
    Q_OBJECT

private slots:
    void qualiFitsFunction_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("f");
        QTest::addColumn<bool>("fits");
        // The f values that qualify for a judge, and below for a course designer. The technical
        // delegate shares the judges' list.
        const QList<int> judges{1, 2, 9, 12};
        const QList<int> courses{5, 6, 10};
        const struct
        {
            const char *function;
            const QList<int> *fitting;
        } functions[] = {{"Richter", &judges},
                         {"Technischer Delegierter", &judges},
                         {"ParcoursChef", &courses},
                         {"Turnierleitung", nullptr}};
        // Crosses four functions with seven values of f. For example "ParcoursChef" with 6 must
        // fit and with 9 must not, while "Turnierleitung" has no list and so fits none.
        for (const auto &fn : functions) {
            for (int f : {1, 2, 5, 6, 9, 10, 12}) {
                // The parentheses around the last value are needed because << binds tighter than
                // &&. The null check comes first, so a function without a list gives false and is
                // not dereferenced.
                QTest::addRow("%s, f %d", fn.function, f)
                    << QString::fromUtf8(fn.function) << f
                    << (fn.fitting && fn.fitting->contains(f));
            }
        }
        // Case matters for "Richter", not for the technical delegate.
        QTest::newRow("richter, f 1") << "richter" << 1 << false;
        // The shortened upper-case form must be recognised as well, so the full title is not
        // required.
        QTest::newRow("TECHNISCHER DEL., f 2") << "TECHNISCHER DEL." << 2 << true;
        // The word also counts when it stands behind a prefix, not only at the start of the text.
        QTest::newRow("Ober-Richter, f 9") << "Ober-Richter" << 9 << true;
    }
    void qualiFitsFunction()
    {
        QFETCH(QString, function);
        QFETCH(int, f);
        QFETCH(bool, fits);
        QCOMPARE(QualiFitsFunction(function, f), fits);
    }

    // The expected texts fix the request exactly: the keys come in the order last, first, ph, each
    // value is a string, and the phonetic flag is "0" or "-1".
    void request_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("phonetic");
        QTest::addColumn<QString>("text");
        QTest::newRow("umlaut, not phonetic")
            << "Müller"
            << "" << false << "{\"last\":\"M\\u00fcller\",\"first\":\"\",\"ph\":\"0\"}";
        QTest::newRow("phonetic") << "Meyer"
                                  << "Anna" << true
                                  << "{\"last\":\"Meyer\",\"first\":\"Anna\",\"ph\":\"-1\"}";
        QTest::newRow("quote and tab")
            << "O\"Neil"
            << "\t" << false << "{\"last\":\"O\\\"Neil\",\"first\":\"\\u0009\",\"ph\":\"0\"}";
    }
    void request()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(bool, phonetic);
        QFETCH(QString, text);
        QCOMPARE(OfficialSearchRequest(last, first, phonetic), text);
    }

    // What the register answers, read for one function.
    void answers_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("candidates"); // "last name|quali"
        QTest::addColumn<QString>("error");
        const QJsonObject both = official("Anna", "Meier", 10001, {{1, 3}, {5, 1}});
        const QString twoOfThree = answer({kSchmitt, both, kMeierToo});
        // One pair with a fitting f is enough to keep an official, and its text then lists the
        // codes of all its pairs, also of those that do not fit: (1, 3) gives "DR;" and (5, 1)
        // gives "TD;". The official who has only (5, 1) drops out.
        QTest::newRow("judges: every short code of both")
            << "Richter" << twoOfThree << QStringList{"Meier|DR;TD;", "Meier|PC;"} << "";
        // The same answer read for the other function: now (5, 1) is the fitting pair, and the
        // official with (2, 2) drops out.
        QTest::newRow("course designers: the same codes")
            << "ParcoursChef" << twoOfThree << QStringList{"Schmitt|TD;", "Meier|DR;TD;"} << "";
        // The fit depends on f alone, so an unknown q does not remove the official. The missing
        // code leaves just its separator, ";".
        QTest::newRow("a code the table lacks stays empty")
            << "Richter" << answer({official("A", "B", 1, {{1, 99}})}) << QStringList{"B|;"} << "";
        // No hit is not an error: Ok is true and the error text is empty.
        QTest::newRow("empty list") << "Richter"
                                    << "[]" << QStringList{} << "";
        // An object in place of a list is a failure, but unlike the rows below its text is not
        // repeated in the message.
        QTest::newRow("no connection") << "Richter"
                                       << "{}" << QStringList{} << kFailed;
        QTest::newRow("transport error")
            << "Richter"
            << "Server-Verbindung konnte nicht hergestellt werden!\r\nError: x" << QStringList{}
            << kFailed + "\r\n\r\nServer-Verbindung konnte nicht hergestellt werden!\r\nError: x";
        QTest::newRow("not json") << "Richter"
                                  << "not json" << QStringList{} << kFailed + "\r\n\r\nnot json";
        // A single f of the wrong type fails the whole answer. No candidate is returned, not even
        // a partial list.
        const QString textual = "[{\"LastName\":\"X\",\"Quali\":[{\"f\":\"x\",\"q\":1}]}]";
        QTest::newRow("f is a text")
            << "Richter" << textual << QStringList{} << kFailed + "\r\n\r\n" + textual;
        // 1.5 is a number but no integer, and is refused rather than rounded to a fitting 1.
        const QString fraction = "[{\"LastName\":\"X\",\"Quali\":[{\"f\":1.5,\"q\":1}]}]";
        QTest::newRow("f is a fraction")
            << "Richter" << fraction << QStringList{} << kFailed + "\r\n\r\n" + fraction;
        // Of the 400 characters the message may quote only the first 300, which keeps the message
        // box readable when a server sends a long page.
        const QString longText = QString(400, u'x');
        QTest::newRow("long answer: 300 characters shown")
            << "Richter" << longText << QStringList{} << kFailed + "\r\n\r\n" + QString(300, u'x');
    }
    void answers()
    {
        QFETCH(QString, function);
        QFETCH(QString, answer);
        QFETCH(QStringList, candidates);
        QFETCH(QString, error);
        TFixture f;
        f.handler->AnswerSearch(answer);
        const TOfficialSearch found = FindOfficials(&f.module, f.show()->QualiLookup(), function,
                                                    QStringLiteral("Meier"), QString(), false);
        // Ok and an empty error text must go together, so no failure stays silent and no success
        // carries a message.
        QCOMPARE(found.Ok, error.isEmpty());
        QCOMPARE(found.Error, error);
        QStringList got;
        for (const auto &o : found.Candidates)
            got << o->LastName() + "|" + o->Quali();
        QCOMPARE(got, candidates);
    }

    void layoutAndReadOnlyRule()
    {
        TFixture f;
        // The typed entry lies between two register entries, so a rule applied to the wrong row,
        // or carried over from the previous one, shows up in the flags checked below.
        f.setOfficials({{"Anna", "Meier", "Richter", 10001, false},
                        {"Tom", "Frei", "ParcoursChef", 0, true},
                        {"Eva", "Reg", "Richter", 10009, false}});
        f.view.Model2Frame();
        QStringList headers;
        QList<int> widths;
        for (int col = 0; col < f.grid()->ColumnCount(); ++col) {
            headers << f.grid()->Column(col).Header;
            widths << f.grid()->ColumnWidth(col);
        }
        QCOMPARE(headers, (QStringList{"Anrede", "ak.Titel", "Vorname", "Nachname", "Qualifikation",
                                       "Funktion", "FN-ID", "Anz. Tage"}));
        QCOMPARE(widths, (QList<int>{50, 70, 150, 180, 200, 180, 80, 70}));
        QCOMPARE(f.grid()->Column(TView::colAnrede).Items, (QStringList{"", "Frau", "Herr"}));
        QCOMPARE(f.grid()->Column(TView::colTitle).Items,
                 (QStringList{"", "Dr.", "Prof.", "Prof.Dr."}));
        QCOMPARE(f.grid()->Column(TView::colPartnerID).Editor, TKOBUGridEditor::Integer);
        // The mask removes the vertical part of the alignment. Columns from colPartnerID on, the
        // two with numbers, are right-aligned and the rest left-aligned.
        for (int col = 0; col < f.grid()->ColumnCount(); ++col)
            QCOMPARE(f.grid()->Column(col).Alignment & Qt::AlignHorizontal_Mask,
                     Qt::Alignment(col >= TView::colPartnerID ? Qt::AlignRight : Qt::AlignLeft));
        QCOMPARE(f.grid()->rowHeight(0), 28);
        const QStringList captions{"neuer Eintrag", "neuer Richter", "neuer ParcoursChef",
                                   "Sortieren", "Eintrag LÖSCHEN"};
        const QList<QPushButton *> buttons{f.view.BtnNewOffcical, f.view.ButtonNewRichter,
                                           f.view.BtnNewParcChef, f.view.BtnSorting,
                                           f.view.BtnDeleteOfficial};
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), captions[i]);
            QVERIFY(buttons[i]->font().bold());
            QVERIFY(!buttons[i]->icon().isNull());
            QCOMPARE(buttons[i]->width(), 200);
        }
        // Register officials (rows 0 and 2, the last row too) keep their names; a typed one
        // is editable; qualification never, function and days always.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < f.grid()->ColumnCount(); ++col) {
                // For row 0 this is true only in the function and days columns. For row 1 it is
                // true everywhere except in the qualification column, which is filled from the
                // register and not typed.
                const bool expected = col == TView::colFunc || col == TView::colDays ||
                                      (row == 1 && col != TView::colQuali);
                QVERIFY2(f.editable(row, col) == expected,
                         qPrintable(QStringLiteral("row %1 col %2").arg(row).arg(col)));
            }
        }
        QCOMPARE(f.row(0), (QStringList{"Frau", "", "Anna", "Meier", "", "Richter", "10001", "0"}));
    }

    void dropDowns_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("functions");
        // The choices offered when the settings hold no category entry.
        const QStringList builtIn{"Richter", "ParcoursChef", "Turnierleitung", "Gesamtleitung",
                                  "ärztl.Dienst"};
        QTest::newRow("no configuration") << false << ""
                                          << "Richter" << builtIn;
        QTest::newRow("A;B") << true << "A;B"
                             << "A" << QStringList{"A", "B"};
        // The comma separates just like the semicolon, so "A,;B" has three fields, and the empty
        // one between the separators is kept as a choice.
        QTest::newRow("commas and an empty field") << true << "A,;B"
                                                   << "B" << QStringList{"A", "", "B"};
        // A stored function missing from the configured list is appended at its end. Otherwise the
        // drop-down could not show what the entry holds.
        QTest::newRow("a stored function the list lacks") << true << "A;B"
                                                          << "1" << QStringList{"A", "B", "1"};
        QTest::newRow("built-in list and a stored code") << false << ""
                                                         << "2" << builtIn + QStringList{"2"};
    }
    void dropDowns()
    {
        QFETCH(bool, configured);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QStringList, functions);
        TFixture f;
        // The fixture has loaded the demo settings, so the case without configuration has to empty
        // them explicitly.
        if (configured)
            f.setCategories(value);
        else
            f.show()->Settings()->Configs()->SetAsJSON(QJsonArray{});
        // Three dates make a show of three days, hence the choices "1" to "3" checked below.
        f.show()->DatesAsString = QStringLiteral("20250705;20250706;20250707");
        f.setOfficials({{"Anna", "Meier", stored, 10001, false}});
        f.view.Model2Frame();
        QCOMPARE(f.grid()->Column(TView::colFunc).Items, functions);
        QCOMPARE(f.grid()->Column(TView::colDays).Items, (QStringList{"1", "2", "3"}));
        QCOMPARE(f.grid()->Cell(0, TView::colFunc), stored);
    }

    // What a cell writes into its entry.
    void cellsWriteTheEntry_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Herr") << int(TView::colAnrede) << "Herr"
                              << "Sex" << QVariant(1);
        // An empty salutation is a value of its own, 2. It does not fall back to 0, which is shown
        // as "Frau".
        QTest::newRow("no salutation") << int(TView::colAnrede) << ""
                                       << "Sex" << QVariant(2);
        QTest::newRow("title") << int(TView::colTitle) << "Dr."
                               << "Title" << QVariant("Dr.");
        QTest::newRow("surname") << int(TView::colLastName) << "Weiß"
                                 << "LastName" << QVariant("Weiß");
        QTest::newRow("FN-ID") << int(TView::colPartnerID) << "4711"
                               << "PartnerID" << QVariant(4711);
        // Text that is no number is stored as -1, not as 0. The function search later treats both
        // as no ID.
        QTest::newRow("FN-ID no number") << int(TView::colPartnerID) << ""
                                         << "PartnerID" << QVariant(-1);
        QTest::newRow("days") << int(TView::colDays) << "3"
                              << "days" << QVariant(3);
        // Here the fallback for text that is no number is 1, unlike the -1 of the ID column.
        QTest::newRow("days x") << int(TView::colDays) << "x"
                                << "days" << QVariant(1);
        // This function is used because choosing it sends no request. "Richter" would start a
        // register search and fail the last check of the test.
        QTest::newRow("a function without search") << int(TView::colFunc) << "Turnierleitung"
                                                   << "func" << QVariant("Turnierleitung");
    }
    void cellsWriteTheEntry()
    {
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        TFixture f;
        f.setOfficials({{"Anna", "Meier", "", 0, true}});
        f.view.Model2Frame();
        f.type(0, col, text);
        THvkKobuOfficialsEntry *e = f.entry(0);
        // Days and function are fields of the entry itself. The rest is read from its person by Qt
        // property name, and an unknown name yields an invalid value that converts to 0 or an
        // empty text. None of the expected values is 0 or empty, so a misspelt name fails.
        const QVariant got = property == "days"   ? QVariant(e->Days)
                             : property == "func" ? QVariant(e->Func)
                                                  : e->Person()->property(qPrintable(property));
        // Both sides are converted first, so the comparison does not depend on the exact type in
        // which the person stores a property.
        if (value.typeId() == QMetaType::Int)
            QCOMPARE(got.toInt(), value.toInt());
        else
            QCOMPARE(got.toString(), value.toString());
        QVERIFY(f.searches().isEmpty());
    }

    // Choosing a function that searches the register in a typed row.
    void functionSearch_data()
    {
        QTest::addColumn<int>("stored");     // the FN-ID typed before
        QTest::addColumn<QString>("answer"); // the register's answer
        QTest::addColumn<int>("dialog");     // its result; -1: no dialog expected
        QTest::addColumn<int>("choose");     // the result row chosen in the dialog
        QTest::addColumn<QString>("taken");  // the FN-ID taken from the register, "" none
        QTest::addColumn<QString>("func");   // the function afterwards
        QTest::addColumn<QStringList>("messages");
        const QString two = answer({kMeier, kSchmitt});
        const QString several = answer({kMeier, kMeierToo});
        // Of the two officials only one fits "Richter", so that one is taken at once and no dialog
        // appears.
        QTest::newRow("one fitting of two") << 0 << two << -1 << 0 << "10001"
                                            << "Richter" << QStringList{};
        QTest::newRow("same FN-ID") << 10001 << two << -1 << 0 << "10001"
                                    << "Richter" << QStringList{};
        // The only candidate has ID 10001 but 4711 was typed. The register person is not taken,
        // the function is emptied again and the user gets the message.
        QTest::newRow("another FN-ID") << 4711 << two << -1 << 0 << ""
                                       << "" << QStringList{"Fehler...|PartnerID ungültig!"};
        // -1 is what a cell without a number stores, so it must not count as a conflicting ID.
        QTest::newRow("FN-ID no number") << -1 << two << -1 << 0 << "10001"
                                         << "Richter" << QStringList{};
        // Cancelling withdraws the choice: the function becomes empty and the typed names stay
        // editable.
        QTest::newRow("several, cancelled") << 0 << several << 2 << 0 << ""
                                            << "" << QStringList{};
        // The row index counts from 0, so choosing 1 takes the second candidate, ID 10005.
        QTest::newRow("several, the second chosen") << 0 << several << 1 << 1 << "10005"
                                                    << "Richter" << QStringList{};
        // The dialog also opens when nothing fits. OK without a selected row keeps the function
        // and leaves the entry a typed one.
        QTest::newRow("none, OK without a choice") << 0 << answer({kSchmitt}) << 1 << -1 << ""
                                                   << "Richter" << QStringList{};
        // A search that failed says nothing about the person, so the function is kept and only the
        // message is shown, without a dialog.
        QTest::newRow("failed search keeps the function")
            << 0 << "{}" << -1 << 0 << ""
            << "Richter" << QStringList{"Fehler...|" + kFailed};
        QTest::newRow("a transport error's text keeps the function")
            << 0 << "Error: timeout" << -1 << 0 << ""
            << "Richter" << QStringList{"Fehler...|" + kFailed + "\r\n\r\nError: timeout"};
    }
    void functionSearch()
    {
        QFETCH(int, stored);
        QFETCH(QString, answer);
        QFETCH(int, dialog);
        QFETCH(int, choose);
        QFETCH(QString, taken);
        QFETCH(QString, func);
        QFETCH(QStringList, messages);
        TFixture f;
        // The edited entry sits in row 1 behind another person, so code that always used the first
        // row would search for the wrong name or change the wrong entry.
        f.setOfficials(
            {{"Hans", "Wurst", "ParcoursChef", 0, true}, {"Anna", "Meier", "", stored, true}});
        f.view.Model2Frame();
        f.handler->AnswerSearch(answer);
        // Runs only if the view opens the dialog. A row of -1 leaves nothing selected.
        f.onDialog = [&](TOfficialSearchDlg &d) {
            d.GridOfficialsSelectCell(0, choose);
            return dialog;
        };
        f.type(1, TView::colFunc, QStringLiteral("Richter"));

        // The request must carry the names of the edited row and ask for an exact, not a phonetic,
        // search. It is sent once, whatever the outcome.
        QCOMPARE(f.searches(),
                 (QStringList{"SEARCHO {\"last\":\"Meier\",\"first\":\"Anna\",\"ph\":\"0\"}"}));
        QCOMPARE(f.dialogResults.size(), dialog < 0 ? 0 : 1);
        QStringList shown;
        for (const auto &m : f.dialogs->messages)
            shown << m.caption + "|" + m.text;
        QCOMPARE(shown, messages);
        const THvkKobuOfficialsEntry *e = f.entry(1);
        QCOMPARE(e->Func, func);
        QCOMPARE(f.grid()->Cell(1, TView::colFunc), func);
        // Taking a person from the register locks the entry. In every other outcome it must remain
        // editable, in the model as well as in the three cells checked next.
        QCOMPARE(e->UserCanEdit, taken.isEmpty());
        for (int col : {TView::colFirstName, TView::colLastName, TView::colPartnerID})
            QCOMPARE(f.editable(1, col), taken.isEmpty());
        if (!taken.isEmpty()) {
            QCOMPARE(QString::number(e->Person()->PartnerID()), taken);
            QCOMPARE(f.grid()->Cell(1, TView::colPartnerID), taken);
            // The codes come from the pairs of the chosen official: (2, 2) of ID 10005 gives "PC;"
            // and (1, 3) of ID 10001 gives "DR;".
            QCOMPARE(e->Quali, taken == "10005" ? QStringLiteral("PC;") : QStringLiteral("DR;"));
            QCOMPARE(f.grid()->Cell(1, TView::colQuali), e->Quali);
        }
        // The other row is untouched.
        QCOMPARE(f.entry(0)->Person()->LastName(), QStringLiteral("Wurst"));
    }

    void aFunctionWithoutSearchSendsNothing()
    {
        TFixture f;
        f.setOfficials({{"Anna", "Meier", "", 0, true}});
        f.view.Model2Frame();
        f.type(0, TView::colFunc, QStringLiteral("Turnierleitung"));
        QVERIFY(f.searches().isEmpty());
        QVERIFY(f.dialogResults.isEmpty());
        QCOMPARE(f.entry(0)->Func, QStringLiteral("Turnierleitung"));
        QVERIFY(f.entry(0)->UserCanEdit);
    }

    // The function chosen in the drop-down itself: stored at once, searched once the
    // editor has closed.
    void choosingInTheDropDown()
    {
        TFixture f;
        // Puts the function that searches second. The first Down key must pass over
        // "Turnierleitung" on the way to it.
        f.setCategories(QStringLiteral("Turnierleitung;Richter"));
        f.setOfficials({{"Anna", "Meier", "", 0, true}});
        f.view.Model2Frame();
        f.handler->AnswerSearch(answer({kMeier}));
        f.grid()->setCurrentCell(0, TView::colFunc);
        f.grid()->edit(f.grid()->model()->index(0, TView::colFunc));
        auto *combo = qobject_cast<QComboBox *>(f.grid()->Editor());
        QVERIFY(combo);
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Return);
        // Waiting is needed because the search follows only after the editor has closed, when the
        // event loop runs again. The function is already stored by then, so it is awaited first
        // and the lock second.
        QTRY_COMPARE(f.entry(0)->Func, QStringLiteral("Richter"));
        QTRY_VERIFY(!f.entry(0)->UserCanEdit);
        QVERIFY(!f.grid()->Editor());
        QCOMPARE(f.grid()->Cell(0, TView::colPartnerID), QStringLiteral("10001"));
        // Exactly one request: neither moving through the list nor closing the editor may send
        // another.
        QCOMPARE(f.searches().size(), 1);
    }

    void newOfficialWithFunction_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("found"); // what the dialog's search finds
        QTest::addColumn<int>("added");
        QTest::newRow("cancelled") << 2 << answer({kMeier}) << 0;
        // OK alone is not enough to add an entry; the search must also have left something
        // selected.
        QTest::newRow("OK without a selection") << 1 << "[]" << 0;
        QTest::newRow("OK with Anna Meier") << 1 << answer({kMeier}) << 1;
    }
    void newOfficialWithFunction()
    {
        QFETCH(int, result);
        QFETCH(QString, found);
        QFETCH(int, added);
        TFixture f;
        f.setOfficials({{"Tom", "Frei", "Turnierleitung", 0, true}});
        f.view.Model2Frame();
        f.handler->AnswerSearch(found);
        // Plays the user: types a surname, searches, then closes with the result of the data row.
        // If the dialog starts with names or a wrong caption, it returns 0 before searching, and
        // the row that expects a new entry fails. No row is selected by hand, because a successful
        // search selects the first result itself.
        f.onDialog = [&](TOfficialSearchDlg &d) {
            // A new entry has no names to show.
            if (!d.EditFirstname->text().isEmpty() || !d.EditLastname->text().isEmpty() ||
                d.LabelFunc->text() != QStringLiteral("Suche nach \"Richter\""))
                return 0;
            d.EditLastname->setText(QStringLiteral("Meier"));
            d.BtnSearchClick();
            return result;
        };
        QTest::mouseClick(f.view.ButtonNewRichter, Qt::LeftButton);
        QCOMPARE(f.dialogFunctions, QStringList{"Richter"});
        // With cancel or an empty choice the list and the grid must both be back at one row, so no
        // half-made entry stays behind.
        QCOMPARE(f.officials()->Count(), 1 + added);
        QCOMPARE(f.grid()->rowCount(), 1 + added);
        if (!added)
            return;
        const THvkKobuOfficialsEntry *e = f.entry(1);
        // The new row must point to the very entry in the list, not to a copy, or later edits in
        // the row would be lost.
        QCOMPARE(f.view.RowEntry(1), e);
        QCOMPARE(e->Func, QStringLiteral("Richter"));
        QCOMPARE(e->Quali, QStringLiteral("DR;"));
        QVERIFY(!e->UserCanEdit);
        QCOMPARE(e->Person()->PartnerID(), 10001);
        QCOMPARE(f.row(1),
                 (QStringList{"Frau", "", "Anna", "Meier", "DR;", "Richter", "10001", "0"}));
        QVERIFY(!f.editable(1, TView::colLastName));
    }

    // Leaving the view, then saving with it still shown, then editing the rebuilt table.
    void leavingRemovesEmptyEntries()
    {
        TFixture f;
        // Entries 0 and 3 are completely empty, 1 and 4 have a name but no function, and 2 is
        // complete. Leaving must remove the first pair, warn about the second and leave the last
        // alone, which gives three entries and two messages.
        f.setOfficials({{"", "", "", 0, true},
                        {"Anna", "Meier", "", 0, true},
                        {"Tom", "Frei", "Richter", 0, true},
                        {"", "", "", 0, true},
                        {"", "Solo", "", 0, true}});
        f.view.Model2Frame();
        // A QPointer becomes null when its object is destroyed, so this shows that the entry was
        // really deleted and not merely taken off the list.
        const QPointer<THvkKobuOfficialsEntry> empty = f.entry(0);
        f.view.Frame2Model();
        QVERIFY(empty.isNull());
        QCOMPARE(f.dialogs->texts(), (QStringList{kNoFunction, kNoFunction}));
        QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("ACHTUNG!"));
        QVERIFY(!f.dialogs->messages[0].withCancel);
        QCOMPARE(f.officials()->Count(), 3);
        QCOMPARE(f.grid()->rowCount(), 3);
        // Removing entries shifts the list, so the rows have to be rebuilt to match it. A row
        // still tied to the old entry would write into a deleted object.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(f.view.RowEntry(row), f.entry(row));

        f.dialogs->messages.clear();
        f.setOfficials({{"Anna", "Meier", "Richter", 0, true}, {"", "", "", 0, true}});
        f.view.Model2Frame();
        // Saving leaves the view on screen: its rows must not keep the removed entry.
        f.view.ButtonSaveClick();
        QCOMPARE(f.officials()->Count(), 1);
        QCOMPARE(f.grid()->rowCount(), 1);
        f.type(0, TView::colLastName, QStringLiteral("Maier"));
        QCOMPARE(f.entry(0)->Person()->LastName(), QStringLiteral("Maier"));
    }

    // An entry whose contact is of an unknown kind, and one holding a club.
    void entriesWithoutAPerson()
    {
        TFixture f;
        f.officials()->Clear();
        // The first contact has a type that cannot be created, so its entry ends up without an
        // object. The second holds a club, which is a contact but not a person.
        f.officials()->SetAsJSON(QJsonArray{
            QJsonObject{{"MTyp", "BASE"},
                        {"func", ""},
                        {"ro", "True"},
                        {"obj", QJsonObject{{"MTyp", "UNBEKANNT"}, {"LastName", "X"}}}},
            QJsonObject{{"MTyp", "BASE"},
                        {"func", ""},
                        {"ro", "True"},
                        {"obj", QJsonObject{{"MTyp", "VVEREIN"}, {"Name", "RV Beispiel"}}}}});
        QCOMPARE(f.officials()->Count(), 2);
        // Must be checked before Model2Frame, because afterwards the entry has a person.
        QVERIFY(!f.entry(0)->EntryObject());
        f.view.Model2Frame();
        // The person is a new, empty one; the name "X" from the JSON is not carried over.
        QVERIFY(f.entry(0)->Person());
        QVERIFY(f.entry(0)->Person()->LastName().isEmpty());
        QCOMPARE(f.row(1), (QStringList{"", "", "", "", "", "", "0", "0"}));
        // These are the columns that belong to a person: salutation, title, both names and the ID.
        // A club has no place to store them, so they stay locked.
        for (int col : {0, 1, 2, 3, 6})
            QVERIFY(!f.editable(1, col));
        QVERIFY(f.editable(0, TView::colLastName));
        // The club gets a function but never a register person.
        f.handler->AnswerSearch(answer({kMeier}));
        // The scripted answer would offer a fitting judge, so the empty list of searches below
        // shows that the club is skipped before any request and not merely left without a hit.
        f.type(1, TView::colFunc, QStringLiteral("Richter"));
        QCOMPARE(f.entry(1)->Func, QStringLiteral("Richter"));
        QVERIFY(f.searches().isEmpty());
        // Takes the function away again, so that leaving has a reason to warn about the club.
        f.type(1, TView::colFunc, QString());
        // Leaving removes the empty person's entry, never the club's.
        f.view.Frame2Model();
        QCOMPARE(f.officials()->Count(), 1);
        QCOMPARE(f.entry(0)->EntryObject()->Typ(), QStringLiteral("VVEREIN"));
        // One message only, for the club. The empty person's entry is removed without a warning.
        QCOMPARE(f.dialogs->texts(), QStringList{kNoFunction});
    }

    void sorting_data()
    {
        QTest::addColumn<int>("deleted");  // the displayed row deleted after sorting
        QTest::addColumn<QString>("gone"); // whose entry goes
        // Here the displayed row and the list position happen to be the same, 1.
        QTest::newRow("second displayed row") << 1 << "Bernd Zander";
        // Displayed row 0 is list position 2. Deleting by row number would remove the judge at
        // position 0, so this case shows that the entry is found through its row.
        QTest::newRow("first displayed row") << 0 << "Anna Zander";
    }
    void sorting()
    {
        QFETCH(int, deleted);
        QFETCH(QString, gone);
        TFixture f;
        // The function decides first: the judge has the alphabetically first surname and still
        // goes last, behind both course designers. Those two share a surname, so the first name
        // decides between them.
        f.setOfficials({{"Carl", "Abel", "Richter", 0, true},
                        {"Bernd", "Zander", "ParcoursChef", 0, true},
                        {"Anna", "Zander", "ParcoursChef", 0, true}});
        f.view.Model2Frame();
        QTest::mouseClick(f.view.BtnSorting, Qt::LeftButton);
        QStringList shown;
        for (int row = 0; row < f.grid()->rowCount(); ++row)
            shown << f.grid()->Cell(row, TView::colFirstName);
        QCOMPARE(shown, (QStringList{"Anna", "Bernd", "Carl"}));
        // The list keeps its order; the rows know their entries.
        QCOMPARE(f.entry(0)->Person()->FirstName(), QStringLiteral("Carl"));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(f.view.RowEntry(row)->Person()->FirstName(), shown[row]);

        // Deletion acts on the current row, so it is set after sorting, when the rows have their
        // final places.
        f.grid()->setCurrentCell(deleted, TView::colFunc);
        // Must be queued before the click, because the question is asked and answered within it. 1
        // confirms.
        f.dialogs->answers.enqueue(1);
        QTest::mouseClick(f.view.BtnDeleteOfficial, Qt::LeftButton);
        QCOMPARE(f.dialogs->messages.size(), 1);
        QCOMPARE(f.dialogs->messages[0].text, "ParcoursChef: " + gone + " löschen?");
        // Rows are counted from 1 for the user, so displayed row 0 is announced as "Zeile 1".
        QCOMPARE(f.dialogs->messages[0].caption, QStringLiteral("Zeile %1").arg(deleted + 1));
        QVERIFY(f.dialogs->messages[0].withCancel);
        QCOMPARE(f.officials()->Count(), 2);
        QCOMPARE(f.grid()->rowCount(), 2);
        for (int i = 0; i < 2; ++i)
            QVERIFY(f.entry(i)->Display() != "ParcoursChef: " + gone);
        // After the deletion the remaining rows must still show the entry they point to, although
        // the order of the grid differs from that of the list.
        for (int row = 0; row < 2; ++row)
            QCOMPARE(f.view.RowEntry(row)->Person()->FirstName(),
                     f.grid()->Cell(row, TView::colFirstName));
    }

    void deleteCancelledKeepsTheEntry()
    {
        TFixture f;
        f.setOfficials({{"Anna", "Meier", "Richter", 10001, false}});
        f.view.Model2Frame();
        f.grid()->setCurrentCell(0, 0);
        // 2 cancels the question, so neither the list nor the grid may change.
        f.dialogs->answers.enqueue(2);
        f.view.BtnDeleteOfficialClick();
        // The ID is added in brackets here because it is set; the entries of the sorting test have
        // ID 0 and are named without it.
        QCOMPARE(f.dialogs->texts(), QStringList{"Richter: Anna Meier (10001) löschen?"});
        QCOMPARE(f.officials()->Count(), 1);
        QCOMPARE(f.grid()->rowCount(), 1);
    }

    void newEntryIsTypedIn()
    {
        TFixture f;
        f.setOfficials({});
        f.view.Model2Frame();
        QTest::mouseClick(f.view.BtnNewOffcical, Qt::LeftButton);
        QCOMPARE(f.officials()->Count(), 1);
        QVERIFY(f.entry(0)->UserCanEdit);
        // A fresh entry shows eight blank cells, also for ID and days, where existing entries show
        // "0".
        QCOMPARE(f.row(0), QStringList(8, QString()));
        QVERIFY(f.editable(0, TView::colFirstName));
        f.type(0, TView::colFirstName, QStringLiteral("Eva"));
        QCOMPARE(f.entry(0)->Person()->FirstName(), QStringLiteral("Eva"));
    }

    void searchDialog()
    {
        TFixture f;
        TOfficialSearchDlg d(&f.view);
        d.SetModule(&f.module);
        TOfficialList handed;
        handed.push_back(std::make_unique<THvkJSONOfficial>());
        handed.back()->SetLastName(QStringLiteral("Alt"));
        // Takes over results that were already found, as the view does when its own search is not
        // conclusive. They are shown without a new request, and the first one is selected. Without
        // an entry there are no names to fill in.
        d.Init(QStringLiteral("ParcoursChef"), nullptr, std::move(handed));
        QCOMPARE(d.windowTitle(), QStringLiteral("Turnier-Offizielle suchen..."));
        QCOMPARE(d.size(), QSize(950, 458));
        QCOMPARE(d.LabelFunc->text(), QStringLiteral("Suche nach \"ParcoursChef\""));
        QVERIFY(d.LabelInfo->text().startsWith("Es konnte bei der Überprüfung"));
        QCOMPARE(d.CheckBox1->text(), QStringLiteral("phonetische Suche (ähnliche Schreibweise)"));
        QCOMPARE(d.ResultCount(), 1);
        QCOMPARE(d.Selected(), d.Result(0));
        QStringList headers;
        for (int col = 0; col < d.GridOfficials->ColumnCount(); ++col)
            headers << d.GridOfficials->Column(col).Header;
        QCOMPARE(headers, (QStringList{"Anrede", "ak.Titel", "Vorname", "Nachname", "Qualifikation",
                                       "FN-PartnerID"}));

        // Enter in the surname searches, phonetically with the box.
        d.show();
        // The dialog filters for its function: f 5 and 6 fit "ParcoursChef" and f 1 does not, so
        // two of the three remain.
        f.handler->AnswerSearch(
            answer({kMeier, kSchmitt, official("Nora", "Schmidt", 7, {{6, 1}})}));
        d.EditLastname->setText(QStringLiteral("Schmid"));
        d.CheckBox1->setChecked(true);
        QTest::keyClick(d.EditLastname, Qt::Key_Return);
        // One key press sends exactly one request, and the ticked box turns the flag into "-1".
        QCOMPARE(f.searches(),
                 QStringList{"SEARCHO {\"last\":\"Schmid\",\"first\":\"\",\"ph\":\"-1\"}"});
        // Return in the field may only search. If it also pressed a default button, the dialog
        // would close here.
        QVERIFY(d.isVisible());
        QCOMPARE(d.ResultCount(), 2);
        QCOMPARE(d.GridOfficials->rowCount(), 2);
        QCOMPARE(d.GridOfficials->Cell(1, TOfficialSearchDlg::colLastName), "Schmidt");
        QCOMPARE(d.GridOfficials->Cell(1, TOfficialSearchDlg::colPartnerID), "7");
        QCOMPARE(d.Selected(), d.Result(0));
        // Column first, then row: this selects the second result.
        d.GridOfficialsSelectCell(0, 1);
        QCOMPARE(d.Selected()->LastName(), QStringLiteral("Schmidt"));
        // With two results row 2 lies behind the last one, which must clear the selection instead
        // of reading past the list.
        d.GridOfficialsSelectCell(0, 2);
        QVERIFY(!d.Selected());

        // A failed search is told and keeps the results.
        d.GridOfficialsSelectCell(0, 1);
        f.handler->AnswerSearch(QStringLiteral("not json"));
        QTest::mouseClick(d.BtnSearch, Qt::LeftButton);
        QCOMPARE(f.dialogs->texts(), QStringList{kFailed + "\r\n\r\nnot json"});
        QCOMPARE(d.ResultCount(), 2);
        // The selection survives the failed search as well, so the user can still confirm the
        // earlier choice.
        QCOMPARE(d.Selected()->LastName(), QStringLiteral("Schmidt"));

        // A search without a fitting official leaves nothing to choose.
        f.handler->AnswerSearch(answer({kMeier}));
        QTest::mouseClick(d.BtnSearch, Qt::LeftButton);
        // A successful search replaces the results even if nothing fits. Keeping the old ones
        // would let the user take a person who does not match the last request.
        QCOMPARE(d.ResultCount(), 0);
        QVERIFY(!d.Selected());
        QCOMPARE(d.GridOfficials->rowCount(), 0);

        // OK closes the dialog with 1 even though nothing is selected; callers therefore have to
        // check the selection too.
        QTest::mouseClick(d.TMSFNCButton1, Qt::LeftButton);
        QCOMPARE(d.result(), 1);
        // The dialog was closed by OK, so it is shown again. Escape must then change the result
        // from 1 to 2.
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), 2);
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// afterwards because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestOfficials)
#include "tst_officials.moc"
