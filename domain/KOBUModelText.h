#pragma once

#include "KOBUModelLists.h"
#include "KOBUModelsBase.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <vector>

// One free HTML text of the announcement. The editor hands in whole documents with font
// tags; the setter keeps only the body's content without font tags.
class TKOBUModelText : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString myText READ myText WRITE SetmyText)
    KOBU_HTML_PROPERTY("myText")
    KOBU_JSON_PROPERTIES(TKOBUModelText, TKOBUModelBase, {"myText", "myText"})

public:
    using TKOBUModelBase::TKOBUModelBase;

    QString myText() const { return fText; }
    // Stores StripFontElements(StripHTMLHeader(aValue)).
    void SetmyText(const QString &aValue);

    // With a complete "<body ...>" start tag (any case): drops everything up to and
    // including it, removes every "</body>" and cuts the text at the first "</html>".
    // Any other text, also one whose body start tag has no ">", comes back unchanged.
    static QString StripHTMLHeader(const QString &s);
    // Removes up to 1000 font start tags ("<font" up to its ">", any case) and then every
    // "</font>"; the tags' contents stay. A "<font" without ">" ends the removal of start
    // tags: it and what follows it stay.
    static QString StripFontElements(const QString &s);

private:
    QString fText;
};

// A ready-made paragraph offered for one property path.
class TKOBUTextBlock : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Path MEMBER Path)
    Q_PROPERTY(QString Text MEMBER Text)
    KOBU_JSON_PROPERTIES(TKOBUTextBlock, TKOBUModelBase, {"Name", "name"}, {"Path", "path"},
                         {"Text", "text"})
    KOBU_MODEL_TYP("TEXT")

public:
    using TKOBUModelBase::TKOBUModelBase;

    QString Name;
    QString Path;
    QString Text;
};

class TKOBUTextBlocks;

using TKOBUTextBlockList = TKOBUMasteredModelList<TKOBUTextBlock>;
using TKOBUTextBlockGroupList = TKOBUMasteredModelList<TKOBUTextBlocks>;

// A group of text blocks and subgroups. It owns both; they name it as their master.
class TKOBUTextBlocks : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Path MEMBER Path)
    // Written by the generic writer; read only by this class's own reader.
    Q_PROPERTY(QObject *BlockList READ BlockListObject)
    Q_PROPERTY(QObject *Groups READ GroupsObject)
    KOBU_JSON_PROPERTIES(TKOBUTextBlocks, TKOBUModelBase, {"Name", "name"}, {"Path", "path"},
                         {"BlockList", "tbs"}, {"Groups", "tbg"})
    KOBU_MODEL_TYP("TEXTE")

public:
    explicit TKOBUTextBlocks(TKOBUModelBase *aMasterModel = nullptr);
    ~TKOBUTextBlocks() override;

    // Reads name and path and rebuilds blocks ("tbs") and subgroups ("tbg", recursively).
    // No value, a value that is no object or {} raises "Keine Daten für TextBlocks
    // vorhanden!"; a missing or non-array "tbs" or "tbg" raises an error too. On an error
    // the group keeps its former content.
    void SetAsJSON(const QJsonValue &Value) override;

    const TKOBUTextBlockList &BlockList() const { return *fBlockList; }
    const TKOBUTextBlockGroupList &Groups() const { return *fGroups; }
    // Appends a block or a subgroup (the group takes it over).
    void AddBlock(std::unique_ptr<TKOBUTextBlock> aBlock);
    void AddGroup(std::unique_ptr<TKOBUTextBlocks> aGroup);

    // The blocks whose Path is aPath, in order, then the subgroups whose Path is aPath.
    // Computed once per path and kept until the content changes; the list belongs to
    // the group, so callers copy what they keep.
    const QList<TKOBUModelBase *> &ByPath(const QString &aPath);

    QString Name;
    QString Path;

private:
    QObject *BlockListObject() const { return fBlockList.get(); }
    QObject *GroupsObject() const;

    std::unique_ptr<TKOBUTextBlockList> fBlockList;
    std::unique_ptr<TKOBUTextBlockGroupList> fGroups;
    // Node-based: a returned list stays where it is while other paths are added.
    std::map<QString, QList<TKOBUModelBase *>> fByPath;
};

// The text-block groups delivered with the tournament settings, by their Path. The
// administration owns the groups and is their master.
class TKOBUModelTextBlockAdmin : public TKOBUModelBase
{
    Q_OBJECT

public:
    using TKOBUModelBase::TKOBUModelBase;
    ~TKOBUModelTextBlockAdmin() override;

    // No value or {} raises "Keine Daten für ValueObject vorhanden!". Else the groups are
    // replaced: for an array, one group per element, read from the element's "tbs"; for
    // any other value none. Two groups with one path raise an error. On an error the
    // administration keeps its former groups.
    void SetAsJSON(const QJsonValue &Value) override;

    // The group stored under aPath, or none.
    TKOBUTextBlocks *Group(const QString &aPath) const;
    int Count() const { return int(fGroups.size()); }
    // The paths in the order the groups were read.
    QStringList Paths() const;

private:
    std::vector<std::unique_ptr<TKOBUTextBlocks>> fGroups;
};
