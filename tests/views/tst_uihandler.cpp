/*
 * Tests the pieces that join modules, frames and bound controls: the controller that numbers and
 * tracks frames, the registry that maps a module class to its frame class, and the base frame
 * itself. Recording controls and handlers write their calls into a log, so the tests can check not
 * just that something happened but in which order. The save tests start at ButtonSaveClick and
 * follow the data through the module to the local and then the remote handler, including refusals
 * and errors on either side.
 */
#include "KOBUModuleBase.h"
#include "KOBUTestSupport.h"
#include "KOBUUIFMXFrameAdmin.h"
#include "KOBUUIHandlerFMX.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

// A bound control that records the calls it gets.
class TRecordingEdit : public QObject, public IKOBUModelEdit
{
    Q_OBJECT
    Q_INTERFACES(IKOBUModelEdit)

public:
    explicit TRecordingEdit(QString aName, QStringList *aLog)
        : name(std::move(aName))
        , log(aLog)
    {}
    void SetSource(TKOBUModelSource *ASource) override
    {
        source = ASource;
        *log << name + QStringLiteral(".SetSource");
    }
    void Model2Edit() override { *log << name + QStringLiteral(".Model2Edit"); }
    void Edit2Model() override { *log << name + QStringLiteral(".Edit2Model"); }

    QString name;
    QStringList *log;
    TKOBUModelSource *source = nullptr;
};

// Has no code of its own; Q_OBJECT gives it a separate staticMetaObject, which is the key under
// which the registry looks up frames.
class TOtherModule : public TKOBUModuleBase
{
    Q_OBJECT
};

// Registered with an empty frame class, to tell a module without a frame from one that was not
// registered.
class TNoFrameModule : public TKOBUModuleBase
{
    Q_OBJECT
};

class TOtherFrame : public TKOBUFMXFrame
{
    Q_OBJECT

public:
    using TKOBUFMXFrame::TKOBUFMXFrame;
};

// A module tree as the program builds it: handlers on the root, models on a child.
struct SaveFixture
{
    SaveFixture()
    {
        auto l = std::make_unique<TKOBURecordingHandler>(QStringLiteral("local"), &log);
        auto r = std::make_unique<TKOBURecordingHandler>(QStringLiteral("remote"), &log);
        // Kept as plain pointers before the unique_ptrs are moved into root, which owns the
        // handlers from then on.
        local = l.get();
        remote = r.get();
        root.SetPersistancyHandlerLocal(std::move(l));
        root.SetPersistancyHandler(std::move(r));
        // A model that is not loaded is refused by a save, as anUnloadedModelIsNotSent checks with
        // show.
        part.SetStatus(TKOBUModelStatus::vmsLoaded);
        show.SetStatus(TKOBUModelStatus::vmsLoaded);
        module.Models().AddOrSetValue(QString(), &part);
        frame.SetModule(&module);
    }

    // Declared first and so destroyed last, because the handlers in root keep a pointer to it.
    // Likewise root comes before module and show before part, which refer to them.
    QStringList log;
    TKOBUModuleBase root;
    TKOBUModuleBase module{&root};
    TKOBUTestModel show{QStringLiteral("show")};
    // part has show as its master, so saving part ends in a save of show.
    TKOBUTestModel part{QStringLiteral("part"), &show};
    TKOBURecordingHandler *local = nullptr;
    TKOBURecordingHandler *remote = nullptr;
    TKOBUFMXFrame frame;
};

} // namespace

class TestUIHandler : public QObject
{
    Q_OBJECT

private slots:
    void frameNumbersStartAtOne()
    {
        TKOBUController c;
        QCOMPARE(c.GetNextFrameNumber(), 1);
        QCOMPARE(c.GetNextFrameNumber(), 2);
        QCOMPARE(c.GetNextFrameNumber(), 3);
        QVERIFY(c.Scopes().isEmpty());
    }

    void registryLookups()
    {
        TKOBUFrameAdmin &reg = TKOBUFrameAdmin::Registry();
        QCOMPARE(&reg, &TKOBUFrameAdmin::Registry());
        reg.Add(&TOtherModule::staticMetaObject, FrameClassOf<TOtherFrame>());
        reg.Add(&TNoFrameModule::staticMetaObject, TKOBUFMXFRameClass{});

        QCOMPARE(reg.GetFrameClass(&TOtherModule::staticMetaObject).Meta,
                 &TOtherFrame::staticMetaObject);
        // Unregistered classes get the base frame; registered without a frame, none.
        QCOMPARE(reg.GetFrameClass(&TKOBUModuleBase::staticMetaObject).Meta,
                 &TKOBUFMXFrame::staticMetaObject);
        QVERIFY(reg.GetFrameClass(&TNoFrameModule::staticMetaObject).IsNone());

        // Created without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<TKOBUFMXFrame> f(
            reg.GetFrameClass(&TOtherModule::staticMetaObject).Create(nullptr));
        QVERIFY(qobject_cast<TOtherFrame *>(f.get()));
        // The registry is one object for the whole program; entries left in it would reach later
        // tests.
        reg.Clear();
    }

    void registryRefusesThePublicConstructor()
    {
        try {
            TKOBUFrameAdmin admin;
            QFAIL("the public constructor must refuse");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Don't call me directly!"));
        }
    }

    void frameTitleAndDeliver()
    {
        TKOBUFMXFrame frame;
        QCOMPARE(frame.GetTitle(), QStringLiteral("no module"));
        TKOBUModuleBase m;
        m.SetTitle(QStringLiteral("Prüfungen"));
        frame.SetModule(&m);
        QCOMPARE(frame.GetTitle(), QStringLiteral("Prüfungen"));
        try {
            frame.DeliverProjectToLV();
            QFAIL("the base frame must refuse");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(),
                     QStringLiteral("Do not use DeliverProjectToLV in basic KOBUFrame"));
        }
    }

    void boundControlsAreServedInOrder()
    {
        QStringList log;
        TKOBUFMXFrame frame;
        TRecordingEdit a(QStringLiteral("a"), &log);
        frame.AddBoundControl(&a);
        TKOBUModuleBase m;
        frame.SetModule(&m);
        QCOMPARE(a.source, frame.ModelSource());

        // A control added after SetModule is still served by Model2Frame.
        TRecordingEdit b(QStringLiteral("b"), &log);
        frame.AddBoundControl(&b);
        // Drops the SetSource entry that a got from SetModule, so the log holds only what
        // Model2Frame does.
        log.clear();
        frame.Model2Frame();
        // a gets its source again although it already has it; a control is given its source and
        // filled before the next one has its turn.
        QCOMPARE(log, (QStringList{"a.SetSource", "a.Model2Edit", "b.SetSource", "b.Model2Edit"}));
        log.clear();
        frame.Frame2Model();
        QCOMPARE(log, (QStringList{"a.Edit2Model", "b.Edit2Model"}));

        QObject notAnEdit;
        QVERIFY_THROWS_EXCEPTION(EKOBUError, frame.AddBoundControl(&notAnEdit));
    }

    // A frame belongs to the widget it is shown in; the controller only finds it, and
    // drops it when its module dies.
    void framesBelongToTheirPanelAndDieWithTheirModule()
    {
        auto controller = std::make_unique<TKOBUController>();
        auto panel = std::make_unique<QWidget>();
        auto *module = new TKOBUModuleBase;
        // QPointer turns null when its object is destroyed, which makes the deletion visible
        // without touching freed memory.
        QPointer<TKOBUFMXFrame> first = new TKOBUFMXFrame(panel.get());
        controller->AddFrame(module, first);
        QCOMPARE(controller->Frame(module), first.data());
        delete module;
        QVERIFY(first.isNull());
        QCOMPARE(controller->FrameCount(), 0);

        TKOBUModuleBase survivor;
        QPointer<TKOBUFMXFrame> second = new TKOBUFMXFrame(panel.get());
        controller->AddFrame(&survivor, second);
        // The controller goes first: the frame must live on until the panel, its parent widget, is
        // destroyed.
        controller.reset();
        QVERIFY(second);
        panel.reset();
        QVERIFY(second.isNull());

        TKOBUController another;
        TKOBUFMXFrame ownerless;
        // A frame without a parent would have no owner, so AddFrame refuses it and must not count
        // it.
        QVERIFY_THROWS_EXCEPTION(EKOBUError, another.AddFrame(&survivor, &ownerless));
        QCOMPARE(another.FrameCount(), 0);
    }

    void saveGoesLocalThenRemoteWithTheMaster()
    {
        TKOBURecordingDialogs::Guard dialogs;
        SaveFixture f;
        f.show.json = QStringLiteral("{\"MTyp\":\"TEST\"}");
        QVERIFY(f.frame.ButtonSaveClick());
        QCOMPARE(f.log, (QStringList{"local:show", "remote:show"}));
        // The local handler gets no arguments beside the model; the remote one gets the name, the
        // type from MTyp and the JSON text.
        QCOMPARE(f.local->savedArgs.value(0), TKOBUSyncArgs{});
        QCOMPARE(f.remote->savedArgs.value(0),
                 (TKOBUSyncArgs{"show", "TEST", "{\"MTyp\":\"TEST\"}"}));
        QVERIFY(dialogs->messages.isEmpty());
    }

    void saveReportsAFailedRemoteSave()
    {
        TKOBURecordingDialogs::Guard dialogs;
        SaveFixture f;
        // The handler only returns false here and throws nothing; one message must still appear.
        f.remote->saveResult = false;
        QVERIFY(!f.frame.ButtonSaveClick());
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages[0].text.startsWith(
            QStringLiteral("Die Daten konnten nicht auf dem KOBU-Server gespeichert werden.")));
    }

    void saveReportsALocalErrorAndStillSendsRemotely()
    {
        TKOBURecordingDialogs::Guard dialogs;
        SaveFixture f;
        f.local->throwOnSave = true;
        QVERIFY(!f.frame.ButtonSaveClick());
        // The local handler logs before it throws, and its error does not keep the data from the
        // server.
        QCOMPARE(f.log, (QStringList{"local:show", "remote:show"}));
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages[0].text.contains(QStringLiteral("Datei gesperrt")));
    }

    // Data that were never loaded are neither stored nor sent, and the user is told.
    void anUnloadedModelIsNotSent()
    {
        TKOBURecordingDialogs::Guard dialogs;
        SaveFixture f;
        f.show.SetStatus(TKOBUModelStatus::vmsUnknown);
        QVERIFY(!f.frame.ButtonSaveClick());
        QVERIFY(f.log.isEmpty());
        QCOMPARE(dialogs->texts(),
                 QStringList{"Nicht gesendet: Diese Daten wurden nie geladen und deshalb weder "
                             "lokal noch auf dem KOBU-Server gespeichert."});
        QCOMPARE(dialogs->messages[0].caption, QStringLiteral("ACHTUNG"));
    }

    // Whatever a model throws while it is saved is caught and reported.
    void everyThrowIsReported()
    {
        TKOBURecordingDialogs::Guard dialogs;
        SaveFixture f;
        f.remote->throwOnSave = true;
        QVERIFY(!f.frame.ButtonSaveClick());
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages[0].text.contains(QStringLiteral("Datei gesperrt")));
        // Saves once more to read the counts for the one model: stored locally (Saved 1), not
        // accepted remotely (Sent 0), and so counted as failed (Failed 1).
        const TKOBUSaveReport report = f.module.SaveModels();
        QCOMPARE(report.Saved, 1);
        QCOMPARE(report.Sent, 0);
        QCOMPARE(report.Failed, 1);
    }
};

QTEST_MAIN(TestUIHandler)
#include "tst_uihandler.moc"
