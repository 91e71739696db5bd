#pragma once

#include "KOBUUIHandlerFMX.h"

#include <QPointer>

#include <memory>

class QComboBox;
class QPushButton;
class THvkKobuTournamentData;
class THvkKobuTournamentPartData;
class THvkKobuTournamentPartDef;
class THvkKobuTournamentPartsData;
class TKOBUGrid;
class TKOBUModuleTournamentPart;
class TKOBUModuleTournamentParts;

// The competitions of a show in a grid: created from the catalogue, as free competition or
// from a template, copied, deleted, moved, renumbered and sorted; number, day, time of day,
// fees and start places edited in the cells. Every change goes straight into the
// competitions; the show's parts list is the order, and the module's part list follows it.
class TKOBUFMXFrameTournamentParts : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    enum TPartColumn {
        colNumber,
        colName1,
        colName2,
        colLPWB,
        colDIS,
        colKlasse,
        colStars,
        colGeld,
        colDay,
        colTimeOfDay,
        colSockel,
        colZusatz,
        colEinsatz,
        colStartgeld,
        colStartPlaces
    };

    explicit TKOBUFMXFrameTournamentParts(QWidget *AOwner = nullptr);
    ~TKOBUFMXFrameTournamentParts() override;

    // The module as the competitions' overview, or none.
    TKOBUModuleTournamentParts *PartsModule() const;
    // The show of the module, or none.
    THvkKobuTournamentData *Tournament() const;
    THvkKobuTournamentPartsData *Parts() const;

    // The show's highest additional fee, then the grid.
    void Model2Frame() override;
    // A value still in an open cell editor is stored.
    void Frame2Model() override;

    // One row per competition in the parts list's order.
    void FillGrid();
    // The cells of one row from its competition.
    void FillRow(int aRow);
    // The competition of the selected row, or none.
    THvkKobuTournamentPartData *SelectedPart() const;
    // The row of aPart, or -1.
    int RowOf(const THvkKobuTournamentPartData *aPart) const;

    // Takes aPart into the parts list, gives it a module, sorts the list by number (equal
    // numbers keep their order), lets the module list follow, fills the grid with the new
    // part selected and tells the show (107).
    void AddPartModule(std::unique_ptr<THvkKobuTournamentPartData> aPart);

    void BtnNewPartClick();
    void BtnWB1000Click();
    void BtnNewFromTemplateClick();
    void BtnClonePArtClick();
    void BtnDeletePartClick();
    void BtnUPClick();
    void BtnDownClick();
    void BtnNumberingClick();
    void BtnSortClick();
    // Opens the view of the selected row's competition.
    void ButtonEditClick();

    void PartsGridEditBegun(int aRow, int aCol, QWidget *aEditor);
    void PartsGridCellEditDone(int aRow, int aCol);

    // The show's highest additional fee, read on entry.
    double maxZusatz = 0;

    TKOBUGrid *PartsGrid = nullptr;
    QPushButton *BtnNewPart = nullptr;
    QPushButton *BtnDeletePart = nullptr;
    QPushButton *BtnClonePArt = nullptr;
    QPushButton *BtnNewFromTemplate = nullptr;
    QPushButton *BtnSort = nullptr;
    QPushButton *BtnNumbering = nullptr;
    QPushButton *BtnUP = nullptr;
    QPushButton *BtnDown = nullptr;
    QPushButton *ButtonEdit = nullptr;
    QPushButton *BtnWB1000 = nullptr;

protected:
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    // A new competition of the show following aDef, fees proposed, then added.
    void AddFromDefinition(const THvkKobuTournamentPartDef &aDef);
    // A copy of aSource (JSON) with aMaster, the show's next number and no HvID.
    std::unique_ptr<THvkKobuTournamentPartData> CopyOf(const THvkKobuTournamentPartData &aSource,
                                                       TKOBUModelBase *aMaster) const;
    // Moves the selected competition one place up (-1) or down (1) in both lists.
    void MoveSelected(int aStep);
    // Puts the module list into the parts list's order.
    void FollowPartsList();
    // Selects aRow (keeping the column) or nothing for -1.
    void SelectRow(int aRow);
    // Tells the show that its list of competitions changed.
    void NotifyPartsChanged();
    // The money cells of a fee: the amount checked into aAmount, red when it differs from
    // what was typed.
    void ShowCorrected(int aRow, int aCol, double aTyped, double aAmount);
    // The late-entry note, after the editor has closed.
    void ShowLateEntryNote();

    // The time-of-day choice when its editor opened (-1 without one).
    int fTimeOfDayAtBegin = -1;
};
