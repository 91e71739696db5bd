#pragma once

#include "KOBUDateTime.h"

#include <QObject>
#include <QString>

#include <array>

// The days of a show: 21 slots, each a date-time, 0 for an empty slot. Empty slots may
// lie between filled ones; day numbers are slot positions counted from 1. The show
// keeps its days as a storage string ("20190504;20190505") and turns them into this
// object whenever they are read; views and texts read its properties by name.
class THvkKobuTournamentdays : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double MyDate MEMBER MyDate)
    Q_PROPERTY(QString AsStorageString READ AsStorageString WRITE SetAsStorageString)
    Q_PROPERTY(int Days READ Days)
    Q_PROPERTY(double TheStart READ TheStart)
    Q_PROPERTY(double TheEnd READ TheEnd)
    Q_PROPERTY(QString AsDates READ AsDates)
    Q_PROPERTY(QString AsDaySelection READ AsDaySelection)
    Q_PROPERTY(QString AllDaysAsXML READ AllDaysAsXML)

public:
    static constexpr int SlotCount = 21;

    explicit THvkKobuTournamentdays(QObject *aParent = nullptr);

    // Each non-empty slot as "YYYYMMDD[HHNNSS]", joined by ";"; empty without days.
    QString AsStorageString() const;
    // Empties all slots and reads field k of the ;-list into slot k. A field that is no
    // date leaves its slot empty; fields after the 21st are ignored. Never raises.
    void SetAsStorageString(const QString &aText);

    // The number of non-empty slots.
    int Days() const;
    // Slot aIndex (0..20); 0 outside.
    Q_INVOKABLE double GetDay(int aIndex) const;
    // Sets slot aIndex (0..20); ignored outside.
    void SetDay(int aIndex, TDateTime aValue);
    // The earliest / latest day; 0 without days.
    TDateTime TheStart() const;
    TDateTime TheEnd() const;
    // The days in compact form, runs of consecutive days as ranges:
    // "04.-05.05.2019,11.05.2019".
    QString AsDates() const;
    // "- nicht in vorl. ZE. eintragen -" and ";n. ddd dd.mm.yyyy" per non-empty slot.
    QString AsDaySelection() const;
    // "<DaysOfT>", one <DayOfT typ="datetime" value="yyyy-mm-dd hh:nn"/> line per day,
    // "</DaysOfT>", each line ended by CR LF.
    QString AllDaysAsXML() const;

    // A reference date; 0 after creation.
    TDateTime MyDate = 0;

private:
    std::array<TDateTime, SlotCount> fDays{};
};
