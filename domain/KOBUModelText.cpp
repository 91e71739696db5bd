#include "KOBUModelText.h"

#include "KOBUError.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// Longest stretch before a removed tag that a new "<font" joined across the gap can
// start in: the length of "<font" minus one.
constexpr qsizetype kFontTagReach = 4;

// The most font start tags one call removes.
constexpr int kMaxFontTags = 1000;

} // namespace

void TKOBUModelText::SetmyText(const QString &aValue)
{
    fText = StripFontElements(StripHTMLHeader(aValue));
}

QString TKOBUModelText::StripHTMLHeader(const QString &s)
{
    const qsizetype body = s.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    if (body < 0)
        return s;
    const qsizetype tagEnd = s.indexOf(u'>', body);
    if (tagEnd < 0)
        return s; // a cut-off start tag: nothing is dropped
    QString out = s.mid(tagEnd + 1);
    out.remove(QStringLiteral("</body>"), Qt::CaseInsensitive);
    const qsizetype html = out.indexOf(QStringLiteral("</html>"), 0, Qt::CaseInsensitive);
    if (html >= 0)
        out.truncate(html);
    return out;
}

QString TKOBUModelText::StripFontElements(const QString &s)
{
    QString out = s;
    qsizetype from = 0;
    for (int i = 0; i < kMaxFontTags; ++i) {
        const qsizetype start = out.indexOf(QStringLiteral("<font"), from, Qt::CaseInsensitive);
        if (start < 0)
            break;
        const qsizetype tagEnd = out.indexOf(u'>', start);
        if (tagEnd < 0)
            break; // a cut-off start tag stays
        out.remove(start, tagEnd - start + 1);
        // Everything before the gap was searched already, except where the joined text
        // may form a new "<font".
        from = std::max<qsizetype>(0, start - kFontTagReach);
    }
    out.remove(QStringLiteral("</font>"), Qt::CaseInsensitive);
    return out;
}

TKOBUTextBlocks::TKOBUTextBlocks(TKOBUModelBase *aMasterModel)
    : TKOBUModelBase(aMasterModel)
    , fBlockList(std::make_unique<TKOBUTextBlockList>(this))
    , fGroups(std::make_unique<TKOBUTextBlockGroupList>(this))
{}

TKOBUTextBlocks::~TKOBUTextBlocks() = default;

QObject *TKOBUTextBlocks::GroupsObject() const
{
    return fGroups.get();
}

void TKOBUTextBlocks::SetAsJSON(const QJsonValue &Value)
{
    const QJsonObject obj = Value.toObject();
    if (!Value.isObject() || obj.isEmpty())
        throw EKOBUError(QStringLiteral("Keine Daten für TextBlocks vorhanden!"));
    for (const QString &key : {QStringLiteral("tbs"), QStringLiteral("tbg")}) {
        if (!obj.value(key).isArray())
            throw EKOBUError(QStringLiteral("TextBlocks ohne Liste \"%1\"").arg(key));
    }

    // Built aside and swapped in last, so a failing read leaves the group as it was.
    auto blocks = std::make_unique<TKOBUTextBlockList>(this);
    blocks->SetAsJSON(obj.value(QStringLiteral("tbs")));
    auto groups = std::make_unique<TKOBUTextBlockGroupList>(this);
    groups->SetAsJSON(obj.value(QStringLiteral("tbg")));
    // Type code, name and path; the generic reader leaves both lists alone.
    TKOBUModelBase::SetAsJSON(Value);

    // The cache points into the lists that are about to be freed.
    fByPath.clear();
    fBlockList = std::move(blocks);
    fGroups = std::move(groups);
}

void TKOBUTextBlocks::AddBlock(std::unique_ptr<TKOBUTextBlock> aBlock)
{
    fByPath.clear();
    fBlockList->AddItem(std::move(aBlock));
}

void TKOBUTextBlocks::AddGroup(std::unique_ptr<TKOBUTextBlocks> aGroup)
{
    fByPath.clear();
    fGroups->AddItem(std::move(aGroup));
}

const QList<TKOBUModelBase *> &TKOBUTextBlocks::ByPath(const QString &aPath)
{
    const auto cached = fByPath.find(aPath);
    if (cached != fByPath.end())
        return cached->second;
    QList<TKOBUModelBase *> list;
    for (int i = 0; i < fBlockList->Count(); ++i) {
        if (fBlockList->Item(i)->Path == aPath)
            list.append(fBlockList->Item(i));
    }
    for (int i = 0; i < fGroups->Count(); ++i) {
        if (fGroups->Item(i)->Path == aPath)
            list.append(fGroups->Item(i));
    }
    return fByPath.emplace(aPath, std::move(list)).first->second;
}

TKOBUModelTextBlockAdmin::~TKOBUModelTextBlockAdmin() = default;

void TKOBUModelTextBlockAdmin::SetAsJSON(const QJsonValue &Value)
{
    if (Value.isUndefined() || (Value.isObject() && Value.toObject().isEmpty()))
        throw EKOBUError(QStringLiteral("Keine Daten für ValueObject vorhanden!"));

    // Built aside and swapped in last, so a failing read keeps the former groups.
    std::vector<std::unique_ptr<TKOBUTextBlocks>> groups;
    const QJsonArray elements = Value.toArray();
    for (const QJsonValue &element : elements) {
        auto group = std::make_unique<TKOBUTextBlocks>(this);
        group->SetAsJSON(element.toObject().value(QStringLiteral("tbs")));
        const bool duplicate = std::any_of(groups.begin(), groups.end(),
                                           [&](const auto &g) { return g->Path == group->Path; });
        if (duplicate)
            throw EKOBUError(QStringLiteral("Duplicates not allowed: ") + group->Path);
        groups.push_back(std::move(group));
    }
    fGroups = std::move(groups);
}

TKOBUTextBlocks *TKOBUModelTextBlockAdmin::Group(const QString &aPath) const
{
    for (const auto &group : fGroups) {
        if (group->Path == aPath)
            return group.get();
    }
    return nullptr;
}

QStringList TKOBUModelTextBlockAdmin::Paths() const
{
    QStringList paths;
    for (const auto &group : fGroups)
        paths.append(group->Path);
    return paths;
}
