#pragma once

#include "HvkBasicInformationInterface.h"
#include "KOBUXmlNodes.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The generic sources of the engine (a value dictionary, an error source, a plain base),
// the list of sources and the redirection machinery that can lead an evaluation from one
// source to another.
// --- Generic sources and source lists ----------------------------------------------------

// A reference-counted object without members of its own: held by std::shared_ptr and
// freed with the last reference.
class TBasicInterfacedObject : public std::enable_shared_from_this<TBasicInterfacedObject>
{
public:
    virtual ~TBasicInterfacedObject() = default;
};

// A source that reports an error: evaluating it writes the message into the result's
// error text and leaves an empty string.
class TInformationSourceError : public THvInterfacedObject, public IBasicInformationSource
{
    Q_OBJECT
    Q_INTERFACES(IBasicInformationSource)

public:
    explicit TInformationSourceError(QString AMessage = QString(), QObject *parent = nullptr);

    const QString &messages() const { return fmessages; }
    void setMessages(const QString &Value) { fmessages = Value; }

    // Itself, appended to the chain.
    IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) override;
    void Evaluate(TBasicInformationEvaluation *Evaluation) override;
    // "Fehler:" + the message.
    QString GetDisplayname() const override;
    int GetImageIndex() const override { return 1; }
    // For iqcType the class name as string; otherwise an empty value.
    IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) override;
    QObject *TheInstance() override { return this; }
    void Prepare() override {}

private:
    QString fmessages;
};

// The base for plain objects that are sources.
class TBasicObjectWithInformationSource : public THvInterfacedObject, public IBasicInformationSource
{
    Q_OBJECT
    Q_INTERFACES(IBasicInformationSource)

public:
    explicit TBasicObjectWithInformationSource(QObject *parent = nullptr);

    IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) override;
    void Evaluate(TBasicInformationEvaluation *Evaluation) override;
    // The class name.
    QString GetDisplayname() const override;
    int GetImageIndex() const override { return -1; }
    IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) override;
    QObject *TheInstance() override { return this; }
    void Prepare() override {}
};

// An ordered list of sources. A source that is a QObject is held by a QPointer, so a
// source that was destroyed while listed answers as the list's error source
// "nicht weitergeleitet"; a reference-counted source (value dictionaries, error
// sources) is shared. AddFreeable hands the source over to the list.
class TIBasicInformationSourceList : public THvInterfacedObject, public IBasicInformationSources
{
    Q_OBJECT
    Q_INTERFACES(IBasicInformationSources)

public:
    explicit TIBasicInformationSourceList(QObject *parent = nullptr);
    ~TIBasicInformationSourceList() override;

    // Appends a source that is a QObject (its TheInstance); a null source, or one whose
    // TheInstance is no QObject, is ignored.
    void Add(IBasicInformationSource *Source);
    // Appends a shared source.
    void Add(std::shared_ptr<IBasicInformationSource> Source);
    // Appends a source in whichever way it can be held (QObject or shared); a source that
    // can be held in neither way is not listed.
    void AddAny(IBasicInformationSource *Source);
    // Appends a source the list owns from now on.
    void AddFreeable(std::unique_ptr<IBasicInformationSource> Source);
    void Clear() override;
    // A new list with the same sources in the same order (owned sources are shared).
    std::unique_ptr<TIBasicInformationSourceList> Clone() const;
    int GetCount() const override { return int(fList.size()); }
    // The source of entry idx; the list's error source for an entry whose source is
    // gone; null out of range.
    IBasicInformationSource *GetInfoItem(int idx) const override;
    void RemoveSource(int idx) override;
    // The last source whose answer to the type query equals aType; null when none. A
    // source that answers nothing counts as an empty answer.
    IBasicInformationSource *LastOfType(const QString &aType) const;
    // The first answer with a non-empty kind set, else the last answer (a new empty value
    // when there is none).
    IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) const;

private:
    struct TIBasicInformationSourceListEntry
    {
        bool freeit = false;
        QPointer<QObject> fObject;                  // a source that is a QObject ...
        IBasicInformationSource *fSource = nullptr; // ... seen as a source, while it lives
        std::shared_ptr<IBasicInformationSource> fShared;
    };
    std::vector<TIBasicInformationSourceListEntry> fList;
    std::shared_ptr<TInformationSourceError> fError;
};

// Named universal values as a source ("Wertesammlung"); names are stored upper-cased.
class TUniversalValueDictionary : public TBasicInterfacedObject, public IBasicInformationSource
{
public:
    TUniversalValueDictionary();
    ~TUniversalValueDictionary() override;

    // Stores the value under the name (replacing an entry of the same name).
    void Add(const QString &AID, const IBasicUniversalValueRef &AValue);
    void AddDateTime(const QString &AID, double ADateTime);
    void AddFloat(const QString &AID, double Afloat);
    void AddInt(const QString &AID, int AInt);
    void AddString(const QString &AID, const QString &AString);
    // The value under the name (any case); null when absent.
    IBasicUniversalValueRef GetValue(const QString &id) const;
    void Remove(const QString &AID);
    void Clear();
    int Count() const { return int(fDict.size()); }

    IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) override;
    // Token 100 with the parameter "id": the value of that name becomes the result.
    void Evaluate(TBasicInformationEvaluation *Evaluation) override;
    QString GetDisplayname() const override { return QStringLiteral("Wertesammlung"); }
    int GetImageIndex() const override { return -1; }
    IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) override;
    QObject *TheInstance() override { return nullptr; }
    void Prepare() override {}
    int ExecuteCommand(const QString &) override { return 0; }

private:
    QList<QPair<QString, IBasicUniversalValueRef>> fDict;
};

// Rows of value dictionaries.
class TUniversalValueDictionaryList : public TBasicInterfacedObject, public IBasicInformationSources
{
public:
    TUniversalValueDictionaryList();
    ~TUniversalValueDictionaryList() override;

    TUniversalValueDictionary *Append();
    // A new row before index `before` (appended when it is out of range).
    TUniversalValueDictionary *Insert(int before);
    // Null out of range.
    TUniversalValueDictionary *GetRow(int idx) const;
    IBasicInformationSource *GetInfoItem(int idx) const override { return GetRow(idx); }
    void RemoveSource(int idx) override;
    void Clear() override { fDictlist.clear(); }
    int GetCount() const override { return int(fDictlist.size()); }
    int Count() const { return GetCount(); }

private:
    std::vector<std::shared_ptr<TUniversalValueDictionary>> fDictlist;
};

// --- Redirection -----------------------------------------------------------------------------

class TBasicInformationRedirection;
class TBasicInformationInstance;
class TBasicInformationFactory;

// What a redirector class is: its class operations and how to make one. A class that
// derives from another names it as Parent.
struct TRedirectorClassInfo
{
    QString Typ;
    QString DisplayName;
    QString Description;
    bool IgnoreForWebPath = true;
    int ImageIndex = -1;
    bool IsParentalRedirector = false;
    const TRedirectorClassInfo *Parent = nullptr;
    std::function<std::unique_ptr<TBasicInformationRedirector>(const QString &ARedir)> Create;

    // Whether this class is AClass or derives from it.
    bool InheritsFrom(const TRedirectorClassInfo *AClass) const;
};
using TRedirectorclass = const TRedirectorClassInfo *;

// An ordered list of redirector classes (duplicates allowed).
class TRedirectorclassList
{
public:
    void Add(TRedirectorclass AClass) { fList.append(AClass); }
    // Before index `before` (appended when it is out of range).
    void Insert(TRedirectorclass AClass, int before);
    int ClassCount(TRedirectorclass AClass) const { return int(fList.count(AClass)); }
    bool Includes(TRedirectorclass AClass) const { return fList.contains(AClass); }
    int Count() const { return int(fList.size()); }
    // Null out of range.
    TRedirectorclass GetRedirectorClass(int idx) const;
    // Ignored out of range.
    void SetRedirectorClass(int idx, TRedirectorclass AValue);
    void Delete(int idx);
    void Exchange(int i, int j);
    void Clear() { fList.clear(); }
    bool operator==(const TRedirectorclassList &) const = default;

private:
    QList<TRedirectorclass> fList;
};

// One step of a redirection.
class TBasicInformationRedirector
{
public:
    // Clears the definition, then SetAsXML(ARedir). Called from here, SetAsXML is the
    // base's (which does nothing): a subclass that parses its definition calls its own
    // SetAsXML in its constructor.
    explicit TBasicInformationRedirector(const QString &ARedir = QString());
    virtual ~TBasicInformationRedirector();

    // The class of the base redirector ("basic").
    static TRedirectorclass BaseClass();
    virtual TRedirectorclass ClassType() const { return BaseClass(); }

    // "|" + Typ + ">".
    virtual QString GetAsDisplay() const;
    // "<redir t=\"Typ\" >definition</redir>", or "<redir t=\"Typ\" />" without one.
    virtual QString GetAsXML() const;
    virtual QString GetInternalDef() const { return fInternalDef; }
    // A subclass parses its definition; the base does nothing.
    virtual void SetAsXML(const QString &) {}
    virtual void SetInternalDef(const QString &Value) { fInternalDef = Value; }
    virtual void SetRedirection(TBasicInformationRedirection *ARedirection)
    {
        fRedirection = ARedirection;
    }
    virtual void AdjustToEval(TBasicInformationEvaluation *) {}
    virtual bool AppendAdvRedirectionPossible() const { return true; }
    // A new redirector of the same class with the same definition.
    virtual std::unique_ptr<TBasicInformationRedirector> Clone() const;

    TBasicInformationRedirection *Redirection() const { return fRedirection; }
    int MyPositionInRedirection() const;
    int FollowingRedirectorCount() const;
    // The step idx + 1 places after this one; null when there is none.
    TBasicInformationRedirector *GetFollowingRedirectors(int idx) const;
    TRedirectorclassList &PossibleRedirectionClasses() { return fPossibleRedirectionClasses; }

protected:
    QString fInternalDef;

private:
    TRedirectorclassList fPossibleRedirectionClasses;
    TBasicInformationRedirection *fRedirection = nullptr;
};

enum TRedirectionChangeOP : std::uint8_t { rcoMove, rcoDelete, rcoInsert, rcoSelfTest };

// The steps of an instance's redirection.
class TBasicInformationRedirection
{
public:
    explicit TBasicInformationRedirection(TBasicInformationInstance *AInstance = nullptr);
    ~TBasicInformationRedirection();

    TBasicInformationInstance *Instance() const { return fInstance; }
    void SetInstance(TBasicInformationInstance *AInstance) { fInstance = AInstance; }
    // The displays of the steps, concatenated.
    QString AsDisplay() const;
    // "<rd>" + the steps' XML + "</rd>".
    QString AsXML() const;
    // Appends the steps of a text: "<redir t=..>def</redir>..." or "typ:def;typ:def".
    // Steps of unregistered types are skipped.
    void SetAsXML(const QString &Value);
    // Replaces the steps by the children of a parsed `rd` element.
    void SetAsXMLNode(const TKOBUXmlNode &ANode);
    void Add(std::unique_ptr<TBasicInformationRedirector> ARedir);
    void InsertBefore(int Idx, std::unique_ptr<TBasicInformationRedirector> ARedir);
    // After the first step of that class (or a class derived from it); nothing when
    // there is none.
    void InsertBehind(std::unique_ptr<TBasicInformationRedirector> ARedir,
                      TRedirectorclass BehindThisRedirClass);
    void Assign(const TBasicInformationRedirection *ASource);
    void Clear();
    // Follows the steps from Source: the evaluation's chain is emptied and starts with
    // Source; the result is the source the last step leads to (null when one leads
    // nowhere).
    IBasicInformationSource *CalcTarget(IBasicInformationSource *Source,
                                        TBasicInformationEvaluation *Eval);
    int Count() const { return int(fList.size()); }
    void FillClassCheckList(TRedirectorclassList &AList) const;
    TBasicInformationRedirector *GetRedirector(int idx) const;
    void SetRedirector(int idx, std::unique_ptr<TBasicInformationRedirector> Value);
    int IndexOf(const TBasicInformationRedirector *ARedir) const;
    // Whether the edit keeps the steps acceptable to the factory's control.
    bool CheckOP(TRedirectionChangeOP OP, int idx1, int idx2, TRedirectorclass ACLass) const;

private:
    TBasicInformationFactory *factory() const;
    std::unique_ptr<TBasicInformationRedirector> create(const QString &ATyp,
                                                        const QString &ADef) const;

    std::vector<std::unique_ptr<TBasicInformationRedirector>> fList;
    TBasicInformationInstance *fInstance;
};

// One part of a redirection control: which classes it accepts and how many.
class TRedirectionControlPart
{
public:
    TRedirectionControlPart(const QList<TRedirectorclass> &AClasses, int AMinCount, int AMaxCount,
                            int ACreateCount);

    TRedirectorclassList AssignedRedirs;
    int CreateCount;
    int MaxCount;
    int MinCount;
    TRedirectorclassList RedirectorClasses;
};

class TRedirectionControl
{
public:
    void Add(std::unique_ptr<TRedirectionControlPart> APart);
    int Count() const { return int(fParts.size()); }
    TRedirectionControlPart *Part(int idx) const { return fParts[std::size_t(idx)].get(); }
    // Whether the classes, in order, satisfy the parts.
    bool Check(const TRedirectorclassList &ARedir);
    void AddAll(TRedirectorclassList &AList) const;
    void AddInitial(TRedirectorclassList &AList) const;
    void AddPossible(const TRedirectorclassList &AlreadyThere, TRedirectorclassList &AList) const;

private:
    std::vector<std::unique_ptr<TRedirectionControlPart>> fParts;
};
