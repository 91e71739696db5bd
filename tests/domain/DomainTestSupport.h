#pragma once

#include "KOBUError.h"
#include "KOBUModelSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

// Helpers the domain tests share: JSON texts as the readers get them, and price tables.
namespace DomainTest {

// The JSON value of aText; undefined ("none") for the empty text.
inline QJsonValue Parse(const QString &aText)
{
    if (aText.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonDocument doc = QJsonDocument::fromJson(aText.toUtf8());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Reads aText into aTarget and answers the error text (empty when the read succeeded).
inline QString ReadError(THvkJSONData &aTarget, const QString &aText)
{
    try {
        aTarget.SetAsJSON(Parse(aText));
    } catch (const EKOBUError &e) {
        return e.Message();
    }
    return {};
}

// The 30 columns of a price table, in table order.
inline QStringList PriceColumns()
{
    return QStringLiteral("lpwb,TN,TV,TF,TVO,EM,Klassen,gpvon,gpbis,gpvor,ENOK,STNEOK,"
                          "EiVA,EiVP,EiMiA,EiMiP,EiMaA,EiMaP,NGVA,NGVP,NGMiA,NGMiP,"
                          "NGMaA,NGMaP,SGVA,SGVP,SGMiA,SGMiP,SGMaA,SGMaP")
        .split(u',');
}

// One price-table row: column -> field; missing columns are empty.
using TPriceRow = QMap<QString, QString>;

// Makes aValue a lookup whose table has the price columns, three header lines and one line
// per row; a field holding a "," is quoted.
inline void FillPriceTable(TKOBUModelValueObject &aValue, const QList<TPriceRow> &aRows)
{
    const QStringList columns = PriceColumns();
    aValue.DataType = TDefValueDataType::tvdtLookup;
    aValue.AsTable = {columns.join(u','), QStringLiteral("h1"), QStringLiteral("h2"),
                      QStringLiteral("h3")};
    for (const TPriceRow &row : aRows) {
        QStringList fields;
        for (const QString &column : columns) {
            const QString v = row.value(column);
            fields << (v.contains(u',') ? u'"' + v + u'"' : v);
        }
        aValue.AsTable << fields.join(u',');
    }
}

} // namespace DomainTest
