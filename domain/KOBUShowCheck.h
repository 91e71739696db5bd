#pragma once

#include "KOBUDateTime.h"

#include <QList>
#include <QPointer>
#include <QString>

class THvkKobuTournamentData;
class TKOBUModelBase;

// How grave a finding is. Neither blocks anything: a Fehler is what the regional body
// would refuse or correct, a Hinweis what may be meant.
enum class TKOBUFindingSeverity { Fehler, Hinweis };

// Where a finding is fixed: the branch of the show's module tree that edits it.
enum class TKOBUFindingPlace {
    General,   // the show's general data (days, closing date, venue, account)
    Entries,   // the address for entries ("Nennungen")
    Billing,   // the billing address ("Rechnung")
    Text,      // one of the three free texts (Model names which)
    Fees,      // the fees
    Officials, // the officials
    Part       // one competition (Model and PartNumber name which)
};

// One problem of a show, as the organiser reads it in the report.
struct TKOBUShowFinding
{
    TKOBUFindingSeverity Severity = TKOBUFindingSeverity::Fehler;
    // "Allgemeine Daten", "Adressen", "Texte", "Gebühren", "Prüfungen" or "Offizielle".
    QString Area;
    QString Text;
    TKOBUFindingPlace Place = TKOBUFindingPlace::General;
    // The model the finding is about: the competition, the text, the contact; the show
    // for the rest. None where the thing is missing (a show without billing contact).
    QPointer<TKOBUModelBase> Model;
    // The competition's number for findings of a competition, else 0.
    int PartNumber = 0;

    // "Fehler" or "Hinweis".
    QString SeverityText() const;
    // "Bereich; Schwere; Text", as the command line prints findings.
    QString AsLine() const;
};

// The report areas, in the order the report lists them.
namespace KOBUShowCheckArea {
inline const QString General = QStringLiteral("Allgemeine Daten");
inline const QString Addresses = QStringLiteral("Adressen");
inline const QString Texts = QStringLiteral("Texte");
inline const QString Fees = QStringLiteral("Gebühren");
inline const QString Parts = QStringLiteral("Prüfungen");
inline const QString Officials = QStringLiteral("Offizielle");
// All six in report order.
QList<QString> All();
} // namespace KOBUShowCheckArea

// Everything the program's own rules would correct in aShow, or that is missing before it
// is handed over, in report order (area, then as found). The show is not changed: rules
// that correct run on copies, and the finding says what the correction would be. A check
// that cannot run (no catalogue, no settings) is a finding of its own, never an error.
QList<TKOBUShowFinding> CheckShow(THvkKobuTournamentData &aShow);

// "1 Punkt" or "N Punkte", as the report counts its findings.
QString KobuFindingCount(qsizetype aCount);

// The closing dates allowed for a show whose first day is aFirstDay: 28 to 5 days before
// it, or with late entries 7 days before up to the day itself. Both 0 without a first day.
void KobuClosingDateBounds(TDateTime aFirstDay, bool aLateEntry, TDateTime &aMin, TDateTime &aMax);
