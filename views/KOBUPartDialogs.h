#pragma once

#include "KOBUModelsBase.h"
#include "KOBUTournamentTypes.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class THvkKobuTournamentPartData;
class THvkKobuTournamentPartDef;
class THvkKobuTournamentPartDefCatalog;
class TKOBUGrid;

// The number a competition may take. aNumber when no other competition of the show has
// it; otherwise the show's next free number, after the message "Nummer <n> ist bereits
// vergeben! ..." (caption "ACHTUNG!", not closed by Enter or Escape). The caller stores
// the number and tells the show. Without a show aNumber stays.
int CheckedPartNumber(THvkKobuTournamentPartData *aPart, int aNumber);
// The same check without showing the message: aMessage gets its text, empty when aNumber
// was free (for callers that must show it later, like a grid in the middle of a commit).
int CheckedPartNumber(THvkKobuTournamentPartData *aPart, int aNumber, QString &aMessage);
// Shows a message of the number check as CheckedPartNumber does.
void ShowPartNumberMessage(const QString &aMessage);
// The competition number typed in aText; -1 when it is none.
int PartNumberOfText(const QString &aText);

// Picks a competition definition of a catalogue: pickers for discipline and class, a
// search text, the rule set (WB or LP) and at most one of four competition types filter
// the result grid, refilled on every change the user makes. The filters set from code
// (SetSelectedDis ...) refill nothing: InitGrid does. The dialog owns none of the
// definitions it lists; SelectedDef stays valid as long as the catalogue.
class TPartSelectorDlg : public QDialog
{
    Q_OBJECT

public:
    // The result grid's columns.
    enum TColumn { colKey, colName1, colName2, colDis, colProcedure, colKlasse, colStars };

    explicit TPartSelectorDlg(QWidget *AOwner = nullptr);
    ~TPartSelectorDlg() override;

    // The discipline picker's entries in order, as (code, name); the first is empty.
    static QList<QPair<QString, QString>> Disciplines();
    // The text of a discipline entry: name + " (" + code + ")", "" for the empty one.
    static QString DisciplineText(const QString &aCode, const QString &aName);

    // The catalogue searched; not owned.
    THvkKobuTournamentPartDefCatalog *Catalog() const;
    void SetCatalog(THvkKobuTournamentPartDefCatalog *aValue);

    // The code of the chosen discipline; empty for the first entry or none. Writing
    // chooses the entry with that code; an unknown code changes nothing.
    QString SelectedDis() const;
    void SetSelectedDis(const QString &aValue);
    // The chosen class or empty; writing chooses the equal entry (none when absent).
    QString SelectedKlasse() const;
    void SetSelectedKlasse(const QString &aValue);
    // lpo2008WBO for "WB", lpo2008LPO for "LP", lpo2008Old without a choice. Writing
    // lpo2008LPO or lpo2008WBO chooses its button; other values change nothing.
    TLPO2008Type lpwb() const;
    void Setlpwb(TLPO2008Type aValue);
    // The checked type box (lpo2008ptUnknown for none). Writing checks the matching box
    // and clears the others; lpo2008ptUnknown changes nothing.
    TLPO2008TPTyp TPTyp() const;
    void SetTPTyp(TLPO2008TPTyp aValue);
    QString SearchText() const;
    void SetSearchText(const QString &aValue);

    // The explanation above the filters; the caption is the window title.
    QString Explanation() const;
    void SetExplanation(const QString &aValue);
    // The text of the OK button ("für neue Prüfung auswälen" at first).
    void SetOkText(const QString &aValue);

    // Fills the result grid with the catalogue's definitions that pass the filters and
    // selects the first; none found means no selection (and OK disabled). Without a
    // catalogue the grid stays empty.
    void InitGrid();
    // The definitions found by the last InitGrid.
    const QList<THvkKobuTournamentPartDef *> &Found() const { return fFound; }
    // The selected definition, or none.
    THvkKobuTournamentPartDef *SelectedDef() const;

    QLabel *LabelExplanation = nullptr;
    QComboBox *ComboDis = nullptr;
    QComboBox *ComboKlasse = nullptr;
    QLineEdit *EditSearch = nullptr;
    QRadioButton *RadioWB = nullptr;
    QRadioButton *RadioLP = nullptr;
    QCheckBox *CheckFahren = nullptr;
    QCheckBox *CheckReiten = nullptr;
    QCheckBox *CheckVielseitigkeit = nullptr;
    QCheckBox *CheckVoltigieren = nullptr;
    TKOBUGrid *Grid = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

private:
    // A type box was clicked: the others are cleared.
    void TypeBoxClicked(QCheckBox *aBox);
    void SelectRow(int aRow);
    QList<QCheckBox *> TypeBoxes() const;

    QPointer<THvkKobuTournamentPartDefCatalog> fCatalog;
    QList<THvkKobuTournamentPartDef *> fFound;
    QPointer<THvkKobuTournamentPartDef> fSelectedDef;
    // Entry text -> discipline code.
    QHash<QString, QString> fDisCodes;
    QButtonGroup *fRuleSet = nullptr;
};

// Picks one of the template competitions offered for the project. The rows carry the
// position of their template in Templates; the dialog owns none of them.
class TPartFromTemplateDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TPartFromTemplateDlg(QWidget *AOwner = nullptr);
    ~TPartFromTemplateDlg() override;

    // The templates listed; not owned.
    void SetTemplates(TKOBUModelList<THvkKobuTournamentPartData> *aValue);
    // One row per template and the first selected; nothing without templates.
    void InitGrid();
    // The selected template, or none.
    THvkKobuTournamentPartData *Selected() const;

    // The column holding each row's template position (hidden).
    static constexpr int colPosition = 7;

    TKOBUGrid *Grid = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;

private:
    void SelectRow(int aRow);

    QPointer<TKOBUModelList<THvkKobuTournamentPartData>> fTemplates;
    QPointer<THvkKobuTournamentPartData> fSelected;
};
