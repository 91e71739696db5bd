#pragma once

#include "KOBUDateTime.h"
#include "KOBUUIHandlerFMX.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class THvkKobuTournamentData;
class TKOBUGrid;

// The show's additional fees (boxes, parking, electricity ...) in a grid: filled from the
// fee list on entry, written back as a whole when the view is left or saved.
class TKOBUFMXFrameTournamentFees : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    // The grid's columns.
    enum TFeeColumn { colText, colAmount, colTax, colMax, colMandatory, colIdent };

    explicit TKOBUFMXFrameTournamentFees(QWidget *AOwner = nullptr);

    // The first show among the module's models, or none.
    THvkKobuTournamentData *Tournament() const;

    // The completer's words, the tax rates in force on the show's last day (stored rates
    // adjusted to them in the model), one row per fee.
    void Model2Frame() override;
    // Commits an open cell editor, then rebuilds the fee list from the grid's rows, but
    // only when the grid was filled from this show (a fill that failed leaves the list as
    // it was). Rows left empty become no fee.
    void Frame2Model() override;

    void BtnNewFeeClick();
    // Asks "Zeile <n> löschen?" for the selected row and deletes it on OK.
    void BtnDeleteFeeClick();
    void cbMwStChange();
    void FeesGridCellEditDone(int aRow, int aCol);
    // Shows the quotation-mark message after a committed edit in which one was typed;
    // every edit, committed or cancelled, ends QuoteKey.
    void FeesGridEditingEnded(int aRow, int aCol, bool aCommitted);
    // A double quote or apostrophe typed in a cell editor becomes a blank.
    bool FeesGridEditorKey(QWidget *aEditor, QKeyEvent *aEvent);

    // The completer's words when the settings have none.
    static QStringList DefaultFeeTexts();
    // The tax rates offered for a show whose last day is aLastDay (0: no days).
    static QStringList TaxRates(TDateTime aLastDay);
    // aTax adjusted to the rates in force on aLastDay.
    static double AdjustedTax(double aTax, TDateTime aLastDay);

    // A quotation mark was typed in the open editor and replaced.
    bool QuoteKey = false;

    TKOBUGrid *FeesGrid = nullptr;
    QPushButton *BtnNewFee = nullptr;
    QPushButton *BtnDeleteFee = nullptr;
    QCheckBox *cbMwSt = nullptr;
    QLabel *LabelInfo = nullptr;

private:
    // The show the grid was last filled from, set once the fill completed.
    QPointer<THvkKobuTournamentData> fFilledFrom;
};
