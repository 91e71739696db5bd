/*
 * Runs the end-to-end tests' server process, drives a client window against it and reads the
 * stored data back over a second connection. The server object comes first: its constructor sets
 * the data folder the clients use, and Start gives the port that client and reader need. The
 * client then has to log in before its list, environment and project modules can be used. Opening
 * a show runs on a worker thread while the calling thread keeps handling events, because the
 * worker's questions are answered there.
 */
#include "KOBUE2EHarness.h"

#include "HvSyncClientConnectorRO.h"
#include "HvkJSONObjects.h"
#include "KOBUCompEdit.h"
#include "KOBUFrameRegistration.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUUIFMXFrameLogin.h"
#include "KOBUUIFMXFrameProject.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidgetItem>

// ---- server

TKOBUE2EServer::TKOBUE2EServer()
    : fServer(QStringLiteral(KOBU_SERVER_PROGRAM))
{
    // Set before a client exists, so that its local data go into the temporary folder. The folder
    // is deleted with this object, which should therefore outlive its clients.
    qputenv("KOBU_APPDATA", fDir.filePath(QStringLiteral("appdata")).toUtf8());
}

TKOBUE2EServer::~TKOBUE2EServer()
{
    // The process ends here, while the folder with its database still exists: members are
    // destroyed after this body.
    if (fServer.Running())
        fServer.Stop();
}

void TKOBUE2EServer::Start(quint16 aPort, bool aFresh)
{
    // Each fresh start takes a new file name: demo0.sqlite is used until the first fresh start,
    // which uses demo1.sqlite. A start without aFresh opens the current file again, so data
    // survive a restart.
    if (aFresh)
        ++fDatabase;
    QString error;
    QVERIFY2(fServer.Start({QStringLiteral("--demo"), QStringLiteral("--port"),
                            QString::number(aPort), QStringLiteral("--db"),
                            fDir.filePath(QStringLiteral("demo%1.sqlite").arg(fDatabase))},
                           &error),
             qPrintable(error));
    // With aPort 0 the real port is known only after the start. When the start fails, the function
    // has already returned and the former port stays.
    fPort = fServer.Port();
}

int TKOBUE2EServer::Stop()
{
    return fServer.Stop();
}

// ---- client

TKOBUE2EClient::TKOBUE2EClient(quint16 aPort)
{
    // What the program's start registers: the contact kinds (officials and addresses read
    // back with their persons) and the frames.
    RegisterContactModels();
    RegisterFrames();
    // Comes after the registrations, because the login frame is already expected as the active
    // frame below.
    dlg = std::make_unique<TKOBUMainDlg>();
    // The cast is unchecked: the window's error handler has to be the sync handler. The arguments
    // must be set before login, which connects with them.
    auto *sync = static_cast<TKOBUPersistancyHandlerSync *>(dlg->ErrorHandler());
    sync->SyncClientController()->SetArguments(
        QStringList{QStringLiteral("/host=127.0.0.1"), QStringLiteral("/port=%1").arg(aPort)});
    view = qobject_cast<TKOBUFMXFrameLogin *>(dlg->ActiveFrame());
}

// Members go in reverse order, so the window is destroyed while the recorded dialogs and the
// credential store are still in place.
TKOBUE2EClient::~TKOBUE2EClient() = default;

void TKOBUE2EClient::login(const QString &aUser, const QString &aPassword)
{
    QVERIFY(view);
    // The user of an earlier run is filled in already.
    view->EditUserID->clear();
    view->EditPWD->clear();
    QTest::keyClicks(view->EditUserID, aUser);
    QTest::keyClicks(view->EditPWD, aPassword);
    QTest::mouseClick(view->BtnLogin, Qt::LeftButton);
    // Waits for the end of the login, not for its success; the caller has to check the result, for
    // instance by the list.
    QTRY_VERIFY_WITH_TIMEOUT(!view->LoginRunning(), 30000);
}

QStringList TKOBUE2EClient::listed() const
{
    QStringList out;
    for (int i = 0; i < dlg->ItemCount(); ++i)
        out << QString::number(dlg->ItemCategory(i)) + QLatin1Char(' ') + dlg->ItemText(i);
    return out;
}

QStringList TKOBUE2EClient::itemTexts() const
{
    QStringList out;
    for (int i = 0; i < dlg->ItemCount(); ++i)
        out << dlg->ItemText(i);
    return out;
}

int TKOBUE2EClient::itemIndex(const QString &aText) const
{
    // Compares the whole text and gives the first match, or -1.
    return int(itemTexts().indexOf(aText));
}

bool TKOBUE2EClient::selectItem(const QString &aText)
{
    const int i = itemIndex(aText);
    if (i < 0)
        return false;
    dlg->ModuleListItemSelected(dlg->Item(i));
    return true;
}

TKOBUModuleEnvironment *TKOBUE2EClient::environment() const
{
    // The environment is the lowest scope; before there is one the answer is null.
    const auto &scopes = dlg->Controller()->Scopes();
    return scopes.isEmpty() ? nullptr
                            : qobject_cast<TKOBUModuleEnvironment *>(scopes.first().Module);
}

TKOBUModuleProject *TKOBUE2EClient::project(qint64 aID) const
{
    TKOBUModuleEnvironment *env = environment();
    if (!env)
        return nullptr;
    TKOBUModulesList<TKOBUModuleProject> &list = env->Projects()->List();
    for (int i = 0; i < list.Count(); ++i) {
        // A project module may have no header, so that is tested before the id is read.
        if (list.Items(i)->HeaderModel() && list.Items(i)->HeaderModel()->ID == aID)
            return list.Items(i);
    }
    return nullptr;
}

void TKOBUE2EClient::setChangedLocal(TKOBUModuleProject *aProject) const
{
    TKOBUModelProjectHeader *header = aProject->HeaderModel();
    TDateTime changed = 0;
    // The local copy of show 4712 has the key "V4712". Without a copy the time is 0.
    if (!aProject->GetPersistancyHandlerLocal()->ModelExists(
            QStringLiteral("V") + QString::number(header->ID), TKOBUModelProjectVersion::ClassTyp(),
            changed))
        changed = 0;
    header->ChangedLocal = changed;
}

TKOBUModuleTournamentVersion *TKOBUE2EClient::openOnWorker(TKOBUModuleProject *aProject,
                                                           bool aLocal)
{
    // Written by the worker and read after it has ended, so no lock is needed.
    TKOBUModuleTournamentVersion *result = nullptr;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { result = aProject->ActiveTournamentModule(aLocal); }));
    worker->start();
    // The worker's questions are shown by this thread meanwhile.
    if (!QTest::qWaitFor([&] { return worker->isFinished(); }, 60000)) {
        QTest::qFail("the worker did not end", __FILE__, __LINE__);
        // The worker holds references to local variables, so the function may not return before it
        // has ended, even after the time limit.
        worker->wait();
    }
    return result;
}

void TKOBUE2EClient::push(TKOBUModuleTournamentVersion *aModule)
{
    dlg->ScopePush({aModule, 0, true});
}

TKOBUFMXFrameProject *TKOBUE2EClient::projectView() const
{
    return qobject_cast<TKOBUFMXFrameProject *>(dlg->ActiveFrame());
}

bool TKOBUE2EClient::openThroughView(const QString &aButton, int aAnswer)
{
    TKOBUFMXFrameProject *view = projectView();
    QPushButton *button = view ? view->findChild<QPushButton *>(aButton) : nullptr;
    // isVisibleTo asks whether the button would show if the view did, so this also works with a
    // window that isn't on screen.
    if (!button || !button->isVisibleTo(view) || !button->isEnabled())
        return false;
    const auto scopes = dlg->Controller()->Scopes().size();
    // Has to be queued before the click, because the question can come up while the click is still
    // being handled.
    dialogs->answers.enqueue(aAnswer);
    QTest::mouseClick(button, Qt::LeftButton);
    // A load runs on a worker: the view and the window are busy until it has ended.
    if (!QTest::qWaitFor([&] { return !view->Loading() && !dlg->Busy(); }, 60000))
        return false;
    // A load that was refused or failed also ends the waiting; a longer scope list shows that the
    // show was opened.
    return dlg->Controller()->Scopes().size() > scopes;
}

bool TKOBUE2EClient::openDemoShow(const QSize &aSize)
{
    dlg->resize(aSize);
    dlg->show();
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        return false;
    login(QStringLiteral("demo"), QStringLiteral("demo"));
    // A failed login isn't tested separately: the show is then missing from the list and
    // selectItem answers false.
    return selectItem(QStringLiteral("Sommerturnier Beispielstadt 2025")) &&
           openThroughView(QStringLiteral("BtnLoadDataServer"));
}

void TKOBUE2EClient::screenshot(const QString &aName, QWidget *aWidget) const
{
    const QString folder = qEnvironmentVariable("KOBU_E2E_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QWidget *widget = aWidget ? aWidget : dlg.get();
    widget->grab().save(QDir(folder).filePath(aName + QStringLiteral(".png")));
}

// ---- independent reader

TKOBUE2EReader::TKOBUE2EReader(quint16 aPort, const QString &aUser, const QString &aPassword)
    : fConnector(std::make_unique<THvkSyncClientConnectorRO>(TSyncTransportSettings::Defaults()))
    , fUser(aUser)
{
    // Connect answers 0 on success. After a failure the reader exists but isn't logged in, so
    // tests should ask LoggedIn first.
    if (fConnector->Connect(QStringLiteral("127.0.0.1"), aPort) != 0)
        return;
    const QJsonObject answer =
        QJsonDocument::fromJson(
            fConnector->Request(QStringLiteral("KOBUAUTHENTICATE"), {aUser, aPassword})
                .toString()
                .toUtf8())
            .object();
    // An answer that isn't a JSON object has no status and counts as a failed login.
    fLoggedIn = answer.value(QStringLiteral("status")).toString() == QStringLiteral("OK");
}

// Defined here because the header only declares the connector's class, and deleting it needs the
// full type.
TKOBUE2EReader::~TKOBUE2EReader() = default;

QString TKOBUE2EReader::Model(const QString &aKey, const QString &aTyp, int aFederation)
{
    return fConnector->Request(QStringLiteral("KOBUMODEL"), {aKey, aTyp, aFederation, QString()})
        .toString();
}

int TKOBUE2EReader::ProjectState(qint64 aID)
{
    TKOBUModelEnvironment env;
    // The result -1 stands both for an unreadable environment and for a show that isn't in it.
    if (!env.SetAsJSONText(Model(fUser, QStringLiteral("ENV"))))
        return -1;
    const TKOBUModelProjectHeader *header = env.ModelProjects()->HeaderByID(aID);
    return header ? int(header->ProjectStatus()) : -1;
}

int TKOBUE2EReader::VersionCount(qint64 aID)
{
    TKOBUModelProjectHandling handling;
    // The key for show 4712 is "H4712".
    const QString answer = Model(QStringLiteral("H%1").arg(aID), QStringLiteral("HAND"));
    // A show without versions answers "{}".
    if (!answer.contains(QStringLiteral("vlist")))
        return 0;
    // An unreadable answer gives -1, which keeps it apart from a show with 0 versions.
    if (!handling.SetAsJSONText(answer))
        return -1;
    return handling.Versions()->VersionList().Count();
}

std::unique_ptr<THvkKobuTournamentData> TKOBUE2EReader::Show(qint64 aID)
{
    auto show = std::make_unique<THvkKobuTournamentData>();
    if (!show->SetAsJSONText(Model(QString::number(aID), QStringLiteral("VERSION"))))
        return {};
    return show;
}

ArrayOfException TKOBUE2EReader::Exceptions()
{
    // The cast holds because the constructor creates exactly this type. It is needed to reach the
    // service directly instead of through Request.
    auto *ro = static_cast<THvkSyncClientConnectorRO *>(fConnector.get());
    return ro->ROConnector()->Service()->GetExceptions(0, 0);
}
