#pragma once

// The contact view ("Nennungen", "Rechnung", "NeOn Verwalter"): an upper part for the
// contact's kind (person, organisation, or the kind chooser) and the detail panels below.

#include "HvkJSONObjects.h"
#include "KOBUCompInterfaces.h"
#include "KOBUUIHandlerFMX.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <memory>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class THvkKobuTournamentData;
class TKOBUDropDown;
class TKOBUEdit;
class TKOBUFMXFrameAccount;
class TKOBUFMXFrameAddress;
class TKOBUFMXFrameEMail;
class TKOBUFMXFrameFax;
class TKOBUFMXFrameObjContexts;
class TKOBUFMXFrameTelefon;
class TKOBUFMXFrameWeb;
class TKOBUIntegerEdit;
class TKOBUPropertyLabel;

// The base of the upper parts: bound controls over one contact.
class TKOBUFMXObjBasicFrame : public QFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXObjBasicFrame(QWidget *AOwner = nullptr);
    ~TKOBUFMXObjBasicFrame() override;

    TKOBUModelWithContexts *Model() const { return FModel; }
    // The contact the controls show: a new model source over it (under the empty key) is
    // handed to every bound control at once, so none keeps the former one.
    void SetModel(TKOBUModelWithContexts *Value);
    TKOBUModelSource *ModelSource() const { return FModelSource.get(); }

    // Every bound control loads from the model, in creation order.
    virtual void Model2Frame();
    // Every bound control writes back.
    virtual void Frame2Model();

protected:
    // Registers a bound control of this part.
    void AddBoundControl(QObject *aControl);
    // A plain label styled as the detail panels' (12 px at x 15).
    QLabel *AddLabel(const QString &aName, const QString &aText, int aY);
    QList<IKOBUModelEdit *> BoundControls() const;

    QPointer<TKOBUModelWithContexts> FModel;

private:
    std::unique_ptr<TKOBUModelDictionary> fModels;
    std::unique_ptr<TKOBUModelSource> FModelSource;
    QList<QPointer<QObject>> fBoundControls;
};

// A person: salutation, names and the NeOn number, which locks the names while set.
class TKOBUFMXObjFramePerson : public TKOBUFMXObjBasicFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXObjFramePerson(QWidget *AOwner = nullptr);

    bool Locked() const { return FLocked; }
    // Locked: the names are read-only and "Sperre aufheben" is offered. Unlocking also
    // cuts the link: the NeOn number is emptied and the person's HvID becomes -1.
    void SetLocked(bool Value);
    // "Typ ändern" follows the contact's CanChangeType.
    void Model2Frame() override;

    TKOBUDropDown *KOBUDropDownAnrede = nullptr;
    TKOBUEdit *VE_Firstname = nullptr;
    TKOBUEdit *VE_Lastname = nullptr;
    TKOBUIntegerEdit *EditPID = nullptr;
    QPushButton *BtnChangeType = nullptr;
    QPushButton *BtnUnLock = nullptr;
    // The info marker beside the NeOn number and the lock marker beside the button.
    QPushButton *RoundRect3 = nullptr;
    QPushButton *BubbleLock = nullptr;

private:
    bool FLocked = false;
};

// A club, horse business or firm: its name and to whose attention.
class TKOBUFMXObjFrameData : public TKOBUFMXObjBasicFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXObjFrameData(QWidget *AOwner = nullptr);

    // A club or horse business of a show is the organiser: its name is the show's
    // organiser and cannot be edited here.
    void Model2Frame() override;

    TKOBUPropertyLabel *LabelTyp = nullptr;
    TKOBUEdit *EditName = nullptr;
    TKOBUEdit *EditZuHaenden = nullptr;
    QPushButton *BtnChangeType = nullptr;
};

// The choice of a contact's kind.
class TKOBUFMXObjFrameChooseType : public TKOBUFMXObjBasicFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXObjFrameChooseType(QWidget *AOwner = nullptr);

    // The entries; none is chosen and "Auswahl bestätigen" is disabled again.
    void SetItems(const QStringList &aItems);
    QStringList Items() const;
    // The index of the chosen entry, or -1.
    int ItemIndex() const;

    TKOBUFMXFrameObjContexts *FMyParentFrame = nullptr;
    QLabel *LabelChoose = nullptr;
    QWidget *TypeRadio = nullptr;
    QPushButton *BtnSelected = nullptr;
    QPushButton *BtnBack = nullptr;

private:
    QButtonGroup *fGroup = nullptr;
    QList<QRadioButton *> fButtons;
};

// The view of a contact module.
class TKOBUFMXFrameObjContexts : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameObjContexts(QWidget *AOwner = nullptr);
    ~TKOBUFMXFrameObjContexts() override;

    // The module's contact, or none.
    TKOBUModelWithContexts *GetTheObject() const;
    // The show the contact belongs to, or none.
    THvkKobuTournamentData *Tournament() const;

    // Shows the chooser for a contact without a kind, else the upper part of its kind
    // and its detail panels.
    void Model2Frame() override;
    // Writes the upper part and the shown panels back; changes nothing on screen.
    void Frame2Model() override;
    // "Typ ändern": writes back, then offers the kinds (with "Abbrechen").
    void ChangeType();
    // The chooser's entries: the organiser, a new person, a new firm (for a contact of a
    // show; none otherwise).
    QStringList GetPossibleChangeItems();
    // The chooser's answer: -1 ("Abbrechen") or the index of the entry.
    void TypeSelected(int aIndex);

    TKOBUFMXObjBasicFrame *ObjFrame = nullptr;
    TKOBUFMXObjFrameChooseType *changeFrame = nullptr;
    std::unique_ptr<QStringList> fPossibleItems;

    TKOBUFMXFrameAddress *FrameAddress = nullptr;
    TKOBUFMXFrameTelefon *FrameTelefon = nullptr;
    TKOBUFMXFrameEMail *FrameEMail = nullptr;
    TKOBUFMXFrameAccount *FrameAccount = nullptr;
    TKOBUFMXFrameFax *FrameFax = nullptr;
    TKOBUFMXFrameWeb *FrameWWW = nullptr;

private:
    void ShowContexts();
    void WriteContexts();
    // The chooser, created on first need, at the very top; aWithBack shows "Abbrechen".
    void ShowChooser(bool aWithBack);
    void HidePanels();
    // Releases the upper part (later: its own click may still be running).
    void ReleaseObjFrame();
    QList<QWidget *> Panels() const;

    QScrollArea *fScroll = nullptr;
    QVBoxLayout *fDataLayout = nullptr;
    // The kind of contact the upper part was built for.
    const QMetaObject *fObjFrameKind = nullptr;
};
