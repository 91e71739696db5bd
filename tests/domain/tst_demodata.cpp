/*
 * Reads the JSON files of the demo directory into the model classes and checks that nothing is
 * rejected or reported. demoModels() gathers the entries of one section across the files, and
 * readsCleanly() turns each into an object through a factory, failing on an EKOBUError or on text
 * found by errorStates(). The fee test puts each show or competition into a project version with a
 * matching catalogue and price table, then compares the JSON before and after a recalculation.
 * QTest runs initTestCase() first, so its registration is done before the tests build models.
 */
#include "KOBUError.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Every model of one seed section, named by file and entry.
struct TDemoModel
{
    // Used in failure messages only. Entries count from 1, so the first one reads like
    // "shows.json, versions entry 1".
    QString where;
    QJsonObject entry;
    QJsonObject model;
};

// A file that cannot be opened, is not valid JSON or lacks the section adds nothing, so callers
// must notice an empty result themselves. An entry without aModelKey is still listed, with an
// empty model. Subdirectories are not searched.
QList<TDemoModel> demoModels(const QString &aSection, const QString &aModelKey)
{
    QList<TDemoModel> out;
    const QDir dir(QStringLiteral(KOBU_DEMO_DIR));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonArray entries =
            QJsonDocument::fromJson(file.readAll()).object().value(aSection).toArray();
        for (qsizetype i = 0; i < entries.size(); ++i)
            out.append({QStringLiteral("%1, %2 entry %3").arg(name, aSection).arg(i + 1),
                        entries.at(i).toObject(),
                        entries.at(i).toObject().value(aModelKey).toObject()});
    }
    return out;
}

// The ErrorState texts of an object and of everything it holds: its QObject children and
// the elements of its lists.
QString errorStates(const QObject *aObject)
{
    QString out;
    if (const auto *json = qobject_cast<const THvkJSONObjectData *>(aObject))
        out += json->ErrorState;
    // List elements are visited apart from the QObject children. One that is both gives its text
    // twice, which does not matter where only emptiness is tested.
    if (const auto *list = qobject_cast<const THvkJSONArrayData *>(aObject)) {
        for (int i = 0; i < list->Count(); ++i)
            out += errorStates(list->ItemAt(i));
    }
    for (const QObject *child : aObject->children())
        out += errorStates(child);
    return out;
}

} // namespace

// Every model of the demo seed reads into its class without an error or a report.
class TestDemoData : public QObject
{
    Q_OBJECT

private:
    // aCreate makes the model for an entry of the section.
    using TCreate = std::function<std::unique_ptr<TKOBUModelBase>(const QJsonObject &aEntry)>;

    // QVERIFY2 and QFAIL return from this helper only. After a failure the calling test is marked
    // as failed but still goes on to its next section.
    void readsCleanly(const QString &aSection, const QString &aModelKey, const TCreate &aCreate)
    {
        const QList<TDemoModel> models = demoModels(aSection, aModelKey);
        // Without this check a misspelt or missing section would pass, because the loop would have
        // nothing to do.
        QVERIFY2(!models.isEmpty(), qPrintable(aSection));
        for (const TDemoModel &m : models) {
            const std::unique_ptr<TKOBUModelBase> model = aCreate(m.entry);
            // Catching the exception here lets the failure name the entry that caused it.
            try {
                model->SetAsJSON(m.model);
            } catch (const EKOBUError &e) {
                QFAIL(qPrintable(m.where + QStringLiteral(": ") + e.Message()));
            }
            QVERIFY2(errorStates(model.get()).isEmpty(),
                     qPrintable(m.where + QStringLiteral(": ") + errorStates(model.get())));
        }
    }

    // Ignores the entry but keeps the signature of TCreate, so it can be passed directly as a
    // factory.
    static std::unique_ptr<TKOBUModelBase> show(const QJsonObject &)
    {
        return std::make_unique<THvkKobuTournamentData>();
    }

private slots:
    void initTestCase() { RegisterContactModels(); }

    void settings()
    {
        readsCleanly(QStringLiteral("settings"), QStringLiteral("model"), [](const QJsonObject &) {
            return std::make_unique<TKOBUModelTournamentSettings>();
        });
    }

    void catalogues()
    {
        readsCleanly(QStringLiteral("catalogues"), QStringLiteral("model"),
                     [](const QJsonObject &) {
                         return std::make_unique<THvkKobuTournamentPartDefCatalog>();
                     });
    }

    void valueObjects()
    {
        readsCleanly(QStringLiteral("valueObjects"), QStringLiteral("model"),
                     [](const QJsonObject &) { return std::make_unique<TKOBUModelValueObject>(); });
    }

    // The prepared and the saved shows, and the templates of shows and competitions.
    void shows()
    {
        readsCleanly(QStringLiteral("prepared"), QStringLiteral("show"), show);
        readsCleanly(QStringLiteral("versions"), QStringLiteral("show"), show);
        // This section mixes two kinds of model: an entry whose typ is CTOUP holds a single
        // competition, any other a whole show.
        readsCleanly(QStringLiteral("templates"), QStringLiteral("model"),
                     [](const QJsonObject &aEntry) -> std::unique_ptr<TKOBUModelBase> {
                         if (aEntry.value(QStringLiteral("typ")).toString() ==
                             QStringLiteral("CTOUP"))
                             return std::make_unique<THvkKobuTournamentPartData>();
                         return show(aEntry);
                     });
    }

    // The fees of every demo competition are what the price table of its catalogue gives:
    // recomputing them with the competition's own values changes and reports nothing.
    // Competition templates belong to no show, so their fees carry no surcharge.
    void feesFollowThePriceTables()
    {
        // Keyed by the text of the entry's key, since the lookup below turns the numeric
        // PriceTableID into a string: ID 7 finds key "7". A repeated key keeps the last table
        // read.
        QMap<QString, QJsonObject> tables;
        for (const TDemoModel &m :
             demoModels(QStringLiteral("valueObjects"), QStringLiteral("model")))
            tables.insert(m.entry.value(QStringLiteral("key")).toString(), m.model);
        // Owns the catalogues for the whole test; the pointer chosen for each show below refers
        // into this list.
        std::vector<std::unique_ptr<THvkKobuTournamentPartDefCatalog>> catalogues;
        for (const TDemoModel &m :
             demoModels(QStringLiteral("catalogues"), QStringLiteral("model"))) {
            catalogues.push_back(std::make_unique<THvkKobuTournamentPartDefCatalog>());
            catalogues.back()->SetAsJSON(m.model);
        }

        QList<TDemoModel> shows = demoModels(QStringLiteral("prepared"), QStringLiteral("show"));
        shows += demoModels(QStringLiteral("versions"), QStringLiteral("show"));
        shows += demoModels(QStringLiteral("templates"), QStringLiteral("model"));
        int checked = 0;
        for (const TDemoModel &m : shows) {
            // A new version for each entry keeps the catalogue and prices of one show from
            // reaching the next.
            TKOBUModelProjectVersion version;
            THvkKobuTournamentData *show = version.Tournament();
            // Only a single competition keeps this date, having no show start of its own; it lets
            // the latest catalogue win.
            TDateTime day = KOBUMaxDateTime;
            if (m.entry.value(QStringLiteral("typ")).toString() == QStringLiteral("CTOUP")) {
                auto *part = new THvkKobuTournamentPartData();
                part->SetAsJSON(m.model);
                show->TournamentParts()->Add(part);
            } else {
                show->SetAsJSON(m.model);
                day = show->StartOfT();
            }
            // The catalogue valid on the show's first day; the newest for templates.
            const THvkKobuTournamentPartDefCatalog *valid = nullptr;
            // Picks the latest start that is not after the day. With catalogues from days 10, 20
            // and 30 and a show on day 25, the one from day 20 wins. For equal starts the first
            // one read stays.
            for (const auto &c : catalogues) {
                if (c->ValidFrom <= day && (!valid || c->ValidFrom > valid->ValidFrom))
                    valid = c.get();
            }
            QVERIFY2(valid, qPrintable(m.where));
            // The catalogue is copied through its JSON text, so the shared original stays
            // unchanged for later shows.
            version.Catalog()->SetAsJSON(
                QJsonDocument::fromJson(valid->GetAsJSONText().toUtf8()).object());
            TKOBUModelValueObject table;
            table.SetAsJSON(tables.value(QString::number(valid->PriceTableID)));
            version.Catalog()->PriceTable().FillFrom(&table);

            THvkKobuTournamentPartsData *parts = show->TournamentParts();
            for (int i = 0; i < parts->Count(); ++i) {
                THvkKobuTournamentPartData *p = parts->GetItems(i);
                const QString where = m.where + QStringLiteral(", competition %1").arg(p->Number());
                // Taken before the recalculation, which works on the same object. Comparing the
                // full text also reveals changes outside the fees.
                const QString before = p->GetAsJSONText();
                // The competition's current values go back in as arguments, so stored fees that
                // already follow the table must come out the same.
                const QString text = p->UpdatePrices(p->Geld, p->Sockelbetrag, p->OnlyEinsatz,
                                                     p->GeldNichtAusgezahlt, p->HasLateEntry);
                QVERIFY2(text.isEmpty(), qPrintable(where + QStringLiteral(": ") + text));
                QVERIFY2(p->GetAsJSONText() == before, qPrintable(where));
                ++checked;
            }
        }
        // Guards against loops that silently check too little, as a show without competitions adds
        // nothing. The number must be adjusted when competitions are added to or removed from the
        // demo data.
        QCOMPARE(checked, 10);
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
