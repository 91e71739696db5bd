#pragma once

#include "KOBUUIHandlerFMX.h"

#include <QList>
#include <QPointer>

#include <functional>

class QFrame;
class QMenu;
class QScrollArea;
class QSplitter;
class QTextEdit;
class QToolButton;
class THvkKobuTournamentPartData;
class TKOBUCheckBox;
class TKOBUDropDown;
class TKOBUDropDownEdit;
class TKOBUEdit;
class TKOBUFloatEdit;
class TKOBUIntegerEdit;
class TKOBUModelBase;
class TKOBUTextEdit;
class TKOBUTextEditor;

// One competition of the show: names, prize money and its split, fees and contribution,
// late entry, task, ages and years of birth, horse age, day and time, title and subtitle.
// The federation's rules correct and explain what the user enters, the catalogue key can
// be changed, and a panel on the right shows the competition's announcement text.
class TKOBUFMXFrameTournamentPart : public TKOBUFMXFrame
{
    Q_OBJECT
    Q_PROPERTY(QObject *TournamentPart READ TournamentPartObject)

public:
    explicit TKOBUFMXFrameTournamentPart(QWidget *AOwner = nullptr);
    ~TKOBUFMXFrameTournamentPart() override;

    // The module's main model as competition, or none.
    THvkKobuTournamentPartData *TournamentPart() const;

    // "<VANummer> / Prüfung Nr. <Number> - <Bezeichnung1>".
    QString GetTitle() const override;
    // Loads the controls and the two rich editors, applies the rules and renders the
    // preview. IsInitializing holds for exactly that time, also when a rule raises.
    void Model2Frame() override;
    // Writes the controls back; title and subtitle only once the editors were loaded
    // for this competition.
    void Frame2Model() override;
    // Writes the view into the competition and renders the preview again (the frame's
    // update method, which returns while the view initialises).
    void RefreshPartText();
    // The rules of entry fee, prize money, task, horse age and "closed", in their order.
    void ApplyPartRules();
    // Corrects the contribution to what the prize money allows; answers
    // "Organisationsbeitrag korrigiert\r\n" when it did, else "".
    QString CheckSockelbetrag();

    // ---- handlers (the user left or clicked the control) ----
    void NumberExit();
    void GeldpreisExit();
    void PriceNotPaidChange();
    void EinsatzOnlyClick();
    void SockelbetragExit();
    void LateEntryClick();
    void ZusatzExit();
    void NenngeldMinMaxChanged();
    void HelpZusatzClick();
    void AgeFromExit();
    void MaxAgeExit();
    void YearFromExit();
    void YearToExit();
    void AltersklasseExit();
    void FinalChange();
    void QualiChange();
    void ErrorAufgabeClick();
    void TitleExit();
    void SubTitleExit();
    // Fills the text-blocks menu with the blocks of the title (or subtitle) and opens it;
    // an entry appends its block to that editor.
    void TitleTextBlocksClick();
    void SubTitleTextBlocksClick();
    // Collapses the preview panel, or opens it again.
    void PanelTextHeaderClick();
    // The catalogue key: the user chooses a new definition, the competition follows it.
    void ButtonChangePrKeyClick();

    // The factor the view is shown at on a screen aWidth wide: 0.96 at exactly 1680.
    static double ScaleForScreenWidth(int aWidth);
    // The width of the screen the view is made on; replaceable for tests.
    static std::function<int()> &ScreenWidthSource();

    double oldSockel = 0;
    double oldZusatz = 0;
    bool IsInitializing = false;
    QList<TKOBUModelBase *> tbs;
    QList<TKOBUModelBase *> tbt;
    double maxZusatz = 0;
    float oldWidth = 0;

    QSplitter *Splitter = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *PanelText = nullptr;
    QToolButton *ButtonPanelText = nullptr;
    QWidget *PanelTextHeader = nullptr;
    QTextEdit *MemoPreview = nullptr;
    QWidget *LowerArea = nullptr;
    QFrame *Line1 = nullptr;
    QFrame *Line2 = nullptr;

    // Upper left.
    TKOBUEdit *vEdit_Bezeichnung1 = nullptr;
    TKOBUEdit *vEdit_Bezeichnung2 = nullptr;
    TKOBUIntegerEdit *vEdit_Number = nullptr;
    TKOBUFloatEdit *KOBUEditGeldpreis = nullptr;
    TKOBUEdit *KOBUEditGeldpreisAufteilung = nullptr;
    TKOBUEdit *KOBUEditKPWB = nullptr;
    TKOBUTextEdit *ZTBezeichnung = nullptr;
    TKOBUTextEditor *EditorTitle = nullptr;
    QToolButton *ButtonTitleBlocks = nullptr;
    QPushButton *ButtonChangePrKey = nullptr;
    // Upper right.
    TKOBUEdit *vEdit_Dis = nullptr;
    TKOBUEdit *VEditKlasse = nullptr;
    TKOBUEdit *KOBUEditAddpriceE = nullptr;
    TKOBUEdit *KOBUEditAddpriceZP = nullptr;
    TKOBUEdit *KOBUEditPrKry = nullptr;
    TKOBUEdit *KOBUEditStars = nullptr;
    TKOBUCheckBox *KOBUCheckBoxFinal = nullptr;
    TKOBUCheckBox *KOBUCheckBoxGeschlossen = nullptr;
    TKOBUCheckBox *KOBUCheckBoxQuali = nullptr;
    TKOBUCheckBox *KOBUCheckBoxPriceNotPAid = nullptr;
    // Lower area.
    TKOBUDropDown *VDDAltersklasse = nullptr;
    TKOBUDropDown *VDDLKs = nullptr;
    TKOBUDropDown *KOBUDropDownAufgabe = nullptr;
    TKOBUDropDownEdit *KOBUDropDownAufgabeEdit = nullptr;
    QToolButton *ErrorAufgabe = nullptr;
    TKOBUEdit *KOBUEditAusr = nullptr;
    TKOBUEdit *KOBUEditRichtV = nullptr;
    TKOBUFloatEdit *KOBUFloatEditNenngeld = nullptr;
    TKOBUFloatEdit *KOBUFloatEditStartgeld = nullptr;
    TKOBUFloatEdit *KOBUFloatEditSockelbetrag = nullptr;
    TKOBUFloatEdit *KOBUFloatEditZusatz = nullptr;
    QWidget *LabelZusatz = nullptr;
    QWidget *LabelZusatzEuro = nullptr;
    QToolButton *HelpZusatz = nullptr;
    TKOBUCheckBox *KOBUCheckBoxEinsatzOnly = nullptr;
    TKOBUCheckBox *KOBUCheckBoxStartmeldung = nullptr;
    TKOBUCheckBox *KOBUCheckBoxHasLateEntry = nullptr;
    TKOBUIntegerEdit *KOBUEditMaxStartplaces = nullptr;
    TKOBUIntegerEdit *KOBUEditVN = nullptr;
    TKOBUDropDown *KOBUDropDownHorseType = nullptr;
    TKOBUDropDownEdit *KOBUDropDownEditPferdealter = nullptr;
    TKOBUIntegerEdit *KOBUIntegerEditAgeFrom = nullptr;
    TKOBUIntegerEdit *KOBUIntegerEditMaxAge = nullptr;
    TKOBUIntegerEdit *KOBUIntegerEditJgvon = nullptr;
    TKOBUIntegerEdit *KOBUIntegerEditJgBis = nullptr;
    TKOBUDropDown *KOBUDropDownTag = nullptr;
    TKOBUDropDown *KOBUDropDownTageszeit = nullptr;
    TKOBUDropDown *KOBUDropDownStartfolge = nullptr;
    TKOBUDropDown *KOBUDropDownMAxHorses = nullptr;
    TKOBUDropDown *KOBUDropDownMaxRiders = nullptr;
    TKOBUTextEditor *EditorSubTitle = nullptr;
    QToolButton *ButtonSubTitleBlocks = nullptr;
    // Additional texts.
    TKOBUTextEdit *ZTAufgabe = nullptr;
    TKOBUTextEdit *ZTAusruestung = nullptr;
    TKOBUTextEdit *ZTLeistungsklassen = nullptr;
    TKOBUTextEdit *ZTPferdealter = nullptr;
    TKOBUTextEdit *ZTRichtverfahren = nullptr;
    TKOBUTextEdit *ZTTeilnehmerkreis = nullptr;
    TKOBUTextEdit *KOBUTextEditNenngeld = nullptr;
    TKOBUTextEdit *KOBUTextEditTime = nullptr;
    TKOBUTextEdit *KOBUTextEdit1 = nullptr;
    // The menu of the "Textbausteine" buttons of title and subtitle.
    QMenu *PopupMenuTB = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *TournamentPartObject() const;
    // The frame's update method: the leave or click handler of aSender, then the preview.
    void FrameUpdate(QObject *aSender);
    // Runs aHandler; an error becomes a message instead of leaving the event handler.
    void Guarded(const std::function<void()> &aHandler);
    // Prize money, entry fee, start fee and prize split from the competition.
    void RefreshFeeEdits();
    // UpdatePrices with the edits and boxes as they are; the fee edits show its result.
    QString UpdatePricesFromView();
    // The year ages and years of birth count from.
    int ReferenceYear() const;
    // The editor's text as stored: compact HTML without header and fonts ("" when empty).
    static QString EditorHTML(const TKOBUTextEditor *aEditor);
    // The leave of a title editor: the line-feed note, the text stored, the preview.
    void EditorExit(TKOBUTextEditor *aEditor, bool aTitle);
    // Fills PopupMenuTB with aBlocks (the blocks of aProperty) for aEditor and opens it
    // at the mouse.
    void OpenTextBlocks(TKOBUTextEditor *aEditor, QList<TKOBUModelBase *> &aBlocks,
                        const QString &aProperty);
    // Hides or shows the additional fee with its label, "€" and help marker.
    void ShowZusatz(bool aVisible);

    // The competition whose title and subtitle the editors hold.
    QPointer<THvkKobuTournamentPartData> fEditorsLoadedFor;
    bool fPanelCollapsed = false;
    // The preview panel got its first width.
    bool fPanelSized = false;
};
