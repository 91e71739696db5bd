// kobu-publish: the announcement of a show without a window, through the same builder and
// PDF writer as the publication dialog.
//
//   kobu-publish --show SHOW.json --settings TSET.json [--catalog CAT.json]
//                [--html OUT.html] [--pdf OUT.pdf]
//   kobu-publish --host H --port P --user LOGIN --project ID [--html OUT.html] [--pdf OUT.pdf]
//       (the password is read from the first line of standard input)
//   kobu-publish --form-from-source SRC.html --out FORM.html
//   kobu-publish --check (--show ... [--prices PRICES.json] | --host ...)
//
// Prints "Seiten: N" after a PDF. Exit codes: 0 done, 2 input error, 3 output error; the
// reason goes to standard error in German. --check prints the show check's findings instead,
// one "Bereich; Schwere; Text" a line, and exits 0 without findings, 1 with findings.

#include "HvkJSONObjects.h"
#include "HvkUtilHTMLForms.h"
#include "KOBUError.h"
#include "KOBUModelProjectVersions.h"
#include "KOBUModelProjects.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUModuleEnvironment.h"
#include "KOBUModuleLogin.h"
#include "KOBUModuleMessages.h"
#include "KOBUModuleProject.h"
#include "KOBUModuleVersions.h"
#include "KOBUPersistancySyncServer.h"
#include "KOBUPersistancyWindows.h"
#include "KOBUPublication.h"
#include "KOBUShowCheck.h"
#include "KOBUSyncClientController.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

constexpr int kFindings = 1;
constexpr int kInputError = 2;
constexpr int kOutputError = 3;
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;

// An error that ends the program with its exit code.
struct TExit
{
    int Code;
    QString Text;
};

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

const QString kUsage = QStringLiteral(
    "Aufruf:\n"
    "  kobu-publish --show SHOW.json --settings TSET.json [--catalog CAT.json]\n"
    "               [--html AUS.html] [--pdf AUS.pdf]\n"
    "  kobu-publish --host HOST --port PORT --user LOGIN --project ID\n"
    "               [--html AUS.html] [--pdf AUS.pdf]   (Passwort über die Standardeingabe)\n"
    "  kobu-publish --form-from-source QUELLE.html --out FORMULAR.html\n"
    "  kobu-publish --check (--show ... [--catalog CAT.json] [--prices PREISE.json]\n"
    "               | --host ...)   (Prüfbericht statt Ausschreibung)\n");

// The options with their values; an unknown option, one without a value or one given
// twice is an input error.
QHash<QString, QString> parseOptions(const QStringList &aArguments)
{
    static const QStringList known = {
        QStringLiteral("--show"),    QStringLiteral("--settings"),
        QStringLiteral("--catalog"), QStringLiteral("--html"),
        QStringLiteral("--pdf"),     QStringLiteral("--host"),
        QStringLiteral("--port"),    QStringLiteral("--user"),
        QStringLiteral("--project"), QStringLiteral("--form-from-source"),
        QStringLiteral("--out"),     QStringLiteral("--prices")};
    // Switches without a value.
    static const QStringList switches = {QStringLiteral("--check")};
    QHash<QString, QString> options;
    for (qsizetype i = 1; i < aArguments.size(); ++i) {
        const QString &name = aArguments.at(i);
        if (switches.contains(name)) {
            options.insert(name, QString());
            continue;
        }
        if (!known.contains(name))
            throw TExit{kInputError, QStringLiteral("Unbekannte Angabe: ") + name};
        if (i + 1 >= aArguments.size())
            throw TExit{kInputError,
                        QStringLiteral("Zu ") + name + QStringLiteral(" fehlt der Wert.")};
        if (options.contains(name))
            throw TExit{kInputError, name + QStringLiteral(" ist doppelt angegeben.")};
        options.insert(name, aArguments.at(++i));
    }
    return options;
}

QByteArray readInput(const QString &aPath)
{
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        throw TExit{kInputError, QStringLiteral("Die Datei ") + aPath +
                                     QStringLiteral(" kann nicht gelesen werden: ") +
                                     file.errorString()};
    if (file.size() > kMaxInputBytes)
        throw TExit{kInputError,
                    QStringLiteral("Die Datei ") + aPath + QStringLiteral(" ist zu groß.")};
    return file.readAll();
}

QJsonObject readModel(const QString &aPath)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readInput(aPath), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw TExit{kInputError,
                    QStringLiteral("Die Datei ") + aPath +
                        QStringLiteral(" enthält kein JSON-Modell: ") +
                        (error.error != QJsonParseError::NoError ? error.errorString()
                                                                 : QStringLiteral("kein Objekt"))};
    return doc.object();
}

// Reads a model text into aModel; a model that does not read is an input error.
void loadModel(TKOBUModelBase *aModel, const QString &aPath)
{
    const QJsonObject json = readModel(aPath);
    try {
        aModel->SetAsJSON(json);
    } catch (const std::exception &e) {
        throw TExit{kInputError, QStringLiteral("Die Datei ") + aPath +
                                     QStringLiteral(" kann nicht gelesen werden: ") + errorText(e)};
    }
}

// The findings of the show check, one line each on standard output.
int check(THvkKobuTournamentData *aShow)
{
    const QList<TKOBUShowFinding> findings = CheckShow(*aShow);
    QTextStream out(stdout);
    for (const TKOBUShowFinding &finding : findings)
        out << finding.AsLine() << Qt::endl;
    return findings.isEmpty() ? 0 : kFindings;
}

// The announcement of aShow into the files asked for; "Seiten: N" after a PDF. With
// --check the show is checked instead.
int publish(THvkKobuTournamentData *aShow, const QHash<QString, QString> &aOptions)
{
    if (aOptions.contains(QStringLiteral("--check")))
        return check(aShow);
    const TKOBUPublication publication = BuildPublicationHTML(aShow);
    if (!publication.Ok())
        throw TExit{kInputError, publication.Error};
    try {
        if (aOptions.contains(QStringLiteral("--html")))
            WriteTextFile(publication.HTML, aOptions.value(QStringLiteral("--html")));
        if (aOptions.contains(QStringLiteral("--pdf"))) {
            const int pages =
                WritePDFFile(publication.HTML, aOptions.value(QStringLiteral("--pdf")),
                             QStringLiteral("Ausschreibung ") + aShow->VANummer);
            QTextStream(stdout) << QStringLiteral("Seiten: ") << pages << Qt::endl;
        }
    } catch (const std::exception &e) {
        throw TExit{kOutputError, errorText(e)};
    }
    return 0;
}

int publishFiles(const QHash<QString, QString> &aOptions)
{
    if (!aOptions.contains(QStringLiteral("--settings")))
        throw TExit{kInputError, QStringLiteral("Zu --show fehlt --settings.")};
    TKOBUModelProjectVersion version;
    THvkKobuTournamentData *show = version.Tournament();
    loadModel(show, aOptions.value(QStringLiteral("--show")));
    loadModel(show->Settings(), aOptions.value(QStringLiteral("--settings")));
    if (aOptions.contains(QStringLiteral("--catalog")))
        loadModel(version.Catalog(), aOptions.value(QStringLiteral("--catalog")));
    // The catalogue's price table, a value object as the server keeps it.
    TKOBUModelValueObject prices;
    if (aOptions.contains(QStringLiteral("--prices"))) {
        loadModel(&prices, aOptions.value(QStringLiteral("--prices")));
        version.Catalog()->PriceTable().FillFrom(&prices);
    }
    return publish(show, aOptions);
}

int publishFromServer(const QHash<QString, QString> &aOptions)
{
    for (const char *required : {"--port", "--user", "--project"}) {
        if (!aOptions.contains(QLatin1String(required)))
            throw TExit{kInputError, QStringLiteral("Zu --host fehlt ") + QLatin1String(required) +
                                         QStringLiteral(".")};
    }
    bool ok = false;
    const qint64 id = aOptions.value(QStringLiteral("--project")).toLongLong(&ok);
    if (!ok)
        throw TExit{kInputError,
                    QStringLiteral("--project erwartet die Nummer der Veranstaltung.")};
    // The password only from standard input: never on the command line or in any output.
    QTextStream in(stdin);
    const QString password = in.readLine();

    // The program's own modules, carrying the two persistence handlers as the main
    // window's root does; the local copy lives in KOBU_APPDATA.
    TKOBUModuleLogin root;
    auto sync = std::make_unique<TKOBUPersistancyHandlerSync>(QString());
    sync->SyncClientController()->SetArguments(
        QStringList{QStringLiteral("/host=") + aOptions.value(QStringLiteral("--host")),
                    QStringLiteral("/port=") + aOptions.value(QStringLiteral("--port"))});
    root.SetPersistancyHandler(std::move(sync));
    root.SetPersistancyHandlerLocal(
        std::make_unique<TKOBUModelPersistancyHandlerwindows>(QString()));
    root.CreateSubModules();
    TKOBUModuleEnvironment *env = root.GetEnvironment();
    const QString user = aOptions.value(QStringLiteral("--user"));
    if (env->LoadDataFromHandler(user, password) != TKOBULoginError::vleOK)
        throw TExit{kInputError,
                    QStringLiteral("Anmeldung fehlgeschlagen") +
                        (env->msg.isEmpty() ? QString() : QStringLiteral(": ") + env->msg) +
                        (env->AnswerError.isEmpty()
                             ? QString()
                             : QStringLiteral(" (") + env->AnswerError + QStringLiteral(")"))};
    env->CreateSubModules();
    TKOBUModuleProjects *projects = env->Projects();
    projects->CreateSubModules();
    TKOBUModuleProject *project = nullptr;
    for (int i = 0; i < projects->List().Count(); ++i) {
        TKOBUModuleProject *p = projects->List().Items(i);
        if (p->HeaderModel() && p->HeaderModel()->ID == id)
            project = p;
    }
    if (!project)
        throw TExit{kInputError, QStringLiteral("Die Veranstaltung ") + QString::number(id) +
                                     QStringLiteral(" gehört nicht zu ") + user +
                                     QStringLiteral(".")};
    TKOBUModuleTournamentVersion *opened = project->ActiveTournamentModule(false);
    if (!opened || !opened->Tournament())
        throw TExit{kInputError, QStringLiteral("Die Veranstaltung ") + QString::number(id) +
                                     QStringLiteral(" konnte nicht geöffnet werden.")};
    return publish(opened->Tournament(), aOptions);
}

int formFromSource(const QHash<QString, QString> &aOptions)
{
    if (!aOptions.contains(QStringLiteral("--out")))
        throw TExit{kInputError, QStringLiteral("Zu --form-from-source fehlt --out.")};
    const QString source =
        QString::fromUtf8(readInput(aOptions.value(QStringLiteral("--form-from-source"))));
    TMergableHTML form(&HTMLInformationFactory());
    try {
        form.HTML = form.TokenDic.ConvertFromOld(source);
    } catch (const std::exception &e) {
        throw TExit{kInputError,
                    QStringLiteral("Die Quelle kann nicht umgesetzt werden: ") + errorText(e)};
    }
    try {
        form.Save(aOptions.value(QStringLiteral("--out")));
    } catch (const std::exception &e) {
        throw TExit{kOutputError, errorText(e)};
    }
    return 0;
}

int run(const QStringList &aArguments)
{
    const QHash<QString, QString> options = parseOptions(aArguments);
    const int modes = int(options.contains(QStringLiteral("--show"))) +
                      int(options.contains(QStringLiteral("--host"))) +
                      int(options.contains(QStringLiteral("--form-from-source")));
    if (modes != 1)
        throw TExit{kInputError, kUsage};
    if (options.contains(QStringLiteral("--form-from-source"))) {
        if (options.contains(QStringLiteral("--check")))
            throw TExit{kInputError, kUsage};
        return formFromSource(options);
    }
    if (!options.contains(QStringLiteral("--check")) &&
        !options.contains(QStringLiteral("--html")) && !options.contains(QStringLiteral("--pdf")))
        throw TExit{kInputError, QStringLiteral("Bitte --html oder --pdf angeben.")};
    return options.contains(QStringLiteral("--show")) ? publishFiles(options)
                                                      : publishFromServer(options);
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a window: offscreen unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterContactModels();
    // The modules' messages (a failed load, a missing catalogue) go to standard error;
    // a question is answered "Abbrechen".
    KOBUModuleMessages::Service::Set(KOBUModuleMessages::Route(
        {[](const QString &aText, bool, const QString &aCaption, bool) {
             err() << (aCaption.isEmpty() ? QString() : aCaption + QStringLiteral(": "))
                   << QString(aText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                   << Qt::endl;
             return 2;
         },
         [](const QString &aText, const QString &aCaption) {
             err() << (aCaption.isEmpty() ? QString() : aCaption + QStringLiteral(": "))
                   << QString(aText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                   << Qt::endl;
         }}));
    try {
        return run(app.arguments());
    } catch (const TExit &e) {
        err() << QString(e.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
        return e.Code;
    } catch (const std::exception &e) {
        err() << errorText(e) << Qt::endl;
        return kInputError;
    }
}
