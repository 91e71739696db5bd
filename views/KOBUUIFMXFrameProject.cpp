/*
 * Shows the state of a show's project and opens the show, either by starting a new one or by
 * loading one already being edited. Model2Frame chooses from the header's status which text and
 * buttons appear. The start buttons lead through a confirmation to StartShow, which opens the
 * module in the GUI thread, pushes it for display and then saves the header. The load buttons lead
 * to StartLoad, which runs a TLoadThread; its Loaded signal must be handled before its finished
 * signal, because PushLoadedShow still reads the result through fThread and LoadThreadTerminated
 * clears it.
 */
#include "KOBUUIFMXFrameProject.h"

#include "KOBUAppInfo.h"
#include "KOBUCaptions.h"
#include "KOBUCompEdit.h"
#include "KOBUDateFormat.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUScaling.h"
#include "KOBUViewsLogging.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Dynamic property that carries a template's key from ShowStartButtons, which sets it on the
// button, to BtnTemplateClick, which looks the template up again.
const char kTemplateKey[] = "TemplateKey";

QString openFailedText(const QString &aError)
{
    return QStringLiteral("Die Veranstaltung konnte nicht geöffnet werden.\r\n") + aError;
}

QString stateText(TKOBURegStatus aStatus)
{
    switch (aStatus) {
    case TKOBURegStatus::vrsNew:
        return QStringLiteral(
            "Neue Ausschreibungserfassung:\r\n\r\nVon Ihrer Landeskommission wurde diese "
            "Ausschreibung für die Bearbeitung mit KOBU bereitgestellt.\r\nBitte wählen Sie "
            "zum Starten eine Schaltfläche aus.");
    case TKOBURegStatus::vrsBlocked:
        return QStringLiteral("Diese KOBU Turniererfassung kann zur Zeit nicht bearbeitet werden.");
    case TKOBURegStatus::vrsClosed:
        return QStringLiteral("Diese KOBU Turniererfassung wurde geschlossen.");
    case TKOBURegStatus::vrsClientEdit:
        return QStringLiteral("Diese KOBU Turniererfassung wird von Ihnen bearbeitet.");
    case TKOBURegStatus::vrsHvEdit:
        return QStringLiteral(
            "Diese Turnierausschreibung wird zur Zeit von Ihrer Landeskommission bearbeitet.");
    // Leaves the switch for the fallback text below. There is no default case, so a value outside
    // the enumeration ends at the same text.
    case TKOBURegStatus::vrsUnknown:
        break;
    }
    return QStringLiteral("Der Status dieser KOBU Turniererfassung ist unbekannt!");
}

// The factor of the nearest scale container above aWidget (1 without one).
double dataScale(const QWidget *aWidget)
{
    for (const QWidget *w = aWidget; w; w = w->parentWidget()) {
        // The search starts at aWidget itself. A scale of exactly 1.0 counts as no container, so
        // it goes on to the parent.
        const double s = KOBUScaling::Scale(w);
        if (s != 1.0)
            return s;
    }
    return 1.0;
}

} // namespace

// ---- the load thread ------------------------------------------------------------------

TLoadThread::TLoadThread(TKOBUController *aController, TKOBUModuleProject *aProject, bool aIsLocal)
    : IsLocal(aIsLocal)
    , Controller(aController)
    , Project(aProject)
{}

// Runs in the worker thread. It leaves its result in Error and Module and emits Loaded on success
// and failure alike, so the GUI thread hears of both.
void TLoadThread::run()
{
    // Nothing leaves the thread: an error is shown by the GUI thread.
    try {
        LoadShow();
    } catch (const std::exception &e) {
        Error = errorText(e);
    } catch (...) {
        Error = QStringLiteral("Unbekannter Fehler");
    }
    // An error and a module are never handed over together: PushLoadedShow can test Error first
    // and then trust Module to belong to a load without one.
    if (!Error.isEmpty())
        Module = nullptr;
    // Emitted last, after both result fields are final. It comes before run returns and so before
    // QThread's finished signal.
    emit Loaded();
}

// Null without a project, and whatever ActiveTournamentModule returns otherwise. IsLocal picks the
// local copy or the server.
void TLoadThread::LoadShow()
{
    Module = Project ? Project->ActiveTournamentModule(IsLocal) : nullptr;
}

// ---- the view -------------------------------------------------------------------------

TKOBUFMXFrameProject::TKOBUFMXFrameProject(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    ButtonSave->setVisible(false);

    KOBUHTMLLabel1 = new TKOBUHTMLLabel(PanelData);
    KOBUHTMLLabel1->setObjectName(QStringLiteral("KOBUHTMLLabel1"));
    KOBUHTMLLabel1->ModelName = QStringLiteral("h");
    KOBUHTMLLabel1->PropertyName = QStringLiteral("Description");
    QFont font = KOBUHTMLLabel1->font();
    font.setPixelSize(16);
    KOBUHTMLLabel1->setFont(font);
    KOBUHTMLLabel1->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    KOBUHTMLLabel1->setText(QStringLiteral("<P align=\"left\">Daten werden geladen.....</P>"));
    AddBoundControl(KOBUHTMLLabel1);

    // ClientArea has no layout of its own. Its children are placed by coordinates in Model2Frame
    // and ShowStartButtons, so a new child needs its position set there too.
    ClientArea = new QWidget(PanelData);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(PanelData);
    layout->addWidget(KOBUHTMLLabel1);
    layout->addWidget(ClientArea, 1);

    // This text stands until Model2Frame replaces it with the one for the status.
    LabelPickTemplate = new QLabel(QStringLiteral("Daten werden geladen...."), ClientArea);
    LabelPickTemplate->setObjectName(QStringLiteral("LabelPickTemplate"));
    LabelPickTemplate->setWordWrap(true);
    LabelPickTemplate->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BtnLoadDataServer = new QPushButton(ClientArea);
    BtnLoadDataServer->setObjectName(QStringLiteral("BtnLoadDataServer"));
    BtnLoadDataServer->setFixedSize(337, 32);
    BtnLoadDataServer->setIcon(KOBUCaptions::PictureIcon(QStringLiteral("Arrow2 Down.png")));
    KOBUCaptions::SetMiniHTMLCaption(
        BtnLoadDataServer, QStringLiteral("<FONT face=\"Arial Rounded MT Bold\"><FONT "
                                          "size=\"16\">von Server laden     </FONT></FONT>\r\n"));
    BtnLoadDataServer->setVisible(false);
    connect(BtnLoadDataServer, &QPushButton::clicked, this,
            &TKOBUFMXFrameProject::BtnLoadDataServerClick);

    BtnLoadDataLocal = new QPushButton(ClientArea);
    BtnLoadDataLocal->setObjectName(QStringLiteral("BtnLoadDataLocal"));
    BtnLoadDataLocal->setFixedSize(338, 32);
    BtnLoadDataLocal->setIcon(KOBUCaptions::PictureIcon(QStringLiteral("Folder.png")));
    // The picture at the right.
    BtnLoadDataLocal->setLayoutDirection(Qt::RightToLeft);
    KOBUCaptions::SetMiniHTMLCaption(
        BtnLoadDataLocal,
        QStringLiteral("<FONT  size=\"14\" face=\"Arial Rounded MT Bold\"  >lokal gespeicherte "
                       "Daten bearbeiten         </FONT>\r\n"));
    BtnLoadDataLocal->setVisible(false);
    connect(BtnLoadDataLocal, &QPushButton::clicked, this,
            &TKOBUFMXFrameProject::BtnLoadDataLocalClick);
}

// Waits for a running load, so closing the view can block until the worker's run has returned.
// Deleting a QThread that still runs would abort the program.
TKOBUFMXFrameProject::~TKOBUFMXFrameProject()
{
    if (!fThread)
        return;
    // A question the worker waits for answers cancel once it is asked to stop; loads
    // end within their network timeouts.
    TLoadThread *thread = fThread.data();
    // Cuts Loaded and finished off from this view before the wait, so neither slot is called on a
    // view being destroyed. The thread's own deleteLater connection remains; if that call is
    // already queued, it is dropped when the thread object is deleted below.
    thread->disconnect(this);
    thread->requestInterruption();
    thread->wait();
    delete thread;
}

// Null when no module is set or when it is of another class. The lambdas given to StartShow use
// the result unchecked, because StartShow tests it before it runs them.
TKOBUModuleProject *TKOBUFMXFrameProject::Project() const
{
    return qobject_cast<TKOBUModuleProject *>(Module());
}

TKOBUModelProjectHeader *TKOBUFMXFrameProject::Header() const
{
    TKOBUModuleProject *project = Project();
    return project ? project->HeaderModel() : nullptr;
}

QObject *TKOBUFMXFrameProject::ProjectObject() const
{
    return Project();
}

QObject *TKOBUFMXFrameProject::HeaderObject() const
{
    return Header();
}

// Climbs from the project through its controller, the projects module, to the environment module.
// A missing or differently typed link anywhere on the way gives false.
bool TKOBUFMXFrameProject::IsAdmin() const
{
    TKOBUModuleProject *project = Project();
    auto *projects = project ? qobject_cast<TKOBUModuleProjects *>(project->Controller()) : nullptr;
    auto *env = projects ? qobject_cast<TKOBUModuleEnvironment *>(projects->Controller()) : nullptr;
    return env && env->EnvModel() && env->EnvModel()->IsAdmin;
}

// Looks in the local store for a saved version of this project. Changed is filled by the lookup
// and has a meaning only when the result is true.
bool TKOBUFMXFrameProject::DataLocalAvailable(TDateTime &Changed)
{
    TKOBUModuleProject *project = Project();
    TKOBUModelProjectHeader *header = Header();
    TKOBUModelPersistancyHandler *local = project ? project->GetPersistancyHandlerLocal() : nullptr;
    if (!header || !local)
        return false;
    try {
        // The key is "V" followed by the header's ID, so ID 57 is looked up as "V57".
        return local->ModelExists(QStringLiteral("V") + QString::number(header->ID),
                                  TKOBUModelProjectVersion::ClassTyp(), Changed);
    } catch (const std::exception &e) {
        // A failed lookup counts as no local copy: it is logged, and the view still offers the
        // server.
        qCWarning(lcProjectView).noquote() << "local copy not looked up:" << errorText(e);
        return false;
    }
}

void TKOBUFMXFrameProject::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    // Both load buttons start hidden on each refresh, so a status that does not allow loading
    // needs no branch of its own.
    BtnLoadDataServer->setVisible(false);
    BtnLoadDataLocal->setVisible(false);
    const double s = dataScale(this);
    const int width = ClientArea->width();
    // Positions are given unscaled and multiplied by s. With s = 1.5 and a width of 900 the label
    // gets x 30, y 15, width 840 and height 165. The lower bound of 0 keeps a narrow area from
    // giving a negative width.
    LabelPickTemplate->setGeometry(int(20 * s), int(10 * s), std::max(0, width - int(40 * s)),
                                   int(110 * s));
    BtnLoadDataServer->move(int(20 * s), int(130 * s));
    BtnLoadDataLocal->move(int(20 * s), int(170 * s));

    TKOBUModelProjectHeader *header = Header();
    TKOBURegStatus status = header ? header->ProjectStatus() : TKOBURegStatus::vrsUnknown;
    // A number outside the enumeration is handled as unknown, which offers neither start nor load
    // buttons.
    if (!IsKnownEnumValue(status))
        status = TKOBURegStatus::vrsUnknown;
    QString text = stateText(status);
    // Start buttons only for a new show: a show being edited must never be started anew.
    if (status == TKOBURegStatus::vrsNew)
        ShowStartButtons(header);
    else {
        for (QPushButton *b : StartButtons())
            b->setVisible(false);
    }
    // Without a header the status is vrsUnknown, so inside this block, as in the vrsNew branch
    // above, header is not null. A show being edited by the Landeskommission can be loaded by an
    // administrator only.
    if (status == TKOBURegStatus::vrsClientEdit ||
        (status == TKOBURegStatus::vrsHvEdit && IsAdmin())) {
        BtnLoadDataServer->setVisible(true);
        TDateTime changed = 0;
        if (DataLocalAvailable(changed)) {
            BtnLoadDataLocal->setVisible(true);
            text += QStringLiteral("\r\nzuletzt lokal gespeichert am: ") +
                    FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), changed);
        } else {
            // Discards whatever the failed lookup may have left, so that ChangedLocal becomes 0
            // when no local copy was found.
            changed = 0;
        }
        header->ChangedLocal = changed;
    }
    LabelPickTemplate->setText(text);
    // Comes last so that start buttons created above also get the enabled state that fits a load
    // in progress.
    SetLoadingState(Loading());
}

QPushButton *TKOBUFMXFrameProject::StartButton(const QString &aName) const
{
    for (QPushButton *b : StartButtons()) {
        if (b->objectName() == aName)
            return b;
    }
    return nullptr;
}

// Takes all push buttons directly inside ClientArea except the two load buttons. Another push
// button placed there would be hidden and disabled along with the start buttons.
QList<QPushButton *> TKOBUFMXFrameProject::StartButtons() const
{
    QList<QPushButton *> buttons;
    for (QPushButton *b : ClientArea->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
        if (b != BtnLoadDataServer && b != BtnLoadDataLocal)
            buttons << b;
    }
    return buttons;
}

QPushButton *
TKOBUFMXFrameProject::EnsureStartButton(const QString &aName, const QString &aCaption,
                                        void (TKOBUFMXFrameProject::*aHandler)(QObject *))
{
    // An existing button is returned as it is, with the caption and handler from its creation.
    // This also avoids a second connection, which would run the handler twice for one click.
    if (QPushButton *b = StartButton(aName))
        return b;
    auto *b = new QPushButton(ClientArea);
    b->setObjectName(aName);
    b->setFixedSize(400, 36);
    // A '<' in the caption selects the markup renderer; other captions are set as plain text.
    if (aCaption.contains(QLatin1Char('<')))
        KOBUCaptions::SetMiniHTMLCaption(b, aCaption);
    else
        b->setText(aCaption);
    // The clicked signal does not pass its button, so the lambda hands b to the handler as Sender.
    connect(b, &QPushButton::clicked, this, [this, b, aHandler] { (this->*aHandler)(b); });
    KOBUScaling::Rescale(b);
    return b;
}

// Stacks the start buttons in rows: the templates, then the blank show, then the current one.
// Buttons are created on first need and reused on later refreshes. aHeader must not be null.
void TKOBUFMXFrameProject::ShowStartButtons(TKOBUModelProjectHeader *aHeader)
{
    TKOBUModelProject *project = aHeader->ProjectData();
    const double s = dataScale(this);
    // Computed in unscaled units and scaled at the end. A width of 1200 with s = 1.5 gives 400 for
    // the half, 250 after the subtraction and x = 375.
    const int x = int((std::trunc(ClientArea->width() / s / 2) - 150) * s);
    const auto place = [&](QPushButton *b, int y) {
        b->move(x, int(y * s));
        b->setVisible(true);
    };
    // Row counter. It also advances for a template that is skipped and for a blank show that is
    // not allowed, so the rows below keep their places. With two templates the rows lie at y 140
    // and 180, the blank show at 220 and the current one at 280, before scaling.
    int p = 0;
    for (const QString &key : project->TemplatesT().Keys()) {
        ++p;
        const QString name = QStringLiteral("Btn") + key;
        const auto *t = qobject_cast<THvkKobuTournamentData *>(project->TemplatesT().Value(key));
        // A template that did not load offers nothing to take over.
        if (!t || t->Status() == TKOBUModelStatus::vmsUnknown) {
            // The button may exist from an earlier refresh when the template was still available.
            if (QPushButton *b = StartButton(name))
                b->setVisible(false);
            continue;
        }
        QPushButton *b = EnsureStartButton(name,
                                           t->DaysAsDates() + QLatin1Char(' ') + t->Location +
                                               QStringLiteral(" als Vorlage verwenden"),
                                           &TKOBUFMXFrameProject::BtnTemplateClick);
        b->setProperty(kTemplateKey, key);
        place(b, p * 40 + 100);
    }
    ++p;
    if (project->BlankTemplateAllowed)
        place(EnsureStartButton(QStringLiteral("BtnBlank"),
                                QStringLiteral("mit leerer Turnierausschreibung beginnen"),
                                &TKOBUFMXFrameProject::BtnEmptyTournamentClick),
              p * 40 + 100);
    else if (QPushButton *b = StartButton(QStringLiteral("BtnBlank")))
        b->setVisible(false);
    // The last row uses an offset of 120 instead of 100, which sets it 20 units further apart from
    // the others.
    ++p;
    place(EnsureStartButton(QStringLiteral("Btn0"),
                            QStringLiteral("<FONT size=\"16\"><b>aktuelle Turnierausschreibung "
                                           "bearbeiten</b></FONT>"),
                            &TKOBUFMXFrameProject::BtnActiveTournamentClick),
          p * 40 + 120);
}

void TKOBUFMXFrameProject::BtnTemplateClick(QObject *Sender)
{
    auto *button = qobject_cast<QAbstractButton *>(Sender);
    TKOBUModelProjectHeader *header = Header();
    if (!button || !header)
        return;
    // Looked up now: the templates are read anew with the project.
    const QString key = button->property(kTemplateKey).toString();
    auto *t =
        qobject_cast<THvkKobuTournamentData *>(header->ProjectData()->TemplatesT().Value(key));
    // The key may no longer lead to a template of this type; the click then does nothing.
    if (!t)
        return;
    if (ShowMsgDlg(QStringLiteral("Daten und Prüfungen von ") + t->DaysAsDates() +
                       QLatin1Char(' ') + t->Location + QStringLiteral(" übernehmen?") +
                       QStringLiteral("\r\n") + QStringLiteral("Dies kann einige Zeit dauern..."),
                   true, QStringLiteral("Turnier-Vorlage verwenden")) != mrOk)
        return;
    const QString origin = QStringLiteral("Vorlage ") + t->VANummer;
    // The lambda is called inside StartShow, before that method returns. The origin text goes on
    // to SaveHeader.
    StartShow([this, t] { return Project()->TournamentModuleFromTemplate(*t); }, origin);
}

void TKOBUFMXFrameProject::BtnEmptyTournamentClick(QObject *Sender)
{
    if (!qobject_cast<QAbstractButton *>(Sender))
        return;
    if (ShowMsgDlg(QStringLiteral("Ohne Prüfungen und Texte usw. beginnen?"), true,
                   QStringLiteral("Leere Turniererfassung starten")) != mrOk)
        return;
    StartShow([this] { return Project()->EmptyTournamentModule(); }, QStringLiteral("Leer"));
}

void TKOBUFMXFrameProject::BtnActiveTournamentClick(QObject *Sender)
{
    if (!qobject_cast<QAbstractButton *>(Sender))
        return;
    if (ShowMsgDlg(QStringLiteral("Los geht's...\r\n\r\nMit den vom LV zur Verfügung gestellten "
                                  "Daten beginnen?"),
                   true, QStringLiteral("Turniererfassung starten")) != mrOk)
        return;
    StartShow([this] { return Project()->ActiveTournamentFromHv(); },
              QStringLiteral("C") + KOBUProgramVersion());
}

// Common path of the three start buttons. aOpen returns the opened module, or null or an exception
// on failure. Nothing happens without a header or project, or while a load is running.
void TKOBUFMXFrameProject::StartShow(const std::function<TKOBUModuleTournamentVersion *()> &aOpen,
                                     const QString &aOrigin)
{
    TKOBUModelProjectHeader *header = Header();
    if (!header || !Project() || Loading())
        return;
    const TKOBURegStatus before = header->ProjectStatus();
    // Set before aOpen runs, so the opening already works with a header in the edit state. The
    // former value is kept in before for the failure path.
    header->SetProjectStatus(TKOBURegStatus::vrsClientEdit);
    TKOBUModuleTournamentVersion *m = nullptr;
    QString error;
    try {
        m = aOpen();
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    // Covers both failures, a null result and an exception. The status goes back to its former
    // value, so the show can be started again.
    if (!m) {
        // The open operation has told the user why, unless it raised.
        header->setProperty("ProjectStatus", QVariant::fromValue(before));
        if (!error.isEmpty())
            ShowMsgDlg(openFailedText(error));
        return;
    }
    for (QPushButton *b : StartButtons())
        b->setVisible(false);
    // The show is displayed before the state is saved. If the save fails, SaveHeader reports it,
    // but the show stays open and the status stays vrsClientEdit.
    Push(m);
    SaveHeader(aOrigin);
}

// Stores the header with its new status through the project's persistancy handler. aOrigin records
// how the show was begun: "Leer", "Vorlage " with the template's number, or "C" with the program
// version.
void TKOBUFMXFrameProject::SaveHeader(const QString &aOrigin)
{
    TKOBUModelProjectHeader *header = Header();
    TKOBUModelPersistancyHandler *remote = Project() ? Project()->GetPersistancyHandler() : nullptr;
    if (!header)
        return;
    const TKOBUSyncArgs args{QVariant::fromValue<qint64>(header->ID), header->Typ(), aOrigin,
                             QString(),
                             QVariant::fromValue<qint16>(qint16(header->ProjectStatus()))};
    bool saved = false;
    try {
        // A missing handler, a false result and an exception all end in the same message to the
        // user; the exception's text goes to the log only.
        saved = remote && remote->SaveModel(header, args);
    } catch (const std::exception &e) {
        qCWarning(lcProjectView).noquote() << "state not saved:" << errorText(e);
    }
    if (!saved)
        ShowMsgDlg(
            QStringLiteral("Der Bearbeitungsstatus konnte nicht auf dem KOBU-Server "
                           "gespeichert werden. Bitte versuchen Sie es später noch einmal."));
}

void TKOBUFMXFrameProject::Push(TKOBUModuleTournamentVersion *aModule)
{
    // Without a controller, or without a display handler set on it, the module is not shown and no
    // message appears.
    if (Controller() && Controller()->DoDisplayChangePushScope())
        Controller()->DoDisplayChangePushScope()({aModule, 0, true});
}

void TKOBUFMXFrameProject::BtnLoadDataServerClick()
{
    StartLoad(false);
}

void TKOBUFMXFrameProject::BtnLoadDataLocalClick()
{
    StartLoad(true);
}

// Can be called repeatedly with the same value, as Model2Frame does on each refresh.
void TKOBUFMXFrameProject::SetLoadingState(bool aLoading)
{
    ActivityIndicator->setVisible(aLoading);
    BtnLoadDataServer->setEnabled(!aLoading);
    BtnLoadDataLocal->setEnabled(!aLoading);
    for (QPushButton *b : StartButtons())
        b->setEnabled(!aLoading);
    // fBusy keeps the controller's busy state for as long as it exists. It is created once per
    // load and not replaced while held; resetting it when it is already empty does nothing.
    if (!aLoading)
        fBusy.reset();
    else if (!fBusy && Controller())
        fBusy = std::make_unique<TKOBUController::TBusyScope>(*Controller());
}

void TKOBUFMXFrameProject::StartLoad(bool aLocal)
{
    TKOBUModuleProject *project = Project();
    // fThread doubles as the guard against a second load: it stays set until LoadThreadTerminated
    // has run.
    if (!project || fThread)
        return;
    // The thread object has no parent. It is freed by its deleteLater connection after a normal
    // end, or by the view's destructor.
    fThread = new TLoadThread(Controller(), project, aLocal);
    SetLoadingState(true);
    // Queued, because Loaded is emitted in the worker while the slot shows dialogs and pushes
    // modules, which belong in the GUI thread.
    connect(fThread, &TLoadThread::Loaded, this, &TKOBUFMXFrameProject::PushLoadedShow,
            Qt::QueuedConnection);
    // Also delivered through the GUI thread's queue, behind the earlier Loaded, so PushLoadedShow
    // still finds fThread set.
    connect(fThread, &QThread::finished, this, &TKOBUFMXFrameProject::LoadThreadTerminated);
    connect(fThread, &QThread::finished, fThread, &QObject::deleteLater);
    fThread->start();
    // Lets the activity indicator and the disabled buttons appear at once. Signals of a quick load
    // may already be handled here, so code after this call could not count on fThread.
    QCoreApplication::processEvents();
}

void TKOBUFMXFrameProject::PushLoadedShow()
{
    TLoadThread *thread = fThread.data();
    if (!thread)
        return;
    // The push selects the first item itself: the busy state ends before it.
    fBusy.reset();
    // An error takes precedence. A load that ends with neither an error nor a module shows
    // nothing, and the view just becomes usable again.
    if (!thread->Error.isEmpty())
        ShowMsgDlg(openFailedText(thread->Error));
    else if (TKOBUModuleTournamentVersion *m = thread->Module)
        Push(m);
}

// Runs after failed loads as well, which is what enables the buttons again. It clears the pointer
// but does not delete the thread.
void TKOBUFMXFrameProject::LoadThreadTerminated()
{
    fThread = nullptr;
    SetLoadingState(false);
}
