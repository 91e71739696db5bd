#pragma once

#include <QString>

// Format checks of bank identifiers; the sync server answers with them and the show check
// uses them. Each returns the German complaint, or an empty text when the value is
// well-formed; aNormalised receives the value without blanks in capitals.
namespace KOBUBankCheck {

QString CheckBic(const QString &aBic, QString *aNormalised = nullptr);

// Length per country and the mod-97 check digits.
QString CheckIban(const QString &aIban, QString *aNormalised = nullptr);

// The German bank code (positions 5 to 12) of a checked German IBAN.
QString GermanBankCode(const QString &aNormalisedIban);

} // namespace KOBUBankCheck
