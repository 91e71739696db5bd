#pragma once

#include "KOBUDateTime.h"
#include "KOBUShowCheckDlg.h"
#include "KOBUUIHandlerFMX.h"

#include <QCalendarWidget>
#include <QDate>
#include <QList>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class THvkKobuTournamentData;
class TKOBUCheckBox;
class TKOBUDateEdit;
class TKOBUFMXFrameAccount;
class TKOBUFMXFrameAddress;
class TKOBUEdit;
class TKOBUHTMLLabel;
class TKOBUModelBase;
class TKOBUModelProjectHeader;
class TKOBUModuleTournamentHeader;
class TKOBUPropertyLabel;
class TKOBUTextEdit;
class TKobuVeroeffentlichungDlg;

// The calendar of the show days. Qt's calendar selects one date only, so the show days
// carry a date text format instead, and every cell is drawn from its date's format: the
// single selection of the widget (the last date clicked) is never drawn.
class TKOBUShowDaysCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit TKOBUShowDaysCalendar(QWidget *AOwner = nullptr);

    // The look of the view: fill, header and footer in the show colour, white fonts of
    // 16 px, white arrows.
    void Colour();
    // The format that marks a show day.
    static QTextCharFormat DayFormat();

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
};

// The general data of the show being edited: association, number, days (chosen in the
// calendar), place, designations, organiser, closing date, late entry, the provisional
// timetable, with the venue and the bank account below. From here the user hands the
// show over to the regional body.
class TKOBUFMXFrameTournamentVersion : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    // The most show days a show holds.
    static constexpr int MaxDays = 21;

    explicit TKOBUFMXFrameTournamentVersion(QWidget *AOwner = nullptr);
    ~TKOBUFMXFrameTournamentVersion() override;

    // The module as the general-data module of a show, or none.
    TKOBUModuleTournamentHeader *HeaderModule() const;
    // The show the module serves, or none.
    THvkKobuTournamentData *Tournament() const;

    // Fills the bound controls, the calendar with the show's days, the closing date's
    // bounds and the panels. Only a fill that ran to its end lets Frame2Model write the
    // days and panels back.
    void Model2Frame() override;
    // Writes the bound controls back; after a complete fill of this show also the days
    // (through the show's ChangeDays, so each competition keeps its date; a count of
    // competitions whose day was removed is told once) and the panels.
    void Frame2Model() override;
    // The hand-over: after the user's OK the show is saved locally and sent; only when it
    // was delivered the project header goes to the regional body. The scope is dropped
    // (posted) only when both were delivered; otherwise the view stays and says so. A
    // click while a hand-over runs is ignored.
    void DeliverProjectToLV() override;

    // "Text Anzeigen": saves the show, merges its announcement form and shows the result
    // in the publication dialog. A click while that runs (or the dialog is open) is
    // answered "Ich arbeite noch, bitte warten...". The main window's progress shows the
    // steps; its repaints take no user input. A show without a form, or a broken form, is
    // told after the save. Flag and progress are reset on every way out.
    void BtnAusschreibungClick();
    // Shows the publication dialog modally; tests replace it.
    std::function<void(TKobuVeroeffentlichungDlg &)> ShowPublicationDlg;

    // A date clicked in the calendar: removes a show day, or adds one in date order (at
    // most MaxDays). Updates the calendar, the date texts and the closing date's bounds;
    // the show is written at the next Frame2Model.
    void CalSelectDate(QDate ADate);
    // The late-entry box changed: the bounds follow its state (with a show day only).
    void CBLateEntryChange();
    void CBLateEntryExit();
    // Holds the closing date within its bounds, with a message; nothing without bounds.
    void EditNennschlussExit();
    // The marker beside the additional designation shows whether it holds text.
    void vEdit_AddTextExit();
    // The info markers' messages.
    void InfoDaysClick();
    void InfoAddTextClick();
    void InfoZEClick();

    // "Prüfbericht": checks the show (after Frame2Model) and shows the report beside the
    // view; a finding chosen there selects the module where it is fixed.
    void BtnPruefberichtClick();
    // The show's findings after writing the view back; none without a show.
    QList<TKOBUShowFinding> CheckTournament();
    // Shows aFindings in the report, which is made on first use and kept while the view
    // lives; answers it.
    TKOBUShowCheckDlg *ShowReport(const QList<TKOBUShowFinding> &aFindings);
    TKOBUShowCheckDlg *Report() const { return fReport; }

    // The selected show days, in the order of the list.
    const QList<QDate> &Days() const { return fDays; }
    // The first master model above aModel that is a project header, or none.
    static TKOBUModelProjectHeader *FindProjectHeader(const TKOBUModelBase *aModel);

    QPushButton *BtnAusschreibung = nullptr;
    QScrollArea *ScrollBox = nullptr;
    TKOBUPropertyLabel *vLabelVerband = nullptr;
    TKOBUPropertyLabel *VLabelVANumber = nullptr;
    TKOBUEdit *vEdit_DaysAsDates = nullptr;
    // Carries the days in storage form; filled by the view, never written back by the
    // frame base (the show's days change through ChangeDays only).
    TKOBUEdit *vEdit_DatesAsString = nullptr;
    TKOBUShowDaysCalendar *Cal = nullptr;
    QLabel *CalFooter = nullptr;
    TKOBUEdit *vEdit_Location = nullptr;
    TKOBUEdit *vEdit_AddText = nullptr;
    TKOBUTextEdit *KOBUTextEditAddText = nullptr;
    TKOBUEdit *vEdit_Veranstalter = nullptr;
    TKOBUTextEdit *KOBUTextEditVeranstalter = nullptr;
    TKOBUDateEdit *EditNennschluss = nullptr;
    TKOBUCheckBox *CBLateEntry = nullptr;
    TKOBUHTMLLabel *KOBUHTMLZeiteinteilung = nullptr;
    TKOBUTextEdit *KOBUTextEditZE = nullptr;
    QToolButton *InfoDays = nullptr;
    QToolButton *InfoAddText = nullptr;
    QToolButton *InfoAddTextText = nullptr;
    QToolButton *InfoZE = nullptr;
    QPushButton *BtnPruefbericht = nullptr;
    // The venue's address and the bank account for online entries, below the data.
    QWidget *PanelContacts = nullptr;
    TKOBUFMXFrameAddress *FrameAddress = nullptr;
    TKOBUFMXFrameAccount *FrameAccount = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A plain label of the view: 15 px, no word wrap.
    QLabel *AddLabel(const QString &aText, const QString &aName);
    // Marks the list's days in the calendar.
    void MarkDays();
    // The bounds of the closing date from the first show day and the late-entry state;
    // none without a day.
    void SetClosingDateBounds(bool aLateEntry);
    // The main window's progress at aPosition, repainted without user input.
    void SetProgress(int aPosition);
    // The list as a storage string ("yyyymmdd;yyyymmdd").
    QString DaysStorageString() const;

    QList<QDate> fDays;
    // The show of the last fill that ran to its end; none while a fill runs.
    QPointer<THvkKobuTournamentData> fFilled;
    bool fDelivering = false;
    QPointer<TKOBUShowCheckDlg> fReport;
};
