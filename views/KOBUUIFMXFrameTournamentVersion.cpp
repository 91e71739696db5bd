/*
 * Builds the edit view of a show and runs its three larger actions: the check report, the
 * publication text and the hand-over to the regional association. Model2Frame fills the bound
 * controls, copies the show days into fDays and derives the calendar marks and closing date bounds
 * from them. Calendar clicks change fDays and the displayed texts; the show itself gets the days
 * in Frame2Model, through ChangeDays. That write happens only while fFilled names the current
 * show, so a fill that broke off cannot overwrite its days. Check and hand-over write the view
 * back before they read the show.
 */
#include "KOBUUIFMXFrameTournamentVersion.h"

#include "KOBUCaptions.h"
#include "KOBUClock.h"
#include "KOBUCompEdit.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUPublication.h"
#include "KOBUShowCheckDlg.h"
#include "KOBUUIFMXFrameContextPanels.h"
#include "KOBUVeroeffentlichungDlg.h"
#include "KOBUViewsLogging.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStyle>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The high byte is alpha, so 0xFF is opaque. The style sheets spell the same colour as #077568;
// change both together, or the painted cells stand out from the rest of the calendar.
const QColor kShowColour = QColor::fromRgba(0xFF077568);

// Shared by the too-early and the too-late case; the dialog title tells them apart.
const QString kOutOfRange = QStringLiteral(
    "Der ausgwählte NENNSCHLUSS liegt außerhalb des gültigen Bereichs! Bitte überprüfen!");
const QString kNeOnCaption = QStringLiteral("für NeOn beachten:");

// Year first and zero-padded, so 28 February 2020 becomes "20200228". DaysStorageString joins
// these fields with semicolons.
QString storageDate(QDate aDate)
{
    return aDate.toString(QStringLiteral("yyyyMMdd"));
}

// A white arrow for the calendar's month buttons.
QIcon arrowIcon(bool aLeft)
{
    // The pixmap starts transparent so that the navigation bar's colour shows around the triangle.
    // The left arrow has its tip at (4, 8), the right one at (12, 8).
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (aLeft) {
        path.moveTo(11, 3);
        path.lineTo(4, 8);
        path.lineTo(11, 13);
    } else {
        path.moveTo(5, 3);
        path.lineTo(12, 8);
        path.lineTo(5, 13);
    }
    path.closeSubpath();
    p.fillPath(path, Qt::white);
    return QIcon(pixmap);
}

// Without a focus policy a click on the marker leaves the focus in the edit, so asking for help
// does not trigger the exit handling in eventFilter. withMarker reserves the same 24 pixels in
// rows that have no marker.
QToolButton *infoMarker(QWidget *aParent, const QString &aName)
{
    auto *marker = new QToolButton(aParent);
    marker->setObjectName(aName);
    marker->setIcon(aParent->style()->standardIcon(QStyle::SP_MessageBoxInformation));
    marker->setAutoRaise(true);
    marker->setFixedSize(24, 24);
    marker->setFocusPolicy(Qt::NoFocus);
    return marker;
}

// The type test must come first: the cast to QFocusEvent is valid only for a focus event.
// IsRealFocusChange then decides by the focus reason whether the exit counts.
bool isUserExit(QEvent *aEvent)
{
    return aEvent->type() == QEvent::FocusOut &&
           IsRealFocusChange(static_cast<QFocusEvent *>(aEvent)->reason());
}

} // namespace

// ---- the calendar ---------------------------------------------------------------------

TKOBUShowDaysCalendar::TKOBUShowDaysCalendar(QWidget *AOwner)
    : QCalendarWidget(AOwner)
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    setFirstDayOfWeek(Qt::Monday);
    setLocale(QLocale(QLocale::German, QLocale::Germany));
}

// The background brush is more than decoration: paintCell takes a date for a show day when its
// format has a brush. A format without one would leave the day unmarked.
QTextCharFormat TKOBUShowDaysCalendar::DayFormat()
{
    QTextCharFormat format;
    format.setBackground(Qt::white);
    format.setForeground(kShowColour);
    format.setFontWeight(QFont::Bold);
    return format;
}

// Model2Frame calls this on each fill; it sets fixed values, so repeating it changes nothing.
void TKOBUShowDaysCalendar::Colour()
{
    setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: #077568; }"
        "QCalendarWidget QToolButton { color: white; font-size: 16px; background: transparent;"
        " border: none; }"
        "QCalendarWidget QSpinBox { color: white; font-size: 16px; background: #077568; }"
        "QCalendarWidget QAbstractItemView { background-color: #077568; color: white;"
        " font-size: 16px; font-weight: normal; selection-background-color: #077568;"
        " selection-color: white; }"));
    // The month buttons are found by the object names Qt gives them inside QCalendarWidget. If a
    // name is not found, that button simply keeps its standard icon.
    if (auto *prev = findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setIcon(arrowIcon(true));
    if (auto *next = findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(arrowIcon(false));
    // Day names and week numbers white on the show colour; no red weekends.
    QTextCharFormat header;
    header.setBackground(kShowColour);
    header.setForeground(Qt::white);
    setHeaderTextFormat(header);
    QTextCharFormat plain;
    plain.setForeground(Qt::white);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        setWeekdayTextFormat(day, plain);
}

// Paints the whole cell without calling the base class, so the calendar's own selection is not
// drawn. What the user sees as chosen is the mark set by MarkDays.
void TKOBUShowDaysCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    const QTextCharFormat format = dateTextFormat(date);
    // A date without a format of its own has the style NoBrush, which makes the brush a usable
    // flag for a show day.
    const bool marked = format.background().style() != Qt::NoBrush;
    const bool inRange = date >= minimumDate() && date <= maximumDate();
    const bool onPage = date.month() == monthShown() && date.year() == yearShown();
    painter->save();
    painter->fillRect(rect, kShowColour);
    if (marked)
        painter->fillRect(rect.adjusted(2, 2, -2, -2), format.background());
    QColor text = marked ? format.foreground().color() : QColor(Qt::white);
    // Days outside the selectable range or of a neighbouring month are dimmed to alpha 110 of 255.
    // Show days keep their full colour even there.
    if (!marked && (!inRange || !onPage))
        text.setAlpha(110);
    QFont font = painter->font();
    font.setPixelSize(16);
    font.setBold(marked);
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    // Today gets a frame in the colour opposite to its cell, so it shows on both kinds. A
    // one-pixel pen draws one pixel beyond the rectangle's width, hence the -2: in a cell 40 wide
    // the lines lie at 1 and 38, one pixel inside both edges.
    if (date == KOBUClock::Today()) {
        painter->setPen(QPen(marked ? kShowColour : QColor(Qt::white), 1));
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    // The painter is shared with the other cells; without the restore, this cell's font and pen
    // would carry over to them.
    painter->restore();
}

// ---- the view -------------------------------------------------------------------------

TKOBUFMXFrameTournamentVersion::TKOBUFMXFrameTournamentVersion(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    // The constructor only builds and connects the controls; the values come with Model2Frame. The
    // header buttons are made first, then the form row by row, then the calendar beside it and the
    // contact panels below.
    ButtonDeliverLV->setVisible(true);
    BtnPruefbericht = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                      QStringLiteral("Prüfbericht"), PanelHeader);
    BtnPruefbericht->setObjectName(QStringLiteral("BtnPruefbericht"));
    BtnPruefbericht->setToolTip(
        QStringLiteral("Alle Punkte, die vor der Übergabe an den Landesverband zu prüfen sind"));
    // Places the report button directly after the hand-over button. If that button were not in the
    // layout, indexOf would give -1 and the report button would go to position 0.
    if (auto *header = qobject_cast<QBoxLayout *>(PanelHeader->layout()))
        header->insertWidget(header->indexOf(ButtonDeliverLV) + 1, BtnPruefbericht);
    connect(BtnPruefbericht, &QPushButton::clicked, this,
            &TKOBUFMXFrameTournamentVersion::BtnPruefberichtClick);
    BtnAusschreibung = new QPushButton(PanelHeader);
    BtnAusschreibung->setObjectName(QStringLiteral("BtnAusschreibung"));
    BtnAusschreibung->setIcon(KOBUCaptions::PictureIcon(QStringLiteral("Document2.png")));
    KOBUCaptions::SetMiniHTMLCaption(BtnAusschreibung,
                                     QStringLiteral("<p><FONT  size=\"12\" face=\"Arial Rounded "
                                                    "MT Bold\">Text Anzeigen   </FONT></p>"));
    if (auto *header = qobject_cast<QBoxLayout *>(PanelHeader->layout()))
        header->addWidget(BtnAusschreibung);
    connect(BtnAusschreibung, &QPushButton::clicked, this,
            &TKOBUFMXFrameTournamentVersion::BtnAusschreibungClick);
    // A replaceable step: BtnAusschreibungClick calls whatever function is stored here and skips
    // it when empty. The default blocks until the dialog is closed.
    ShowPublicationDlg = [](TKobuVeroeffentlichungDlg &aDlg) {
        aDlg.exec();
    };

    ScrollBox = new QScrollArea(PanelData);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    auto *outer = new QVBoxLayout(PanelData);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ScrollBox);

    // Created without a parent because setWidget hands it to the scroll area. AddLabel puts its
    // labels into this widget, so it has to be set before the first label is made.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollContent"));
    ScrollBox->setWidget(content);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(15, 10, 15, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);

    // Edits made here are registered with the frame base, which fills them and writes them back by
    // PropertyName. A control built by hand has to call AddBoundControl itself to take part.
    const auto edit = [this, content](const QString &aName, const QString &aProperty) {
        auto *e = new TKOBUEdit(content);
        e->setObjectName(aName);
        e->PropertyName = aProperty;
        e->setMinimumWidth(360);
        AddBoundControl(e);
        return e;
    };
    const auto textEdit = [this, content](const QString &aName, const QString &aProperty,
                                          const QString &aPrompt, const QString &aBlocks) {
        auto *e = new TKOBUTextEdit(content);
        e->setObjectName(aName);
        e->PropertyName = aProperty;
        e->TextPrompt = aPrompt;
        e->SetTextBaustein(aBlocks);
        e->setMinimumWidth(360);
        AddBoundControl(e);
        return e;
    };
    // Puts a control and its marker into one row widget. Without a marker, the marker's width plus
    // the gap stays free, so the edits of all these rows end at the same right edge.
    const auto withMarker = [content](QWidget *aControl, QToolButton *aMarker) {
        auto *row = new QWidget(content);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        aControl->setParent(row);
        h->addWidget(aControl, 1);
        if (aMarker) {
            aMarker->setParent(row);
            h->addWidget(aMarker);
        } else {
            h->addSpacing(24 + h->spacing());
        }
        return row;
    };

    // The label is placed at row and the field at row++, so a pair shares one grid row and the
    // next pair starts below it. Keep that order when adding a field.
    int row = 0;
    grid->addWidget(AddLabel(QStringLiteral("Verband"), QStringLiteral("LabelVerband")), row, 0);
    vLabelVerband = new TKOBUPropertyLabel(content);
    vLabelVerband->setObjectName(QStringLiteral("vLabelVerband"));
    vLabelVerband->PropertyName = QStringLiteral("Association");
    AddBoundControl(vLabelVerband);
    grid->addWidget(vLabelVerband, row++, 1);

    grid->addWidget(AddLabel(QStringLiteral("VA-Nummer"), QStringLiteral("LabelVANumber")), row, 0);
    VLabelVANumber = new TKOBUPropertyLabel(content);
    VLabelVANumber->setObjectName(QStringLiteral("VLabelVANumber"));
    VLabelVANumber->PropertyName = QStringLiteral("VANummer");
    AddBoundControl(VLabelVANumber);
    grid->addWidget(VLabelVANumber, row++, 1);

    grid->addWidget(AddLabel(QStringLiteral("Datum"), QStringLiteral("LabelDatum")), row, 0);
    vEdit_DaysAsDates = edit(QStringLiteral("vEdit_DaysAsDates"), QStringLiteral("DaysAsDates"));
    vEdit_DaysAsDates->setReadOnly(true);
    // The edit is read-only; the filter turns a double-click on it into the hint that days are
    // changed in the calendar.
    vEdit_DaysAsDates->installEventFilter(this);
    InfoDays = infoMarker(content, QStringLiteral("InfoDays"));
    grid->addWidget(withMarker(vEdit_DaysAsDates, InfoDays), row++, 1);
    // Not registered: the frame base must not write the days back.
    vEdit_DatesAsString = new TKOBUEdit(content);
    vEdit_DatesAsString->setObjectName(QStringLiteral("vEdit_DatesAsString"));
    vEdit_DatesAsString->PropertyName = QStringLiteral("DatesAsString");
    vEdit_DatesAsString->setVisible(false);

    grid->addWidget(AddLabel(QStringLiteral("Ort"), QStringLiteral("LabelOrt")), row, 0);
    vEdit_Location = edit(QStringLiteral("vEdit_Location"), QStringLiteral("Location"));
    grid->addWidget(withMarker(vEdit_Location, nullptr), row++, 1);

    grid->addWidget(
        AddLabel(QStringLiteral("Zusatzbezeichnung"), QStringLiteral("LabelZusatzbezeichnung")),
        row, 0);
    vEdit_AddText = edit(QStringLiteral("vEdit_AddText"), QStringLiteral("AddText"));
    vEdit_AddText->installEventFilter(this);
    InfoAddText = infoMarker(content, QStringLiteral("InfoAddText"));
    grid->addWidget(withMarker(vEdit_AddText, InfoAddText), row++, 1);
    KOBUTextEditAddText =
        textEdit(QStringLiteral("KOBUTextEditAddText"), QStringLiteral("AddTextText"),
                 QStringLiteral("Zusatztext Zusatzbezeichnung"), QStringLiteral("AddText"));
    InfoAddTextText = infoMarker(content, QStringLiteral("InfoAddTextText"));
    grid->addWidget(withMarker(KOBUTextEditAddText, InfoAddTextText), row++, 1);

    grid->addWidget(AddLabel(QStringLiteral("Veranstalter"), QStringLiteral("LabelVeranstalter")),
                    row, 0);
    vEdit_Veranstalter = edit(QStringLiteral("vEdit_Veranstalter"), QStringLiteral("Veranstalter"));
    vEdit_Veranstalter->setReadOnly(true);
    grid->addWidget(withMarker(vEdit_Veranstalter, nullptr), row++, 1);
    KOBUTextEditVeranstalter =
        textEdit(QStringLiteral("KOBUTextEditVeranstalter"), QStringLiteral("VeranstalterText"),
                 QStringLiteral("Zusatztext Veranstalter"), QStringLiteral("Institution"));
    grid->addWidget(withMarker(KOBUTextEditVeranstalter, nullptr), row++, 1);

    grid->addWidget(AddLabel(QStringLiteral("Nennschluss"), QStringLiteral("LabelNennschluss")),
                    row, 0);
    auto *closing = new QWidget(content);
    auto *closingRow = new QHBoxLayout(closing);
    closingRow->setContentsMargins(0, 0, 0, 0);
    EditNennschluss = new TKOBUDateEdit(closing);
    EditNennschluss->setObjectName(QStringLiteral("EditNennschluss"));
    EditNennschluss->PropertyName = QStringLiteral("Nennschluss");
    EditNennschluss->setLocale(QLocale(QLocale::German, QLocale::Germany));
    EditNennschluss->setDisplayFormat(QStringLiteral("ddd dd.MM.yyyy"));
    EditNennschluss->setMinimumWidth(180);
    EditNennschluss->installEventFilter(this);
    AddBoundControl(EditNennschluss);
    CBLateEntry = new TKOBUCheckBox(closing);
    CBLateEntry->setObjectName(QStringLiteral("CBLateEntry"));
    CBLateEntry->setText(QStringLiteral("LateEntry Veranstaltung"));
    CBLateEntry->PropertyName = QStringLiteral("LateEntry");
    CBLateEntry->installEventFilter(this);
    AddBoundControl(CBLateEntry);
    connect(CBLateEntry, &QCheckBox::toggled, this,
            &TKOBUFMXFrameTournamentVersion::CBLateEntryChange);
    closingRow->addWidget(EditNennschluss);
    closingRow->addSpacing(20);
    closingRow->addWidget(CBLateEntry);
    closingRow->addStretch(1);
    grid->addWidget(closing, row++, 1);

    grid->addWidget(
        AddLabel(QStringLiteral("Vorl. Zeiteinteilung"), QStringLiteral("LabelZeiteinteilung")),
        row, 0, Qt::AlignLeft | Qt::AlignTop);
    KOBUHTMLZeiteinteilung = new TKOBUHTMLLabel(content);
    KOBUHTMLZeiteinteilung->setObjectName(QStringLiteral("KOBUHTMLZeiteinteilung"));
    // The HTML form: the plain lines end with CR LF, which HTML runs together.
    KOBUHTMLZeiteinteilung->PropertyName = QStringLiteral("PartsPerDayHTML");
    KOBUHTMLZeiteinteilung->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // One line per day: the label grows with its lines instead of wrapping them.
    KOBUHTMLZeiteinteilung->setWordWrap(false);
    AddBoundControl(KOBUHTMLZeiteinteilung);
    grid->addWidget(KOBUHTMLZeiteinteilung, row++, 1);
    KOBUTextEditZE = textEdit(QStringLiteral("KOBUTextEditZE"), QStringLiteral("PartsPerDayText"),
                              QStringLiteral("Zusatztext vorl. ZE"), QStringLiteral("PartsPerDay"));
    InfoZE = infoMarker(content, QStringLiteral("InfoZE"));
    grid->addWidget(withMarker(KOBUTextEditZE, InfoZE), row++, 1);

    // The calendar at the right, its footer under it.
    auto *calendarBox = new QWidget(content);
    calendarBox->setObjectName(QStringLiteral("CalendarBox"));
    auto *calendarColumn = new QVBoxLayout(calendarBox);
    calendarColumn->setContentsMargins(0, 0, 0, 0);
    calendarColumn->setSpacing(0);
    Cal = new TKOBUShowDaysCalendar(calendarBox);
    Cal->setObjectName(QStringLiteral("Cal"));
    Cal->setMinimumSize(360, 280);
    // Start values until the first fill sets page and range from the show. The selected date has
    // no meaning for the show, as paintCell does not draw it and fDays holds the days.
    Cal->setCurrentPage(2020, 2);
    Cal->setSelectedDate(QDate(2020, 2, 28));
    // The signal comes from mouse clicks on dates inside the calendar's range, so a day beyond the
    // range set in Model2Frame cannot be toggled. Moving the selection by keyboard toggles
    // nothing.
    connect(Cal, &QCalendarWidget::clicked, this, &TKOBUFMXFrameTournamentVersion::CalSelectDate);
    CalFooter = new QLabel(calendarBox);
    CalFooter->setObjectName(QStringLiteral("CalFooter"));
    CalFooter->setAlignment(Qt::AlignCenter);
    CalFooter->setMinimumHeight(28);
    CalFooter->setAutoFillBackground(true);
    calendarColumn->addWidget(Cal);
    calendarColumn->addWidget(CalFooter);
    calendarColumn->addStretch(1);
    // row has counted the form rows so far, so the calendar spans all of them. Add further form
    // rows above this line; one added below it would not be covered by the span.
    grid->addWidget(calendarBox, 0, 3, row, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setColumnMinimumWidth(2, 20);
    grid->setColumnStretch(2, 1);

    // The venue's address and the bank account for online entries.
    PanelContacts = new QWidget(content);
    PanelContacts->setObjectName(QStringLiteral("PanelContacts"));
    auto *contacts = new QVBoxLayout(PanelContacts);
    contacts->setContentsMargins(0, 10, 0, 0);
    FrameAddress = new TKOBUFMXFrameAddress(PanelContacts);
    FrameAddress->setObjectName(QStringLiteral("FrameAddress"));
    FrameAddress->SetTitle(QStringLiteral("Adresse Veranstaltungsort"));
    FrameAccount = new TKOBUFMXFrameAccount(PanelContacts);
    FrameAccount->setObjectName(QStringLiteral("FrameAccount"));
    FrameAccount->SetTitle(QStringLiteral("Bankverbindung für NeOn"));
    contacts->addWidget(FrameAddress);
    contacts->addWidget(FrameAccount);
    grid->addWidget(PanelContacts, row++, 0, 1, 4);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(grid);
    // The stretch takes the spare height, so the form stays at the top of a tall window instead of
    // spreading its rows.
    contentLayout->addStretch(1);

    connect(InfoDays, &QToolButton::clicked, this, &TKOBUFMXFrameTournamentVersion::InfoDaysClick);
    connect(InfoAddText, &QToolButton::clicked, this,
            &TKOBUFMXFrameTournamentVersion::InfoAddTextClick);
    connect(InfoAddTextText, &QToolButton::clicked, this,
            &TKOBUFMXFrameTournamentVersion::InfoAddTextClick);
    connect(InfoZE, &QToolButton::clicked, this, &TKOBUFMXFrameTournamentVersion::InfoZEClick);
}

TKOBUFMXFrameTournamentVersion::~TKOBUFMXFrameTournamentVersion()
{
    // The report is a window of its own; it goes with the view it reports for.
    if (fReport)
        fReport->deleteLater();
}

// Writes the view into the show as a side effect, which can also bring up Frame2Model's message
// about removed days. An empty list means either no findings or no show, so callers that care must
// test Tournament themselves.
QList<TKOBUShowFinding> TKOBUFMXFrameTournamentVersion::CheckTournament()
{
    THvkKobuTournamentData *T = Tournament();
    if (!T)
        return {};
    // The check reads the show: what the view holds goes there first.
    Frame2Model();
    return CheckShow(*T);
}

// Keeps one report per view: the first call builds the window, later calls put new findings into
// the open one and bring it to the front.
TKOBUShowCheckDlg *
TKOBUFMXFrameTournamentVersion::ShowReport(const QList<TKOBUShowFinding> &aFindings)
{
    if (!fReport) {
        fReport = new TKOBUShowCheckDlg(window());
        // Closing the report deletes it. The tests of fReport here and in the destructor rely on
        // the pointer having turned null by then; the next call builds a new window.
        fReport->setAttribute(Qt::WA_DeleteOnClose);
        // The report is a child of the main window, not of this view, so both callbacks hold the
        // view through a QPointer and do not keep it alive.
        fReport->Recheck = [self = QPointer(this)] {
            return self ? self->CheckTournament() : QList<TKOBUShowFinding>();
        };
        // Leads from a finding to the module it concerns and asks the controller to display it.
        // The version module needed for the lookup is the header module's controller. If no module
        // is found, or the controller has no select handler, the display stays as it is.
        fReport->OnSelect = [self = QPointer(this)](const TKOBUShowFinding &aFinding) {
            TKOBUModuleTournamentHeader *header = self ? self->HeaderModule() : nullptr;
            const auto *version =
                header ? qobject_cast<TKOBUModuleTournamentVersion *>(header->Controller())
                       : nullptr;
            TKOBUModuleBase *target = ModuleForFinding(version, aFinding);
            if (target && self->Controller() && self->Controller()->DoDisplayChangeSelectModule())
                self->Controller()->DoDisplayChangeSelectModule()(target);
        };
    }
    fReport->SetFindings(aFindings);
    fReport->show();
    // The report may already be open behind another window, where show alone would not bring it
    // forward.
    fReport->raise();
    fReport->activateWindow();
    return fReport;
}

void TKOBUFMXFrameTournamentVersion::BtnPruefberichtClick()
{
    if (!Tournament())
        return;
    ShowReport(CheckTournament());
}

// The minimum width is taken from the size hint after the font is set; measured earlier, it would
// belong to the default font and could cut the text off.
QLabel *TKOBUFMXFrameTournamentVersion::AddLabel(const QString &aText, const QString &aName)
{
    auto *label = new QLabel(aText, ScrollBox->widget());
    label->setObjectName(aName);
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    label->setWordWrap(false);
    label->setMinimumWidth(label->sizeHint().width());
    return label;
}

TKOBUModuleTournamentHeader *TKOBUFMXFrameTournamentVersion::HeaderModule() const
{
    return qobject_cast<TKOBUModuleTournamentHeader *>(Module());
}

// Gives null when the module is of another kind or holds no show, so each caller has to test the
// result.
THvkKobuTournamentData *TKOBUFMXFrameTournamentVersion::Tournament() const
{
    TKOBUModuleTournamentHeader *module = HeaderModule();
    return module ? module->Tournament() : nullptr;
}

// Climbs the chain of master models and returns the nearest project header. The search starts at
// the master, so aModel itself is not considered; a null model or a chain without a header gives
// null.
TKOBUModelProjectHeader *
TKOBUFMXFrameTournamentVersion::FindProjectHeader(const TKOBUModelBase *aModel)
{
    for (TKOBUModelBase *m = aModel ? aModel->MasterModel() : nullptr; m; m = m->MasterModel()) {
        if (auto *header = qobject_cast<TKOBUModelProjectHeader *>(m))
            return header;
    }
    return nullptr;
}

void TKOBUFMXFrameTournamentVersion::Model2Frame()
{
    // Cleared first and set again as the very last step. If anything in between throws,
    // Frame2Model finds no match and leaves the days, address and account of the show alone.
    fFilled = nullptr;
    TKOBUFMXFrame::Model2Frame();
    THvkKobuTournamentData *T = Tournament();

    Cal->Colour();
    CalFooter->setStyleSheet(
        QStringLiteral("background-color: #077568; color: white; font-size: 16px;"));

    // This edit is not registered with the base, so it has to be given its source and filled by
    // hand.
    vEdit_DatesAsString->SetSource(ModelSource());
    vEdit_DatesAsString->Model2Edit();
    fDays.clear();
    if (T) {
        const THvkKobuTournamentdays *days = T->TournamentDays();
        // A slot holding 0 is unused and skipped, so fDays has no gaps: slots with 10 March, 0 and
        // 12 March give two days. The code below takes fDays.first() as the first show day and so
        // relies on the slots being in date order.
        for (int i = 0; i < THvkKobuTournamentdays::SlotCount; ++i) {
            const TDateTime day = days->GetDay(i);
            if (day != 0)
                fDays.append(DateTimeToQDate(day));
        }
    }
    MarkDays();

    if (fDays.isEmpty()) {
        // Without a show day there is nothing to centre the range on, so practically any date can
        // be clicked and the page of today is shown.
        Cal->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
        const QDate today = KOBUClock::Today();
        Cal->setCurrentPage(today.year(), today.month());
    } else {
        const QDate first = fDays.first();
        // Days can be chosen two weeks either side of the first day: with 15 March as first day,
        // from 1 to 29 March. The range is set on filling and does not move when CalSelectDate
        // changes the first day.
        Cal->setDateRange(first.addDays(-14), first.addDays(14));
        Cal->setCurrentPage(first.year(), first.month());
    }
    CalFooter->setText(T ? T->DaysAsDates() : QString());
    // Has to follow the filling of fDays, because the bounds are computed from the first day.
    SetClosingDateBounds(T && T->LateEntry);

    FrameAddress->SetAddress(T ? T->Veranstaltungsort() : nullptr);
    FrameAddress->SetTitle(QStringLiteral("Veranstaltungsort"));
    FrameAddress->Adress2Edits();
    FrameAccount->SetAccount(T ? T->NeOnKonto() : nullptr);
    FrameAccount->SetTitle(QStringLiteral("NeOn-Konto"));
    FrameAccount->Account2Edits();

    InfoAddText->setVisible(T && !T->AddText.isEmpty());
    fFilled = T;
}

// The bound controls are written by the base before the test below; the test protects only what
// this class writes itself.
void TKOBUFMXFrameTournamentVersion::Frame2Model()
{
    TKOBUFMXFrame::Frame2Model();
    THvkKobuTournamentData *T = Tournament();
    // Days and panels written from a fill that broke off (or of another show) would wipe
    // the show's.
    if (!T || fFilled != T)
        return;
    FrameAddress->Edits2Address();
    FrameAccount->Edits2Account();
    // Hands over the complete list of days, not a difference. The result is the number of
    // competitions that lay on a removed day, and the user is told when there are some.
    const int lost = T->ChangeDays(DaysStorageString());
    if (lost > 0)
        ShowMsgDlg(QString::number(lost) +
                       QStringLiteral(" Prüfung(en) lagen auf einem entfernten Turniertag und "
                                      "stehen nicht mehr in der vorläufigen Zeiteinteilung."),
                   false, QStringLiteral("Info"));
}

// The days in list order, separated by semicolons without a trailing one: 28 and 29 February 2020
// give "20200228;20200229".
QString TKOBUFMXFrameTournamentVersion::DaysStorageString() const
{
    QStringList fields;
    fields.reserve(fDays.size());
    for (const QDate &d : fDays)
        fields << storageDate(d);
    return fields.join(QLatin1Char(';'));
}

void TKOBUFMXFrameTournamentVersion::MarkDays()
{
    // A null date clears the formats of all dates. Without this step a day just removed from fDays
    // would stay marked.
    Cal->setDateTextFormat(QDate(), QTextCharFormat());
    for (const QDate &d : fDays)
        Cal->setDateTextFormat(d, TKOBUShowDaysCalendar::DayFormat());
}

// Toggles a day: a click on a show day removes it, a click on another one adds it. The show stays
// unchanged until Frame2Model runs.
void TKOBUFMXFrameTournamentVersion::CalSelectDate(QDate ADate)
{
    if (!ADate.isValid())
        return;
    if (fDays.contains(ADate)) {
        fDays.removeAll(ADate);
    } else {
        // The limit is tested only when adding, so a full list can still be reduced. The message
        // spells out 21; keep it in step with MaxDays.
        if (fDays.size() >= MaxDays) {
            ShowMsgDlg(QStringLiteral("Es können höchstens 21 Turniertage ausgewählt werden."),
                       false, QStringLiteral("Info"));
            return;
        }
        // Inserting before the first later day keeps the list sorted: with the 10th and 14th
        // present, the 12th goes before the 14th. If no day is later, the new one goes to the end.
        const auto later =
            std::find_if(fDays.begin(), fDays.end(), [&](const QDate &d) { return d > ADate; });
        fDays.insert(later, ADate);
    }
    // MarkDays first clears and then sets the marks; holding back updates keeps the unmarked state
    // in between off the screen.
    Cal->setUpdatesEnabled(false);
    MarkDays();
    Cal->setUpdatesEnabled(true);

    // A temporary object of the type the show uses for its days turns the list into the texts, so
    // nothing is written to the show here.
    THvkKobuTournamentdays days;
    days.SetAsStorageString(DaysStorageString());
    vEdit_DatesAsString->setText(days.AsStorageString());
    vEdit_DaysAsDates->setText(days.AsDates());
    CalFooter->setText(vEdit_DaysAsDates->text());
    // The first day may have changed, and the bounds move with it. The check box is read rather
    // than the show because its state may not be stored yet. A closing date that is now out of
    // range is corrected on leaving its field.
    SetClosingDateBounds(CBLateEntry->isChecked());
}

void TKOBUFMXFrameTournamentVersion::SetClosingDateBounds(bool aLateEntry)
{
    if (fDays.isEmpty()) {
        // Both bounds at 0 mean that there are none; EditNennschlussExit tests for exactly this
        // pair.
        EditNennschluss->MinDate = 0;
        EditNennschluss->MaxDate = 0;
        return;
    }
    KobuClosingDateBounds(QDateToDateTime(fDays.first()), aLateEntry, EditNennschluss->MinDate,
                          EditNennschluss->MaxDate);
}

// Moves only the bounds; the date is checked on leaving the box or the date field. A toggle can
// also come from code setting the box, with fDays still holding earlier days, which is why
// Model2Frame sets the bounds again after reading the days.
void TKOBUFMXFrameTournamentVersion::CBLateEntryChange()
{
    if (!fDays.isEmpty())
        SetClosingDateBounds(CBLateEntry->isChecked());
}

// Toggling the box may have put an untouched closing date outside the new bounds, so leaving the
// box runs the same check as leaving the date.
void TKOBUFMXFrameTournamentVersion::CBLateEntryExit()
{
    EditNennschlussExit();
}

void TKOBUFMXFrameTournamentVersion::EditNennschlussExit()
{
    // Without bounds (no show day) any date stands.
    if (EditNennschluss->MinDate == 0 && EditNennschluss->MaxDate == 0)
        return;
    const TDateTime date = DateOf(EditNennschluss->Date());
    // A missing date (0) counts as too early and becomes the lower bound. In both cases the date
    // is corrected before the message opens, so a check run while the message is up finds it in
    // range. With bounds 1 to 20 March, 25 March becomes 20 March.
    if (date == 0 || date < EditNennschluss->MinDate) {
        EditNennschluss->SetDate(EditNennschluss->MinDate);
        ShowMsgDlg(kOutOfRange, false, QStringLiteral("Nennschluss zu früh"));
    } else if (date > EditNennschluss->MaxDate) {
        EditNennschluss->SetDate(EditNennschluss->MaxDate);
        ShowMsgDlg(kOutOfRange, false, QStringLiteral("Nennschluss zu spät"));
    }
}

// Updates the marker on leaving the edit, not while typing, by the same rule as Model2Frame: it
// shows when there is an additional name.
void TKOBUFMXFrameTournamentVersion::vEdit_AddTextExit()
{
    InfoAddText->setVisible(!vEdit_AddText->text().isEmpty());
}

void TKOBUFMXFrameTournamentVersion::InfoDaysClick()
{
    ShowMsgDlg(QStringLiteral("Bitte die Turniertage über den Kalender ändern."), false,
               QStringLiteral("Info"));
}

void TKOBUFMXFrameTournamentVersion::InfoAddTextClick()
{
    ShowMsgDlg(
        QStringLiteral("Die Zusatzbezeichung erscheint nicht in NeOn, aber im Verbandsjournal."),
        false, kNeOnCaption);
}

void TKOBUFMXFrameTournamentVersion::InfoZEClick()
{
    ShowMsgDlg(
        QStringLiteral("Dieser Zusatztext erscheint nicht in NeOn, aber im Verbandsjournal."),
        false, kNeOnCaption);
}

// The double-click is consumed, so the edit does not select text under the message. Focus events
// are only observed and go on to the base, because the controls still need them.
bool TKOBUFMXFrameTournamentVersion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == vEdit_DaysAsDates && event->type() == QEvent::MouseButtonDblClick) {
        InfoDaysClick();
        return true;
    }
    if (isUserExit(event)) {
        if (watched == vEdit_AddText)
            vEdit_AddTextExit();
        else if (watched == EditNennschluss)
            EditNennschlussExit();
        else if (watched == CBLateEntry)
            CBLateEntryExit();
    }
    return TKOBUFMXFrame::eventFilter(watched, event);
}

// Asks for confirmation, shows what the check finds, stores the view, then sends each show
// followed by its project header. When all of them got through, the show's scope is dropped.
// Cancelling either question ends the method before anything is sent.
void TKOBUFMXFrameTournamentVersion::DeliverProjectToLV()
{
    if (fDelivering)
        return;
    // The dialogs below run their own event loops, in which the button could be pressed again; the
    // flag turns such a second call away. The guard releases it on each of the many ways out.
    fDelivering = true;
    const auto reset = qScopeGuard([this] { fDelivering = false; });

    if (ShowMsgDlg(QStringLiteral("Ihre Arbeit an dieser Ausschreibung beenden und die Daten an "
                                  "Ihren Landesverband übermitteln?\r\n\r\nDie Bearbeitung "
                                  "dieser Ausschreibung wird damit an ihren Landesverband "
                                  "übertragen!"),
                   true, QStringLiteral("KOBU Bearbeitung beenden...")) != mrOk)
        return;
    TKOBUModuleBase *module = Module();
    if (!module)
        return;
    // Before anything is sent, the organiser sees what the report finds (for a show that
    // can be handed over at all).
    const QList<TKOBUModelBase *> models = module->Models().Values();
    // One model under a project header is enough. GetModelToSave may give null, which
    // FindProjectHeader accepts.
    const bool handOverable = std::any_of(models.cbegin(), models.cend(), [](TKOBUModelBase *m) {
        return m && FindProjectHeader(m->GetModelToSave());
    });
    // Findings warn but do not forbid: the user may hand over regardless. The report is not closed
    // here, so it stays available after a refusal.
    if (const QList<TKOBUShowFinding> findings =
            handOverable ? CheckTournament() : QList<TKOBUShowFinding>();
        !findings.isEmpty()) {
        ShowReport(findings);
        if (ShowMsgDlg(QStringLiteral("Der Prüfbericht meldet %1. Trotzdem an den "
                                      "Landesverband übergeben?")
                           .arg(KobuFindingCount(findings.size())),
                       true, QStringLiteral("Prüfbericht")) != mrOk)
            return;
    }
    // Needed although CheckTournament stores the view too, since the check is skipped when no
    // model can be handed over.
    Frame2Model();

    TKOBUModelPersistancyHandler *remote = module->GetPersistancyHandler();
    bool found = false;
    bool delivered = true;
    bool savedLocally = true;
    // A failure does not stop the loop; the remaining models are still tried. A single failure is
    // enough to clear delivered and thereby keep the scope open.
    for (TKOBUModelBase *model : module->Models().Values()) {
        TKOBUModelBase *T = model ? model->GetModelToSave() : nullptr;
        TKOBUModelProjectHeader *H = FindProjectHeader(T);
        if (!H)
            continue;
        found = true;
        // The show first: the regional body must never get the header of a show it
        // did not receive.
        const TKOBUSaveReport report = module->SaveModel(model);
        ShowLocalSaveErrors(report);
        // Affects only the wording of the failure message, which must not promise a local copy
        // that does not exist. A show that was sent goes on to its header even after a local
        // error.
        if (report.Saved == 0 || !report.LocalErrors.isEmpty())
            savedLocally = false;
        if (report.Sent == 0) {
            delivered = false;
            continue;
        }
        // The new status has to be in the header before sending, as the header itself is what gets
        // sent. The old one is kept so that a failed transfer can put it back; otherwise the local
        // header would claim a hand-over that did not happen.
        const TKOBURegStatus previous = H->ProjectStatus();
        H->SetProjectStatus(TKOBURegStatus::vrsHvEdit);
        bool sent = false;
        try {
            // Without a remote handler the expression is false at once and counts as not sent. An
            // exception is logged and has the same result, so the status is restored on both ways.
            sent = remote && remote->SaveModel(H, H->GetArgsToSaveOnSync());
        } catch (const std::exception &e) {
            qCWarning(lcViews).noquote() << "hand-over not sent:" << errorText(e);
        }
        if (!sent) {
            H->SetProjectStatus(previous);
            delivered = false;
        }
    }
    if (!found) {
        ShowMsgDlg(QStringLiteral("Übergabe nicht möglich: keine Veranstaltung gefunden."), false,
                   QStringLiteral("ACHTUNG"));
        return;
    }
    if (!delivered) {
        ShowMsgDlg(QStringLiteral("Die Übergabe an den Landesverband ist fehlgeschlagen.") +
                       (savedLocally ? QStringLiteral(" Die Daten sind lokal gesichert; bitte "
                                                      "versuchen Sie es später noch einmal.")
                                     : QString()),
                   false, QStringLiteral("ACHTUNG"));
        return;
    }
    // The drop is posted: the rebuilt list may free this view's module and the view.
    TKOBUController *controller = Controller();
    // The last remaining scope is not dropped. pop takes the scope off the stack and passes it to
    // the handler in one step. The guard above still writes to this view when the method ends, so
    // the view must not be deleted within this call.
    if (controller && controller->Scopes().size() > 1 && controller->DoDisplayChangeDropScope())
        controller->DoDisplayChangeDropScope()(controller->Scopes().pop());
}

// Lets the bar repaint during long work on the same thread. User input is held back, not lost: Qt
// delivers it once normal event processing resumes.
void TKOBUFMXFrameTournamentVersion::SetProgress(int aPosition)
{
    KOBUSetProgress(KOBUMainProgress(this), aPosition);
    // Repaints only: a click or a frame switch now could drop the show under the merge.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Saves first and fetches the show afterwards, so the publication is built from the stored state.
// The progress runs from saving through the merge, which reports its own steps through the
// callback.
void TKOBUFMXFrameTournamentVersion::BtnAusschreibungClick()
{
    if (ButtonClicked) {
        ShowMsgDlg(QStringLiteral("Ich arbeite noch, bitte warten..."));
        return;
    }
    ButtonClicked = true;
    // Runs on each way out, including the early returns and exceptions, so neither the busy flag
    // nor a half-filled bar is left behind. The flag stays set while the dialog is open.
    const auto reset = qScopeGuard([this] {
        ButtonClicked = false;
        KOBUSetProgress(KOBUMainProgress(this), 0);
    });
    // Errors from saving or merging end here as a message; an exception must not leave a slot and
    // pass through Qt's event loop.
    try {
        SetProgress(30);
        ButtonSaveClick();
        SetProgress(50);
        THvkKobuTournamentData *T = Tournament();
        if (!T)
            return;
        const TKOBUPublication publication =
            BuildPublicationHTML(T, [this](int aPosition) { SetProgress(aPosition); });
        if (!publication.Ok()) {
            ShowMsgDlg(publication.Error);
            return;
        }
        // The dialog deletes itself on closing, often before ShowPublicationDlg returns. The
        // QPointer is null then; if the function returned with the dialog still existing, it is
        // deleted below.
        QPointer<TKobuVeroeffentlichungDlg> dlg = new TKobuVeroeffentlichungDlg(window());
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->SetHTML(publication.HTML);
        dlg->PdfTitle = QStringLiteral("Ausschreibung ") + T->VANummer;
        // The bar is emptied before the dialog opens, because the guard resets it only after the
        // dialog has been closed.
        SetProgress(0);
        if (ShowPublicationDlg)
            ShowPublicationDlg(*dlg);
        if (dlg)
            dlg->deleteLater();
    } catch (const std::exception &e) {
        ShowMsgDlg(errorText(e), false, QStringLiteral("Fehler..."));
    }
}
