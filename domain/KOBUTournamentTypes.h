#pragma once

#include <QObject>

#include <cstdint>
#include <initializer_list>

// The enumerations that show, competitions, catalogue and price table share. Their numbers
// are the values stored in JSON; a value read from a peer may lie outside the names listed
// here and is kept as it is (see the JSON reader).
namespace KOBUTournamentTypes {
Q_NAMESPACE

// The rules a competition is held under: the old rules, a Leistungsprüfung, a Wettbewerb.
enum class TLPO2008Type : int { lpo2008Old = 0, lpo2008LPO = 1, lpo2008WBO = 2 };
Q_ENUM_NS(TLPO2008Type)

// The type of competition: normal, eventing, driving, vaulting.
enum class TLPO2008TPTyp : int {
    lpo2008ptUnknown = 0,
    lpo2008ptNormal = 1,
    lpo2008ptVielseitigkeit = 2,
    lpo2008ptFahren = 3,
    lpo2008ptVoltigieren = 4
};
Q_ENUM_NS(TLPO2008TPTyp)

// A single or a team competition.
enum class TTCParticipationType : int { tcptSingle = 0, tcptTeam = 1 };
Q_ENUM_NS(TTCParticipationType)

// Whom the entry fee is for: a rider, a pair, four, a group, a team, a relay, ...
enum class TVTCWHoPays : int {
    wpUnknown = 0,
    wpTN = 1,
    wpPair = 2,
    wpQuad = 3,
    wpGroup = 4,
    wpTeam = 5,
    wpStaffette = 6,
    wpx1 = 7,
    wpx2 = 8
};
Q_ENUM_NS(TVTCWHoPays)

// The start order of a competition.
enum class TVStartSeqType : int {
    sqtNone = 0,
    sqtinverse = 1,
    sqtrandom = 2,
    sqtnormal = 3,
    sqtspecial = 4,
    sqt50percent = 5,
    sqtlowestfirst = 6,
    sqtRidername = 7
};
Q_ENUM_NS(TVStartSeqType)

// The horses admitted to a competition.
enum class TVHorseType : int {
    htUnknown = 0,
    htHorse = 1,
    htPony = 2,
    htHorsePony = 3,
    htBigHorse = 4,
    htGespann = 5,
    htHorseMGPony = 6,
    htMGPony = 7,
    htHorseNoPony = 8,
    htNoPony = 9,
    htHorseGPony = 10
};
Q_ENUM_NS(TVHorseType)

// The time of day of a competition.
enum class TVTournamentPartDayTime : int {
    tpdtNone = 0,
    tpdtMorning = 1,
    tpdtAfterNoon = 2,
    tpdtEvening = 3,
    tpdtNoon = 4
};
Q_ENUM_NS(TVTournamentPartDayTime)

} // namespace KOBUTournamentTypes

using KOBUTournamentTypes::TLPO2008TPTyp;
using KOBUTournamentTypes::TLPO2008Type;
using KOBUTournamentTypes::TTCParticipationType;
using KOBUTournamentTypes::TVHorseType;
using KOBUTournamentTypes::TVStartSeqType;
using KOBUTournamentTypes::TVTCWHoPays;
using KOBUTournamentTypes::TVTournamentPartDayTime;

// A set of enumeration values numbered 0 to 7, as one byte. Ordinals outside that range
// are never members: a peer's unknown value tests as absent instead of shifting past the
// byte.
template<class E> class TKOBUSmallSet
{
public:
    constexpr TKOBUSmallSet() = default;
    constexpr TKOBUSmallSet(std::initializer_list<E> aMembers)
    {
        for (const E m : aMembers)
            Include(m);
    }

    // Adds the member; an ordinal outside 0..7 is left out.
    constexpr void Include(E aMember)
    {
        const int ordinal = int(aMember);
        if (ordinal >= 0 && ordinal <= 7)
            fBits = std::uint8_t(fBits | (1u << ordinal));
    }
    constexpr bool Contains(int aOrdinal) const
    {
        return aOrdinal >= 0 && aOrdinal <= 7 && (fBits >> aOrdinal) & 1u;
    }
    constexpr bool Contains(E aMember) const { return Contains(int(aMember)); }
    constexpr bool IsEmpty() const { return fBits == 0; }
    constexpr bool operator==(const TKOBUSmallSet &) const = default;

private:
    std::uint8_t fBits = 0;
};
