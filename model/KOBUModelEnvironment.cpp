/*
 * Turns the server's answer about a user into models and writes them back in the same two-part
 * form. SetAsJSON either records an error text or fills the project list and the settings, both
 * held by sub-models that the constructor creates with this model as master. ReadReport then joins
 * the ErrorState texts of all of them.
 */
#include "KOBUModelEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

TKOBUModelEnvironment::TKOBUModelEnvironment(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
    , fModelProjects(std::make_unique<TKOBUModelProjects>(this))
    , fModelSettings(std::make_unique<TKOBUModelSettings>(this))
    , fModelInfo(std::make_unique<TKOBUModelInfo>(this))
{}

TKOBUModelEnvironment::~TKOBUModelEnvironment() = default;

QString TKOBUModelEnvironment::GetKey() const
{
    return QStringLiteral("EM");
}

TJSONWritten TKOBUModelEnvironment::WriteJSON(TJSONTextWriter &aWriter) const
{
    aWriter.BeginObject();
    aWriter.Key(QStringLiteral("projects"));
    fModelProjects->ProjectList().WriteJSON(aWriter);
    aWriter.Key(QStringLiteral("settings"));
    fModelSettings->WriteJSON(aWriter);
    aWriter.EndObject();
    return TJSONWritten::Object;
}

void TKOBUModelEnvironment::SetAsJSON(const QJsonValue &Value)
{
    // {"error":5} ends the read here, while {"error":null} or an error that is an object goes on
    // to the normal read.
    if (Value.isObject()) {
        const QJsonValue error = Value.toObject().value(QStringLiteral("error"));
        // Only a value with a text form counts as the server's error text.
        if (error.isString() || error.isDouble() || error.isBool()) {
            LoadError = JSONValueText(error);
            return;
        }
    }
    const QJsonArray projects = JSONArrayAt(Value, QStringLiteral("projects"));
    const QJsonObject settings = JSONObjectAt(Value, QStringLiteral("settings"));

    // The headers are read aside and appended only when the whole answer has been read.
    std::vector<std::unique_ptr<TKOBUModelProjectHeader>> headers;
    headers.reserve(size_t(projects.size()));
    for (const QJsonValue &element : projects) {
        auto header = std::make_unique<TKOBUModelProjectHeader>(fModelProjects.get());
        header->SetAsJSON(JSONAsObject(element));
        headers.push_back(std::move(header));
    }
    // If this throws, the vector frees the headers and their destructors take them off the
    // projects model again.
    fModelSettings->SetAsJSON(settings);
    for (auto &header : headers)
        fModelProjects->ProjectList().AddItem(std::move(header));
}

QString TKOBUModelEnvironment::ReadReport() const
{
    QString report = ErrorState + fModelSettings->ErrorState;
    const auto &headers = fModelProjects->ProjectList();
    // ProjectData() creates registration data that is missing, so it needs no null check, but such
    // a header owns an empty project afterwards.
    for (int i = 0; i < headers.Count(); ++i)
        report += headers.Item(i)->ErrorState + headers.Item(i)->ProjectData()->ErrorState;
    return report;
}
