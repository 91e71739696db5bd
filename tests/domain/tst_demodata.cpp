#include "KOBUError.h"
#include "KOBUModelSettings.h"
#include "KOBUModelText.h"
#include "KOBUModelTournament.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Every model of one seed section, named by file and entry.
struct TDemoModel
{
    QString where;
    QJsonObject model;
};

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
                        entries.at(i).toObject().value(aModelKey).toObject()});
    }
    return out;
}

// The ErrorState texts of a model and every submodel below it.
QString errorStates(const TKOBUModelBase *aModel)
{
    QString out = aModel->ErrorState;
    for (const TKOBUModelBase *sub : aModel->Submodels())
        out += errorStates(sub);
    return out;
}

} // namespace

// Every model of the demo seed reads into its class without an error or a report.
class TestDemoData : public QObject
{
    Q_OBJECT

private:
    void readsCleanly(const QString &aSection, const QString &aModelKey,
                      const std::function<std::unique_ptr<TKOBUModelBase>()> &aCreate)
    {
        const QList<TDemoModel> models = demoModels(aSection, aModelKey);
        QVERIFY2(!models.isEmpty(), qPrintable(aSection));
        for (const TDemoModel &m : models) {
            const std::unique_ptr<TKOBUModelBase> model = aCreate();
            try {
                model->SetAsJSON(m.model);
            } catch (const EKOBUError &e) {
                QFAIL(qPrintable(m.where + QStringLiteral(": ") + e.Message()));
            }
            QVERIFY2(errorStates(model.get()).isEmpty(),
                     qPrintable(m.where + QStringLiteral(": ") + errorStates(model.get())));
        }
    }

private slots:
    void settings()
    {
        readsCleanly(QStringLiteral("settings"), QStringLiteral("model"),
                     [] { return std::make_unique<TKOBUModelTournamentSettings>(); });
    }

    void catalogues()
    {
        readsCleanly(QStringLiteral("catalogues"), QStringLiteral("model"),
                     [] { return std::make_unique<THvkKobuTournamentPartDefCatalog>(); });
    }

    void valueObjects()
    {
        readsCleanly(QStringLiteral("valueObjects"), QStringLiteral("model"),
                     [] { return std::make_unique<TKOBUModelValueObject>(); });
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
