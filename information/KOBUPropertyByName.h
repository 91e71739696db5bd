#pragma once

#include <QMetaProperty>
#include <QString>

// Finding registered properties by name, as tokens and bound controls name them.

// Registers another name under which a property is found by name (for names that the
// meta-object system cannot carry, such as names with umlauts), inside the class:
//   KOBU_PROPERTY_ALIAS("Prüfungsschlüssel", "Pruefungsschluessel")
#define KOBU_PROPERTY_ALIAS(Name, Property) Q_CLASSINFO("KOBUPropertyAlias", Name "=" Property)

// Marks a string property whose text is HTML (edited with a rich editor or produced as
// HTML), inside the class:
//   KOBU_HTML_PROPERTY("myText")
// Forms put the text of a marked property into their HTML as it is; the text of any other
// property is plain text and is escaped. Every property edited with a rich editor or
// produced as HTML carries the marker.
#define KOBU_HTML_PROPERTY(Property) Q_CLASSINFO("KOBUHTMLProperty", Property)

// The registered property of aMeta named aName, found without regard to letter case,
// also through the aliases of the class and its bases; invalid when there is none.
QMetaProperty FindPropertyByName(const QMetaObject *aMeta, const QString &aName);

// Whether the property of aMeta (or of one of its bases) named aProperty is marked with
// KOBU_HTML_PROPERTY (the property's registered name, compared exactly).
bool IsHTMLProperty(const QMetaObject *aMeta, const char *aProperty);
