#pragma once

#include "KOBUUIHandlerFMX.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class THvkJSONOfficial;
class THvkJSONPerson;
class THvkKobuOfficialsEntry;
class THvkKobuTournamentData;
class TKOBUGrid;
class TKOBUModuleBase;
class TKOBUModuleTournamentOfficials;
class TKOBUOfficialsLookup;

// ---- the register search, shared by the view and the search dialog ----------------------

// Whether a register qualification of function number aFunc qualifies for the function
// aFunction: judges and technical delegates with 1, 2, 9 and 12, course designers with 5,
// 6 and 10, every other function with none.
bool QualiFitsFunction(const QString &aFunction, int aFunc);

// Whether choosing aFunction in the table searches the register at all.
bool FunctionSearchesRegister(const QString &aFunction);

// Officials found in the register; whoever holds the list owns them.
using TOfficialList = std::vector<std::unique_ptr<THvkJSONOfficial>>;

struct TOfficialSearch
{
    // False when the search failed; Error then says so for the user.
    bool Ok = false;
    QString Error;
    // The officials with a qualification that fits the function, in the register's order.
    // Each one's Quali holds the short codes of all its qualifications, each followed by
    // ";".
    TOfficialList Candidates;
};

// The request text of the register search: {"last":..,"first":..,"ph":"-1"|"0"} as the
// program writes JSON (every character below 32 and above 127 escaped).
QString OfficialSearchRequest(const QString &aLast, const QString &aFirst, bool aPhonetic);

// Searches the register through aModule's persistence handler, with a busy cursor; the
// call blocks until the server answers. An answer that is no JSON array, or a
// qualification whose "f" or "q" is no integral number, is a failed search, never an
// error that escapes. aLookup (may be none) gives the short codes.
TOfficialSearch FindOfficials(TKOBUModuleBase *aModule, const TKOBUOfficialsLookup *aLookup,
                              const QString &aFunction, const QString &aLast, const QString &aFirst,
                              bool aPhonetic);

// ---- the search dialog ----------------------------------------------------------------

// Searches the register by name and lets the user choose one official. Shown modally;
// results: 1 ("Offiziellen auswählen") or 2 ("Abbrechen", Escape, closing).
class TOfficialSearchDlg : public QDialog
{
    Q_OBJECT

public:
    // The result grid's columns.
    enum TResultColumn { colAnrede, colTitle, colFirstName, colLastName, colQuali, colPartnerID };

    explicit TOfficialSearchDlg(QWidget *AOwner = nullptr);
    ~TOfficialSearchDlg() override;

    // The module whose persistence handler searches and whose show gives the short codes.
    TKOBUModuleTournamentOfficials *Module() const;
    void SetModule(TKOBUModuleTournamentOfficials *aValue);
    // The official chosen, owned by the dialog (valid while it lives); none at first.
    THvkJSONOfficial *Selected() const { return FSelected; }
    void SetSelected(THvkJSONOfficial *aValue) { FSelected = aValue; }

    // The function searched for; the name edits from aOffEntry's person (when given); the
    // officials of aResultList become the dialog's results and the first is selected.
    void Init(const QString &aFunktion, const THvkKobuOfficialsEntry *aOffEntry,
              TOfficialList aResultList = {});
    // Searches with the typed names: the new results replace the old ones. A failed
    // search is shown and keeps the results.
    void BtnSearchClick();
    // aRow counts the grid's data rows from 0; outside the results nothing is selected.
    void GridOfficialsSelectCell(int aCol, int aRow);

    int ResultCount() const { return int(fResults.size()); }
    THvkJSONOfficial *Result(int i) const;
    QString Function() const { return fFunction; }

    void reject() override;

    QLabel *LabelInfo = nullptr;
    QLabel *LabelFunc = nullptr;
    QLineEdit *EditFirstname = nullptr;
    QLineEdit *EditLastname = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *BtnSearch = nullptr;
    TKOBUGrid *GridOfficials = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *TMSFNCButton1 = nullptr;

protected:
    void showEvent(QShowEvent *aEvent) override;

private:
    void FormCreate();
    void ShowResults();

    TOfficialList fResults;
    THvkJSONOfficial *FSelected = nullptr;
    QPointer<TKOBUModuleTournamentOfficials> FModule;
    QString fFunction;
};

// ---- the view -------------------------------------------------------------------------

// The officials of a show in a table, one row per officials entry; every change in a cell
// is written to its entry at once. Officials are typed in or taken from the register.
// Rows find their entry through a guarded pointer, so a sorted table and entries that
// went never mix rows up.
class TKOBUFMXFrameOfficials : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    enum TOfficialColumn {
        colAnrede,
        colTitle,
        colFirstName,
        colLastName,
        colQuali,
        colFunc,
        colPartnerID,
        colDays
    };

    // Runs the search dialog modally and returns its result; tests replace it.
    using TDialogRunner = std::function<int(TOfficialSearchDlg &)>;

    explicit TKOBUFMXFrameOfficials(QWidget *AOwner = nullptr);

    TKOBUModuleTournamentOfficials *MyModule() const;
    THvkKobuTournamentData *Tournament() const;

    // The function and day choices, then the table.
    void Model2Frame() override;
    // Commits an open editor, removes the entries left empty (the table is filled again
    // then) and warns once per named official without a function.
    void Frame2Model() override;
    // One row per officials entry, in list order.
    void InitGRid();

    void BtnNewOfficial();
    void ButtonNewRichterClick() { NewOfficialWithFunction(QStringLiteral("Richter")); }
    void BtnNewParcChefClick() { NewOfficialWithFunction(QStringLiteral("ParcoursChef")); }
    // Orders the rows by function, surname and first name; the list keeps its order.
    void BtnSortingClick();
    void BtnDeleteOfficialClick();
    // Writes the cell to the row's entry; a function searches the register.
    void GridOfficialsCellEditDone(int ACol, int ARow);
    bool GridOfficialsGetCellReadOnly(int ACol, int ARow) const;

    // A new official taken from the register (through the search dialog) with aFunc.
    void NewOfficialWithFunction(const QString &aFunc);
    // Gives the row's entry aOfficial's person and shows it; the function cell only
    // with aWithFunc.
    void FillOfficialRow(int Row, const THvkJSONOfficial &aOfficial, const QString &aFunc,
                         bool aWithFunc = true);

    // The entry of a table row, or none.
    THvkKobuOfficialsEntry *RowEntry(int aRow) const;
    // The row of aEntry, or -1.
    int RowOf(const THvkKobuOfficialsEntry *aEntry) const;

    // The functions offered when the settings name none.
    static QStringList DefaultFunctions();

    TDialogRunner SearchDialogRunner;

    TKOBUGrid *GridOfficials = nullptr;
    QPushButton *BtnNewOffcical = nullptr;
    QPushButton *ButtonNewRichter = nullptr;
    QPushButton *BtnNewParcChef = nullptr;
    QPushButton *BtnSorting = nullptr;
    QPushButton *BtnDeleteOfficial = nullptr;

private:
    // Adds a row for aEntry and shows it.
    int addEntryRow(THvkKobuOfficialsEntry *aEntry);
    void showEntry(int aRow, const THvkKobuOfficialsEntry &aEntry);
    // A stored function the settings do not name stays choosable.
    void offerFunction(const QString &aFunc);
    // Fills the table with the entries in aOrder.
    void fillRows(const QList<THvkKobuOfficialsEntry *> &aOrder);
    void applyReadOnly(int aRow);
    // A cell of the function column was committed: stores it, and searches the register
    // once the editor has closed.
    void functionCommitted(int aRow);
    // Takes aOfficial into the row of aEntry after a function was chosen.
    void takeFromRegister(THvkKobuOfficialsEntry *aEntry, const THvkJSONOfficial &aOfficial);
    // Clears the function of aEntry in its row and in the entry.
    void clearFunction(THvkKobuOfficialsEntry *aEntry);
    int runSearchDialog(TOfficialSearchDlg &aDialog);

    // Counts the table's refills and the view's write-backs; a register search queued
    // before one of them is dropped.
    int fGeneration = 0;
};
