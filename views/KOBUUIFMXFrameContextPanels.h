#pragma once

// The collapsible detail panels of a contact (address, phone, e-mail, bank account, fax,
// web). Each panel edits one detail object, which it holds without owning it: a setter
// gives it the object, the fill operation copies the object into the edits, the
// write-back copies the edits into the object. A panel whose object died (the contact
// was replaced) simply has none. The panels work inside any view; the account panel
// asks the persistence handler of the module of the view it sits in for its checks.

#include "HvkJSONObjects.h"
#include "KOBUCompEdit.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QToolButton;
class TKOBUModelPersistancyHandler;

// A header that opens and closes the content below it. Its height is the header's, plus
// the content's while it is open.
class TKOBUExpander : public QWidget
{
    Q_OBJECT

public:
    explicit TKOBUExpander(QWidget *AOwner = nullptr);

    QString Text() const;
    void SetText(const QString &aText);
    bool IsExpanded() const { return fExpanded; }
    // Opens or closes the content; emits ExpandedChanged when that changes something.
    void SetExpanded(bool aValue);
    // The content's height while open.
    void SetContentHeight(int aHeight);
    // Where the panel puts its labels and edits (placed by position).
    QWidget *Content() const { return fContent; }

    QToolButton *Header = nullptr;

signals:
    void ExpandedChanged(bool aExpanded);
    // The expander's height changed.
    void Resized();

private:
    void UpdateHeight();

    QWidget *fContent = nullptr;
    int fContentHeight = 0;
    bool fExpanded = true;
};

// An edit of a panel: it runs its exit rule when the user leaves it for another control
// (Tab, a click), never when a popup or another window takes the focus, and never while
// another exit rule runs (a message opened by one must not start the next). With
// Capitals set, typed letters "a" to "z" become capitals.
class TKOBUPanelEdit : public TKOBUBasicEdit
{
    Q_OBJECT

public:
    using TKOBUBasicEdit::TKOBUBasicEdit;

    std::function<void()> OnExit;
    bool Capitals = false;

protected:
    void DoExit() override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The common part of the six panels: one expander filling the panel, whose height the
// panel follows; a click on its header opens or closes it, and the caption is the plain
// title when open and a summary of the edits when closed.
class TKOBUFMXContextPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TKOBUFMXContextPanel(QWidget *AOwner = nullptr);

    TKOBUExpander *Expander = nullptr;

    // The caption while open and while closed.
    virtual QString OpenCaption() const = 0;
    virtual QString ClosedCaption() const = 0;
    // Sets the caption that fits the expander's state.
    void UpdateCaption();

protected:
    // A plain label of the content: 12 px, auto size, no word wrap, at x 15.
    QLabel *AddLabel(const QString &aName, const QString &aText, int aY);
    TKOBUPanelEdit *AddEdit(const QString &aName, int aX, int aY, int aWidth,
                            const QString &aPrompt = {});
};

class TKOBUFMXFrameAddress : public TKOBUFMXContextPanel
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameAddress(QWidget *AOwner = nullptr);

    THvkJSONAddressData *Address() const { return FAddress; }
    void SetAddress(THvkJSONAddressData *Value) { FAddress = Value; }
    void SetTitle(const QString &aTitle);
    QString Title() const { return FTitle; }
    void Adress2Edits();
    void Edits2Address();
    // The postcode's exit rule: a postcode that is no whole number keeps only its digits,
    // with a message.
    void EditPLZExit();

    QString OpenCaption() const override { return FTitle; }
    QString ClosedCaption() const override;

    TKOBUPanelEdit *EditStrasse = nullptr;
    TKOBUPanelEdit *EditPLZ = nullptr;
    TKOBUPanelEdit *EditOrt = nullptr;

private:
    QPointer<THvkJSONAddressData> FAddress;
    QString FTitle;
};

class TKOBUFMXFrameTelefon : public TKOBUFMXContextPanel
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameTelefon(QWidget *AOwner = nullptr);

    THvkJSONTelefonData *Telefon() const { return FTelefon; }
    void SetTelefon(THvkJSONTelefonData *Value) { FTelefon = Value; }
    void SetTitle(const QString &aTitle);
    void Telefon2Edits();
    void Edits2Telefon();

    QString OpenCaption() const override { return FTitle; }
    QString ClosedCaption() const override;

    TKOBUPanelEdit *EditNumber = nullptr;
    TKOBUPanelEdit *EditMobile = nullptr;

private:
    QPointer<THvkJSONTelefonData> FTelefon;
    QString FTitle;
};

class TKOBUFMXFrameEMail : public TKOBUFMXContextPanel
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameEMail(QWidget *AOwner = nullptr);

    THvkJSONEMailData *EMail() const { return FEMail; }
    void SetEMail(THvkJSONEMailData *Value) { FEMail = Value; }
    void Email2Edits();
    void Edits2Email();

    QString OpenCaption() const override;
    QString ClosedCaption() const override;

    TKOBUPanelEdit *EditEMail = nullptr;
    // A hint beside the address (the contact's Info).
    QLabel *NeOnInfoEMail = nullptr;

private:
    QPointer<THvkJSONEMailData> FEMail;
};

class TKOBUFMXFrameAccount : public TKOBUFMXContextPanel
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameAccount(QWidget *AOwner = nullptr);

    THvkJSONAccountData *Account() const { return FAccount; }
    void SetAccount(THvkJSONAccountData *Value) { FAccount = Value; }
    void SetTitle(const QString &aTitle);
    void Account2Edits();
    void Edits2Account();
    // The exit rules: the IBAN is checked (and BIC and bank filled in from it), the BIC
    // is checked. Both need the persistence handler of the view the panel sits in.
    void EditIBANExit();
    void EditBICExit();

    QString OpenCaption() const override { return FTitle; }
    QString ClosedCaption() const override;

    // The handler of the module of the view holding the panel, or none.
    TKOBUModelPersistancyHandler *Handler() const;

    TKOBUPanelEdit *EditIBAN = nullptr;
    TKOBUPanelEdit *EditBIC = nullptr;
    TKOBUPanelEdit *EditBank = nullptr;
    TKOBUPanelEdit *EditInhaber = nullptr;
    QLabel *ImageIBANOk = nullptr;
    QLabel *ImageIBANError = nullptr;
    QLabel *ImageBICOk = nullptr;
    QLabel *ImageBICError = nullptr;
    // The text of the last popup; it also measures the popup's width.
    QLabel *LblError = nullptr;

private:
    // Shows aText in the popup at aAnchor; the width is the text's plus 10, times the
    // screen factor when aScaled.
    int Popup(const QString &aText, bool aQuestion, QWidget *aAnchor, bool aScaled);

    QPointer<THvkJSONAccountData> FAccount;
    QString FTitle;
};

class TKOBUFMXFrameFax : public TKOBUFMXContextPanel
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameFax(QWidget *AOwner = nullptr);

    THvkJSONFaxData *Fax() const { return FFax; }
    void SetFax(THvkJSONFaxData *Value) { FFax = Value; }
    void Fax2Edits();
    void Edits2Fax();

    QString OpenCaption() const override;
    QString ClosedCaption() const override;

    TKOBUPanelEdit *EditFax = nullptr;

private:
    QPointer<THvkJSONFaxData> FFax;
};

class TKOBUFMXFrameWeb : public TKOBUFMXContextPanel
{
    Q_OBJECT

public:
    explicit TKOBUFMXFrameWeb(QWidget *AOwner = nullptr);

    THvkJSONWWWData *WWW() const { return FWWW; }
    void SetWWW(THvkJSONWWWData *Value) { FWWW = Value; }
    void WWW2Edits();
    void Edits2WWW();

    QString OpenCaption() const override;
    QString ClosedCaption() const override;

    TKOBUPanelEdit *EditWWW = nullptr;

private:
    QPointer<THvkJSONWWWData> FWWW;
};
