/*
 * Keeps one module per project header and opens a show on demand. CreateSubModules rebuilds the
 * list from the headers, and Select attaches the version handling to a project. The open
 * operations share one pattern: a TLoadingScope admits one operation per project, a TOpenAttempt
 * builds the version module, helper functions fill it with the show before the catalogue and the
 * catalogue before the price table, and Commit gives it to the project. An attempt that ends
 * without Commit discards what it built. Once fTournament is set, later calls return or work on
 * that module instead of loading another.
 */
#include "KOBUModuleProject.h"

#include "KOBUDateFormat.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelFeesOfficials.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModelTournamentParts.h"
#include "KOBUModuleHandling.h"
#include "KOBUModuleMessages.h"
#include "KOBUModuleVersions.h"
#include "KOBUModulesLogging.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUThreadHandOver.h"

#include <QThread>

// ---- the projects module

TKOBUModuleProjects::TKOBUModuleProjects(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , fList(this, false)
{}

TKOBUModuleProjects::~TKOBUModuleProjects()
{
    // The list was created as not owning, so its projects are deleted here. Counting down visits
    // each one whether or not a deleted project drops out of the list.
    for (int i = fList.Count() - 1; i >= 0; --i)
        delete fList.Items(i);
    fList.Clear();
}

TKOBUModelProjects *TKOBUModuleProjects::ProjectsModel() const
{
    return qobject_cast<TKOBUModelProjects *>(Models().Value(QString()));
}

void TKOBUModuleProjects::CreateSubModules()
{
    TKOBUModuleBase::CreateSubModules();
    for (int i = 0; i < fList.Count(); ++i) {
        TKOBUModuleProject *project = fList.Items(i);
        // A load on a worker still uses the module: it goes when the load ends.
        if (project->IsLoading())
            project->ReleaseWhenLoaded();
        else
            fReleased.Release(project);
    }
    // This drops pointers only: by now each project is either with fReleased or due to delete
    // itself after its load.
    fList.Clear();
    TKOBUModelProjects *projects = ProjectsModel();
    if (!projects)
        return;
    const TKOBUModelList<TKOBUModelProjectHeader> &headers = projects->ProjectList();
    for (int i = 0; i < headers.Count(); ++i) {
        auto *project = new TKOBUModuleProject(this);
        // The header goes under "h" because Select needs the empty key for the handling model.
        project->Models().AddOrSetValue(QStringLiteral("h"), headers.Item(i));
        fList.Add(project);
    }
}

bool TKOBUModuleProjects::showAll() const
{
    TKOBUModelProjects *projects = ProjectsModel();
    const auto *env =
        projects ? qobject_cast<const TKOBUModelEnvironment *>(projects->MasterModel()) : nullptr;
    // Without a projects model, or with a master model that is no environment, there is no setting
    // to ask and closed projects are shown too.
    return !env || !env->ModelSettings()->DoNotShowClosedProjects;
}

void TKOBUModuleProjects::AddModulesToShow(QList<TKOBUModuleBase *> &where)
{
    const bool all = showAll();
    for (int i = 0; i < fList.Count(); ++i) {
        TKOBUModuleProject *project = fList.Items(i);
        const TKOBUModelProjectHeader *header = project->HeaderModel();
        // A project without a header counts as vrsUnknown, so it appears only when everything is
        // shown.
        const TKOBURegStatus status = header ? header->ProjectStatus() : TKOBURegStatus::vrsUnknown;
        if (all || status == TKOBURegStatus::vrsNew || status == TKOBURegStatus::vrsClientEdit)
            where.append(project);
    }
}

bool TKOBUModuleProjects::ShowBackButton() const
{
    return false;
}

// ---- one project

TKOBUModuleProject::TKOBUModuleProject(TKOBUModuleBase *AController)
    : TKOBUModuleBase(AController)
    , FHandling(std::make_unique<TKOBUModuleTournamentHandling>(AController))
{
    // The handling module is listed below the project although its controller is the project's own
    // controller, AController. FHandling keeps the ownership.
    AddSubModule(FHandling.get());
}

TKOBUModuleProject::~TKOBUModuleProject()
{
    // The handling module, the version module with a version model it created, then the
    // handling model (with the versions read from the server).
    FHandling.reset();
    // The version module refers to the version model, and a created version was built on vs, which
    // comes from ph. Freeing them in this order leaves no user of an object behind when that
    // object goes.
    fTournament.reset();
    fCreatedVersion.reset();
    ph.reset();
}

QString TKOBUModuleProject::GetTitle() const
{
    const TKOBUModelProjectHeader *header = HeaderModel();
    return header ? header->Name : TKOBUModuleBase::GetTitle();
}

QString TKOBUModuleProject::Category() const
{
    return QStringLiteral("Veranstaltungen");
}

QString TKOBUModuleProject::CategoriesToShow() const
{
    return QStringLiteral("Allgemein;Adressen;Texte;Gebühren;Prüfungen");
}

bool TKOBUModuleProject::ShowBackButton() const
{
    return false;
}

TKOBUModelProjectHeader *TKOBUModuleProject::HeaderModel() const
{
    return qobject_cast<TKOBUModelProjectHeader *>(Models().Value(QStringLiteral("h")));
}

TKOBUModelProjectHandling *TKOBUModuleProject::HandlingModel()
{
    // The model is created on the calling thread, which may be a worker during an open operation.
    // The destructor of TOpenAttempt then moves it to the project's thread.
    if (!ph)
        ph = std::make_unique<TKOBUModelProjectHandling>(HeaderModel());
    return ph.get();
}

void TKOBUModuleProject::Select()
{
    // The empty key may hold nothing but this project's handling model. The check comes before the
    // assignment, so a foreign model is reported and not replaced; selecting the project again
    // passes.
    TKOBUModelBase *held = Models().Value(QString());
    if (held && held != ph.get())
        throw EKOBUError(QStringLiteral("falscher Typ"));
    TKOBUModelProjectHandling *handling = HandlingModel();
    Models().AddOrSetValue(QString(), handling);
    // Versions already read are not requested again. After a read that did not reach vmsLoaded,
    // the next Select makes another attempt.
    if (handling->Status() != TKOBUModelStatus::vmsLoaded) {
        if (TKOBUModelPersistancyHandler *remote = GetPersistancyHandler()) {
            // The versions are looked at when the show is opened; a show that has none
            // on the server yet (a new one) answers without a version list.
            try {
                remote->LoadModel(handling, handling->GetKey(), handling->Typ(), -1, QString());
            } catch (const std::exception &e) {
                qCInfo(lcModules).noquote()
                    << "versions of" << handling->GetKey() << "not read:" << errorText(e);
            }
        }
    }
    handling->Versions();
}

QObject *TKOBUModuleProject::HandlingObject() const
{
    return FHandling.get();
}

QObject *TKOBUModuleProject::HeaderModelObject() const
{
    return HeaderModel();
}

// ---- opening the show

namespace {

constexpr qint64 kTwoSeconds = 2000;

// Milliseconds of a time on the grid of file times (two seconds, rounded down).
qint64 evenSeconds(TDateTime aValue)
{
    const qint64 ms = DateTimeToMSecs(aValue);
    // Integer division rounds towards zero, so negative times need their own formula to round down
    // as well. For example, 5999 gives 2 * 2000 = 4000, and -1 gives -((1 + 1999) / 2000) * 2000 =
    // -2000.
    return ms >= 0 ? ms / kTwoSeconds * kTwoSeconds
                   : -((-ms + kTwoSeconds - 1) / kTwoSeconds) * kTwoSeconds;
}

QString timeText(TDateTime aValue)
{
    return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), aValue);
}

bool load(TKOBUModelPersistancyHandler *aHandler, TKOBUModelBase *aModel, const QString &aKey,
          const QString &aTyp, int aLV = -1)
{
    // A missing handler gives false like a load that found nothing, so callers need no check of
    // their own.
    return aHandler && aHandler->LoadModel(aModel, aKey, aTyp, aLV, QString());
}

// Runs one step of opening; an error it raises is that step's failure (logged).
template<class F> bool step(const char *aWhat, F aStep)
{
    // Only an exception is logged here. A plain false goes back without a log entry, and the
    // caller decides whether that ends the opening.
    try {
        return aStep();
    } catch (const std::exception &e) {
        qCWarning(lcModules).noquote() << aWhat << "failed:" << errorText(e);
        return false;
    }
}

// The competition templates of the project, each added to the show's templates when it
// loaded. With aPassErrors an error of reading one is passed on, else it is logged and
// that template left out.
void loadTemplates(TKOBUModelPersistancyHandler *aRemote, TKOBUModelProjectHeader *aHeader,
                   THvkKobuTournamentData *T, bool aPassErrors)
{
    for (const QString &key : aHeader->ProjectData()->TemplatesTP().Keys()) {
        // The part belongs to this loop pass until AddItem takes it over; one that did not load is
        // freed at the end of the pass.
        auto part = std::make_unique<THvkKobuTournamentPartData>(T);
        const auto read = [&] {
            return load(aRemote, part.get(), key, THvkKobuTournamentPartData::ClassTyp());
        };
        // With aPassErrors only exceptions reach the caller; a read that merely returns false
        // still just leaves the template out.
        if (aPassErrors ? read() : step("competition template", read))
            T->TournamentParts()->TemplatesTP().AddItem(std::move(part));
    }
}

// The catalogue valid on the show's catalogue day.
bool loadCatalog(TKOBUModelPersistancyHandler *aRemote, TKOBUModelProjectVersion *aVersion)
{
    // The key is the day taken from the show, for example 20240301 for 1 March 2024. The show's
    // data must therefore be in place before this call.
    THvkKobuTournamentPartDefCatalog *C = aVersion->Catalog();
    const QString day =
        FormatDateTime(QStringLiteral("yyyymmdd"), aVersion->Tournament()->CatalogDate());
    return load(aRemote, C, day, C->Typ());
}

// The catalogue's price table; copied when it loaded, or always with aCopyAlways.
bool loadPriceTable(TKOBUModelPersistancyHandler *aRemote, TKOBUModelProjectVersion *aVersion,
                    bool aCopyAlways)
{
    // The table's key is read from the catalogue, so loadCatalog has to run first. Loading into a
    // temporary table keeps the catalogue's own table untouched when the load returns false and
    // aCopyAlways is not set.
    THvkKobuTournamentPartDefCatalog *C = aVersion->Catalog();
    TKOBUModelValueObject table;
    const bool loaded = load(aRemote, &table, QString::number(C->PriceTableID), table.Typ());
    if (loaded || aCopyAlways)
        C->PriceTable().FillFrom(&table);
    return loaded;
}

// The qualification table of officials, copied into the show's look-up when it loaded.
bool loadQualifications(TKOBUModelPersistancyHandler *aRemote, THvkKobuTournamentData *T)
{
    // The temporary table shields the show's look-up: unless the load succeeds, QualiLookup stays
    // as it was.
    TKOBUModelValueObject table;
    const bool loaded = load(aRemote, &table, QStringLiteral("1"), table.Typ());
    if (loaded)
        T->QualiLookup()->FillFrom(&table);
    return loaded;
}

// The settings of the regional body, under the version's key.
bool loadSettings(TKOBUModelPersistancyHandler *aRemote, TKOBUModelProjectVersion *aVersion,
                  const TKOBUModelProjectHeader *aHeader)
{
    // The header's Federation takes the place of the -1 that the other loads pass as aLV.
    TKOBUModelTournamentSettings *settings = aVersion->Tournament()->Settings();
    return load(aRemote, settings, aVersion->GetKey(), settings->Typ(), aHeader->Federation);
}

bool loadShow(TKOBUModelPersistancyHandler *aRemote, THvkKobuTournamentData *T,
              const TKOBUModelProjectHeader *aHeader)
{
    // The server copy is addressed by the header's ID and the type of a project version, although
    // the target is the tournament data inside that version. The local copy is read with the
    // version's own key instead.
    return load(aRemote, T, QString::number(aHeader->ID), TKOBUModelProjectVersion::ClassTyp());
}

bool saveShow(TKOBUModelPersistancyHandler *aRemote, THvkKobuTournamentData *T)
{
    return aRemote && aRemote->SaveModel(T, T->GetArgsToSaveOnSync());
}

} // namespace

// Marks the project as loading for the lifetime of one open operation. It does not nest: a second
// scope on the same project, even on the same thread, is not acquired, and its operation returns
// null. That is why the shared work of EmptyTournamentModule sits in a private method that takes
// no scope.
class TKOBUModuleProject::TLoadingScope
{
public:
    explicit TLoadingScope(TKOBUModuleProject &aProject)
        : fProject(aProject)
    {
        // The exchange tests and sets the flag in one step, so of two threads arriving together
        // just one gets it. The other does not wait.
        bool expected = false;
        Acquired = fProject.fLoading.compare_exchange_strong(expected, true);
        if (!Acquired)
            qCInfo(lcModules) << "an open operation already runs; this one does nothing";
    }
    ~TLoadingScope()
    {
        // A scope that was refused must not clear the flag, which belongs to the operation still
        // running.
        if (!Acquired)
            return;
        // The loading flag is cleared before the release request is read, while ReleaseWhenLoaded
        // sets its request before it reads the loading flag. Whichever side comes second therefore
        // sees the other, and the exchange lets only one of them call deleteLater, which leaves
        // the deletion to the event loop of the project's thread.
        fProject.fLoading = false;
        if (fProject.fReleaseWhenLoaded.exchange(false))
            fProject.deleteLater();
    }
    TLoadingScope(const TLoadingScope &) = delete;
    TLoadingScope &operator=(const TLoadingScope &) = delete;

    bool Acquired = false;

private:
    TKOBUModuleProject &fProject;
};

// One attempt to open the show: a new version module (a sub module of the project)
// holding the version (a new one owned by the project when aVersion is none), whose
// content starts afresh. Unless committed, the attempt frees on its thread what it
// created. Either way, a handling model created on a worker goes to the project's
// thread.
class TKOBUModuleProject::TOpenAttempt
{
public:
    TOpenAttempt(TKOBUModuleProject &aProject, TKOBUModelProjectVersion *aVersion)
        : fProject(aProject)
        , fModule(std::make_unique<TKOBUModuleTournamentVersion>(&aProject))
    {
        // The new version is built on vs, so each open operation sets vs before it creates the
        // attempt.
        if (!aVersion) {
            fCreated = std::make_unique<TKOBUModelProjectVersion>(aProject.vs);
            aVersion = fCreated.get();
        }
        fVersion = aVersion;
        // An existing version may still carry content from earlier use, and the loads that follow
        // must not mix with it.
        fVersion->ResetContent();
        fModule->Models().AddOrSetValue(QString(), fVersion);
        fProject.AddSubModule(fModule.get());
    }
    ~TOpenAttempt()
    {
        // Commit moves fModule away, so a module still present means that the attempt failed. The
        // module goes first because it refers to the version, which is then emptied and, if
        // created here, freed.
        if (fModule) {
            fModule.reset();
            fVersion->ResetContent();
            fCreated.reset();
        }
        QThread *home = fProject.thread();
        // Qt lets only the thread an object lives in push it to another one. The model is
        // therefore handed over only when it lives on this worker; one already on the project's
        // thread stays there.
        if (fProject.ph && fProject.ph->thread() == QThread::currentThread() &&
            QThread::currentThread() != home)
            KOBUThreadHandOver::HandOverObject(fProject.ph.get(), home);
    }
    TOpenAttempt(const TOpenAttempt &) = delete;
    TOpenAttempt &operator=(const TOpenAttempt &) = delete;

    TKOBUModelProjectVersion *Version() const { return fVersion; }
    THvkKobuTournamentData *Tournament() const { return fVersion->Tournament(); }

    // The project keeps the module (and a version it created); everything reachable from
    // the module goes to the project's thread.
    TKOBUModuleTournamentVersion *Commit()
    {
        // Moving the module out also tells the destructor that nothing is left to undo.
        fProject.fTournament = std::move(fModule);
        fProject.fCreatedVersion = std::move(fCreated);
        fProject.lv = fVersion;
        if (QThread::currentThread() != fProject.thread())
            KOBUThreadHandOver::HandOverModule(fProject.fTournament.get(), fProject.thread());
        return fProject.fTournament.get();
    }

private:
    TKOBUModuleProject &fProject;
    std::unique_ptr<TKOBUModuleTournamentVersion> fModule;
    std::unique_ptr<TKOBUModelProjectVersion> fCreated;
    TKOBUModelProjectVersion *fVersion = nullptr;
};

void TKOBUModuleProject::ReleaseWhenLoaded()
{
    // The request is stored before fLoading is tested, so a load that ends between the caller's
    // IsLoading check and this point is not missed: the project is then released here.
    fReleaseWhenLoaded = true;
    if (!fLoading && fReleaseWhenLoaded.exchange(false))
        deleteLater();
}

TKOBUModuleTournamentVersion *TKOBUModuleProject::ActiveTournamentModule(bool local)
{
    TLoadingScope loading(*this);
    if (!loading.Acquired)
        return nullptr;
    // A show that is already open is returned as it is, whichever source the caller asked for.
    if (fTournament)
        return fTournament.get();
    TKOBUModelProjectHeader *header = HeaderModel();
    if (!header)
        return nullptr;
    TKOBUModelPersistancyHandler *remote = GetPersistancyHandler();
    vs = HandlingModel()->Versions();
    // The attempt is declared after the loading scope and so destroyed before it: cleaning up and
    // handing over finish while the project still counts as loading. Without a last version it
    // creates one.
    TOpenAttempt attempt(*this, vs->LastVersion());
    TKOBUModelProjectVersion *version = attempt.Version();
    THvkKobuTournamentData *T = attempt.Tournament();

    // A version the server does not have yet has time 0. Times are compared on the
    // two-second grid of file times: one save writes the file before the server stamps
    // its version, so "later" means by more than two seconds.
    const TDateTime L = header->ChangedLocal;
    const TDateTime S = version->Time;
    // With L = 5000 ms and S = 7900 ms the grid values are 4000 and 6000, and 6000 > 6000 is
    // false, so the server is not later. With S = 8000 ms, 8000 > 6000 holds and it is.
    const bool serverIsLater = evenSeconds(S) > evenSeconds(L) + kTwoSeconds;
    const auto fromServer = [&] {
        if (step("show", [&] { return loadShow(remote, T, header); }))
            return true;
        KOBUModuleMessages::Alert(QStringLiteral("Turnier konnte nicht geladen werden!"));
        return false;
    };

    if (local) {
        // An outdated local copy is refused before anything is read, so the caller has to ask for
        // the server's version instead.
        if (serverIsLater) {
            KOBUModuleMessages::Alert(
                QStringLiteral("Lokal gespeicherte Version vom ") + timeText(L) +
                    QStringLiteral("\r\n\r\nEs ist eine aktuellere Version vom ") + timeText(S) +
                    QStringLiteral(" auf dem Server vorhanden!"),
                QStringLiteral("Daten können nicht geladen werden..."));
            return nullptr;
        }
        // The result is ignored on purpose: the show's status below decides. While it is
        // vmsUnknown, the user is told and the server's copy is loaded without the question about
        // overwriting.
        step("local copy", [&] {
            return load(GetPersistancyHandlerLocal(), T, version->GetKey(), version->Typ());
        });
        if (T->Status() == TKOBUModelStatus::vmsUnknown) {
            KOBUModuleMessages::Message(
                QStringLiteral("keine lokale Version gefunden. Lade Daten von Server...."), false,
                QStringLiteral("Fehler"));
            if (!fromServer())
                return nullptr;
        }
    } else {
        // L is 0 when there is no local save to lose, and then no question is asked. Otherwise the
        // user must agree unless the server is clearly later; times equal on the grid also lead to
        // the question.
        if (L != 0 && !serverIsLater) {
            const int answer = KOBUModuleMessages::Message(
                QStringLiteral(
                    "Es droht DATENVERLUST!\r\n\r\nDie lokal gespeicherte Version vom ") +
                    timeText(L) + QStringLiteral("\r\n") +
                    QStringLiteral("ist aktueller als die Daten auf dem Server vom") +
                    QStringLiteral("\r\n") + timeText(S) + QStringLiteral("!") +
                    QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                    QStringLiteral("Lokal auf Ihrem Rechner gespeicherte Daten werden "
                                   "überschrieben!") +
                    QStringLiteral("\r\n\r\n") +
                    QStringLiteral("Wenn Sie nicht sicher sind, klicken Sie auf \"Abbrechen\" "
                                   "und laden die lokal gespeicherten Daten."),
                true, QStringLiteral("ACHTUNG!"), true);
            // Anything but OK stops before the load, including the 2 that Message returns when no
            // dialog is installed.
            if (answer != 1)
                return nullptr;
        }
        if (!fromServer())
            return nullptr;
    }

    // Templates are optional here, whereas a missing catalogue or price table below ends the
    // opening and the attempt discards the show already loaded.
    loadTemplates(remote, header, T, false);
    if (!step("catalogue", [&] { return loadCatalog(remote, version); })) {
        KOBUModuleMessages::Alert(QStringLiteral("Prüfungskatalog nicht gefunden!"));
        return nullptr;
    }
    if (!step("price table", [&] { return loadPriceTable(remote, version, false); })) {
        KOBUModuleMessages::Alert(QStringLiteral("Preistabelle nicht gefunden!"));
        return nullptr;
    }
    // Without them the show still opens: an empty look-up, the default settings.
    step("qualification table", [&] { return loadQualifications(remote, T); });
    step("settings", [&] { return loadSettings(remote, version, header); });
    return attempt.Commit();
}

// Opens the show from the server into a fresh version, without comparing it to a local copy or
// asking the user. It is stricter than ActiveTournamentModule: exceptions of the loads are not
// turned into alerts, and the qualification table is required.
TKOBUModuleTournamentVersion *TKOBUModuleProject::ActiveTournamentFromHv()
{
    TLoadingScope loading(*this);
    if (!loading.Acquired)
        return nullptr;
    if (fTournament)
        return fTournament.get();
    TKOBUModelProjectHeader *header = HeaderModel();
    if (!header)
        return nullptr;
    TKOBUModelPersistancyHandler *remote = GetPersistancyHandler();
    vs = HandlingModel()->Versions();
    // Errors pass on to the caller; the attempt removes the module first.
    TOpenAttempt attempt(*this, nullptr);
    TKOBUModelProjectVersion *version = attempt.Version();
    THvkKobuTournamentData *T = attempt.Tournament();
    if (!loadShow(remote, T, header)) {
        KOBUModuleMessages::Alert(QStringLiteral("Turnier konnte nicht geladen werden!"));
        return nullptr;
    }
    loadCatalog(remote, version);
    // A load that merely returns false becomes an exception here, so the caller learns which table
    // is missing. Leaving this way skips the save and the commit.
    if (!loadPriceTable(remote, version, false))
        throw EKOBUError(QStringLiteral("keine Preis-Tabelle für Nenn- und Startgelder gefunden"));
    if (!loadQualifications(remote, T))
        throw EKOBUError(
            QStringLiteral("keine Tabelle für Qualifikationen der Turnierfachleute gefunden"));
    loadTemplates(remote, header, T, true);
    loadSettings(remote, version, header);
    // The save comes after all the loads, so an exception in one of them leaves the server's copy
    // unwritten.
    saveShow(remote, T);
    return attempt.Commit();
}

TKOBUModuleTournamentVersion *TKOBUModuleProject::EmptyTournamentModule()
{
    TLoadingScope loading(*this);
    if (!loading.Acquired)
        return nullptr;
    // The work is split off because TournamentModuleFromTemplate needs it while holding the
    // loading flag itself.
    return emptyTournamentModule();
}

TKOBUModuleTournamentVersion *TKOBUModuleProject::emptyTournamentModule()
{
    if (fTournament)
        return fTournament.get();
    TKOBUModelProjectHeader *header = HeaderModel();
    if (!header)
        return nullptr;
    TKOBUModelPersistancyHandler *remote = GetPersistancyHandler();
    vs = HandlingModel()->Versions();
    TOpenAttempt attempt(*this, nullptr);
    TKOBUModelProjectVersion *version = attempt.Version();
    THvkKobuTournamentData *T = attempt.Tournament();
    {
        // The prepared show gives only its base values.
        const auto D = std::make_unique<THvkKobuTournamentData>();
        // A failed load does not stop the new show: D then keeps what it holds, and those values
        // are copied. D is only a source and is freed at the end of this block.
        step("prepared show", [&] { return loadShow(remote, D.get(), header); });
        T->Veranstalter = D->Veranstalter;
        T->VANummer = D->VANummer;
        T->AddText = D->AddText;
        T->AddTextText = D->AddTextText;
        T->Association = D->Association;
        T->Location = D->Location;
        T->DatesAsString = D->DatesAsString;
        T->AdditionalNenngeld = D->AdditionalNenngeld;
        T->NoLKforWB = D->NoLKforWB;
        T->Nennschluss = D->Nennschluss;
    }
    // A new show: saved locally and on the server like every show that was loaded.
    T->SetStatus(TKOBUModelStatus::vmsNew);
    // Unlike when opening an existing show, a missing catalogue only raises an alert. The price
    // table is skipped with it, as its key comes from the catalogue. When the table load returns
    // false, the temporary table is copied all the same.
    if (step("catalogue", [&] { return loadCatalog(remote, version); }))
        step("price table", [&] { return loadPriceTable(remote, version, true); });
    else
        KOBUModuleMessages::Alert(QStringLiteral("Prüfungskatalog konnte nicht geladen werden!"));
    step("qualification table", [&] { return loadQualifications(remote, T); });
    loadTemplates(remote, header, T, false);
    step("settings", [&] { return loadSettings(remote, version, header); });
    // An exception while saving is logged and the show still opens, with its content held in
    // memory.
    step("saving the new show", [&] { return saveShow(remote, T); });
    return attempt.Commit();
}

TKOBUModuleTournamentVersion *
TKOBUModuleProject::TournamentModuleFromTemplate(const TKOBUModelBase &aModel)
{
    TLoadingScope loading(*this);
    if (!loading.Acquired)
        return nullptr;
    // If a show is already open, this returns that module, and the template is assigned to the
    // open show.
    TKOBUModuleTournamentVersion *module = emptyTournamentModule();
    if (!module)
        return nullptr;
    THvkKobuTournamentData *T = module->Tournament();
    T->AssignFromTemplate(aModel);
    // A newly created show was already saved once before the template was assigned, so this second
    // save brings the template's content to the server. The module is committed by now: an
    // exception here reaches the caller, but the show stays open.
    saveShow(GetPersistancyHandler(), T);
    return module;
}
