/*
 * Provides generic sources that answer an evaluation (an error source, a plain base, a value
 * dictionary), the lists that hold them, and the redirection that leads from one source to
 * another. A redirection makes its steps from the class infos that the instance's factory returns
 * for a type name. CalcTarget then hands each step to the current source, which returns the next
 * one and can record itself in the evaluation's chain. The chain watches QObject sources without
 * owning them and shares reference-counted ones. Redirector classes are told apart by the address
 * of their info, and edits are checked on a list of these addresses without touching the steps.
 */
#include "HvkBasicInformationSources.h"

#include "HvkBasicInformationFactory.h"

#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicStringProcs.h"
#include "HvkBasicXML.h"
#include "HvkUtilParamHelper.h"
#include "KOBUText.h"

using namespace KOBUText;

namespace {

// Shared by the QObject-based sources. metaObject() is virtual, so a subclass with its own
// Q_OBJECT reports its own name here without overriding Query. Commands other than iqcType get a
// value in which nothing was set, not a null reference.
IBasicUniversalValueRef ClassNameAnswer(const TInformationQueryCommand &ACommand,
                                        const QObject *AObject)
{
    auto value = NewUniversalValue();
    if (ACommand.COmmandID == TInformationQueryCommandID::iqcType)
        value->SetAsString(QString::fromLatin1(AObject->metaObject()->className()));
    return value;
}

} // namespace

// --- TInformationSourceError ------------------------------------------------------------

TInformationSourceError::TInformationSourceError(QString AMessage, QObject *parent)
    : THvInterfacedObject(parent)
    , fmessages(std::move(AMessage))
{}

// The redirector is ignored: an error source leads back to itself, so the remaining steps of a
// redirection stay on it and the error reaches the final evaluation.
IBasicInformationSource *
TInformationSourceError::CalcInformationTarget(TBasicInformationRedirector *,
                                               TIBasicInformationSourceList *ARedirChain)
{
    if (ARedirChain)
        ARedirChain->Add(this);
    return this;
}

// The token is not looked at, so whatever is asked, the answer is the error. A list entry whose
// object is gone therefore reports its error for any token.
void TInformationSourceError::Evaluate(TBasicInformationEvaluation *Evaluation)
{
    if (!Evaluation)
        return;
    Evaluation->Value()->Error(fmessages);
    Evaluation->Value()->SetAsString(QString());
}

QString TInformationSourceError::GetDisplayname() const
{
    return QStringLiteral("Fehler:") + fmessages;
}

IBasicUniversalValueRef TInformationSourceError::Query(const TInformationQueryCommand &ACommand)
{
    return ClassNameAnswer(ACommand, this);
}

// --- TBasicObjectWithInformationSource -------------------------------------------------

TBasicObjectWithInformationSource::TBasicObjectWithInformationSource(QObject *parent)
    : THvInterfacedObject(parent)
{}

// Stays on this object whatever the step is; a subclass that can be redirected must override this.
// The chain may be null when the caller keeps no record.
IBasicInformationSource *
TBasicObjectWithInformationSource::CalcInformationTarget(TBasicInformationRedirector *,
                                                         TIBasicInformationSourceList *ARedirChain)
{
    if (ARedirChain)
        ARedirChain->Add(this);
    return this;
}

// Leaves the evaluation's value as it was, without even clearing it, so a subclass that overrides
// this must deal with any earlier content itself.
void TBasicObjectWithInformationSource::Evaluate(TBasicInformationEvaluation *) {}

QString TBasicObjectWithInformationSource::GetDisplayname() const
{
    return QString::fromLatin1(metaObject()->className());
}

IBasicUniversalValueRef
TBasicObjectWithInformationSource::Query(const TInformationQueryCommand &ACommand)
{
    return ClassNameAnswer(ACommand, this);
}

// --- TIBasicInformationSourceList -------------------------------------------------------

TIBasicInformationSourceList::TIBasicInformationSourceList(QObject *parent)
    : THvInterfacedObject(parent)
    , fError(std::make_shared<TInformationSourceError>(QStringLiteral("nicht weitergeleitet")))
{}

TIBasicInformationSourceList::~TIBasicInformationSourceList() = default;

void TIBasicInformationSourceList::Add(IBasicInformationSource *Source)
{
    // TheInstance() supplies the QObject to watch. A source returning null there, such as a value
    // dictionary, has to come in through the shared overload or AddAny.
    if (!Source || !Source->TheInstance())
        return;
    TIBasicInformationSourceListEntry entry;
    // Both pointers are needed: the QPointer becomes null when the object is destroyed, while the
    // plain interface pointer would not notice, so GetInfoItem tests the first before it returns
    // the second.
    entry.fObject = Source->TheInstance();
    entry.fSource = Source;
    fList.push_back(std::move(entry));
}

void TIBasicInformationSourceList::Add(std::shared_ptr<IBasicInformationSource> Source)
{
    if (!Source)
        return;
    TIBasicInformationSourceListEntry entry;
    entry.fShared = std::move(Source);
    fList.push_back(std::move(entry));
}

// Used where only a plain pointer is known, as for the start of a redirection chain. QObject
// sources are watched, not kept alive; counted ones are kept alive by the list.
void TIBasicInformationSourceList::AddAny(IBasicInformationSource *Source)
{
    if (!Source)
        return;
    if (Source->TheInstance()) {
        Add(Source);
        return;
    }
    // The two bases are unrelated, so only a dynamic_cast can get from the source interface to the
    // counted object behind it.
    if (auto *counted = dynamic_cast<TBasicInterfacedObject *>(Source)) {
        // lock() gives null when no shared_ptr owns the object, for example a dictionary on the
        // stack; it is then not listed. Otherwise the new pointer shares the existing count while
        // pointing at the interface, so the object is not freed twice.
        if (const auto self = counted->weak_from_this().lock())
            Add(std::shared_ptr<IBasicInformationSource>(self, Source));
    }
}

void TIBasicInformationSourceList::AddFreeable(std::unique_ptr<IBasicInformationSource> Source)
{
    if (!Source)
        return;
    TIBasicInformationSourceListEntry entry;
    entry.freeit = true;
    // Ownership moves into a shared pointer so that entries can be copied by Clone; the source is
    // freed when the last list holding it lets go.
    entry.fShared = std::shared_ptr<IBasicInformationSource>(std::move(Source));
    fList.push_back(std::move(entry));
}

void TIBasicInformationSourceList::Clear()
{
    fList.clear();
}

std::unique_ptr<TIBasicInformationSourceList> TIBasicInformationSourceList::Clone() const
{
    auto copy = std::make_unique<TIBasicInformationSourceList>();
    // Copying the entries copies the QPointers and shared pointers, not the sources, so both lists
    // see the same objects. The copy has its own error source from its constructor, and later
    // edits to one list do not affect the other.
    copy->fList = fList;
    return copy;
}

// Within range the result is never null, which LastOfType and Query rely on when they call the
// item without a test. The pointer stays owned by the list or by the object's owner.
IBasicInformationSource *TIBasicInformationSourceList::GetInfoItem(int idx) const
{
    if (idx < 0 || idx >= GetCount())
        return nullptr;
    const TIBasicInformationSourceListEntry &entry = fList[std::size_t(idx)];
    // The shared pointer comes first because shared entries leave fObject null; testing fObject
    // first would report them as gone.
    if (entry.fShared)
        return entry.fShared.get();
    if (entry.fObject)
        return entry.fSource;
    return fError.get();
}

void TIBasicInformationSourceList::RemoveSource(int idx)
{
    if (idx >= 0 && idx < GetCount())
        fList.erase(fList.begin() + idx);
}

// Searches from the end, so the source added last wins. An entry whose object is gone answers with
// the class name of the error source and can be found under that type.
IBasicInformationSource *TIBasicInformationSourceList::LastOfType(const QString &aType) const
{
    const TInformationQueryCommand typeQuery{TInformationQueryCommandID::iqcType, QString()};
    for (int i = GetCount() - 1; i >= 0; --i) {
        IBasicInformationSource *source = GetInfoItem(i);
        const IBasicUniversalValueRef answer = source->Query(typeQuery);
        const QString type = answer ? answer->GetAsString() : QString();
        if (type == aType)
            return source;
    }
    return nullptr;
}

// Asks the sources from first to last and stops at the first answer that has something assigned,
// so earlier entries take precedence, in contrast to LastOfType. The result is not null, even for
// an empty list.
IBasicUniversalValueRef
TIBasicInformationSourceList::Query(const TInformationQueryCommand &ACommand) const
{
    IBasicUniversalValueRef last;
    for (int i = 0; i < GetCount(); ++i) {
        last = GetInfoItem(i)->Query(ACommand);
        if (last && !last->GetResultAssigned().IsEmpty())
            return last;
    }
    return last ? last : NewUniversalValue();
}

// --- TUniversalValueDictionary ----------------------------------------------------------

TUniversalValueDictionary::TUniversalValueDictionary() = default;
TUniversalValueDictionary::~TUniversalValueDictionary() = default;

// Names are compared in upper case, so "Id" and "ID" are the same entry. Replacing keeps the
// entry's position. The reference itself is stored: a caller that changes the value afterwards
// changes the entry too.
void TUniversalValueDictionary::Add(const QString &AID, const IBasicUniversalValueRef &AValue)
{
    const QString name = Upper(AID);
    for (auto &entry : fDict) {
        if (entry.first == name) {
            entry.second = AValue;
            return;
        }
    }
    fDict.append({name, AValue});
}

void TUniversalValueDictionary::AddDateTime(const QString &AID, double ADateTime)
{
    // The date is a double as well, so it must be set explicitly as a date; passing it to
    // NewUniversalValue would store a plain number as AddFloat does.
    auto value = NewUniversalValue();
    value->SetAsDatetime(ADateTime);
    Add(AID, value);
}

void TUniversalValueDictionary::AddFloat(const QString &AID, double Afloat)
{
    Add(AID, NewUniversalValue(Afloat));
}

void TUniversalValueDictionary::AddInt(const QString &AID, int AInt)
{
    Add(AID, NewUniversalValue(AInt));
}

void TUniversalValueDictionary::AddString(const QString &AID, const QString &AString)
{
    Add(AID, NewUniversalValue(AString));
}

// Returns the stored reference, not a copy, so changes made through it reach the dictionary. An
// entry stored with a null value looks the same as a missing one.
IBasicUniversalValueRef TUniversalValueDictionary::GetValue(const QString &id) const
{
    const QString name = Upper(id);
    for (const auto &entry : fDict) {
        if (entry.first == name)
            return entry.second;
    }
    return nullptr;
}

void TUniversalValueDictionary::Remove(const QString &AID)
{
    const QString name = Upper(AID);
    fDict.removeIf([&](const auto &entry) { return entry.first == name; });
}

void TUniversalValueDictionary::Clear()
{
    fDict.clear();
}

IBasicInformationSource *
TUniversalValueDictionary::CalcInformationTarget(TBasicInformationRedirector *,
                                                 TIBasicInformationSourceList *ARedirChain)
{
    // A dictionary that is not held by a shared pointer cannot be shared with the chain.
    if (ARedirChain) {
        // The chain must share ownership through the count that already exists, so the dictionary
        // has to be created with make_shared or an equivalent. The redirection still reaches it if
        // it was not; only the chain entry is left out.
        if (const auto self = weak_from_this().lock())
            ARedirChain->Add(std::shared_ptr<IBasicInformationSource>(self, this));
    }
    return this;
}

void TUniversalValueDictionary::Evaluate(TBasicInformationEvaluation *Evaluation)
{
    if (!Evaluation)
        return;
    const IBasicUniversalValueRef &result = Evaluation->Value();
    // Cleared before the token is examined, so another token or an unknown name yields an empty
    // result instead of the content of an earlier evaluation.
    result->clear();
    if (Evaluation->Token() != 100)
        return;
    const IBasicUniversalValueRef stored =
        GetValue(Evaluation->GetParamByName(QStringLiteral("id"))->GetAsString());
    if (!stored)
        return;
    // A copy, so that formatting the result never changes the stored value; rows,
    // sources and composites are shared.
    result->Assign(stored.get());
    if (stored->GetDictionaryRows())
        result->SetDictionaryRows(stored->GetDictionaryRows());
    if (stored->GetInformationSources())
        result->SetInformationSources(stored->GetInformationSources());
    if (stored->GetComplex())
        result->SetComplex(stored->GetComplex());
}

// Gives the same empty answer to any command, iqcType included, so a list's LastOfType cannot find
// a dictionary by its class name.
IBasicUniversalValueRef TUniversalValueDictionary::Query(const TInformationQueryCommand &)
{
    return NewUniversalValue();
}

// --- TUniversalValueDictionaryList ------------------------------------------------------

TUniversalValueDictionaryList::TUniversalValueDictionaryList() = default;
TUniversalValueDictionaryList::~TUniversalValueDictionaryList() = default;

TUniversalValueDictionary *TUniversalValueDictionaryList::Append()
{
    // Rows are made shared so that CalcInformationTarget can add them to a chain. The returned
    // pointer is borrowed: growing the list does not move the row, but removing it or clearing the
    // list can free it.
    fDictlist.push_back(std::make_shared<TUniversalValueDictionary>());
    return fDictlist.back().get();
}

TUniversalValueDictionary *TUniversalValueDictionaryList::Insert(int before)
{
    // An index equal to the count also appends: with 3 rows, Insert(3) makes row 3, while
    // Insert(2) pushes the old row 2 to index 3.
    if (before < 0 || before >= GetCount())
        return Append();
    auto row = std::make_shared<TUniversalValueDictionary>();
    fDictlist.insert(fDictlist.begin() + before, row);
    return row.get();
}

TUniversalValueDictionary *TUniversalValueDictionaryList::GetRow(int idx) const
{
    return idx >= 0 && idx < GetCount() ? fDictlist[std::size_t(idx)].get() : nullptr;
}

void TUniversalValueDictionaryList::RemoveSource(int idx)
{
    if (idx >= 0 && idx < GetCount())
        fDictlist.erase(fDictlist.begin() + idx);
}

// --- Redirector classes ---------------------------------------------------------------------

bool TRedirectorClassInfo::InheritsFrom(const TRedirectorClassInfo *AClass) const
{
    // Starts with the class itself and climbs the Parent links, comparing addresses, so a class
    // must have exactly one info object. A null AClass gives false, as the loop ends before
    // comparing null.
    for (const TRedirectorClassInfo *c = this; c; c = c->Parent) {
        if (c == AClass)
            return true;
    }
    return false;
}

void TRedirectorclassList::Insert(TRedirectorclass AClass, int before)
{
    // A negative index appends as well; it does not mean the front.
    if (before < 0 || before >= fList.size())
        fList.append(AClass);
    else
        fList.insert(before, AClass);
}

TRedirectorclass TRedirectorclassList::GetRedirectorClass(int idx) const
{
    return idx >= 0 && idx < fList.size() ? fList[idx] : nullptr;
}

void TRedirectorclassList::SetRedirectorClass(int idx, TRedirectorclass AValue)
{
    if (idx >= 0 && idx < fList.size())
        fList[idx] = AValue;
}

void TRedirectorclassList::Delete(int idx)
{
    if (idx >= 0 && idx < fList.size())
        fList.removeAt(idx);
}

void TRedirectorclassList::Exchange(int i, int j)
{
    if (i >= 0 && j >= 0 && i < fList.size() && j < fList.size())
        fList.swapItemsAt(i, j);
}

// --- TBasicInformationRedirector --------------------------------------------------------

TBasicInformationRedirector::TBasicInformationRedirector(const QString &ARedir)
{
    // The text is not kept here: the base SetAsXML ignores it, so after construction the
    // definition is empty until a subclass parses it or SetInternalDef is called.
    fInternalDef.clear();
    SetAsXML(ARedir);
}

TBasicInformationRedirector::~TBasicInformationRedirector() = default;

TRedirectorclass TBasicInformationRedirector::BaseClass()
{
    // A local static is built on first use and keeps one address for the whole run, which the
    // address comparisons of classes depend on. Subclasses supply their own info through
    // ClassType().
    static const TRedirectorClassInfo info{
        QStringLiteral("basic"),
        QStringLiteral("Basisklasse Redirektor"),
        QStringLiteral("sollte nie auftauchen"),
        true,
        -1,
        false,
        nullptr,
        [](const QString &ARedir) { return std::make_unique<TBasicInformationRedirector>(ARedir); },
    };
    return &info;
}

QString TBasicInformationRedirector::GetAsDisplay() const
{
    return u'|' + ClassType()->Typ + u'>';
}

QString TBasicInformationRedirector::GetAsXML() const
{
    const QString def = GetInternalDef();
    const QString head = QStringLiteral("<redir t=\"") + EscapeXMLAttribute(ClassType()->Typ);
    if (def.isEmpty())
        return head + QStringLiteral("\" />");
    // Only the type is escaped. The definition is inserted as it stands because it may itself be
    // markup, so GetInternalDef must return text that is valid inside an element.
    return head + QStringLiteral("\" >") + def + QStringLiteral("</redir>");
}

std::unique_ptr<TBasicInformationRedirector> TBasicInformationRedirector::Clone() const
{
    // Create gets an empty text and the definition follows through SetInternalDef, since the
    // constructor of the base does not keep the text. ClassType() is virtual, so the copy has the
    // real class. It belongs to no redirection until it is added to one.
    auto copy = ClassType()->Create(QString());
    copy->SetInternalDef(GetInternalDef());
    return copy;
}

// The position is searched anew on each call, so it stays right after steps are inserted or
// replaced; -1 means the step is in no redirection.
int TBasicInformationRedirector::MyPositionInRedirection() const
{
    return fRedirection ? fRedirection->IndexOf(this) : -1;
}

int TBasicInformationRedirector::FollowingRedirectorCount() const
{
    const int pos = MyPositionInRedirection();
    // For the step at position 1 of 4 this is 4 - 1 - 1 = 2, and GetFollowingRedirectors then
    // accepts 0 and 1, leading to positions 2 and 3.
    return pos < 0 ? 0 : fRedirection->Count() - pos - 1;
}

TBasicInformationRedirector *TBasicInformationRedirector::GetFollowingRedirectors(int idx) const
{
    const int pos = MyPositionInRedirection();
    return pos < 0 ? nullptr : fRedirection->GetRedirector(pos + idx + 1);
}

// --- TBasicInformationRedirection -------------------------------------------------------

TBasicInformationRedirection::TBasicInformationRedirection(TBasicInformationInstance *AInstance)
    : fInstance(AInstance)
{}

TBasicInformationRedirection::~TBasicInformationRedirection()
{
    Clear();
}

QString TBasicInformationRedirection::AsDisplay() const
{
    QString out;
    for (const auto &r : fList)
        out += r->GetAsDisplay();
    return out;
}

QString TBasicInformationRedirection::AsXML() const
{
    QString out = QStringLiteral("<rd>");
    for (const auto &r : fList)
        out += r->GetAsXML();
    return out + QStringLiteral("</rd>");
}

TBasicInformationFactory *TBasicInformationRedirection::factory() const
{
    return fInstance ? fInstance->Factory() : nullptr;
}

// Types are resolved through the factory of the instance. Without an instance or factory each type
// counts as unknown, so the instance must be set before steps are read from text or nodes.
std::unique_ptr<TBasicInformationRedirector>
TBasicInformationRedirection::create(const QString &ATyp, const QString &ADef) const
{
    TBasicInformationFactory *f = factory();
    const TRedirectorclass cls = f ? f->GetRedirectorClass(ATyp) : nullptr;
    if (!cls || !cls->Create)
        return nullptr;
    return cls->Create(ADef);
}

void TBasicInformationRedirection::SetAsXML(const QString &Value)
{
    // The start of the text decides the format: markup, or the short form with semicolons between
    // steps and a colon between type and definition. Existing steps stay in both cases; call Clear
    // first to replace them.
    if (Value.startsWith(QStringLiteral("<redir"))) {
        const THvXML xml(Value);
        const int n = xml.EntityCount(QStringLiteral("redir"));
        // The XML helper counts elements from 1, hence the bounds.
        for (int i = 1; i <= n; ++i) {
            auto r = create(xml.AdvReadAttribut(QStringLiteral("redir"), i, QStringLiteral("t")),
                            xml.AdvReadInnerEntity(QStringLiteral("redir"), i));
            if (r)
                Add(std::move(r));
        }
        return;
    }
    for (const QString &field : SemiFields(Value)) {
        auto r = create(PlainField(field, 1, QStringLiteral(":"), QString()),
                        PlainField(field, 2, QStringLiteral(":"), QString()));
        if (r)
            Add(std::move(r));
    }
}

void TBasicInformationRedirection::SetAsXMLNode(const TKOBUXmlNode &ANode)
{
    Clear();
    for (const TKOBUXmlNode &step : ANode.Children) {
        // A definition that is itself an element is taken with its tags, so the redirector gets
        // markup it can parse; otherwise the plain text is the definition.
        const QString def = step.Children.isEmpty() ? step.Text() : step.Children.first().Outer;
        auto r = create(step.Attribute(QStringLiteral("t")), def);
        if (r)
            Add(std::move(r));
    }
}

void TBasicInformationRedirection::Add(std::unique_ptr<TBasicInformationRedirector> ARedir)
{
    if (!ARedir)
        return;
    // The back pointer must be set on each way into the list, since position and neighbour queries
    // of a step go through it. The step does not own the redirection.
    ARedir->SetRedirection(this);
    fList.push_back(std::move(ARedir));
}

void TBasicInformationRedirection::InsertBefore(int Idx,
                                                std::unique_ptr<TBasicInformationRedirector> ARedir)
{
    if (!ARedir)
        return;
    ARedir->SetRedirection(this);
    // The index is clamped instead of refused: with 3 steps, -1 inserts at the front and 9 at the
    // end.
    const int at = qBound(0, Idx, Count());
    fList.insert(fList.begin() + at, std::move(ARedir));
}

// Takes ownership in any case: when no step matches, the new one is freed on return and the list
// stays unchanged.
void TBasicInformationRedirection::InsertBehind(std::unique_ptr<TBasicInformationRedirector> ARedir,
                                                TRedirectorclass BehindThisRedirClass)
{
    for (int i = 0; i < Count(); ++i) {
        if (fList[std::size_t(i)]->ClassType()->InheritsFrom(BehindThisRedirClass)) {
            InsertBefore(i + 1, std::move(ARedir));
            return;
        }
    }
}

// Copies the steps but keeps this redirection's own instance. The clones come from the steps'
// classes, so no factory is needed. The self test matters because Clear would empty the source
// before it is copied.
void TBasicInformationRedirection::Assign(const TBasicInformationRedirection *ASource)
{
    if (!ASource || ASource == this)
        return;
    Clear();
    for (const auto &r : ASource->fList)
        Add(r->Clone());
}

IBasicInformationSource *TBasicInformationRedirection::CalcTarget(IBasicInformationSource *Source,
                                                                  TBasicInformationEvaluation *Eval)
{
    // Without an evaluation there is no chain, and the sources are called with null. Only the
    // start is entered here; further entries come from the sources' own CalcInformationTarget.
    TIBasicInformationSourceList *chain = Eval ? Eval->redirchain() : nullptr;
    if (chain) {
        chain->Clear();
        chain->AddAny(Source);
    }
    // All steps are adjusted before the first is followed, so a step that looks at its followers
    // finds them already adjusted.
    for (const auto &step : fList)
        step->AdjustToEval(Eval);
    IBasicInformationSource *current = Source;
    for (const auto &step : fList) {
        // A source that leads nowhere ends the walk and null is returned. With no steps at all the
        // result is Source itself.
        if (!current)
            break;
        current = current->CalcInformationTarget(step.get(), chain);
    }
    return current;
}

void TBasicInformationRedirection::Clear()
{
    // Frees the steps from last to first.
    while (!fList.empty())
        fList.pop_back();
}

void TBasicInformationRedirection::FillClassCheckList(TRedirectorclassList &AList) const
{
    AList.Clear();
    for (const auto &r : fList)
        AList.Add(r->ClassType());
}

TBasicInformationRedirector *TBasicInformationRedirection::GetRedirector(int idx) const
{
    return idx >= 0 && idx < Count() ? fList[std::size_t(idx)].get() : nullptr;
}

void TBasicInformationRedirection::SetRedirector(int idx,
                                                 std::unique_ptr<TBasicInformationRedirector> Value)
{
    if (idx < 0 || idx >= Count() || !Value)
        return;
    // The step that was at this position is freed by the assignment below, so pointers obtained
    // earlier from GetRedirector(idx) become invalid.
    Value->SetRedirection(this);
    fList[std::size_t(idx)] = std::move(Value);
}

int TBasicInformationRedirection::IndexOf(const TBasicInformationRedirector *ARedir) const
{
    for (int i = 0; i < Count(); ++i) {
        if (fList[std::size_t(i)].get() == ARedir)
            return i;
    }
    return -1;
}

// Plays the edit through on a copy of the class list and has the control judge the result, so the
// redirection itself is not changed. Without a factory there are no rules to ask and the answer is
// false.
bool TBasicInformationRedirection::CheckOP(TRedirectionChangeOP OP, int idx1, int idx2,
                                           TRedirectorclass ACLass) const
{
    TRedirectorclassList list;
    FillClassCheckList(list);
    switch (OP) {
    case rcoMove:
        if (idx1 < 0 || idx2 < 0 || idx1 >= list.Count() || idx2 >= list.Count())
            return false;
        // A move is tested as a swap of the two positions: A, B, C with indexes 0 and 2 is checked
        // as C, B, A.
        list.Exchange(idx1, idx2);
        break;
    case rcoDelete:
        // An index out of range deletes nothing, so the check then judges the steps as they are.
        list.Delete(idx1);
        break;
    case rcoInsert:
        list.Insert(ACLass, idx1);
        break;
    case rcoSelfTest:
        break;
    default:
        return false;
    }
    TBasicInformationFactory *f = factory();
    if (!f)
        return false;
    const auto control = f->CreateRedirectionControl(fInstance);
    return control && control->Check(list);
}

// --- Redirection control ----------------------------------------------------------------

TRedirectionControlPart::TRedirectionControlPart(const QList<TRedirectorclass> &AClasses,
                                                 int AMinCount, int AMaxCount, int ACreateCount)
    : CreateCount(ACreateCount)
    , MaxCount(AMaxCount)
    , MinCount(AMinCount)
{
    for (TRedirectorclass c : AClasses)
        RedirectorClasses.Add(c);
}

void TRedirectionControl::Add(std::unique_ptr<TRedirectionControlPart> APart)
{
    // The part must not be null, as the other methods use each part untested. The order of adding
    // is the order in which Check expects the classes.
    fParts.push_back(std::move(APart));
}

bool TRedirectionControl::Check(const TRedirectorclassList &ARedir)
{
    // The parts keep their assignments between calls, so those of an earlier check must go first
    // or they would use up MaxCount.
    for (const auto &part : fParts)
        part->AssignedRedirs.Clear();
    // The first part that may still take a class. It moves only forward, so a class belonging to
    // an earlier part is refused once a later part has been reached.
    int start = 0;
    int accepted = 0;
    for (int c = 0; c < ARedir.Count(); ++c) {
        const TRedirectorclass cls = ARedir.GetRedirectorClass(c);
        for (int p = start; p < Count(); ++p) {
            TRedirectionControlPart *part = fParts[std::size_t(p)].get();
            if (part->RedirectorClasses.Includes(cls) &&
                part->AssignedRedirs.Count() < part->MaxCount) {
                part->AssignedRedirs.Add(cls);
                ++accepted;
                start = p;
            }
        }
    }
    if (accepted != ARedir.Count())
        return false;
    for (const auto &part : fParts) {
        const int n = part->AssignedRedirs.Count();
        // Catches parts that got too few classes, including a required part that got none.
        if (n < part->MinCount || n > part->MaxCount)
            return false;
    }
    return true;
}

// Appends without looking for duplicates, so a class accepted by two parts is listed twice.
void TRedirectionControl::AddAll(TRedirectorclassList &AList) const
{
    for (const auto &part : fParts) {
        for (int i = 0; i < part->RedirectorClasses.Count(); ++i)
            AList.Add(part->RedirectorClasses.GetRedirectorClass(i));
    }
}

void TRedirectionControl::AddInitial(TRedirectorclassList &AList) const
{
    for (const auto &part : fParts) {
        const int n = part->RedirectorClasses.Count();
        // Without this, the index below would be -1 and a null class would be added.
        if (n == 0)
            continue;
        for (int j = 0; j < part->CreateCount; ++j)
            AList.Add(part->RedirectorClasses.GetRedirectorClass(qMin(j, n - 1)));
    }
}

void TRedirectionControl::AddPossible(const TRedirectorclassList &AlreadyThere,
                                      TRedirectorclassList &AList) const
{
    for (const auto &part : fParts) {
        for (int i = 0; i < part->RedirectorClasses.Count(); ++i) {
            const TRedirectorclass c = part->RedirectorClasses.GetRedirectorClass(i);
            // AList is not cleared, and a class it already holds is not added again. The count
            // ignores positions, so an offered class still has to pass CheckOP for the place where
            // it is to go.
            if (AlreadyThere.ClassCount(c) < part->MaxCount && !AList.Includes(c))
                AList.Add(c);
        }
    }
}
