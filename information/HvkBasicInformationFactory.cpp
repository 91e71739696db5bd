/*
 * Owns the token definitions and builds, reads and writes the instances that refer to them. Add
 * stores a definition and indexes it by its names and its id; lookups by id or name fall back to
 * the not-available definition, which therefore has to be added before all others. An instance
 * passes its stored text to the factory, which parses it and sets definition, redirection, format
 * and parameters in that order, because a changed definition resets the rest. Parameter lists,
 * redirections, redirector class lists and the token tree are made on first use and then kept.
 * Instances and tree nodes point at definitions without owning them, so they depend on the
 * factory's list staying in place.
 */
#include "HvkBasicInformationFactory.h"

#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicStringProcs.h"
#include "HvkBasicXML.h"
#include "HvkUtilParamHelper.h"
#include "KOBUText.h"

#include <QRegularExpression>

#include <algorithm>

using namespace KOBUText;

// --- TBasicInformationFactory -----------------------------------------------------------

TBasicInformationFactory::TBasicInformationFactory(TInformationDefClass ADefaultDefClass)
    : fDefaultDefClass(std::move(ADefaultDefClass))
{
    // AddNew and FillInTheOldWay call this function without testing it, so an empty one is
    // replaced by a maker of plain TInformationDef objects.
    if (!fDefaultDefClass) {
        fDefaultDefClass = [](TBasicInformationFactory *c, qint32 id, const QString &g,
                              const QString &l, const QString &s) {
            return std::make_unique<TInformationDef>(c, id, g, l, s);
        };
    }
    // Has to be the first definition: index 0 is reserved for it in GetInformationDef and in the
    // token tree, and NotAvailable finds it under its name.
    Add(std::make_unique<TNAInformationDef>(this, -1, QStringLiteral("n/a"), QStringLiteral("n/a"),
                                            QStringLiteral("na")));
    RegisterFormatter(std::make_unique<TBasicInformationFormatter>());
}

TBasicInformationFactory::~TBasicInformationFactory() = default;

// --- Formatters and user parameters -----------------------------------------------------

QString TBasicInformationFormatter::FormatAsString(const IBasicUniversalValueRef &AValue,
                                                   const QString &)
{
    return AValue ? AValue->GetAsString() : QString();
}

void TEvaluationParamStack::Pop()
{
    // Popping an empty stack is allowed and does nothing.
    if (!fSets.empty())
        fSets.pop_back();
}

void TBasicInformationFactory::RegisterFormatter(
    std::unique_ptr<TBasicInformationFormatter> AFormatter)
{
    if (AFormatter)
        fFormatterList.push_back(std::move(AFormatter));
}

TBasicInformationFormatter *TBasicInformationFactory::GetFormatter(const QString &name) const
{
    // The "null" formatter is only noted while searching, since a formatter with the wanted name
    // may still follow. It is returned when the whole list has no match, and without it the result
    // is a null pointer.
    TBasicInformationFormatter *null = nullptr;
    for (const auto &formatter : fFormatterList) {
        const QString own = formatter->GetName();
        if (SameText(own, name))
            return formatter.get();
        if (!null && SameText(own, QStringLiteral("null")))
            null = formatter.get();
    }
    return null;
}

IBasicUniversalValueRef TBasicInformationFactory::GetUserParam(const QString &name)
{
    // Only the topmost parameter set is searched; sets below it do not shine through. Failures
    // come back as an ordinary text value, so the caller always gets an object: x on an empty
    // stack gives error:"x" stack empty.
    const TEvaluationParamSet *set = fparamstack.Top();
    const QString quoted = QStringLiteral("error:\"") + name + u'"';
    if (!set)
        return NewUniversalValue(quoted + QStringLiteral(" stack empty"));
    const auto it = set->constFind(name);
    if (it == set->constEnd() || !it.value())
        return NewUniversalValue(quoted + QStringLiteral(" not found"));
    // The caller receives a value of its own, not the one lying on the stack.
    IBasicUniversalValueRef copy = NewUniversalValue();
    copy->Assign(it.value().get());
    return copy;
}

QString TBasicInformationFactory::ReplaceParam(const QString &s)
{
    const TEvaluationParamSet *set = fparamstack.Top();
    if (!set || !s.contains(u'{'))
        return s;
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        // Takes the text up to the next opening brace and tries everything up to the following
        // closing brace as a name. With x set to 5, a{b{x} first tries b{x, which is unknown,
        // keeps that brace and then finds x, giving a{b5. Inserted values are not searched, since
        // i moves only through s.
        const qsizetype open = s.indexOf(u'{', i);
        const qsizetype close = open < 0 ? -1 : s.indexOf(u'}', open + 1);
        // No complete pair of braces is left, so the rest is copied unchanged.
        if (close < 0) {
            out += s.mid(i);
            break;
        }
        out += s.mid(i, open - i);
        const auto it = set->constFind(s.mid(open + 1, close - open - 1));
        if (it != set->constEnd() && it.value()) {
            out += it.value()->GetAsString();
            i = close + 1;
        } else {
            // Not a known name: the brace stays, the scan goes on behind it.
            out += u'{';
            i = open + 1;
        }
    }
    return out;
}

// --- Lists, XML and the token tree ------------------------------------------------------

void TBasicInformationFactory::FillListLB(QList<QPair<QString, qint32>> &Lists) const
{
    for (const auto &def : fInformationdefs) {
        if (def->Typ() == tktList)
            Lists.append({def->LocalName(), def->id()});
    }
}

QString TBasicInformationFactory::AsXML() const
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<tokens>");
    for (auto it = fInformationdefsByName.constBegin(); it != fInformationdefsByName.constEnd();
         ++it) {
        if (it.key().startsWith(u'#'))
            out += it.value()->GetAsXML() + QStringLiteral("\r\n");
    }
    return out + QStringLiteral("</tokens>");
}

TTokenNode *TTokenNode::AddSub(TBasicInformationDef *ARec)
{
    auto node = std::make_unique<TTokenNode>(this, ARec);
    // The children stay sorted by local name without regard to case, and one with an equal name
    // goes behind those already there. The comparison reads FRec on both sides, so a child needs a
    // definition.
    auto pos = std::upper_bound(FSubs.begin(), FSubs.end(), node, [](const auto &a, const auto &b) {
        return QString::compare(a->FRec->LocalName(), b->FRec->LocalName(), Qt::CaseInsensitive) <
               0;
    });
    // The returned pointer stays good when more children are added, because the list moves only
    // the owning pointers and not the nodes.
    return FSubs.insert(pos, std::move(node))->get();
}

TTokenNode *TTokenNode::Find(qint32 Token)
{
    // Depth first, the node itself before its children; the root may lack a definition, hence the
    // test.
    if (FRec && FRec->id() == Token)
        return this;
    for (const auto &sub : FSubs) {
        if (TTokenNode *found = sub->Find(Token))
            return found;
    }
    return nullptr;
}

bool TTokenNode::TokenToPath(qint32 Token, QString &Path)
{
    const TTokenNode *node = Find(Token);
    if (!node)
        return false;
    QStringList names;
    // Climbs to the node without a parent, so the path begins at the root of the tree even when
    // the search started further down. Path is left unchanged when the token is not found.
    for (; node; node = node->FParent)
        names.prepend(node->FRec ? node->FRec->LocalName() : QString());
    Path = names.join(u'\\');
    return true;
}

bool TTokenNode::PathToToken(const QString &Path, qint32 &Token)
{
    const QStringList names = Path.split(u'\\');
    // The first name has to be that of this node itself, so a path is resolved from the node it
    // starts with.
    if (names.isEmpty() || !FRec || !SameText(names.first(), FRec->LocalName()))
        return false;
    const TTokenNode *node = this;
    for (qsizetype i = 1; i < names.size(); ++i) {
        // A path that goes on below a node without children raises, while a name missing among
        // existing children only returns false. Token is written on success alone.
        if (node->FSubs.empty())
            throw EKOBUError(QStringLiteral("unknown Token"));
        const TTokenNode *next = nullptr;
        for (const auto &sub : node->FSubs) {
            if (SameText(sub->FRec->LocalName(), names[i])) {
                next = sub.get();
                break;
            }
        }
        if (!next)
            return false;
        node = next;
    }
    Token = node->FRec->id();
    return true;
}

TTokenNode *TBasicInformationFactory::TokenTree()
{
    // Built once and then kept. The tree is in place before buildTokenTree reports orphans, so
    // after such an error the next call returns it without raising again.
    if (!FTokenTree)
        buildTokenTree();
    return FTokenTree.get();
}

TTokenNode *TBasicInformationFactory::ReBuildTokenTree()
{
    // Needed after definitions were added or removed, because the nodes point at definitions and
    // TokenTree does not notice changes.
    FTokenTree.reset();
    buildTokenTree();
    return FTokenTree.get();
}

void TBasicInformationFactory::buildTokenTree()
{
    FTokenTree = std::make_unique<TTokenNode>(nullptr, GetInformationDefById(1));
    std::vector<TBasicInformationDef *> pending;
    // Index 0 holds the not-available definition and index 1 is taken to be the root with id 1, so
    // neither is queued. The root definition therefore has to be the first one added after the
    // not-available one.
    for (int i = 2; i < count(); ++i) {
        TBasicInformationDef *def = fInformationdefs[std::size_t(i)].get();
        // Leaving out a definition also affects its children: they find no father in the tree and
        // end up as orphans below.
        if (def->id() != 0 && PackageInstalled(def->Package()))
            pending.push_back(def);
    }
    bool inserted = true;
    // Fathers may come after their children, so passes are repeated while they place something. If
    // C under B comes before B under the root, the first pass places B and the second C. A missing
    // father or a cycle yields a pass without progress, which ends the loop.
    while (!pending.empty() && inserted) {
        inserted = false;
        for (auto it = pending.begin(); it != pending.end();) {
            TTokenNode *father = FTokenTree->Find((*it)->GetFather(0));
            if (father) {
                father->AddSub(*it);
                it = pending.erase(it);
                inserted = true;
            } else {
                ++it;
            }
        }
    }
    if (!pending.empty()) {
        // The tree stays usable: the not-available definition goes under the root before
        // the orphans are reported.
        FTokenTree->AddSub(NotAvailable());
        throw EKOBUError(QStringLiteral("Father Token of ") +
                         QString::number(pending.front()->id()) + QStringLiteral(" not there"));
    }
}

QString TBasicInformationFactory::key(const QString &aName)
{
    // Names are stored and looked up in lower case, which makes the lookups independent of case.
    return Lower(aName);
}

namespace {

QString SixDigitId(qint32 id)
{
    // Pads to six digits behind the sign: 5 becomes 000005 and -1 becomes -000001. The id is
    // widened first, because the smallest qint32 has no positive counterpart in 32 bits.
    const QString digits = QString::number(qAbs(qint64(id))).rightJustified(6, u'0');
    return id < 0 ? u'-' + digits : digits;
}

} // namespace

TBasicInformationDef *
TBasicInformationFactory::Add(std::unique_ptr<TBasicInformationDef> AInformationDef)
{
    // Taken before the move, which leaves the unique_ptr empty.
    TBasicInformationDef *def = AInformationDef.get();
    fInformationdefs.push_back(std::move(AInformationDef));
    // Each definition is entered under its two names and under its id, padded and plain, so id 12
    // is found as #000012 and as #12.
    for (const QString &name : {def->GenericName(), def->LocalName(), u'#' + SixDigitId(def->id()),
                                u'#' + QString::number(def->id())}) {
        const QString k = key(name);
        // The first definition to claim a key keeps it. A later one with the same name stays in
        // the list and can still be found by its id, if that is free.
        if (!fInformationdefsByName.contains(k))
            fInformationdefsByName.insert(k, def);
    }
    return def;
}

TBasicInformationDef *TBasicInformationFactory::AddNew(qint32 AId, const QString &AGenericName,
                                                       const QString &ALocalName,
                                                       const QString &AShortName)
{
    return Add(fDefaultDefClass(this, AId, AGenericName, ALocalName, AShortName));
}

TBasicInformationDef *TBasicInformationFactory::NotAvailable() const
{
    // Null when no such definition has been added, as between clear and the next Add.
    return fInformationdefsByName.value(QStringLiteral("n/a"));
}

TBasicInformationDef *TBasicInformationFactory::GetInformationDefById(qint32 id) const
{
    // An unknown id yields the not-available definition, so callers recognise it by id -1 rather
    // than by a null pointer.
    TBasicInformationDef *def = fInformationdefsByName.value(u'#' + SixDigitId(id));
    return def ? def : NotAvailable();
}

TBasicInformationDef *TBasicInformationFactory::GetInformationDefByName(const QString &name) const
{
    TBasicInformationDef *def = fInformationdefsByName.value(key(name));
    return def ? def : NotAvailable();
}

TBasicInformationDef *TBasicInformationFactory::GetInformationDef(int idx) const
{
    // Here, unlike in the lookups by id and name, a bad index gives null, and so does index 0, the
    // place of the not-available definition.
    return idx > 0 && idx < count() ? fInformationdefs[std::size_t(idx)].get() : nullptr;
}

qint32 TBasicInformationFactory::TokenIDByName(const QString &Name) const
{
    if (Name.isEmpty())
        return -1;
    // The number behind # is returned without checking that a definition has it; text that is no
    // number gives -1.
    if (Name.startsWith(u'#'))
        return TextToIntDef(Name.mid(1), -1);
    const TBasicInformationDef *def = fInformationdefsByName.value(key(Name.trimmed()));
    // Groups count as not found, because only a definition that is no group and has a positive id
    // is accepted by name.
    if (!def || def->id() <= 0 || def->Typ() == tktGroup)
        return -1;
    return def->id();
}

void TBasicInformationFactory::clear()
{
    // The not-available definition goes too, so it has to be added again before the lookups are
    // used. Instances and tree nodes that point at the old definitions must not be used
    // afterwards, and the tree needs ReBuildTokenTree.
    fInformationdefsByName.clear();
    fInformationdefs.clear();
}

void TBasicInformationFactory::RegisterClass(const QString &AName, TInformationDefClass AClass)
{
    for (auto &entry : fInformationDefClasses) {
        // Names are compared exactly, and a second registration replaces the first. Redirector
        // classes below do the opposite: case is ignored and the first registration stays.
        if (entry.first == AName) {
            entry.second = std::move(AClass);
            return;
        }
    }
    fInformationDefClasses.append({AName, std::move(AClass)});
}

TInformationDefClass TBasicInformationFactory::GetRegisteredClass(const QString &AName) const
{
    for (const auto &entry : fInformationDefClasses) {
        if (entry.first == AName)
            return entry.second;
    }
    // An empty function stands for an unknown name, so the result has to be tested before it is
    // called.
    return {};
}

void TBasicInformationFactory::RegisterRedirectorClass(TRedirectorclass AClass,
                                                       const QString &ATypShort)
{
    if (!AClass)
        return;
    // Without a short name the class is registered under its own Typ.
    const QString k = key(ATypShort.isEmpty() ? AClass->Typ : ATypShort);
    if (!fRedirectorClasses.contains(k))
        fRedirectorClasses.insert(k, AClass);
}

TRedirectorclass TBasicInformationFactory::GetRedirectorClass(const QString &Name) const
{
    return fRedirectorClasses.value(key(Name), nullptr);
}

void TBasicInformationFactory::addPossibleRedirectionClasses(TBasicInformationRedirector *,
                                                             TRedirectorclassList &)
{}

std::unique_ptr<TRedirectionControl>
TBasicInformationFactory::CreateRedirectionControl(TBasicInformationInstance *)
{
    return std::make_unique<TRedirectionControl>();
}

// Adds nothing, so with this implementation StdRedirectionClasses stays empty and
// InitializeRedirection leaves an instance without redirectors.
void TBasicInformationFactory::InitializeWithStdRedirectors(TBasicInformationInstance *,
                                                            TRedirectorclassList &)
{}

void TBasicInformationFactory::FillInTheOldWay(const QList<TTokenRec> &TheDefs)
{
    clear();
    Add(std::make_unique<TNAInformationDef>(this, -1, QStringLiteral("n/a"), QStringLiteral("n/a"),
                                            QStringLiteral("na")));
    // Row 0 of the table is skipped because its place is taken by the not-available definition
    // just added. Row i thus lands at list index i, and row 1 becomes the one the token tree
    // treats as its root.
    for (qsizetype i = 1; i < TheDefs.size(); ++i) {
        const TTokenRec &r = TheDefs[i];
        // The table has a single name per row, which serves as generic and as local name.
        auto def = fDefaultDefClass(this, r.ID, r.Name, r.Name, r.Short);
        def->FPackage = r.Package;
        def->FTyp = r.Typ;
        def->AddFather(r.Father);
        def->FHeader = r.Header;
        def->FMethod = r.Method;
        def->FMenuChar = r.MenuChar;
        def->FKTyp = r.KTyp;
        def->FRights = r.Rights;
        def->FPicIndex = r.PicIndex;
        def->FMenupos = r.Menupos;
        def->FMenuShortCut = r.SHortCut;
        def->FDescription = r.Description;
        def->FShortDesc = r.ShortDesc;
        def->FExamples = r.Example;
        def->FParams = r.Parameters;
        // Only TInformationDef has a parameter editor; a definition of another class made by the
        // default function goes without.
        if (auto *information = dynamic_cast<TInformationDef *>(def.get()))
            information->SetParamEditor(r.ParamEditor);
        // Parameters that begin with an angle bracket are a stored list of parameter sets and are
        // parsed as well; other text is kept in FParams only.
        if (r.Parameters.startsWith(u'<'))
            def->SetParamDefLists(TParamSetHelper::getParamSetList(r.Parameters));
        Add(std::move(def));
    }
}

void TBasicInformationFactory::SetInstanceFromNode(const TKOBUXmlNode &ANode,
                                                   TBasicInformationInstance *AInstance)
{
    if (!AInstance)
        return;
    // Has to come first: a changed definition clears parameters and format and resets the
    // redirection, which would wipe out what the children set below. A missing or unreadable ID
    // becomes -1 and so the not-available definition.
    AInstance->SetInformationDef(
        GetInformationDefById(TextToIntDef(ANode.Attribute(QStringLiteral("ID")), -1)));
    AInstance->SetLevel(TextToIntDef(ANode.Attribute(QStringLiteral("l")), 0));
    bool hasFormat = false;
    bool hasParams = false;
    for (const TKOBUXmlNode &child : ANode.Children) {
        // Without an rd child the redirection stays as SetInformationDef left it.
        if (child.Name == u"rd") {
            AInstance->Redirection()->SetAsXMLNode(child);
        } else if (child.Name == u"format" && !hasFormat) {
            // Only the first format child and the first Ps child count; later ones are passed
            // over.
            hasFormat = true;
            AInstance->SetFormat(child.Text());
            AInstance->SetWidth(TextToIntDef(child.Attribute(QStringLiteral("wi")), 200));
            AInstance->SetTitle(child.Attribute(QStringLiteral("ti"), QStringLiteral("@auto@")));
        } else if (child.Name == u"Ps" && !hasParams) {
            hasParams = true;
            AInstance->ParamList()->SetAsStorage(child.Outer);
        }
    }
    // SetInformationDef does nothing when the definition is unchanged, so values of an earlier
    // text could survive. They are reset here to the defaults, which are also what AsString leaves
    // out.
    if (!hasFormat) {
        AInstance->SetFormat(QString());
        AInstance->SetWidth(200);
        AInstance->SetTitle(QStringLiteral("@auto@"));
    }
    if (!hasParams)
        AInstance->ParamList()->Clear();
}

void TBasicInformationFactory::SetInstanceFromString(const QString &AString,
                                                     TBasicInformationInstance *AInstance)
{
    if (!AInstance)
        return;
    // An empty text makes the instance not available, whereas a text that is no instance text, or
    // cannot be read, leaves it as it was.
    if (AString.isEmpty()) {
        AInstance->SetInformationDef(NotAvailable());
        return;
    }
    if (!AString.startsWith(QStringLiteral("<TI")))
        return;
    const auto nodes = ReadStoredXml(AString);
    // The prefix test also lets longer element names through, so the name is compared once more
    // after parsing.
    if (!nodes || nodes->isEmpty() || nodes->first().Name != u"TI")
        return;
    const TKOBUXmlNode &node = nodes->first();
    SetInstanceFromNode(node, AInstance);
    // Set on each successful read; without the attribute the flag becomes false.
    AInstance->SetIsImage(node.Attribute(QStringLiteral("img")) == u"T");
}

std::unique_ptr<TBasicInformationInstance>
TBasicInformationFactory::CreateInformationInstance(const QString &ADefinition)
{
    auto instance = std::make_unique<TBasicInformationInstance>(this);
    instance->SetAsString(ADefinition);
    return instance;
}

std::unique_ptr<TBasicInformationInstance>
TBasicInformationFactory::CreateInformationInstance(qint32 Token, const QString &,
                                                    const QString &param)
{
    auto instance = std::make_unique<TBasicInformationInstance>(this);
    instance->SetInformationDef(GetInformationDefById(Token));
    // Comes after the definition, because setting that empties the parameter list. The second
    // argument is not used.
    instance->ParamList()->SetAsOldString(param);
    return instance;
}

// --- TBasicInformationInstance ----------------------------------------------------------

TBasicInformationInstance::TBasicInformationInstance(TBasicInformationFactory *AController)
    : fController(AController)
    , FForcedType(utNone)
{}

TBasicInformationInstance::~TBasicInformationInstance() = default;

void TBasicInformationInstance::SetInformationDef(TBasicInformationDef *Value)
{
    // Setting the same definition again keeps parameters, format and redirection.
    if (Value == fInformationDef)
        return;
    fInformationDef = Value;
    ParamList()->Clear();
    fformat.clear();
    // The class lists belong to the old definition and have to go before InitializeRedirection,
    // which would otherwise fill the redirection from the old standard list.
    dropRedirectorClasses();
    InitializeRedirection();
}

qint32 TBasicInformationInstance::Token() const
{
    return fInformationDef ? fInformationDef->id() : -1;
}

void TBasicInformationInstance::SetToken(qint32 Value)
{
    if (Value == Token())
        return;
    // Unlike SetInformationDef, this only empties the redirection and does not fill it with the
    // standard redirectors of the new definition.
    if (fRedirection)
        fRedirection->Clear();
    ParamList()->Clear();
    fformat.clear();
    dropRedirectorClasses();
    // An id the factory does not know ends as the not-available definition, so Token() then
    // reports -1 and not Value.
    fInformationDef = fController ? fController->GetInformationDefById(Value) : nullptr;
}

void TBasicInformationInstance::dropRedirectorClasses()
{
    fStdRedirectionClasses.reset();
    fPossibleRedirectionClasses.reset();
}

QString TBasicInformationInstance::AsString() const
{
    // No definition and the not-available one share the same fixed text; level, format and
    // parameters are not written for them.
    if (!fInformationDef || fInformationDef->id() == -1)
        return QStringLiteral("<TI ID=\"-1\" ></TI>");
    QString out = QStringLiteral("<TI ID=\"") + QString::number(fInformationDef->id()) + u'"';
    if (fLevel != 0)
        out += QStringLiteral(" l=\"") + QString::number(fLevel) + u'"';
    if (FIsImage)
        out += QStringLiteral(" img=\"T\"");
    out += QStringLiteral(" >");
    // An empty rd element is written even without a redirection. If it were missing, reading the
    // text would keep the redirectors that SetInformationDef put in place.
    out += fRedirection ? fRedirection->AsXML() : QStringLiteral("<rd></rd>");
    // One value that differs from its default is enough to write all three. The defaults 200 and
    // @auto@ have to match those in SetInstanceFromNode, or a text without the element would read
    // back differently.
    if (FWidth != 200 || fTitle != u"@auto@" || !fformat.isEmpty()) {
        out += QStringLiteral("<format wi=\"") + QString::number(FWidth) +
               QStringLiteral("\" ti=\"") + EscapeXMLTextEuro(fTitle) + QStringLiteral("\" >") +
               EscapeXMLTextEuro(fformat) + QStringLiteral("</format>");
    }
    if (HasParams())
        out += fParams->AsStorage();
    return out + QStringLiteral("</TI>");
}

void TBasicInformationInstance::SetAsString(const QString &Value)
{
    if (fController)
        fController->SetInstanceFromString(Value, this);
}

// Creates the list on first use, so merely asking for it can bring in the definition's default
// parameters. HasParams looks at the member directly and avoids that.
TInformationParamList *TBasicInformationInstance::ParamList()
{
    if (!fParams) {
        fParams = std::make_unique<TInformationParamList>(this, fController);
        // A new list starts with the defaults of the definition's list of that name.
        if (fInformationDef) {
            const TInformationParamDefListAlternatives *lists = fInformationDef->ParamDefLists();
            for (int i = 0; i < lists->Count(); ++i) {
                // The first list whose name equals fParamDefListName supplies the defaults;
                // without a match the new list stays empty.
                if (lists->GetItems(i)->AlternativeName() == fParamDefListName) {
                    fParams->FillWithDefault(lists->GetItems(i));
                    break;
                }
            }
        }
    }
    return fParams.get();
}

bool TBasicInformationInstance::HasParams() const
{
    return fParams && fParams->Count() > 0;
}

TBasicInformationRedirection *TBasicInformationInstance::Redirection()
{
    if (!fRedirection)
        fRedirection = std::make_unique<TBasicInformationRedirection>(this);
    return fRedirection.get();
}

TRedirectorclassList *TBasicInformationInstance::StdRedirectionClasses()
{
    if (!fStdRedirectionClasses) {
        fStdRedirectionClasses = std::make_unique<TRedirectorclassList>();
        if (fController)
            fController->InitializeWithStdRedirectors(this, *fStdRedirectionClasses);
    }
    return fStdRedirectionClasses.get();
}

TRedirectorclassList *TBasicInformationInstance::PossibleRedirectionClasses()
{
    if (!fPossibleRedirectionClasses) {
        fPossibleRedirectionClasses = std::make_unique<TRedirectorclassList>();
        if (fController) {
            // The possible classes depend on the redirectors present at the first call. The result
            // is then kept until dropRedirectorClasses discards it, so later changes to the
            // redirection do not alter it.
            TRedirectorclassList present;
            Redirection()->FillClassCheckList(present);
            if (const auto control = fController->CreateRedirectionControl(this))
                control->AddPossible(present, *fPossibleRedirectionClasses);
        }
    }
    return fPossibleRedirectionClasses.get();
}

void TBasicInformationInstance::InitializeRedirection(TBasicInformationRedirection *)
{
    TBasicInformationRedirection *redirection = Redirection();
    // Existing redirectors are removed first, so repeated calls do not pile them up. Classes
    // without a Create function are skipped.
    redirection->Clear();
    const TRedirectorclassList *classes = StdRedirectionClasses();
    for (int i = 0; i < classes->Count(); ++i) {
        const TRedirectorclass cls = classes->GetRedirectorClass(i);
        if (cls && cls->Create)
            redirection->Add(cls->Create(QString()));
    }
}

void TBasicInformationInstance::Assign(const TBasicInformationInstance *ASource)
{
    if (!ASource || ASource == this)
        return;
    fController = ASource->fController;
    fInformationDef = ASource->fInformationDef;
    fformat = ASource->fformat;
    fLevel = ASource->fLevel;
    fParamDefListName = ASource->fParamDefListName;
    // Made directly instead of through ParamList, which would add the definition's defaults to the
    // copy. It also ties the list to the controller just taken over.
    fParams = std::make_unique<TInformationParamList>(this, fController);
    if (ASource->fParams)
        fParams->Assign(ASource->fParams.get());
    Redirection()->Assign(ASource->fRedirection.get());
    // A source that never had a redirection leaves this instance with an empty one, not with its
    // former redirectors.
    if (!ASource->fRedirection)
        Redirection()->Clear();
}

void TBasicInformationInstance::Clean()
{
    clean(0);
}

// Brings the token texts in the parameters, at any depth, into the form AsString writes. Only
// parameters that the definition's "std" list declares as tokens are touched; without that list
// nothing happens.
void TBasicInformationInstance::clean(int ANesting)
{
    // Guards the recursion with the same limit as evaluations: level 32 is still cleaned, level 33
    // raises.
    if (ANesting > TBasicInformationEvaluation::MaxNesting)
        throw EInformationNesting();
    if (!fInformationDef || !HasParams())
        return;
    const TInformationParamDefList *defs = nullptr;
    TInformationParamDefListAlternatives *lists = fInformationDef->ParamDefLists();
    for (int i = 0; i < lists->Count(); ++i) {
        if (lists->GetItems(i)->AlternativeName() == u"std") {
            defs = lists->GetItems(i);
            break;
        }
    }
    if (!defs)
        return;
    for (int i = 0; i < fParams->Count(); ++i) {
        TInformationParam *param = fParams->GetItems(i);
        bool isToken = false;
        for (int d = 0; d < defs->Count(); ++d) {
            // The first definition with the parameter's name decides; a parameter unknown to the
            // list is not treated as a token.
            if (defs->GetItems(d)->Name() == param->GetName()) {
                isToken = defs->GetItems(d)->PType() == tptToken;
                break;
            }
        }
        if (!isToken)
            continue;
        if (param->UsesToken())
            param->Token()->clean(ANesting + 1);
        const QString text = param->Value()->GetAsTokenInstance();
        if (text.isEmpty())
            continue;
        // A text that does not read is left as it is (nothing of it is lost).
        QString error;
        // Parsed ahead because SetAsString ignores unreadable text without a word. The nested
        // instance would then have no definition, and its fixed text for token -1 would replace
        // the stored one.
        if (!ReadStoredXml(text, &error)) {
            if (StoredXmlTooDeep(error))
                throw EInformationNesting();
            continue;
        }
        TBasicInformationInstance nested(fController);
        nested.SetAsString(text);
        nested.clean(ANesting + 1);
        const QString canonical = nested.AsString();
        // Written back only when something differs. A text that states level 0 explicitly, for
        // instance, changes, because AsString omits that level.
        if (canonical != text) {
            param->Value()->clear();
            param->Value()->SetAsTokenInstance(canonical);
        }
    }
}

bool TBasicInformationInstance::IsComplexToken()
{
    const QString canonical = AsString();
    TBasicInformationInstance reread(fController);
    reread.SetAsString(AsTokenEditable());
    // The instance is simple only if its short editable text leads back to the same stored text. A
    // level or a title of its own is not part of that short text and so makes it complex.
    if (reread.AsString() != canonical)
        return true;
    return fInformationDef && fInformationDef->iscomplex();
}

QString TBasicInformationInstance::AsTokenEditable()
{
    const QString name = fInformationDef ? fInformationDef->LocalName() : QString();
    const QString params = HasParams() ? fParams->AsOldString() : QString();
    return params.isEmpty() ? name : name + u'=' + params;
}

QString TBasicInformationInstance::displayWith(const QString &AParams)
{
    QString out = Redirection()->AsDisplay();
    out += fInformationDef ? fInformationDef->LocalName() : QStringLiteral("no informationdef");
    // Only the parameters are shortened to 30; redirection and name appear in full. AsDisplay and
    // GetAsStringEval share this and differ just in the parameter text they pass.
    if (!AParams.isEmpty())
        out += u'=' + ShortenText(AParams, 30);
    return out;
}

QString TBasicInformationInstance::AsDisplay()
{
    return displayWith(HasParams() ? fParams->AsOldString() : QString());
}

QString TBasicInformationInstance::AsHTMLDisplay()
{
    QString out = QStringLiteral("<FONT color=\"#888888\" ><font size=\"8\" >") +
                  Redirection()->AsDisplay() + QStringLiteral("</FONT ></FONT >");
    out += QStringLiteral("<b>") + (fInformationDef ? fInformationDef->LocalName() : QString()) +
           QStringLiteral("</b>");
    const QString params = HasParams() ? fParams->AsOldString() : QString();
    if (!params.isEmpty()) {
        out += QStringLiteral("=<FONT color=\"#0000FF\" >") + ShortenText(params, 30) +
               QStringLiteral("</FONT >");
    }
    return out;
}

QString TBasicInformationInstance::GetAsStringEval(IBasicInformationSource *ASource)
{
    if (!HasParams() || !fParams->usestokens())
        return AsDisplay();
    // The parameters are evaluated against ASource; the token itself is not.
    TBasicInformationEvaluation evaluation(this);
    // evaluate is never called on this evaluation, so the chain is seeded by hand. MetaTarget then
    // finds ASource as its first entry, and the nested parameter tokens are evaluated against it.
    evaluation.redirchain()->AddAny(ASource);
    try {
        // Param runs outside evaluate, so a nesting overflow in a parameter is not turned into a
        // result text and arrives in the handler below, where the message takes the place of the
        // parameters.
        return displayWith(evaluation.Param());
    } catch (const EKOBUError &e) {
        return displayWith(QStringLiteral("Exception :") + e.Message());
    }
}

QString TBasicInformationInstance::Title()
{
    // The value @auto@ stands for a computed title, which is built anew on each call and so
    // follows changes to the instance.
    return fTitle != u"@auto@" ? fTitle : CreateTitle();
}

QString TBasicInformationInstance::CreateTitle()
{
    QString out;
    for (const QChar c : AsDisplay()) {
        const char16_t u = c.unicode();
        // Keeps ASCII letters, digits and the underscore only: Name=5;x becomes Name5x, and
        // letters with accents are dropped.
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
            u == u'_')
            out += c;
    }
    return out;
}

// --- TBasicInformationInstanceList ------------------------------------------------------

std::unique_ptr<TBasicInformationInstance>
TBasicInformationInstanceList::create(const QString &AString) const
{
    auto instance = std::make_unique<TBasicInformationInstance>(fController);
    instance->SetAsString(AString);
    return instance;
}

TBasicInformationInstance *TBasicInformationInstanceList::Add(const QString &AString)
{
    return Add(create(AString));
}

TBasicInformationInstance *
TBasicInformationInstanceList::Add(std::unique_ptr<TBasicInformationInstance> AInstance)
{
    if (!AInstance)
        return nullptr;
    fList.push_back(std::move(AInstance));
    // The list remains the owner; the pointer is good until the entry is deleted or replaced, and
    // adding further entries does not disturb it.
    return fList.back().get();
}

void TBasicInformationInstanceList::Delete(int Idx)
{
    if (Idx >= 0 && Idx < Count())
        fList.erase(fList.begin() + Idx);
}

void TBasicInformationInstanceList::Exchange(int i, int j)
{
    if (i >= 0 && j >= 0 && i < Count() && j < Count())
        std::swap(fList[std::size_t(i)], fList[std::size_t(j)]);
}

TBasicInformationInstance *TBasicInformationInstanceList::InsertAfter(int AIdx,
                                                                      const QString &AString)
{
    // In a list of three, index 1 inserts at position 2, while an index outside the list, such as
    // 7 or -1, appends at the end.
    const int at = AIdx >= 0 && AIdx < Count() ? AIdx + 1 : Count();
    return fList.insert(fList.begin() + at, create(AString))->get();
}

TBasicInformationInstance *TBasicInformationInstanceList::InsertBefore(int AIdx,
                                                                       const QString &AString)
{
    // An invalid index appends here as well; a negative one does not mean the front.
    const int at = AIdx >= 0 && AIdx < Count() ? AIdx : Count();
    return fList.insert(fList.begin() + at, create(AString))->get();
}

TBasicInformationInstance *TBasicInformationInstanceList::GetInstance(int idx) const
{
    return idx >= 0 && idx < Count() ? fList[std::size_t(idx)].get() : nullptr;
}

void TBasicInformationInstanceList::SetInstance(
    int idx, std::unique_ptr<TBasicInformationInstance> AInstance)
{
    // A null instance is refused, so the list never gets an empty slot this way. The replaced
    // instance is destroyed.
    if (idx >= 0 && idx < Count() && AInstance)
        fList[std::size_t(idx)] = std::move(AInstance);
}

QString TBasicInformationInstanceList::GetDisplay(int idx) const
{
    TBasicInformationInstance *instance = GetInstance(idx);
    return instance ? instance->AsDisplay() : QString();
}

QString TBasicInformationInstanceList::AsStorageXML() const
{
    QString out = QStringLiteral("<IL>");
    for (const auto &instance : fList)
        out += instance->AsString();
    return out + QStringLiteral("</IL>");
}

void TBasicInformationInstanceList::SetAsStorageXML(const QString &Value)
{
    // Accepts two forms, the IL element and an older-looking line format. In both cases the
    // instances are appended behind those the list already holds.
    if (Value.startsWith(QStringLiteral("<IL>"))) {
        QString text = Value;
        // A text closed by a second opening tag instead of the closing one is accepted by
        // exchanging its last four characters. The length test keeps a lone opening tag from being
        // treated as its own end.
        if (text.endsWith(QStringLiteral("<IL>")) && text.size() > 4)
            text = text.left(text.size() - 4) + QStringLiteral("</IL>");
        const auto nodes = ReadStoredXml(text);
        if (!nodes || nodes->isEmpty())
            return;
        for (const TKOBUXmlNode &child : nodes->first().Children)
            Add(child.Outer);
        return;
    }
    const QStringList lines = Value.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        // The fields are definition, width, title and the word Image, and trailing ones may be
        // missing. An unreadable width becomes 200.
        const QStringList fields = SemiFields(line);
        TBasicInformationInstance *instance = Add(fields.value(0));
        // The fields are applied after Add, because reading the definition resets width and title
        // when it has no format element.
        if (fields.size() > 1)
            instance->SetWidth(TextToIntDef(fields[1], 200));
        if (fields.size() > 2)
            instance->SetTitle(fields[2]);
        if (fields.size() > 3 && fields[3] == u"Image")
            instance->SetIsImage(true);
    }
}
