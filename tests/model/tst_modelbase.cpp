/*
 * Tests what models have in common: the type code in their JSON, the link between master and
 * submodels, observers, the registry and the ordered dictionary of models. TShow and TPerson are
 * minimal models; reading a TShow with a nested contact goes through the registry, which is why
 * TPerson is registered before the tests run. Several tests delete a model on purpose, to see that
 * the lists and pointers referring to it let go.
 */
#include "KOBUError.h"
#include "KOBUModelsBase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

namespace {

class TPerson : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    KOBU_JSON_PROPERTIES(TPerson, TKOBUModelBase, {"Name", "Name"})
    KOBU_MODEL_TYP("VPERSON")

public:
    using TKOBUModelBase::TKOBUModelBase;
    // A fixed key makes the result predictable.
    QString GetKey() const override { return QStringLiteral("P1"); }
    QString Name;
};

class TShow : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Ort MEMBER Ort)
    Q_PROPERTY(QObject *Kontakt READ Kontakt WRITE SetKontakt)
    KOBU_JSON_PROPERTIES(TShow, TKOBUModelBase, {"Ort", "Ort"},
                         {"Kontakt", "Kontakt", TJSONValueDataType::jvObj})
    KOBU_MODEL_TYP("VTOUR")

public:
    using TKOBUModelBase::TKOBUModelBase;
    QString GetKey() const override { return QStringLiteral("T42"); }
    QObject *Kontakt() const { return fKontakt; }
    // Accepts any model, not just a TPerson; other objects cast to null. Ownership does not
    // change.
    void SetKontakt(QObject *aValue) { fKontakt = qobject_cast<TKOBUModelBase *>(aValue); }

    QString Ort;
    QPointer<TKOBUModelBase> fKontakt;
};

// Keeps the messages in the order of arrival, so a test sees both how many came and which.
struct Counter : IKOBUModelObserver
{
    void ReceiveNotification(int aMessage) override { received << aMessage; }
    QList<int> received;
};

} // namespace

class TestModelBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // AddTyp throws for a code that is already present, hence the question first.
        if (!ModelRegistry().Contains(TPerson::ClassTyp()))
            ModelRegistry().AddTyp<TPerson>();
    }

    void baseValues()
    {
        TShow show;
        QCOMPARE(show.Status(), TKOBUModelStatus::vmsUnknown);
        QCOMPARE(show.Typ(), QStringLiteral("VTOUR"));
        // A model without a master is saved itself; one with a master, like child below, passes
        // the role on to it.
        QCOMPARE(show.GetModelToSave(), &show);
        // Giving the master to the constructor is enough to be listed among its submodels.
        TPerson child(&show);
        QCOMPARE(child.GetModelToSave(), &show);
        QCOMPARE(show.Submodels(), QList<TKOBUModelBase *>{&child});
        QCOMPARE(show.GenericClassName(), QStringLiteral("Basis-Model"));
        QCOMPARE(show.property("TypName").toString(), QStringLiteral("Basis-Model"));
    }

    void typeCodeIsWrittenAndRequired()
    {
        TShow show;
        show.Ort = QStringLiteral("Warendorf");
        QCOMPARE(show.GetAsJSONText(),
                 QStringLiteral("{\"MTyp\":\"VTOUR\",\"Ort\":\"Warendorf\"}"));
        TShow read;
        // The missing type code of the outer model is only reported, and Ort is still read. In a
        // nested model the same omission throws.
        read.SetAsJSONText(QStringLiteral("{\"Ort\":\"x\"}"));
        QCOMPARE(read.ErrorState,
                 QStringLiteral("TShow.SetAsJSON: missing attibute MTyp for prop: ModelType\r\n"));
        QCOMPARE(read.Ort, QStringLiteral("x"));
        QCOMPARE(read.Typ(), QStringLiteral("VTOUR")); // assigning the type code has no effect
    }

    void argsToSaveOnSync()
    {
        TShow show;
        show.Ort = QStringLiteral("Münster");
        const TKOBUSyncArgs args = show.GetArgsToSaveOnSync();
        // Key, type code and complete JSON text, in this order.
        QCOMPARE(args.size(), 3);
        QCOMPARE(args[0].toString(), QStringLiteral("T42"));
        QCOMPARE(args[1].toString(), QStringLiteral("VTOUR"));
        QCOMPARE(args[2].toString(),
                 QStringLiteral("{\"MTyp\":\"VTOUR\",\"Ort\":\"M\\u00fcnster\"}"));
    }

    void polymorphicNestedModels()
    {
        TShow show;
        show.SetAsJSONText(QStringLiteral("{\"MTyp\":\"VTOUR\",\"Ort\":\"a\",\"Kontakt\":{\"MTyp\":"
                                          "\"VPERSON\",\"Name\":\"Meier\"}}"));
        // MTyp "VPERSON" made the registry create a TPerson, although the property accepts any
        // model.
        auto *person = qobject_cast<TPerson *>(show.fKontakt.data());
        QVERIFY(person);
        QCOMPARE(person->Name, QStringLiteral("Meier"));
        QCOMPARE(person->MasterModel(), &show);
        // Written back as it came.
        QCOMPARE(show.GetAsJSONText(),
                 QStringLiteral("{\"MTyp\":\"VTOUR\",\"Ort\":\"a\",\"Kontakt\":"
                                "{\"MTyp\":\"VPERSON\",\"Name\":\"Meier\"}}"));

        TShow unknown;
        unknown.SetAsJSONText(
            QStringLiteral("{\"MTyp\":\"VTOUR\",\"Ort\":\"a\",\"Kontakt\":{\"MTyp\":\"XYZ\"}}"));
        QVERIFY(!unknown.fKontakt);
        unknown.SetAsJSONText(QStringLiteral("{\"MTyp\":\"VTOUR\",\"Ort\":\"a\"}"));
        QVERIFY(!unknown.fKontakt);

        TShow broken;
        try {
            broken.SetAsJSONText(
                QStringLiteral("{\"MTyp\":\"VTOUR\",\"Ort\":\"a\",\"Kontakt\":{\"Name\":\"x\"}}"));
            QFAIL("a nested model without MTyp must fail the read");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Error SetAsJSON Property: Kontakt"));
        }
    }

    void registryRefusesDuplicates()
    {
        // Relies on initTestCase having registered TPerson.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, ModelRegistry().AddTyp<TPerson>());
        // Create answers an unknown code with null instead of an exception, so callers have to
        // test the result.
        QVERIFY(!ModelRegistry().Create(QStringLiteral("XYZ"), nullptr));
    }

    void observersAndMaster()
    {
        TShow show;
        Counter c;
        show.Subscribe(&c);
        // A second subscription of the same observer has no effect: the message 107 arrives once.
        show.Subscribe(&c);
        show.Notify(107);
        QCOMPARE(c.received, QList<int>{107});

        auto *part = new TPerson(&show);
        // The constructor has already set this master; setting it again must not list the part
        // twice.
        part->SetMasterModel(&show);
        QCOMPARE(show.Submodels().size(), 1);
        delete part;
        QVERIFY(show.Submodels().isEmpty());

        auto *master = new TShow;
        // Lives on the stack, so deleting its master must only clear the link and must not delete
        // it too.
        TPerson orphan(master);
        delete master;
        QCOMPARE(orphan.MasterModel(), nullptr);
        QCOMPARE(orphan.GetModelToSave(), &orphan);
    }

    void dictionaryKeepsInsertionOrder()
    {
        TKOBUModelDictionary d;
        auto *gone = new TShow;
        TShow a, b;
        d.AddOrSetValue(QStringLiteral("h"), &a);
        // The empty string is a valid key.
        d.AddOrSetValue(QString(), gone);
        d.AddOrSetValue(QStringLiteral("x"), &b);
        // Replaces the value of "h" but leaves the key at its first position.
        d.AddOrSetValue(QStringLiteral("h"), &b);
        QCOMPARE(d.Keys(), (QStringList{"h", "", "x"}));
        delete gone;
        // A deleted model reads as null while its key remains, and Values skips it: of three keys
        // only two values are left, both b.
        QCOMPARE(d.Value(QString()), nullptr);
        QVERIFY(d.ContainsKey(QString()));
        QCOMPARE(d.Values(), (QList<TKOBUModelBase *>{&b, &b}));
        QVERIFY(!d.ContainsValue(&a));
        // An unknown key gives null as well, so only ContainsKey can tell it from a key whose
        // model is gone.
        QCOMPARE(d.Value(QStringLiteral("nix")), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestModelBase)
#include "tst_modelbase.moc"
