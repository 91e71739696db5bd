/*
 * Runs the login view's update check over HTTP against the demo server, once with the demo key and
 * once with a different one. The source under test is wrapped, so that fetching and the key stay
 * real while the opening of the finished package is only written down. Each test installs its
 * wrapped source before it creates the client and then waits, since check and download finish some
 * time later.
 */
#include "KOBUE2EHarness.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUpdater.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

// The real source over HTTP; only the hand-over to the package installer is recorded.
class TRecordingSource : public TKOBUUpdateSource
{
public:
    explicit TRecordingSource(std::shared_ptr<TKOBUUpdateSource> aReal)
        : fReal(std::move(aReal))
    {}
    QByteArray PublicKey() const override { return fReal->PublicKey(); }
    QString ProxyHost() const override { return fReal->ProxyHost(); }
    TKOBUUpdateFetch *Fetch(const QString &aFileName, qint64 aMaxBytes, QObject *aContext) override
    {
        return fReal->Fetch(aFileName, aMaxBytes, aContext);
    }
    // Reports success without starting anything; the noted path lets the test look at the file
    // itself.
    bool OpenPackage(const QString &aPath) override
    {
        opened << aPath;
        return true;
    }

    QStringList opened;

private:
    std::shared_ptr<TKOBUUpdateSource> fReal;
};

// Trimmed so that a line end in the key file does not become part of the argument; a file that
// cannot be opened gives an empty string.
QString demoKey()
{
    QFile f(QStringLiteral(KOBU_DEMO_DIR "/update-key/demo-update-key.pub"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

} // namespace

// The login view's update check against kobu-sync-server --demo, over HTTP.
class TestE2EUpdate : public QObject
{
    Q_OBJECT

private:
    TKOBUE2EServer fServer;

    // Builds the source from a made-up command line and an empty environment, so settings of the
    // machine running the test stay out. The port is read here, so the server must already be
    // running.
    std::shared_ptr<TRecordingSource> source(const QString &aKey)
    {
        return std::make_shared<TRecordingSource>(KOBUMakeHttpUpdateSource(
            {QStringLiteral("kobu"), QStringLiteral("/host=127.0.0.1"),
             QStringLiteral("/port=%1").arg(fServer.Port()), QStringLiteral("/updatekey=") + aKey},
            QProcessEnvironment()));
    }

private slots:
    void initTestCase() { fServer.Start(); }
    void cleanupTestCase() { fServer.Stop(); }

    void theDemoUpdateIsOfferedDownloadedAndChecked()
    {
        const auto recording = source(demoKey());
        // Declared before the client and therefore destroyed after it, so the replacement stays
        // installed for the client's whole life.
        KOBUUpdates::Service::TScoped scoped(recording);
        TKOBUE2EClient c(fServer.Port());
        QVERIFY(c.view);
        c.view->NoAutoUpdate = true;
        // Asks whether the band would show if the view did, which does not depend on the window
        // really being on screen.
        QTRY_VERIFY_WITH_TIMEOUT(c.view->UpdateBand->isVisibleTo(c.view), 20000);
        QCOMPARE(c.view->BtnUpdate->text(), QStringLiteral("Update auf 1.0.0.0 verfügbar!"));
        c.screenshot(QStringLiteral("update-band"));

        QTest::mouseClick(c.view->BtnUpdate, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(recording->opened.size(), 1, 20000);
        QVERIFY(c.dialogs->texts().value(0).startsWith(
            QStringLiteral("Das Update auf Version 1.0.0.0 wurde geladen und geprüft.")));
        // The package must still be on disk after it was handed over, with the demo update's
        // content.
        QFile kept(recording->opened[0]);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().startsWith("KObU Demo-Update 1.0.0.0"));

        c.dialogs->messages.clear();
        c.login(QStringLiteral("demo"), QStringLiteral("demo"));
        QVERIFY(c.environment());
        QVERIFY(c.environment()->EnvModel()->ModelInfo()->ReleaseNotes.startsWith(
            QStringLiteral("KObU 1.0.0.0 (Demo-Update)")));
    }

    void anotherKeyOffersNothing()
    {
        // Server and update are the same as in the test above; only the key differs.
        const auto recording =
            source(QStringLiteral("BGLhEFbrBj8jMMw4+N2nib/HTTQJa5bZov0bIAhK1NE="));
        KOBUUpdates::Service::TScoped scoped(recording);
        TKOBUE2EClient c(fServer.Port());
        // Waiting for this message also means the check has ended, so the two negative checks
        // below cannot pass merely by being early.
        QTRY_COMPARE_WITH_TIMEOUT(c.dialogs->texts(), QStringList{KOBUUpdates::InvalidUpdateText()},
                                  20000);
        QVERIFY(c.view->UpdateBand->isHidden());
        QVERIFY(recording->opened.isEmpty());
    }
};

QTEST_MAIN(TestE2EUpdate)
#include "tst_e2e_update.moc"
