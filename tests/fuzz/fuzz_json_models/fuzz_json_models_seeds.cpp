// Replays the JSON models' fuzz corpus without libFuzzer (any compiler); with
// --write-seeds <dir> it writes seeds taken from the demo data: one model of each
// class, the first byte naming the class as the entry point counts them.
#include "KOBUFuzzReplay.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The name is taken relative to the demo folder. A file that cannot be opened ends the program
// through qFatal; text that does not parse as a JSON object comes back as an empty object.
QJsonObject demoFile(const char *aName)
{
    // KOBU_DEMO_DIR must be a string literal, because it is joined with the slash at compile time.
    QFile file(QStringLiteral(KOBU_DEMO_DIR "/") + QLatin1String(aName));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the demo file %s", aName);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Reads aFile[aSection][aIndex][aKey]. Qt answers a missing key or an index past the end with an
// undefined value, so a wrong path ends in an empty object and not in an error.
QJsonObject entry(const QJsonObject &aFile, const char *aSection, int aIndex, const char *aKey)
{
    return aFile.value(QLatin1String(aSection))
        .toArray()
        .at(aIndex)
        .toObject()
        .value(QLatin1String(aKey))
        .toObject();
}

// aModel is the raw byte value and not a digit: model 4 puts the byte 0x04 before the JSON, and
// the entry point takes it modulo its number of classes.
QPair<QString, QByteArray> seed(const char *aName, char aModel, const QByteArray &aJson)
{
    return {QLatin1String(aName), aModel + aJson};
}

QByteArray compact(const QJsonObject &aObject)
{
    return QJsonDocument(aObject).toJson(QJsonDocument::Compact);
}

QList<QPair<QString, QByteArray>> seeds()
{
    const QJsonObject shows = demoFile("shows.json");
    const QJsonObject reference = demoFile("reference.json");
    QJsonObject catalogue = entry(demoFile("catalogues.json"), "catalogues", 0, "model");
    // One definition shows the catalogue's reader all it does.
    catalogue.insert(QStringLiteral("defs"),
                     QJsonArray{catalogue.value(QStringLiteral("defs")).toArray().at(2)});
    // Serves twice: whole as the settings seed, and as the source of the text blocks, whose first
    // group supplies the seed for model 5.
    const QJsonObject settings = entry(reference, "settings", 0, "model");
    const QJsonArray textGroups = settings.value(QStringLiteral("textbs")).toArray();
    // The numbers 0 to 6 follow the order of kModels in the entry point. A class inserted there in
    // the middle shifts the later ones, and the seeds as well as a stored corpus would then reach
    // other readers.
    return {
        seed("show", 0, compact(entry(shows, "prepared", 1, "show"))),
        seed("environment", 1,
             "{\"projects\":[{\"MTyp\":\"HEAD\",\"name\":\"A\",\"id\":\"4711\",\"state\":\"1\","
             "\"lv\":\"3\",\"data\":{\"MTyp\":\"TREG\",\"text\":\"x\",\"blankTemplate\":"
             "\"True\",\"templatesT\":[\"T1\"],\"templatesTP\":[]}}],\"settings\":{\"MTyp\":"
             "\"BASE\",\"name\":\"Anna M\\u00fcller\",\"last\":\"2019-05-04T13:07:00.000Z\","
             "\"savepwd\":\"False\",\"setset\":\"True\",\"noClosed\":\"True\"}}"),
        seed("catalogue", 2, compact(catalogue)),
        seed("settings", 3, compact(settings)),
        seed("valueobject", 4, compact(entry(reference, "valueObjects", 2, "model"))),
        seed("textblocks", 5,
             compact(textGroups.at(0).toObject().value(QStringLiteral("tbs")).toObject())),
        seed("competition", 6, compact(entry(shows, "templates", 1, "model"))),
    };
}

} // namespace

int main(int argc, char *argv[])
{
    return KOBUFuzzReplayMain(argc, argv, seeds);
}
