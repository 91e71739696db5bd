#include "KOBUUIFMXFrameLogin.h"

#include "HvkBasicParamSet.h"
#include "KOBUAppInfo.h"
#include "KOBUCompEdit.h"
#include "KOBUCredentialStore.h"
#include "KOBUDlgMessage.h"
#include "KOBUError.h"
#include "KOBUModelEnvironment.h"
#include "KOBUModelLogin.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleLogin.h"
#include "KOBUPasswordScrambler.h"
#include "KOBUPersistancyHandler.h"
#include "KOBUPlatform.h"
#include "KOBUUpdater.h"
#include "KOBUViewsLogging.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Sizes of the layout are device-independent pixels.
void setPixelSize(QWidget *w, int size)
{
    QFont f = w->font();
    f.setPixelSize(size);
    w->setFont(f);
}

// Picks the text for a failed login. aServerMessage is used only for refused credentials and
// aAnswerError only for vleUnknown; vleOK falls out of the switch and gives an empty string.
QString resultMessage(TKOBULoginError aResult, const QString &aServerMessage,
                      const QString &aAnswerError)
{
    switch (aResult) {
    case TKOBULoginError::vleUnknown:
        // The advice about the network only fits a login that got no answer.
        if (!aAnswerError.isEmpty())
            return QStringLiteral("Login kann nicht ausgeführt werden!\r\nDie Antwort des "
                                  "KOBU-Servers konnte nicht gelesen werden:\r\n") +
                   aAnswerError;
        return QStringLiteral(
            "Login kann nicht ausgeführt werden!\r\nUnbekannter Fehler. Keine Verbindung?\r\n\r\n"
            "Bitte prüfen Sie Ihre Firewall und Netzwerk-Einstellungen und erlauben Sie eine "
            "ausgehende Verbindung auf TCP-Port 9000.\r\nWenden Sie sich gegebenenfalls an Ihren "
            "IT-Administrator.");
    case TKOBULoginError::vleNoUser:
        return QStringLiteral("Login fehlgeschlagen!\r\nKeine AusschreibungsErfassung für diese "
                              "UserID vorhanden.\r\n\r\n"
                              "Bitte wenden Sie sich an Ihren Landesverband und lassen Ihr Turnier "
                              "für Sie freischalten.");
    case TKOBULoginError::vleBadCredentials:
        return QStringLiteral("Login fehlgeschlagen!\r\nDie Antwort von NeOn zu Ihrer Eingabe "
                              "lautet:\r\n\r\n") +
               aServerMessage;
    case TKOBULoginError::vleOK:
        break;
    }
    return {};
}

} // namespace

// ---- the login thread -----------------------------------------------------------------

TLoginThread::TLoginThread(TKOBUModelPersistancyHandler *aRemote, QString aUser, QString aPassword)
    : fRemote(aRemote)
    , User(std::move(aUser))
    , PAss(std::move(aPassword))
{}

// Runs on the worker thread and touches no widget. The result waits in fFetch until
// LoginThreadTerminated reads it, after the thread has finished.
void TLoginThread::run()
{
    // I/O only; nothing may leave the thread (FetchLoginData catches every error).
    fFetch = TKOBUModuleEnvironment::FetchLoginData(fRemote, User, PAss);
    if (isInterruptionRequested())
        qCInfo(lcLogin) << "Login stopped: the view was closed";
}

// ---- the view -------------------------------------------------------------------------

TKOBUFMXFrameLogin::TKOBUFMXFrameLogin(QWidget *AOwner)
    : TKOBUFMXFrame(AOwner)
{
    PanelHeader->setVisible(false);
    ButtonSave->setVisible(false);
    PanelData->setAutoFillBackground(true);
    PanelData->setStyleSheet(QStringLiteral("#PanelData { background: #077568; }"));

    QWidget *title = CreateKOBUHeading(PanelData);

    // The update band: shown once the check offers a verified, newer version.
    UpdateBand = new QWidget(PanelData);
    UpdateBand->setObjectName(QStringLiteral("UpdateBand"));
    UpdateBand->setVisible(false);
    BtnUpdate = new QPushButton(UpdateBand);
    BtnUpdate->setObjectName(QStringLiteral("BtnUpdate"));
    BtnUpdate->setFlat(true);
    BtnUpdate->setCursor(Qt::PointingHandCursor);
    BtnUpdate->setStyleSheet(QStringLiteral("#BtnUpdate { color: #FF0000; border: none; }"));
    setPixelSize(BtnUpdate, 20);
    BtnUpdate->setText(QStringLiteral("Update"));
    UpdateProgress = new QProgressBar(UpdateBand);
    UpdateProgress->setObjectName(QStringLiteral("UpdateProgress"));
    UpdateProgress->setFixedWidth(450);
    UpdateProgress->setVisible(false);
    BtnUpdateInfo = new QToolButton(UpdateBand);
    BtnUpdateInfo->setObjectName(QStringLiteral("BtnUpdateInfo"));
    BtnUpdateInfo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    BtnUpdateInfo->setIconSize(QSize(32, 32));
    BtnUpdateInfo->setAutoRaise(true);
    BtnUpdateInfo->setToolTip(QStringLiteral("Was ist neu?"));
    BtnUpdateInfo->setVisible(false);
    auto *bandLayout = new QHBoxLayout(UpdateBand);
    bandLayout->addStretch(1);
    bandLayout->addWidget(BtnUpdate);
    bandLayout->addWidget(UpdateProgress);
    bandLayout->addWidget(BtnUpdateInfo);
    bandLayout->addStretch(1);

    // The release notes of the offered version, under the update button.
    UpdatePopup = new QFrame(this, Qt::Popup);
    UpdatePopup->setObjectName(QStringLiteral("UpdatePopup"));
    UpdatePopup->setFixedSize(600, 257);
    UpdateMemo = new QPlainTextEdit(UpdatePopup);
    UpdateMemo->setObjectName(QStringLiteral("UpdateMemo"));
    UpdateMemo->setReadOnly(true);
    auto *popupLayout = new QVBoxLayout(UpdatePopup);
    popupLayout->setContentsMargins(2, 2, 2, 2);
    popupLayout->addWidget(UpdateMemo);

    NewsText = new QLabel(PanelData);
    NewsText->setObjectName(QStringLiteral("NewsText"));
    NewsText->setTextFormat(Qt::PlainText);
    NewsText->setAlignment(Qt::AlignCenter);
    NewsText->setWordWrap(true);
    NewsText->setStyleSheet(QStringLiteral("#NewsText { color: white; }"));
    setPixelSize(NewsText, 16);
    NewsText->setVisible(false);

    UpdateTimer = new QTimer(this);
    UpdateTimer->setObjectName(QStringLiteral("UpdateTimer"));
    UpdateTimer->setSingleShot(true);
    UpdateTimer->setInterval(kAutoUpdateMs);

    auto *centre = new QWidget(PanelData);
    centre->setObjectName(QStringLiteral("LoginPanel"));
    centre->setFixedSize(450, 170);
    centre->setAutoFillBackground(true);
    centre->setStyleSheet(QStringLiteral("#LoginPanel { background: white; border-radius: 8px; }"));

    EditUserID = new TKOBUEdit(centre);
    EditUserID->setObjectName(QStringLiteral("EditUserID"));
    EditUserID->PropertyName = QStringLiteral("User");
    EditUserID->setAlignment(Qt::AlignCenter);
    EditUserID->setPlaceholderText(QStringLiteral(" - NeOn-Kennung hier eingeben -"));
    setPixelSize(EditUserID, 20);
    AddBoundControl(EditUserID);

    EditPWD = new QLineEdit(centre);
    EditPWD->setObjectName(QStringLiteral("EditPWD"));
    EditPWD->setEchoMode(QLineEdit::Password);
    // Black in crash report screenshots, also while the password is shown.
    EditPWD->setProperty("kobuSecret", true);
    EditPWD->setAlignment(Qt::AlignCenter);
    EditPWD->setPlaceholderText(QStringLiteral(" - NeOn-Passwort hier eingeben -"));
    setPixelSize(EditPWD, 16);

    BtnShowPWD = new QToolButton(centre);
    BtnShowPWD->setObjectName(QStringLiteral("BtnShowPWD"));
    BtnShowPWD->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    BtnShowPWD->setToolTip(QStringLiteral("Passwort anzeigen"));
    BtnShowPWD->setVisible(false);

    BtnLogin = new QPushButton(QStringLiteral("Login"), centre);
    BtnLogin->setObjectName(QStringLiteral("BtnLogin"));
    setPixelSize(BtnLogin, 20);

    auto *busy = new QProgressBar(centre);
    busy->setObjectName(QStringLiteral("BusyIndicator"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setVisible(false);
    BusyIndicator = busy;

    auto *pwdRow = new QHBoxLayout;
    pwdRow->addWidget(EditPWD, 1);
    pwdRow->addWidget(BtnShowPWD);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->addWidget(EditUserID);
    centreLayout->addLayout(pwdRow);
    centreLayout->addWidget(BtnLogin);
    centreLayout->addWidget(BusyIndicator);

    auto *layout = new QVBoxLayout(PanelData);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(UpdateBand);
    layout->addSpacing(24);
    layout->addWidget(centre, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    layout->addWidget(NewsText);
    layout->addSpacing(24);

    EditUserID->installEventFilter(this);
    EditPWD->installEventFilter(this);
    connect(BtnLogin, &QPushButton::clicked, this, &TKOBUFMXFrameLogin::StartLogin);
    connect(BtnShowPWD, &QToolButton::clicked, this, [this] {
        EditPWD->setEchoMode(EditPWD->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                        : QLineEdit::Password);
    });
    connect(EditPWD, &QLineEdit::textChanged, this, [this](const QString &aText) {
        // A password from the credential store is never shown; once the field is
        // emptied, what the user types may be.
        if (aText.isEmpty())
            fPasswordFromStore = false;
        BtnShowPWD->setEnabled(!fPasswordFromStore);
        if (fPasswordFromStore)
            EditPWD->setEchoMode(QLineEdit::Password);
    });
    EditPWD->setVisible(true);

    connect(BtnUpdate, &QPushButton::clicked, this, &TKOBUFMXFrameLogin::StartUpdate);
    connect(BtnUpdateInfo, &QToolButton::clicked, this, [this] {
        const QPoint below = BtnUpdate->mapToGlobal(
            QPoint(BtnUpdate->width() / 2 - UpdatePopup->width() / 2, BtnUpdate->height()));
        UpdatePopup->move(below);
        UpdatePopup->show();
    });
    connect(UpdateTimer, &QTimer::timeout, this, &TKOBUFMXFrameLogin::AutoUpdate);
    Updater = new TKOBUUpdater(this);
    connect(Updater, &TKOBUUpdater::Checked, this, &TKOBUFMXFrameLogin::UpdateChecked);
    connect(Updater, &TKOBUUpdater::Progress, this, [this](qint64 aDone, qint64 aTotal) {
        UpdateProgress->setMaximum(int(qMin<qint64>(aTotal, INT_MAX)));
        UpdateProgress->setValue(int(qMin<qint64>(aDone, INT_MAX)));
    });
    connect(Updater, &TKOBUUpdater::Downloaded, this, &TKOBUFMXFrameLogin::UpdateDownloaded);
    connect(Updater, &TKOBUUpdater::Problem, this, &TKOBUFMXFrameLogin::UpdateProblem);
    THvBasicParamSet params;
    params.SetFromCmdLine();
    ApplyCommandLine(params);
    Updater->Check();
}

void TKOBUFMXFrameLogin::ApplyCommandLine(const THvBasicParamSet &aParams)
{
    NoAutoUpdate = aParams.GetValue(QStringLiteral("NoUpdate"))
                       .compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

void TKOBUFMXFrameLogin::UpdateChecked(bool aOffered)
{
    const KOBUUpdate::TDescription &d = Updater->Description();
    NewsText->setText(Updater->Verified() ? d.News : QString());
    NewsText->setVisible(!NewsText->text().isEmpty());
    // The notes of an older version than ours would mislead.
    fReleaseNotes =
        Updater->Verified() && KOBUUpdate::CompareVersions(d.Version, KOBUProgramVersion()) >= 0
            ? d.ReleaseNotes
            : QString();
    DeliverReleaseNotes();
    UpdateBand->setVisible(aOffered);
    BtnUpdate->setVisible(aOffered);
    BtnUpdateInfo->setVisible(aOffered);
    if (!aOffered)
        return;
    BtnUpdate->setText(QStringLiteral("Update auf %1 verfügbar!").arg(d.Version));
    UpdateMemo->setPlainText(d.ReleaseNotes);
    UpdateTimer->start();
}

void TKOBUFMXFrameLogin::AutoUpdate()
{
    UpdateTimer->stop();
    if (NoAutoUpdate)
        return;
    QString text = QStringLiteral("Update für KObU wird jetzt geladen...");
    const QString proxy = KOBUUpdates::Service::Get()->ProxyHost();
    if (!proxy.isEmpty())
        text += QStringLiteral("\r\nProxy-Server gefunden: ") + proxy;
    ShowMsgDlg(text);
    StartUpdate();
}

void TKOBUFMXFrameLogin::StartUpdate()
{
    if (!Updater->Offered() || Updater->Downloading())
        return;
    UpdateTimer->stop();
    BtnUpdate->setVisible(false);
    UpdateProgress->setRange(0, int(qMin<qint64>(Updater->Description().Size, INT_MAX)));
    UpdateProgress->setValue(0);
    UpdateProgress->setVisible(true);
    Updater->Download();
}

void TKOBUFMXFrameLogin::UpdateDownloaded(const QString &aPath)
{
    UpdateProgress->setVisible(false);
#ifdef Q_OS_WIN
    const QString how = QStringLiteral("Soll das Installationsprogramm jetzt gestartet werden?");
#else
    const QString how = QStringLiteral("Soll es jetzt mit der Paketverwaltung geöffnet werden?");
#endif
    const QString text = QStringLiteral("Das Update auf Version %1 wurde geladen und geprüft. Es "
                                        "liegt unter:\r\n%2\r\n\r\n")
                             .arg(Updater->Description().Version, aPath) +
                         how;
    if (ShowMsgDlg(text, true) != 1) {
        // Declined for now: the button offers it again.
        BtnUpdate->setVisible(true);
        return;
    }
    if (!KOBUUpdates::Service::Get()->OpenPackage(aPath))
        ShowMsgDlg(QStringLiteral("Das Update konnte nicht geöffnet werden. Bitte installieren Sie "
                                  "es selbst:\r\n") +
                   aPath);
}

void TKOBUFMXFrameLogin::UpdateProblem(const QString &aText)
{
    // A failed download may be tried again.
    if (UpdateProgress->isVisibleTo(UpdateBand)) {
        UpdateProgress->setVisible(false);
        BtnUpdate->setVisible(true);
    }
    ShowMsgDlg(aText);
}

void TKOBUFMXFrameLogin::DeliverReleaseNotes()
{
    TKOBUModuleLogin *module = LoginModule();
    if (!fLoggedIn || !module)
        return;
    TKOBUModuleEnvironment *env = module->GetEnvironment();
    env->EnvModel()->ModelInfo()->ReleaseNotes = fReleaseNotes;
}

// A login may still be running when the view goes. The thread has no parent, so its deletion is
// settled here: by the view if it ends in time, otherwise by its own finished signal.
TKOBUFMXFrameLogin::~TKOBUFMXFrameLogin()
{
    if (!fThread)
        return;
    // The thread stops within one slice of its exchange with the server.
    TLoginThread *thread = fThread.data();
    // Cut before the wait, so that a thread finishing now no longer calls LoginThreadTerminated on
    // a view being destroyed.
    thread->disconnect(this);
    thread->requestInterruption();
    // The wait blocks the GUI thread for at most kStopWaitMs. Only a true result means run() has
    // ended; deleting a QThread that still runs would abort the program.
    if (thread->wait(kStopWaitMs)) {
        delete thread;
        return;
    }
    qCWarning(lcLogin) << "The login thread did not stop in time; it is left to finish";
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

// Null when the view has no module or one of another class; callers that can run in that state
// have to test it.
TKOBUModuleLogin *TKOBUFMXFrameLogin::LoginModule() const
{
    return qobject_cast<TKOBUModuleLogin *>(Module());
}

// Return in the user edit moves on to the password, and Return in the password edit starts the
// login. These key presses are consumed here, so neither the Caps Lock handling below nor the edit
// itself sees them.
bool TKOBUFMXFrameLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EditUserID && !EditPWD->isHidden())
                EditPWD->setFocus(Qt::TabFocusReason);
            else
                StartLogin();
            return true;
        }
    }
    if (watched == EditPWD) {
        if (event->type() == QEvent::FocusIn) {
            BtnShowPWD->setVisible(true);
            // Only when the user enters the field: the window coming back (after the
            // message itself, say) or a popup closing is no entry.
            if (IsRealFocusChange(static_cast<QFocusEvent *>(event)->reason()))
                WarnOfCapsLock();
        } else if (event->type() == QEvent::KeyPress && !KOBUPlatform::IsCapsLockOn()) {
            // Typing with Caps Lock off arms the warning again, even if the user never leaves the
            // edit in between.
            fCapsLockTold = false;
        }
    }
    return TKOBUFMXFrame::eventFilter(watched, event);
}

void TKOBUFMXFrameLogin::WarnOfCapsLock()
{
    // Once per keyboard state: again only after Caps Lock was seen off.
    if (!KOBUPlatform::IsCapsLockOn()) {
        fCapsLockTold = false;
        return;
    }
    // The flag is set before the message opens, so a focus change caused by the message finds it
    // set and does not open another. Example: entering the edit with Caps Lock on warns; entering
    // it again stays silent until Caps Lock has been seen off.
    if (std::exchange(fCapsLockTold, true))
        return;
    ShowMsgDlg(QStringLiteral("FESTSTELLTASTE eingeschaltet !"));
}

void TKOBUFMXFrameLogin::Model2Frame()
{
    TKOBUFMXFrame::Model2Frame();
    TKOBUModuleLogin *module = LoginModule();
    TKOBUModelLogin *login = module ? module->LoginModel() : nullptr;
    if (!login)
        return;
    // Whether a credential store can be used is asked once, early, so the settings
    // view knows it when it shows.
    KOBUCredentials::Service::Get()->Probe(this);
    // Comes after the base call because it takes the user name from the text of EditUserID, not
    // from the model.
    FillSavedPassword();
    // A scaling of 0 or less counts as not set and leaves the window's display scale alone.
    if (login->Scaling > 0) {
        if (auto *scalable = qobject_cast<IKOBUScalable *>(window()))
            scalable->SetDisplayScale(login->Scaling);
    }
}

// Needs a login module with a model; Model2Frame has checked both. The scrambled password of the
// settings file takes precedence, and the credential store is read only if there is none or it
// cannot be descrambled.
void TKOBUFMXFrameLogin::FillSavedPassword()
{
    TKOBUModelLogin *login = LoginModule()->LoginModel();
    const QString user = EditUserID->text();
    fPasswordSaved = false;
    if (user.isEmpty())
        return;

    // A settings file of an earlier version holds the password scrambled: it moves
    // into the credential store once and leaves the file.
    if (!login->LegacyPWD().isEmpty()) {
        // Descrambled before ClearLegacyPWD, which takes the value out of the model; the save
        // after it then writes the file without the password.
        const QString legacy = DescramblePassword(login->LegacyPWD(), SettingsKey());
        login->ClearLegacyPWD();
        if (TKOBUModelPersistancyHandler *local = LoginModule()->GetPersistancyHandlerLocal())
            local->SaveSettings(login);
        if (!legacy.isEmpty() && !IsScrambleFailure(legacy)) {
            fPasswordSaved = true;
            // Set before setText, whose textChanged handler reads it to mask the text and disable
            // the show button.
            fPasswordFromStore = true;
            EditPWD->setText(legacy);
            KOBUCredentials::Service::Get()->WritePassword(
                user, legacy, this, [this](TKOBUCredentialResult aResult) {
                    // A failed write is told once per view; fUnavailableTold silences later ones.
                    // The password stays in the edit, so the login itself can go on.
                    if (aResult == TKOBUCredentialResult::Ok || fUnavailableTold)
                        return;
                    fUnavailableTold = true;
                    ShowMsgDlg(KOBUCredentials::WriteErrorText(aResult));
                });
            return;
        }
    }

    QPointer<TKOBUFMXFrameLogin> self(this);
    KOBUCredentials::Service::Get()->ReadPassword(
        user, this, [self, user](bool aFound, const QString &aPassword) {
            if (!self || !aFound || aPassword.isEmpty())
                return;
            // Only when the user is still the same and nothing was typed meanwhile.
            if (self->EditUserID->text() != user || !self->EditPWD->text().isEmpty())
                return;
            self->fPasswordSaved = true;
            self->fPasswordFromStore = true;
            self->EditPWD->setText(aPassword);
        });
}

// Returns at once while a login is running. The hidden button alone would not prevent a second
// one, since Return in an edit also leads here.
void TKOBUFMXFrameLogin::StartLogin()
{
    TKOBUModuleLogin *module = LoginModule();
    if (!module || fThread)
        return;
    // Blanks around the user name are dropped, so " anna " logs in as "anna"; the password is
    // passed on exactly as typed.
    const QString user = EditUserID->text().trimmed();
    if (TKOBUModelPersistancyHandler *remote = module->GetPersistancyHandler())
        remote->SetUser(user);
    if (TKOBUModelPersistancyHandler *local = module->GetPersistancyHandlerLocal())
        local->SetUser(user);
    module->GetEnvironment();

    BtnLogin->setEnabled(false);
    BtnLogin->setVisible(false);
    BusyIndicator->setVisible(true);

    // Held for this login, because an answer from the credential store can still change
    // fPasswordSaved while the thread runs.
    fSavePasswordOfLogin = fPasswordSaved;
    // The thread gets its own copies of both texts, as widgets may only be read on the GUI thread.
    fThread = new TLoginThread(module->GetPersistancyHandler(), user, EditPWD->text());
    // Connected before the start so that even a very quick finish is noticed. The view belongs to
    // the GUI thread, so the slot runs there, through its event loop.
    connect(fThread, &QThread::finished, this, &TKOBUFMXFrameLogin::LoginThreadTerminated);
    fThread->start();
    // Lets the busy indicator appear at once. LoginThreadTerminated may already run inside this
    // call and reset fThread, so no code relying on the thread may follow.
    QCoreApplication::processEvents();
}

// Success shows no message but pushes the environment module as the new scope, provided the
// controller has a handler for it. Other results are explained with the texts ApplyLoginData left
// in the environment, or with empty ones if there is no module.
void TKOBUFMXFrameLogin::ReportLoginResult(TKOBULoginError aResult)
{
    TKOBUModuleLogin *module = LoginModule();
    if (aResult == TKOBULoginError::vleOK) {
        if (module && Controller() && Controller()->DoDisplayChangePushScope())
            Controller()->DoDisplayChangePushScope()({module->GetEnvironment(), 0, false});
        return;
    }
    TKOBUModuleEnvironment *env = module ? module->GetEnvironment() : nullptr;
    ShowMsgDlg(
        resultMessage(aResult, env ? env->msg : QString(), env ? env->AnswerError : QString()));
}

QString TKOBUFMXFrameLogin::CompleteLogin(const TKOBULoginFetch &aFetch)
{
    TKOBUModuleLogin *module = LoginModule();
    TKOBUModuleEnvironment *env = module->GetEnvironment();
    TKOBUModelLogin *login = module->LoginModel();
    const bool hadScaling = login->Scaling > 0;

    login->SetStatus(TKOBUModelStatus::vmsNew);
    login->User = aFetch.User;
    TKOBUModelSettings *settings = env->EnvModel()->ModelSettings();
    if (login->DoNotShowClosedProjects)
        settings->DoNotShowClosedProjects = true;
    // The password goes to the credential store, never into the settings file; the
    // settings say it is saved only once the store has it.
    const auto store = KOBUCredentials::Service::Get();
    if (fSavePasswordOfLogin && store->Available()) {
        QPointer<TKOBUModelSettings> target(settings);
        store->WritePassword(aFetch.User, aFetch.Password, this,
                             [target](TKOBUCredentialResult aResult) {
                                 if (aResult != TKOBUCredentialResult::Ok) {
                                     ShowMsgDlg(KOBUCredentials::WriteErrorText(aResult));
                                     return;
                                 }
                                 if (target)
                                     target->PasswordSaved = true;
                             });
    }
    login->ClearLegacyPWD();
    settings->SaveSettings = hadScaling;
    QString error;
    try {
        if (TKOBUModelPersistancyHandler *local = module->GetPersistancyHandlerLocal())
            local->SaveSettings(login);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    fLoggedIn = true;
    DeliverReleaseNotes();
    return error;
}

void TKOBUFMXFrameLogin::LoginThreadTerminated()
{
    TLoginThread *thread = fThread.data();
    // Cleared first: from here on the view no longer owns a running login, and the destructor has
    // nothing to wait for.
    fThread = nullptr;
    TKOBULoginError result = TKOBULoginError::vleUnknown;
    QString settingsError;
    if (thread) {
        // Copied out of the thread object before it is handed over for deletion.
        const TKOBULoginFetch fetch = thread->Fetch();
        thread->deleteLater();
        if (TKOBUModuleLogin *module = LoginModule()) {
            // The worker only fetched; the models are changed here, on the GUI thread. Without a
            // login module the result stays vleUnknown and is reported as such.
            result = module->GetEnvironment()->ApplyLoginData(fetch);
            if (result == TKOBULoginError::vleOK)
                settingsError = CompleteLogin(fetch);
        }
    }
    // The login result comes first and the settings error second, as the latter can only arise
    // after a successful login.
    ReportLoginResult(result);
    if (!settingsError.isEmpty())
        ShowMsgDlg(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden:\r\n") +
                   settingsError);
    // Undone for success and failure alike, so the page can take another login when it is shown
    // again.
    BusyIndicator->setVisible(false);
    BtnLogin->setVisible(true);
    BtnLogin->setEnabled(true);
}
