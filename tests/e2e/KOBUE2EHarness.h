#pragma once

#include "KOBUDlgMain.h"
#include "KOBUServerProcess.h"
#include "KOBUTestSupport.h"

#include "SyncServerLibrary_Intf.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class THvkKobuTournamentData;
class THvSyncClientConnectorBase;
class TKOBUFMXFrameLogin;
class TKOBUFMXFrameProject;
class TKOBUModuleEnvironment;
class TKOBUModuleProject;
class TKOBUModuleTournamentVersion;

// The shared pieces of the end-to-end tests: the real server program with the demo data,
// a client main window that logs in, and an independent reader of what the server keeps.

// kobu-sync-server --demo on a loopback port with a database in its own temporary folder.
// The folder also holds the clients' KOBU_APPDATA ("appdata"), set by the constructor.
class TKOBUE2EServer
{
public:
    TKOBUE2EServer();
    ~TKOBUE2EServer();

    // Starts the server on aPort (0: any free one), on its database or, with aFresh, on a
    // new one seeded with the demo data. A failure fails the running test.
    void Start(quint16 aPort = 0, bool aFresh = false);
    // SIGTERM; the exit code.
    int Stop();
    quint16 Port() const { return fPort; }
    // A path inside the temporary folder.
    QString FilePath(const QString &aName) const { return fDir.filePath(aName); }

private:
    QTemporaryDir fDir;
    TKOBUServerProcess fServer;
    quint16 fPort = 0;
    int fDatabase = 0;
};

// A client main window against the server, with recorded dialogs and an in-memory
// credential store.
struct TKOBUE2EClient
{
    explicit TKOBUE2EClient(quint16 aPort);
    ~TKOBUE2EClient();

    // Logs in from the login view and waits for the login to end.
    void login(const QString &aUser, const QString &aPassword);
    // Every list item as its category's number and its text.
    QStringList listed() const;
    QStringList itemTexts() const;
    int itemIndex(const QString &aText) const;
    // Selects the list item with this text as a click does; false when there is none.
    bool selectItem(const QString &aText);
    TKOBUModuleEnvironment *environment() const;
    // The project module of the show with this id, or none.
    TKOBUModuleProject *project(qint64 aID) const;
    // Sets the header's ChangedLocal from the local copy, as the project view does.
    void setChangedLocal(TKOBUModuleProject *aProject) const;
    // Opens the show on a worker thread as the project view does; none when it did not
    // open.
    TKOBUModuleTournamentVersion *openOnWorker(TKOBUModuleProject *aProject, bool aLocal);
    // Pushes the version module as the project view does (index 0, selected).
    void push(TKOBUModuleTournamentVersion *aModule);
    // The project view on screen, or none.
    TKOBUFMXFrameProject *projectView() const;
    // Opens the show through the project view on screen: clicks its button aButton
    // (a start or load button), answers the question with aAnswer, and waits until the
    // work has ended. True when a scope was pushed.
    bool openThroughView(const QString &aButton, int aAnswer = 1);
    // Shows the main window at aSize, logs in as demo and opens the demo show "Sommerturnier
    // Beispielstadt 2025" (4712) from the server: its general data are the active view.
    // True when every step worked.
    bool openDemoShow(const QSize &aSize = QSize(1600, 1000));
    // Writes a picture of the main window (or of aWidget, a dialog) as aName + ".png" into
    // the folder named by KOBU_E2E_SHOTS, when it is set.
    void screenshot(const QString &aName, QWidget *aWidget = nullptr) const;

    TKOBURecordingDialogs::Guard dialogs;
    TKOBUMemoryCredentialStore::Guard store;
    std::unique_ptr<TKOBUMainDlg> dlg;
    TKOBUFMXFrameLogin *view = nullptr;
};

// A second login of its own that reads the server's answers into client models.
class TKOBUE2EReader
{
public:
    TKOBUE2EReader(quint16 aPort, const QString &aUser = QStringLiteral("demo"),
                   const QString &aPassword = QStringLiteral("demo"));
    ~TKOBUE2EReader();

    bool LoggedIn() const { return fLoggedIn; }
    // The answer of "KOBUMODEL".
    QString Model(const QString &aKey, const QString &aTyp, int aFederation = -1);
    // The registration state of a show in the user's environment; -1 when it is not there.
    int ProjectState(qint64 aID);
    // The number of versions the server keeps of a show.
    int VersionCount(qint64 aID);
    // The show the server answers for "VERSION" (its last version, else the prepared show).
    std::unique_ptr<THvkKobuTournamentData> Show(qint64 aID);
    // The crash reports the server keeps (an administrator's GetExceptions).
    ArrayOfException Exceptions();

private:
    std::unique_ptr<THvSyncClientConnectorBase> fConnector;
    QString fUser;
    bool fLoggedIn = false;
};
