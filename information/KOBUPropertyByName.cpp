/*
 * Looks up a property by the name a caller writes, trying the exact name, then any letter case,
 * then the aliases in the class info, and also tells whether a property is marked as HTML; the
 * first match wins.
 */
#include "KOBUPropertyByName.h"

#include "KOBUText.h"

QMetaProperty FindPropertyByName(const QMetaObject *aMeta, const QString &aName)
{
    if (!aMeta)
        return {};
    const QByteArray latin = aName.toLatin1();
    if (const int exact = aMeta->indexOfProperty(latin.constData()); exact >= 0)
        return aMeta->property(exact);
    for (int i = 0; i < aMeta->propertyCount(); ++i) {
        const QMetaProperty p = aMeta->property(i);
        if (KOBUText::SameText(QString::fromLatin1(p.name()), aName))
            return p;
    }
    for (int i = 0; i < aMeta->classInfoCount(); ++i) {
        const QMetaClassInfo info = aMeta->classInfo(i);
        if (qstrcmp(info.name(), "KOBUPropertyAlias") != 0)
            continue;
        const QString entry = QString::fromUtf8(info.value());
        // An alias may contain an equals sign itself, a property name cannot, so the last one
        // splits the entry.
        const qsizetype eq = entry.lastIndexOf(u'=');
        if (eq > 0 && KOBUText::SameText(entry.left(eq), aName)) {
            const int index = aMeta->indexOfProperty(entry.mid(eq + 1).toLatin1().constData());
            // An alias whose property is not registered is passed over and the search goes on.
            if (index >= 0)
                return aMeta->property(index);
        }
    }
    return {};
}

bool IsHTMLProperty(const QMetaObject *aMeta, const char *aProperty)
{
    if (!aMeta || !aProperty)
        return false;
    // classInfo counts the bases' entries too.
    for (int i = 0; i < aMeta->classInfoCount(); ++i) {
        const QMetaClassInfo info = aMeta->classInfo(i);
        if (qstrcmp(info.name(), "KOBUHTMLProperty") == 0 && qstrcmp(info.value(), aProperty) == 0)
            return true;
    }
    return false;
}
