#pragma once

#include "HvkBasicInformationSources.h"

#include <QMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The information factory with its definitions and the information instance: one
// concrete token with its parameters, output format and redirection.

enum TUniversalType : std::uint8_t; // HvkAdvUniversalValue.h
// --- Factory and instances ---------------------------------------------------------------------

class TBasicInformationDef;
class TBasicInformationFactory;
class TInformationParamList;
struct TTokenRec;

// Formats a result value into text. The base ("Null") gives the value's string form and
// ignores the format.
class TBasicInformationFormatter
{
public:
    virtual ~TBasicInformationFormatter() = default;
    virtual QString FormatAsString(const IBasicUniversalValueRef &AValue, const QString &AFormat);
    virtual QString GetName() const { return QStringLiteral("Null"); }
};

// User parameters by name.
using TEvaluationParamSet = QMap<QString, IBasicUniversalValueRef>;

// A stack of user parameter sets (used on the GUI thread only).
class TEvaluationParamStack
{
public:
    void Push() { fSets.emplace_back(); }
    // Pops one set when there is one.
    void Pop();
    int Count() const { return int(fSets.size()); }
    // The top set; null when the stack is empty.
    TEvaluationParamSet *Top() { return fSets.empty() ? nullptr : &fSets.back(); }

private:
    std::vector<TEvaluationParamSet> fSets;
};

// A node of the token tree: a definition with its child nodes, sorted by local name.
class TTokenNode
{
public:
    TTokenNode(TTokenNode *AParent, TBasicInformationDef *ARec)
        : FParent(AParent)
        , FRec(ARec)
    {}

    TTokenNode *Parent() const { return FParent; }
    TBasicInformationDef *TokenRec() const { return FRec; }
    int SubTokenCount() const { return int(FSubs.size()); }
    TTokenNode *Subs(int idx) const { return FSubs[std::size_t(idx)].get(); }
    // Inserts a child in local-name order (case-insensitive).
    TTokenNode *AddSub(TBasicInformationDef *ARec);
    // The node of that token in this subtree; null when absent.
    TTokenNode *Find(qint32 Token);
    // The local names from the root down to the token joined by "\"; false when the
    // token is not in the tree.
    bool TokenToPath(qint32 Token, QString &Path);
    // Walks the local names of Path down from this node (case-insensitive); raises
    // "unknown Token" when a node without children is asked for a deeper name. False when
    // a name is not found.
    bool PathToToken(const QString &Path, qint32 &Token);

private:
    TTokenNode *FParent;
    TBasicInformationDef *FRec;
    std::vector<std::unique_ptr<TTokenNode>> FSubs;
};

// Makes a definition of one class: factory, id, generic, local and short name.
using TInformationDefClass = std::function<std::unique_ptr<TBasicInformationDef>(
    TBasicInformationFactory *AController, qint32 AId, const QString &AGenericName,
    const QString &ALocalName, const QString &AShortName)>;

// Owns the token definitions and turns token texts into instances. One factory serves
// every template; apart from its user parameters it does not change after it was
// filled.
class TBasicInformationFactory
{
public:
    // With the class of the definitions it creates (TInformationDef when empty). Adds the
    // not-available definition.
    explicit TBasicInformationFactory(TInformationDefClass ADefaultDefClass = {});
    virtual ~TBasicInformationFactory();
    TBasicInformationFactory(const TBasicInformationFactory &) = delete;
    TBasicInformationFactory &operator=(const TBasicInformationFactory &) = delete;

    virtual IBasicInformationSource *GetMainSource() const { return fMainSource; }
    virtual void SetMainSource(IBasicInformationSource *ASource) { fMainSource = ASource; }
    // The base adds nothing.
    virtual void addPossibleRedirectionClasses(TBasicInformationRedirector *ARedirector,
                                               TRedirectorclassList &AList);
    // An empty control in the base.
    virtual std::unique_ptr<TRedirectionControl>
    CreateRedirectionControl(TBasicInformationInstance *AInstance);
    // Clears the factory, adds the not-available definition and one definition per
    // catalogue record after the first.
    virtual void FillInTheOldWay(const QList<TTokenRec> &TheDefs);
    // The base adds nothing.
    virtual void InitializeWithStdRedirectors(TBasicInformationInstance *AInstance,
                                              TRedirectorclassList &AList);
    virtual bool PackageInstalled(const QString &APackage) const { return true; }
    // Reads a parsed `TI` element into the instance.
    virtual void SetInstanceFromNode(const TKOBUXmlNode &ANode,
                                     TBasicInformationInstance *AInstance);
    // "" selects the not-available definition; a text beginning with "<TI" is read as the
    // canonical XML (a text that does not parse leaves the instance as it was); other
    // texts leave it unchanged in the base.
    virtual void SetInstanceFromString(const QString &AString,
                                       TBasicInformationInstance *AInstance);

    // Appends the definition (owned) and indexes it under its generic name, its local
    // name, "#" + the six-digit id and "#" + the id; names that are indexed already keep
    // their first definition.
    TBasicInformationDef *Add(std::unique_ptr<TBasicInformationDef> AInformationDef);
    // A new definition of the default class, added.
    TBasicInformationDef *AddNew(qint32 AId, const QString &AGenericName, const QString &ALocalName,
                                 const QString &AShortName);
    // By "#" + six-digit id; the not-available definition when absent.
    TBasicInformationDef *GetInformationDefById(qint32 id) const;
    // By any of the four keys (any case); the not-available definition when absent.
    TBasicInformationDef *GetInformationDefByName(const QString &name) const;
    // The definition at idx for 0 < idx < count; null otherwise.
    TBasicInformationDef *GetInformationDef(int idx) const;
    // -1 for "", an unknown name, an id of 0 or below or a group.
    qint32 TokenIDByName(const QString &Name) const;
    TBasicInformationDef *NotAvailable() const;
    int count() const { return int(fInformationdefs.size()); }
    // Frees all definitions and empties the index.
    void clear();

    // Registered definition classes, by name.
    void RegisterClass(const QString &AName, TInformationDefClass AClass);
    TInformationDefClass GetRegisteredClass(const QString &AName) const;
    // Under ATypShort, or the class's Typ when that is empty; a name registered already
    // keeps its first class.
    void RegisterRedirectorClass(TRedirectorclass AClass, const QString &ATypShort = QString());
    // Null when not registered.
    TRedirectorclass GetRedirectorClass(const QString &Name) const;

    // A new instance whose text is ADefinition.
    std::unique_ptr<TBasicInformationInstance>
    CreateInformationInstance(const QString &ADefinition);
    // A new instance of the definition of that id with its parameters read from the old
    // parameter string param (ParamDefList is not used).
    std::unique_ptr<TBasicInformationInstance>
    CreateInformationInstance(qint32 Token, const QString &ParamDefList, const QString &param);

    // Formatters by name (any case); the factory owns them. An unknown name gives the
    // base formatter ("Null").
    void RegisterFormatter(std::unique_ptr<TBasicInformationFormatter> AFormatter);
    TBasicInformationFormatter *GetFormatter(const QString &name) const;

    // Appends the local name and id of every list definition.
    void FillListLB(QList<QPair<QString, qint32>> &Lists) const;
    // The definitions as XML, once per "#" key.
    QString AsXML() const;

    // The tree of definitions under the one with id 1, built on first request. Raises
    // "Father Token of <id> not there" when definitions remain whose father never
    // appears; they are collected, the not-available definition is inserted under the
    // root, and the tree stays usable.
    TTokenNode *TokenTree();
    TTokenNode *ReBuildTokenTree();

    // User parameter sets (GUI thread only).
    TEvaluationParamStack &ParamStack() { return fparamstack; }
    void PushUserParamSet() { fparamstack.Push(); }
    void PopUserParamSet() { fparamstack.Pop(); }
    // A copy of the value of that name in the top set; a string value
    // "error:\"name\" stack empty" or "… not found" otherwise.
    IBasicUniversalValueRef GetUserParam(const QString &name);
    // Replaces each "{name}" of s by the string of the top set's value of that name, in
    // one pass; names the set does not hold stay as they are; no change without a set.
    QString ReplaceParam(const QString &s);

private:
    void buildTokenTree();

    static QString key(const QString &aName);

    TInformationDefClass fDefaultDefClass;
    QList<QPair<QString, TInformationDefClass>> fInformationDefClasses;
    std::vector<std::unique_ptr<TBasicInformationDef>> fInformationdefs;
    QMap<QString, TBasicInformationDef *> fInformationdefsByName; // keys in lower case
    IBasicInformationSource *fMainSource = nullptr;
    QMap<QString, TRedirectorclass> fRedirectorClasses;
    std::vector<std::unique_ptr<TBasicInformationFormatter>> fFormatterList;
    std::unique_ptr<TTokenNode> FTokenTree;
    TEvaluationParamStack fparamstack;
};

// A placeholder for character formats: its XML is "<cf></cf>".
class TBasicInformationCharFormat
{
public:
    QString AsXML() const { return QStringLiteral("<cf></cf>"); }
    void SetAsXML(const QString &) {}
};

// One concrete token: a definition with actual parameters, output format and redirection.
class TBasicInformationInstance
{
public:
    explicit TBasicInformationInstance(TBasicInformationFactory *AController);
    virtual ~TBasicInformationInstance();
    TBasicInformationInstance(const TBasicInformationInstance &) = delete;
    TBasicInformationInstance &operator=(const TBasicInformationInstance &) = delete;

    TBasicInformationFactory *Factory() const { return fController; }
    TBasicInformationDef *InformationDef() const { return fInformationDef; }
    // Sets the definition; a different one empties parameters and format, drops the
    // redirector classes and initialises the redirection.
    void SetInformationDef(TBasicInformationDef *Value);
    // Sets the definition without any of that.
    void InformationDefRaw(TBasicInformationDef *Value) { fInformationDef = Value; }
    // The definition's id; -1 without a definition.
    qint32 Token() const;
    // A different id empties redirection, parameters and format, drops the redirector
    // classes and selects the definition by id.
    void SetToken(qint32 Value);

    // Copies factory, definition, format, parameters, redirection, level and parameter
    // list name.
    virtual void Assign(const TBasicInformationInstance *ASource);
    // Normalises nested token parameters to their canonical XML (nested deeper than the
    // evaluation's limit raises "Verschachtelung zu tief").
    void Clean();
    // Whether re-reading the editable text changes the instance, else the definition's
    // iscomplex.
    bool IsComplexToken();

    // The local name, plus "=" and the old parameter string when there is one.
    QString AsTokenEditable();
    // The redirection's display, the local name and "=" with the parameters cut to 30.
    QString AsDisplay();
    QString AsHTMLDisplay();
    // Like AsDisplay, but with evaluated parameters when one of them uses a token.
    QString GetAsStringEval(IBasicInformationSource *ASource);
    // The stored title unless it is "@auto@", else CreateTitle.
    QString Title();
    // The display with everything but 0-9, A-Z, a-z and "_" removed.
    QString CreateTitle();

    // The canonical XML.
    QString AsString() const;
    // Hands the text to the factory's SetInstanceFromString.
    void SetAsString(const QString &Value);

    // The parameters. Made on first request, filled with the defaults of the definition's
    // parameter list named ParamDefListName (when it has one); every change of the
    // definition and every stored text read empties them.
    TInformationParamList *ParamList();
    bool HasParams() const;
    TBasicInformationRedirection *Redirection();
    TRedirectorclassList *StdRedirectionClasses();
    TRedirectorclassList *PossibleRedirectionClasses();
    // Clears the redirection and appends one empty step per standard class.
    virtual void InitializeRedirection(TBasicInformationRedirection *AOldRedirection = nullptr);

    TBasicInformationCharFormat &CharFormat() { return FCharFormat; }
    TUniversalType ForcedType() const { return FForcedType; }
    void SetForcedType(TUniversalType Value) { FForcedType = Value; }
    const QString &Format() const { return fformat; }
    void SetFormat(const QString &Value) { fformat = Value; }
    qint32 Level() const { return fLevel; }
    void SetLevel(qint32 Value) { fLevel = Value; }
    const QString &ParamDefListName() const { return fParamDefListName; }
    void SetParamDefListName(const QString &Value) { fParamDefListName = Value; }
    const QString &RawTitle() const { return fTitle; }
    void SetTitle(const QString &Value) { fTitle = Value; }
    bool IsImage() const { return FIsImage; }
    void SetIsImage(bool Value) { FIsImage = Value; }
    qint32 Width() const { return FWidth; }
    void SetWidth(qint32 Value) { FWidth = Value; }

private:
    void dropRedirectorClasses();
    void clean(int ANesting);
    QString displayWith(const QString &AParams);

    TBasicInformationCharFormat FCharFormat;
    TBasicInformationFactory *fController;
    TUniversalType FForcedType;
    QString fformat;
    TBasicInformationDef *fInformationDef = nullptr;
    qint32 fLevel = 0;
    QString fParamDefListName = QStringLiteral("std");
    std::unique_ptr<TInformationParamList> fParams;
    std::unique_ptr<TRedirectorclassList> fPossibleRedirectionClasses;
    std::unique_ptr<TRedirectorclassList> fStdRedirectionClasses;
    std::unique_ptr<TBasicInformationRedirection> fRedirection;
    QString fTitle = QStringLiteral("@auto@");
    bool FIsImage = false;
    qint32 FWidth = 200;
};

// An owning list of instances.
class TBasicInformationInstanceList
{
public:
    explicit TBasicInformationInstanceList(TBasicInformationFactory *AController)
        : fController(AController)
    {}

    TBasicInformationInstance *Add(const QString &AString);
    TBasicInformationInstance *Add(std::unique_ptr<TBasicInformationInstance> AInstance);
    void Clear() { fList.clear(); }
    int Count() const { return int(fList.size()); }
    void Delete(int Idx);
    void Exchange(int i, int j);
    // After / before AIdx (appended when out of range).
    TBasicInformationInstance *InsertAfter(int AIdx, const QString &AString);
    TBasicInformationInstance *InsertBefore(int AIdx, const QString &AString);
    // Null out of range.
    TBasicInformationInstance *GetInstance(int idx) const;
    void SetInstance(int idx, std::unique_ptr<TBasicInformationInstance> AInstance);
    QString GetDisplay(int idx) const;

    // "<IL>" + each instance's canonical XML + "</IL>".
    QString AsStorageXML() const;
    // "<IL>…" is read as XML (a trailing "<IL>" is taken for "</IL>"; a text that does
    // not parse adds nothing); any other text holds one ";"-record per line: text, width,
    // title, "Image".
    void SetAsStorageXML(const QString &Value);

private:
    std::unique_ptr<TBasicInformationInstance> create(const QString &AString) const;

    TBasicInformationFactory *fController;
    std::vector<std::unique_ptr<TBasicInformationInstance>> fList;
};
