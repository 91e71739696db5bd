/*
 * Runs the module tree and saves the models its modules work on. A save passes each model to
 * SaveModel, which asks it for the model to store and its arguments, tries the local handler, then
 * the remote one, and collects the outcome in a TKOBUSaveReport. Both handlers are looked up
 * through the controllers, so one set on the root serves the whole tree. Sub modules and released
 * modules are held by weak pointers, so a module deleted elsewhere leaves an empty entry that
 * readers skip.
 */
#include "KOBUModuleBase.h"

#include "KOBUPersistancyHandler.h"

TKOBUModuleBase::TKOBUModuleBase(TKOBUModuleBase *AController)
    : FController(AController)
{}

TKOBUModuleBase::~TKOBUModuleBase() = default;

int TKOBUModuleBase::GetNumber() const
{
    return 0;
}

void TKOBUModuleBase::SetNumber(int) {}

QString TKOBUModuleBase::GetTitle() const
{
    return fTitle.isEmpty() ? QString::fromLatin1(metaObject()->className()) : fTitle;
}

// Climbs controller by controller until a module has its own handler. A root without one ends the
// climb with null, which callers must expect. The module found keeps ownership.
TKOBUModelPersistancyHandler *TKOBUModuleBase::GetPersistancyHandler() const
{
    if (FPersistancyHandler)
        return FPersistancyHandler.get();
    return FController ? FController->GetPersistancyHandler() : nullptr;
}

TKOBUModelPersistancyHandler *TKOBUModuleBase::GetPersistancyHandlerLocal() const
{
    if (FPersistancyHandlerLocal)
        return FPersistancyHandlerLocal.get();
    return FController ? FController->GetPersistancyHandlerLocal() : nullptr;
}

// The previous handler is destroyed here, so a pointer fetched earlier through
// GetPersistancyHandler must not be used afterwards.
void TKOBUModuleBase::SetPersistancyHandler(std::unique_ptr<TKOBUModelPersistancyHandler> Value)
{
    FPersistancyHandler = std::move(Value);
}

void TKOBUModuleBase::SetPersistancyHandlerLocal(
    std::unique_ptr<TKOBUModelPersistancyHandler> Value)
{
    FPersistancyHandlerLocal = std::move(Value);
}

void TKOBUModuleBase::ReceiveNotification(int) {}

bool TKOBUModuleBase::ShowBackButton() const
{
    return true;
}

void TKOBUModuleBase::CreateSubModules()
{
    ClearSubModules();
}

void TKOBUModuleBase::AddModulesToShow(QList<TKOBUModuleBase *> &where)
{
    where.append(this);
}

QString TKOBUModuleBase::CategoriesToShow() const
{
    return {};
}

QString TKOBUModuleBase::Category() const
{
    return {};
}

void TKOBUModuleBase::Select() {}

TKOBUSaveReport &TKOBUSaveReport::operator+=(const TKOBUSaveReport &aOther)
{
    Saved += aOther.Saved;
    Sent += aOther.Sent;
    NotSent += aOther.NotSent;
    LocalErrors += aOther.LocalErrors;
    Failed += aOther.Failed;
    RemoteErrors += aOther.RemoteErrors;
    return *this;
}

TKOBUSaveReport TKOBUModuleBase::SaveModels()
{
    TKOBUSaveReport report;
    // Values leaves out entries whose model has been destroyed, so SaveModel gets no null pointer
    // from this loop.
    for (TKOBUModelBase *model : FModels.Values())
        report += SaveModel(model);
    return report;
}

TKOBUSaveReport TKOBUModuleBase::SaveModel(TKOBUModelBase *aModel)
{
    TKOBUSaveReport report;
    TKOBUModelPersistancyHandler *local = GetPersistancyHandlerLocal();
    TKOBUModelPersistancyHandler *remote = GetPersistancyHandler();
    TKOBUModelBase *T = nullptr;
    TKOBUSyncArgs args;
    // Both calls come before either handler is used: if one throws, nothing is stored even
    // locally, and the report shows one Failed with its text.
    try {
        T = aModel->GetModelToSave();
        args = T->GetArgsToSaveOnSync();
    } catch (const std::exception &e) {
        report.RemoteErrors << errorText(e);
        ++report.Failed;
        return report;
    }
    // A model that was never loaded must not overwrite what is stored; a header's
    // status save (five arguments) carries no model data.
    if (T->Status() == TKOBUModelStatus::vmsUnknown && args.size() != 5) {
        // A vmsUnknown model with the base's three arguments ends here with NotSent = 1, which
        // makes Ok() false; with five arguments it would go on to both saves.
        ++report.NotSent;
        return report;
    }
    // Local first: an error of the file system is reported, the remote save still runs.
    try {
        // Without a local handler, or when it answers false, Saved stays 0 and no error is noted.
        if (local && local->SaveModel(T, {}))
            ++report.Saved;
    } catch (const std::exception &e) {
        report.LocalErrors << errorText(e);
    }
    try {
        // Unlike the local save, a missing remote handler or an answer of false counts as Failed,
        // with no text in RemoteErrors.
        if (remote && remote->SaveModel(T, args))
            ++report.Sent;
        else
            ++report.Failed;
    } catch (const std::exception &e) {
        report.RemoteErrors << errorText(e);
        ++report.Failed;
    }
    return report;
}

QList<TKOBUModuleBase *> TKOBUModuleBase::SubModules() const
{
    QList<TKOBUModuleBase *> modules;
    modules.reserve(FSubModules.size());
    for (const QPointer<TKOBUModuleBase> &m : FSubModules) {
        if (m)
            modules.append(m.data());
    }
    return modules;
}

void TKOBUModuleBase::AddSubModule(TKOBUModuleBase *aModule)
{
    FSubModules.append(aModule);
}

// The list is taken out of fPending first, so the loop runs over its own copy whatever a module's
// destructor does to fPending.
TKOBUReleasedModules::~TKOBUReleasedModules()
{
    // A pending deferred deletion is dropped with the object.
    for (const QPointer<TKOBUModuleBase> &m : std::exchange(fPending, {}))
        delete m.data();
}

void TKOBUReleasedModules::Release(TKOBUModuleBase *aModule)
{
    // Drops the entries of modules already freed, which would otherwise pile up. A module released
    // twice is listed and counted twice, but deleted once.
    fPending.removeAll(nullptr);
    if (!aModule)
        return;
    aModule->deleteLater();
    fPending.append(aModule);
}

int TKOBUReleasedModules::Pending() const
{
    return int(std::count_if(fPending.begin(), fPending.end(),
                             [](const QPointer<TKOBUModuleBase> &m) { return !m.isNull(); }));
}
