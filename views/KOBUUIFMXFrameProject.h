#pragma once

#include "KOBUDateTime.h"
#include "KOBUUIHandlerFMX.h"

#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TKOBUHTMLLabel;
class TKOBUModelProjectHeader;
class TKOBUModuleProject;
class TKOBUModuleTournamentVersion;

// Opens the show of a project on a worker thread (from the server or the local copy).
// The worker only loads; the module it got is pushed on the GUI thread (Loaded, queued).
// Every error is caught on the worker and kept in Error.
class TLoadThread : public QThread
{
    Q_OBJECT

public:
    TLoadThread(TKOBUController *aController, TKOBUModuleProject *aProject, bool aIsLocal);

    // The loaded version module, none until loaded (or when the show did not open).
    TKOBUModuleTournamentVersion *Module = nullptr;
    bool IsLocal = false;
    TKOBUController *Controller = nullptr;
    TKOBUModuleProject *Project = nullptr;
    // The text of an error the load raised; empty when none.
    QString Error;

signals:
    // Emitted from the worker once the load is done; connect it queued.
    void Loaded();

protected:
    void run() override;

private:
    void LoadShow();
};

// The view of one show made available to the user: its description, its registration
// state and the ways in. A new show starts from a template, empty or from the regional
// body's data; a show being edited is loaded from the server or the local copy on a
// worker thread. Each way ends with the push of the show's version scope.
class TKOBUFMXFrameProject : public TKOBUFMXFrame
{
    Q_OBJECT
    Q_PROPERTY(QObject *Project READ ProjectObject)
    Q_PROPERTY(QObject *Header READ HeaderObject)

public:
    explicit TKOBUFMXFrameProject(QWidget *AOwner = nullptr);
    // A load still running is asked to stop and waited for (its questions answer cancel).
    ~TKOBUFMXFrameProject() override;

    // The module as a project module, or none.
    TKOBUModuleProject *Project() const;
    // The project's header (model "h"), or none.
    TKOBUModelProjectHeader *Header() const;

    // The description, the state's text and the buttons of the state: start buttons only
    // for a new show (created once, reused), load buttons for a show the user edits (and
    // for an administrator when the regional body edits it), with the date of the local
    // copy. Sets the header's ChangedLocal to that date (0 without a copy).
    void Model2Frame() override;
    // Whether a local copy of the show exists; Changed gets its time. Creates no model.
    bool DataLocalAvailable(TDateTime &Changed);

    // The start buttons' handlers; each acts only for a button sender.
    void BtnTemplateClick(QObject *Sender);
    void BtnEmptyTournamentClick(QObject *Sender);
    void BtnActiveTournamentClick(QObject *Sender);
    // Starts loading the show from the server / the local copy on a worker thread.
    void BtnLoadDataServerClick();
    void BtnLoadDataLocalClick();
    bool Loading() const { return fThread != nullptr; }
    // A start button by name ("Btn" + template key, "BtnBlank", "Btn0"), or none.
    QPushButton *StartButton(const QString &aName) const;
    QList<QPushButton *> StartButtons() const;

    TKOBUHTMLLabel *KOBUHTMLLabel1 = nullptr;
    QWidget *ClientArea = nullptr;
    QLabel *LabelPickTemplate = nullptr;
    QPushButton *BtnLoadDataServer = nullptr;
    QPushButton *BtnLoadDataLocal = nullptr;

private:
    QObject *ProjectObject() const;
    QObject *HeaderObject() const;
    // The start buttons of a new show at their places (design values × the data scale).
    void ShowStartButtons(TKOBUModelProjectHeader *aHeader);
    QPushButton *EnsureStartButton(const QString &aName, const QString &aCaption,
                                   void (TKOBUFMXFrameProject::*aHandler)(QObject *));
    // Whether the user may load a show the regional body edits.
    bool IsAdmin() const;
    // The status becomes "edited by the user"; then aOpen opens the show. Opened: the
    // push, then the header's save with aOrigin. Not opened: the status as before.
    void StartShow(const std::function<TKOBUModuleTournamentVersion *()> &aOpen,
                   const QString &aOrigin);
    void SaveHeader(const QString &aOrigin);
    void Push(TKOBUModuleTournamentVersion *aModule);
    void StartLoad(bool aLocal);
    void SetLoadingState(bool aLoading);
    // GUI thread, when the worker has loaded: ends the busy state, pushes the module or
    // shows the error.
    void PushLoadedShow();
    // GUI thread, when the worker has ended: indicator and busy state reset.
    void LoadThreadTerminated();

    QPointer<TLoadThread> fThread;
    std::unique_ptr<TKOBUController::TBusyScope> fBusy;
};
