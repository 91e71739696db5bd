/*
 * Turns stored text into token definitions and parameter lists, and parameter lists back into
 * text. The token catalogue is read once from an embedded resource and shared through
 * TokenCatalogue(). A definition owns named alternatives of parameter definitions, which
 * getParamSetList builds from XML and FillWithDefault turns into actual parameters. An actual
 * parameter holds a value and, when needed, a nested token instance; its list reads and writes
 * both the older semicolon form and the XML storage form. Children keep raw pointers to the list
 * or definition that owns them, so a parameter has to be created for the list it is added to.
 */
#include "HvkUtilParamHelper.h"

#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationFactory.h"
#include "HvkBasicStringProcs.h"
#include "HvkBasicXML.h"
#include "HvkUtilDateCalc.h"
#include "KOBUError.h"
#include "KOBUText.h"
#include "KOBUXmlNodes.h"

#include <QFile>

#include <cmath>
#include <limits>

using namespace KOBUText;

namespace {

// Indexed by the numeric value of TTokenParamType, so the order must follow that enumeration. The
// first entry is the empty name: an empty text therefore reads as type 0, not as the fallback for
// unknown names.
const char *const kParamTypeNames[KOBUTokenParamTypeCount] = {
    "",        "bool",   "int",       "flt",   "str",        "opt",        "combo",
    "boolstr", "optstr", "optordate", "token", "dateformat", "classshort", "sep",
    "redir",   "date",   "dt",        "time",  "obj",        "lnk",        "datecalc",
};

// Indexed by TTypeOfToken; order and length must follow the enumeration, as TypeOfTokenOfName
// walks the table up to and including tktRefToken.
const char *const kTypeOfTokenNames[] = {
    "tktGroup",       "tktOToken",   "tktConToken",  "tktDBToken",  "tktObject",      "tktList",
    "tktKtxLToken",   "tktKtxToken", "tktCustToken", "tktAction",   "tktSuperAction", "tktImport",
    "tktImportGroup", "tktna",       "tktLV",        "tktObjField", "tktListToken",   "tktRefToken",
};

// The position is the TTokenEvalMethod value that LoadCatalogue stores; that loop counts to 4
// itself, so a new method needs a change in both places.
const char *const kMethodNames[] = {"temGetText", "temGetToken", "temEvalToken", "temEval"};

// Reads one record per line with tab-separated columns. Empty lines, lines starting with "#" and
// lines with fewer than ten columns are skipped without a message, and a resource that cannot be
// opened gives an empty catalogue.
QList<TTokenRec> LoadCatalogue()
{
    QList<TTokenRec> records;
    QFile file(QStringLiteral(":/information/KOBUTokenCatalogue.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        if (f.size() < 10)
            continue;
        TTokenRec r;
        r.ID = f[0].toInt();
        r.Typ = TypeOfTokenOfName(f[1]);
        r.Father = f[2].toInt();
        r.Name = f[3];
        r.Short = f[4];
        r.Package = f[5];
        // A method name that is not in the table leaves the record's Method as TTokenRec
        // initialises it.
        for (int m = 0; m < 4; ++m) {
            if (f[6] == QLatin1String(kMethodNames[m]))
                r.Method = TTokenEvalMethod(m);
        }
        r.ParamEditor = f[7];
        r.ShortDesc = f[8];
        r.Parameters = f[9];
        records.append(r);
    }
    return records;
}

} // namespace

// A number past the table comes out as decimal digits instead of a name, so the error text in
// FillWithDefault stays readable for such a type.
QString TokenParamTypeName(TTokenParamType aType)
{
    return int(aType) < KOBUTokenParamTypeCount ? QString::fromLatin1(kParamTypeNames[aType])
                                                : QString::number(int(aType));
}

// Ignores letter case, as the table is in lower case: "Int" and "int" give the same type. An
// unknown name counts as a string parameter.
TTokenParamType TokenParamTypeOfName(const QString &aName)
{
    const QString name = Lower(aName);
    for (int t = 0; t < KOBUTokenParamTypeCount; ++t) {
        if (name == QLatin1String(kParamTypeNames[t]))
            return TTokenParamType(t);
    }
    return tptStr;
}

// The type indexes the table directly, so it must be one of the enumerators.
QString TypeOfTokenName(TTypeOfToken aType)
{
    return QString::fromLatin1(kTypeOfTokenNames[aType]);
}

// Unlike the parameter types, these names are compared with exact letter case; an unknown name
// becomes tktOToken.
TTypeOfToken TypeOfTokenOfName(const QString &aName)
{
    for (int t = 0; t <= int(tktRefToken); ++t) {
        if (aName == QLatin1String(kTypeOfTokenNames[t]))
            return TTypeOfToken(t);
    }
    return tktOToken;
}

const QList<TTokenRec> &TokenCatalogue()
{
    // Loaded on the first call and kept until the process ends, so references to records stay
    // valid and a failed load is not tried again.
    static const QList<TTokenRec> catalogue = LoadCatalogue();
    return catalogue;
}

// "&euro;" is an HTML entity that plain XML does not define, so it is replaced by its numeric
// reference before parsing. The replacement works on a copy; the caller's text stays unchanged. An
// absent result means the text did not parse.
std::optional<QList<TKOBUXmlNode>> ReadStoredXml(const QString &aXml, QString *aError)
{
    return ReadXmlElements(
        QString(aXml).replace(QStringLiteral("&euro;"), QStringLiteral("&#8364;")), KOBUXmlMaxDepth,
        aError);
}

bool StoredXmlTooDeep(const QString &aError)
{
    // The reason ReadXmlElements gives (checked by the evaluation tests).
    return aError == u"too deeply nested";
}

// Works character by character, so the "&" of an entity just written is not escaped again: a<b&
// becomes a&lt;b&amp; and a tab becomes &#9;. Text that already holds entities gets its "&"
// escaped once more, so pass raw values.
QString EscapeXMLAttribute(const QString &aValue)
{
    QString out;
    out.reserve(aValue.size());
    for (QChar c : aValue) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else if (c.unicode() < 32)
            // A reader makes a blank of a tab or line break in an attribute and refuses
            // the other control characters as they stand (as references they read as TAB).
            out += QStringLiteral("&#%1;").arg(int(c.unicode()));
        else
            out += c;
    }
    return out;
}

// --- Parameter definitions ---------------------------------------------------------------

TInformationParamDefList::TInformationParamDefList(TInformationParamDefListAlternatives *AOwner,
                                                   QString AAlternativeName)
    : FAlternativeName(std::move(AAlternativeName))
    , FOwner(AOwner)
{}

TInformationParamDefList::~TInformationParamDefList() = default;

QString TInformationParamDefList::AsString() const
{
    QString out = FAlternativeName + u'=';
    for (const auto &def : FItems)
        out += def->FName + u':' + TokenParamTypeName(def->FType);
    return out;
}

// Null outside 0 to Count() - 1, so callers can probe an index.
TInformationParamDef *TInformationParamDefList::GetItems(int i) const
{
    return i >= 0 && i < Count() ? FItems[std::size_t(i)].get() : nullptr;
}

// Supplies string definitions for positional parameters, counted from 1 and named by their number.
// Asking for 3 first creates "1", "2" and "3" and returns the last. They live apart from FItems,
// so AsString does not list them. Numbers outside 1 to 1000 give null, which also bounds how far
// the list can grow.
TInformationParamDef *TInformationParamDefList::GetDefItems(int i)
{
    if (i < 1 || i > 1000)
        return nullptr;
    while (int(FDefItems.size()) < i) {
        auto def = std::make_unique<TInformationParamDef>(this);
        def->FType = tptStr;
        def->FName = QString::number(FDefItems.size() + 1);
        FDefItems.push_back(std::move(def));
    }
    return FDefItems[std::size_t(i - 1)].get();
}

// Takes ownership and sets the back pointer, so a definition may be created without a list. The
// returned pointer stays valid while the list holds the entry, even when the vector grows.
TInformationParamDef *TInformationParamDefList::Add(std::unique_ptr<TInformationParamDef> ADef)
{
    ADef->FList = this;
    FItems.push_back(std::move(ADef));
    return FItems.back().get();
}

TInformationParamDefListAlternatives::~TInformationParamDefListAlternatives() = default;

TInformationParamDefList *
TInformationParamDefListAlternatives::Add(std::unique_ptr<TInformationParamDefList> AList)
{
    FItems.push_back(std::move(AList));
    return FItems.back().get();
}

TInformationParamDefList *TInformationParamDefListAlternatives::GetItems(int i) const
{
    return i >= 0 && i < Count() ? FItems[std::size_t(i)].get() : nullptr;
}

// Does not return null: a name not found is appended as a new empty alternative, so this is no
// test for existence. With duplicate names the first one is found.
TInformationParamDefList *TInformationParamDefListAlternatives::GetNamed(const QString &n)
{
    for (const auto &list : FItems) {
        if (list->AlternativeName() == n)
            return list.get();
    }
    return Add(std::make_unique<TInformationParamDefList>(this, n));
}

QString TInformationParamDefListAlternatives::GetNames(const QString &sep) const
{
    QStringList names;
    for (const auto &list : FItems)
        names << list->AlternativeName();
    return names.join(sep);
}

// Expects "params" as the first element, with "pset" children that hold "param" elements; children
// with other names are passed over. Null means the text did not parse or starts with another
// element, while a "params" without any "pset" gives an empty object. The result has no owning
// definition until SetParamDefLists sets it.
std::unique_ptr<TInformationParamDefListAlternatives>
TParamSetHelper::getParamSetList(const QString &AParams)
{
    const auto nodes = ReadXmlElements(AParams);
    if (!nodes || nodes->isEmpty() || nodes->first().Name != u"params")
        return nullptr;
    auto alternatives = std::make_unique<TInformationParamDefListAlternatives>();
    for (const TKOBUXmlNode &pset : nodes->first().Children) {
        if (pset.Name != u"pset")
            continue;
        auto list = std::make_unique<TInformationParamDefList>(
            alternatives.get(), pset.Attribute(QStringLiteral("name")));
        for (const TKOBUXmlNode &param : pset.Children) {
            if (param.Name != u"param")
                continue;
            auto def = std::make_unique<TInformationParamDef>();
            def->FName = param.Attribute(QStringLiteral("name"));
            def->FType = TokenParamTypeOfName(param.Attribute(QStringLiteral("typ")));
            def->FDefault = param.Attribute(QStringLiteral("default"));
            def->FHint = param.Attribute(QStringLiteral("hint"));
            def->FValue = param.Attribute(QStringLiteral("value"));
            def->FDesc = param.Text();
            list->Add(std::move(def));
        }
        alternatives->Add(std::move(list));
    }
    return alternatives;
}

// --- Definitions -------------------------------------------------------------------------

TBasicInformationDef::TBasicInformationDef(TBasicInformationFactory *AController, TTokenID AId,
                                           const QString &AGenericName, const QString &ALocalName,
                                           const QString &AShortName)
    : fController(AController)
    , fGenericName(AGenericName)
    , fid(AId)
    , fLocalName(ALocalName)
    , fShortName(AShortName)
{}

TBasicInformationDef::~TBasicInformationDef() = default;

// Father ids are joined with ";", so 3 and 7 are written as f="3;7", the form SetAsXML splits. The
// local name is not written.
QString TBasicInformationDef::GetAsXML() const
{
    QStringList fathers;
    for (TTokenID f : ffatherids)
        fathers << QString::number(f);
    auto attr = [](const char *name, const QString &value) {
        return QLatin1String(name) + QStringLiteral("=\"") + EscapeXMLAttribute(value) +
               QStringLiteral("\" ");
    };
    return QStringLiteral("<T ") + attr("id", QString::number(fid)) +
           attr("t", InformationTypeAsString()) + attr("f", fathers.join(u';')) +
           attr("n", fGenericName) + attr("s", fShortName) + QStringLiteral("/T>");
}

void TBasicInformationDef::SetAsXML(const QString &AXML)
{
    const THvXML xml(AXML);
    fid = xml.IntAttribut(QStringLiteral("T"), QStringLiteral("id"), -1);
    ffatherids.clear();
    const QString fathers = xml.Attribut(QStringLiteral("T"), QStringLiteral("f"));
    if (!fathers.isEmpty()) {
        // An unreadable id becomes -1 but keeps its place: "3;x" gives 3 and -1.
        for (const QString &f : fathers.split(u';'))
            ffatherids.append(TextToIntDef(f, -1));
    }
    fGenericName = xml.Attribut(QStringLiteral("T"), QStringLiteral("n"));
    // The stored form has no local name, so the generic one stands in for it and replaces a local
    // name set earlier.
    fLocalName = fGenericName;
    fShortName = xml.Attribut(QStringLiteral("T"), QStringLiteral("s"));
}

// Sets the first father and does not append to existing ones: with 3 and 7 stored, adding 5 gives
// 5 and 7.
void TBasicInformationDef::AddFather(TTokenID Aid)
{
    if (ffatherids.isEmpty())
        ffatherids.append(Aid);
    else
        ffatherids[0] = Aid;
}

// -1 stands for no father at that index, the same value an unreadable stored id gets.
TTokenID TBasicInformationDef::GetFather(int idx) const
{
    return idx >= 0 && idx < ffatherids.size() ? ffatherids[idx] : -1;
}

// No alternatives means not complex, three or more means complex. With one or two, the first
// alternative decides: if it has exactly one parameter, the result is true only when that
// parameter is a token; with none or several parameters it is true.
bool TBasicInformationDef::iscomplex()
{
    // Must come before fParamdefs is used below, because this call creates the object when it is
    // still null.
    const int alternatives = ParamDefLists()->Count();
    if (alternatives == 0)
        return false;
    if (alternatives >= 3)
        return true;
    const TInformationParamDefList *first = fParamdefs->GetItems(0);
    if (first->Count() == 1)
        return first->GetItems(0)->FType == tptToken;
    return true;
}

// Created on demand, so the result is not null, even after SetParamDefLists was given null.
TInformationParamDefListAlternatives *TBasicInformationDef::ParamDefLists()
{
    if (!fParamdefs)
        fParamdefs = std::make_unique<TInformationParamDefListAlternatives>(this);
    return fParamdefs.get();
}

void TBasicInformationDef::SetParamDefLists(
    std::unique_ptr<TInformationParamDefListAlternatives> ALists)
{
    fParamdefs = std::move(ALists);
    // Lists from getParamSetList are built without an owner, so the link to this definition is
    // made here. The earlier lists are destroyed by the move, and pointers into them become
    // invalid.
    if (fParamdefs)
        fParamdefs->SetOwner(this);
}

TInformationDef::~TInformationDef() = default;

void TInformationDef::SetAsXML(const QString &AXML)
{
    TBasicInformationDef::SetAsXML(AXML);
    fParamEditor = THvXML(AXML).Attribut(QStringLiteral("T"), QStringLiteral("pe"));
}

TInformationParamDefList *TInformationDef::Params()
{
    if (!fParams)
        fParams = std::make_unique<TInformationParamDefList>(nullptr);
    return fParams.get();
}

// --- Actual parameters -------------------------------------------------------------------

TInformationParam::TInformationParam(TInformationParamList *AList)
    : FList(AList)
    , FValue(NewUniversalValue())
{}

TInformationParam::~TInformationParam() = default;

// An unnamed parameter is called by its position counted from 1, so its name changes when an
// earlier one is removed. Without a list the position is -1 and the name "0".
QString TInformationParam::GetName() const
{
    if (!FName.isEmpty())
        return FName;
    return QString::number(PositionInList() + 1);
}

int TInformationParam::PositionInList() const
{
    return FList ? FList->IndexOfParam(this) : -1;
}

// Creates the nested instance on first use with the list's factory, or with none when there is no
// list. Use UsesToken to ask whether a token is set, as this call always leaves an instance
// behind.
TBasicInformationInstance *TInformationParam::Token()
{
    if (!fToken) {
        fToken = std::make_unique<TBasicInformationInstance>(FList ? FList->Factory() : nullptr);
        fToken->SetAsString(QString()); // the not-available token
    }
    return fToken.get();
}

// Having an instance is not enough: one whose id is -1 counts as no token.
bool TInformationParam::UsesToken() const
{
    return fToken && fToken->Token() != -1;
}

// The token's text comes first and the value's storage text follows directly. SetAsStorage tells
// the two apart again by the element name "TI".
QString TInformationParam::AsString() const
{
    return (UsesToken() ? fToken->AsString() : QString()) + FValue->GetStorageString();
}

// The copy belongs to AList but is not yet in it; the caller has to add it. The token is rebuilt
// from its text with AList's factory, so the two share no instance. An unnamed parameter stays
// unnamed and takes its name from its new position.
std::unique_ptr<TInformationParam> TInformationParam::Clone(TInformationParamList *AList) const
{
    auto copy = std::make_unique<TInformationParam>(AList);
    copy->FName = FName;
    copy->FValue->Assign(FValue.get());
    if (fToken)
        copy->Token()->SetAsString(fToken->AsString());
    return copy;
}

void TInformationParam::removetoken()
{
    fToken.reset();
}

TInformationParamList::TInformationParamList(TBasicInformationInstance *AOwner,
                                             TBasicInformationFactory *AFactory)
    : FOwner(AOwner)
    , FFactory(AFactory)
{}

TInformationParamList::~TInformationParamList()
{
    Clear();
}

namespace {

// The tag parameters of one field: `<name type="value"/>`, repeated, blanks between them.
// False when the field is not such a sequence from start to end.
struct TTagParam
{
    QString Name;
    QString Type;
    QString Value;
};

// The end of a tag's name or type starting at i: the first blank, "<", ">", "/", "=" or
// '"'.
qsizetype WordEnd(const QString &field, qsizetype i)
{
    while (i < field.size() && !QStringView(u" <>/=\"").contains(field[i]))
        ++i;
    return i;
}

// Traced for <from int="0"/>: the name ends at index 5, the type at 9, the value starts at 11 and
// its closing quote is at 12, so reading goes on at 15, the end. Exactly one blank must stand
// between name and type. On false, tags may already hold some entries, so the caller must ignore
// them.
bool ReadTagParams(const QString &field, QList<TTagParam> &tags)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n && tags.size() <= 1000) {
        while (i < n && field[i] == u' ')
            ++i;
        if (i == n)
            break;
        if (field[i] != u'<')
            return false;
        const qsizetype nameEnd = WordEnd(field, i + 1);
        if (nameEnd == i + 1 || nameEnd >= n || field[nameEnd] != u' ')
            return false;
        const qsizetype typeEnd = WordEnd(field, nameEnd + 1);
        if (typeEnd == nameEnd + 1 || !QStringView(field).sliced(typeEnd).startsWith(u"=\""))
            return false;
        // The value runs to the next quote and is taken as it stands: it may contain "<" or "/>"
        // but no quote, and entities are not decoded.
        const qsizetype close = field.indexOf(u'"', typeEnd + 2);
        if (close < 0 || !QStringView(field).sliced(close + 1).startsWith(u"/>"))
            return false;
        tags.append({field.mid(i + 1, nameEnd - i - 1),
                     field.mid(nameEnd + 1, typeEnd - nameEnd - 1),
                     field.mid(typeEnd + 2, close - typeEnd - 2)});
        i = close + 3;
    }
    // A field of blanks only has no tags and is not a tag sequence.
    return !tags.isEmpty();
}

// Puts quotes around a value that contains ";", so that this semicolon is not taken for a field
// separator: a;b is written as "a;b" with the quotes.
QString OldFieldText(const IBasicUniversalValueRef &value)
{
    const QString s = value->GetAsString();
    return s.contains(u';') ? u'"' + s + u'"' : s;
}

} // namespace

// Replaces the list. A field made up of tags gives one parameter per tag, so <from int="0"/><to
// int="9"/> gives from = 0 and to = 9; any other field becomes one unnamed parameter holding its
// text.
void TInformationParamList::SetAsOldString(const QString &Value)
{
    Clear();
    for (const QString &field : SemiFields(Value)) {
        QList<TTagParam> tags;
        // The cheap tests keep ordinary text away from the tag reader. A field that fails any of
        // the four conditions is kept whole as plain text below, so a broken tag is not an error.
        if (field.size() > 3 && field.startsWith(u'<') && field.contains(QStringLiteral("/>")) &&
            field.contains(QStringLiteral("=\"")) && ReadTagParams(field, tags)) {
            for (const TTagParam &tag : std::as_const(tags)) {
                // Added before the type is known: a tag of another type leaves an empty, unnamed
                // parameter in its place, so later parameters keep the position of their tag.
                TInformationParam *p = Add(NewUniversalValue());
                const QString type = tag.Type;
                // A bool is true only for "T" in either letter case, and an int that does not
                // parse becomes 0.
                if (type == u"str")
                    p->Value()->SetAsString(tag.Value);
                else if (type == u"bool")
                    p->Value()->SetAsBoolean(Upper(tag.Value) == u"T");
                else if (type == u"int")
                    p->Value()->SetAsInteger(TextToIntDef(tag.Value, 0));
                else
                    continue;
                p->SetName(tag.Name);
            }
            continue;
        }
        Add(NewUniversalValue(field));
    }
}

QString TInformationParamList::AsOldString() const
{
    QString out;
    for (const auto &p : FItems)
        out += OldFieldText(p->Value()) + u';';
    // Drops only the separator after the last field, so empty fields at the end survive: 1
    // followed by two empty values gives "1;;". On an empty list there is nothing to drop.
    out.chop(1);
    return out;
}

QString TInformationParamList::AsString() const
{
    QString out;
    for (const auto &p : FItems)
        out += OldFieldText(p->Value()) + u';';
    // Drops all empty fields at the end, unlike AsOldString: 1 followed by two empty values gives
    // "1". A value that itself ends in ";" is not cut, because OldFieldText has closed it with a
    // quote.
    while (out.endsWith(u';'))
        out.chop(1);
    return out;
}

// Unnamed parameters are written with their position as name, so after reading back, the second
// one is really named "2" and no longer follows its position. The content is inserted unescaped,
// as it is already in storage form.
QString TInformationParamList::AsStorage() const
{
    QString out = QStringLiteral("<Ps>");
    for (const auto &p : FItems) {
        out +=
            QStringLiteral("<P n=\"") + EscapeXMLAttribute(p->GetName()) + QStringLiteral("\" >");
        out += p->AsString() + QStringLiteral("</P>");
    }
    return out + QStringLiteral("</Ps>");
}

void TInformationParamList::SetAsStorage(const QString &Value)
{
    // Parsed before the list is cleared, so a text that is not valid XML raises and leaves the old
    // parameters in place.
    const auto nodes = ReadStoredXml(Value);
    const QString error =
        QStringLiteral("Not valid XML as parameter. Couldn't parse XML in SetAsStorage");
    if (!nodes)
        throw EKOBUError(error);
    Clear();
    if (nodes->isEmpty())
        return;
    try {
        // Only the first top-level element is read, and each of its child elements becomes a
        // parameter, whatever the element is called.
        for (const TKOBUXmlNode &child : nodes->first().Children) {
            TInformationParam *p = Add(NewUniversalValue());
            p->SetName(child.Attribute(QStringLiteral("n")));
            QString storage;
            // Without child elements the whole content is the value. Otherwise "TI" elements go to
            // the nested token and the other elements are joined, in order, as the value's storage
            // text.
            if (child.Children.isEmpty()) {
                storage = child.Inner;
            } else {
                for (const TKOBUXmlNode &part : child.Children) {
                    if (part.Name == u"TI")
                        p->Token()->SetAsString(part.Outer);
                    else
                        storage += part.Outer;
                }
            }
            p->Value()->SetStorageString(storage);
        }
    } catch (const EKOBUError &) {
        // By now the old parameters are gone, so a half-read list is emptied too, and the caller
        // gets the same message as for invalid XML.
        Clear();
        throw EKOBUError(error);
    }
}

// The parameter fills its own value object from the one passed and does not hold on to it; a null
// reference gives an empty parameter.
TInformationParam *TInformationParamList::Add(const IBasicUniversalValueRef &Value)
{
    auto p = std::make_unique<TInformationParam>(this);
    if (Value)
        p->Value()->Assign(Value.get());
    return Add(std::move(p));
}

// Does not set the parameter's list pointer, unlike Add for definitions. The parameter must have
// been constructed or cloned for this list, or its position, its name and the factory for its
// token would come from the wrong place.
TInformationParam *TInformationParamList::Add(std::unique_ptr<TInformationParam> Param)
{
    FItems.push_back(std::move(Param));
    return FItems.back().get();
}

void TInformationParamList::Assign(const TInformationParamList *ASource)
{
    // Without this test, assigning a list to itself would clear the source before it is copied.
    if (ASource == this)
        return;
    Clear();
    if (!ASource)
        return;
    for (const auto &p : ASource->FItems)
        Add(p->Clone(this));
}

// Removes from the back, so the parameters still in the list keep their positions while the others
// are destroyed.
void TInformationParamList::Clear()
{
    while (!FItems.empty())
        FItems.pop_back();
}

// Reading past the end extends the list: index 3 on a list of one adds three empty parameters.
// These then count in Count() and in the written forms, so do not use this to probe.
TInformationParam *TInformationParamList::GetItems(int i)
{
    if (i < 0)
        return nullptr;
    // Bounds the growth that a single index can cause. An index that already exists is served even
    // above MaxExtendIndex.
    if (i >= Count() && i > MaxExtendIndex)
        throw EKOBUError(
            QStringLiteral("Parameter %1 liegt außerhalb des zulässigen Bereichs.").arg(i));
    while (Count() <= i)
        Add(std::make_unique<TInformationParam>(this));
    return FItems[std::size_t(i)].get();
}

// Returns the first match or appends a new empty parameter with that name. Positional names match
// too, so "2" finds an unnamed second parameter.
TInformationParam *TInformationParamList::GetNamed(const QString &n)
{
    const int idx = IndexOf(n);
    if (idx >= 0)
        return FItems[std::size_t(idx)].get();
    TInformationParam *p = Add(std::make_unique<TInformationParam>(this));
    p->SetName(n);
    return p;
}

// Compares with exact letter case, and the first of several equal names wins. Use it instead of
// GetNamed to look without adding.
int TInformationParamList::IndexOf(const QString &Name) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i]->GetName() == Name)
            return int(i);
    }
    return -1;
}

int TInformationParamList::IndexOfParam(const TInformationParam *AParam) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].get() == AParam)
            return int(i);
    }
    return -1;
}

// An index out of range is ignored. Unnamed parameters behind the removed one move up and change
// their names.
void TInformationParamList::Remove(int idx)
{
    if (idx >= 0 && idx < Count())
        FItems.erase(FItems.begin() + idx);
}

bool TInformationParamList::usestokens() const
{
    for (const auto &p : FItems) {
        if (p->UsesToken())
            return true;
    }
    return false;
}

// Replaces the list with one named parameter per definition, in the same order; null definitions
// leave it empty. A type without a case raises, and the parameters made up to that point stay in
// the list.
void TInformationParamList::FillWithDefault(const TInformationParamDefList *Defs)
{
    Clear();
    if (!Defs)
        return;
    for (int i = 0; i < Defs->Count(); ++i) {
        const TInformationParamDef *def = Defs->GetItems(i);
        TInformationParam *p = Add(std::make_unique<TInformationParam>(this));
        p->SetName(def->FName);
        const IBasicUniversalValueRef &v = p->Value();
        const QString &d = def->FDefault;
        switch (def->FType) {
        // These types get no default and their value stays empty.
        case tptNil:
        case tptToken:
        case tptRedir:
        case tptObj:
        case tptLnk:
            break;
        case tptBool:
            v->SetAsBoolean(Lower(d) == u"true");
            break;
        case tptInt:
        // Options and combos are stored as a number, so a default that is not a number becomes 0.
        case tptOpt:
        case tptCombo:
            v->SetAsInteger(TextToIntDef(d, 0));
            break;
        case tptFloat:
            v->SetAsFloat(TextToFloatDef(d, 0));
            break;
        // The definition's own default is not used for separators.
        case tptSep:
            v->SetAsString(QStringLiteral("#newline"));
            break;
        case tptDate:
        case tptDateTime:
        case tptTime: {
            // NaN marks a text that is no date, because any ordinary number could be a valid one.
            // An empty or unreadable default thus becomes the current date and time.
            const TDateTime date = ReadDateText(d, std::numeric_limits<double>::quiet_NaN());
            v->SetAsDatetime(std::isnan(date) ? DateTimeNow() : date);
            break;
        }
        case tptBoolStr:
        case tptOptStr:
        case tptOptDate:
        case tptDateFormat:
        case tptClassShort:
        case tptDateCalc:
        case tptStr:
            v->SetAsString(d);
            break;
        default:
            throw EKOBUError(QStringLiteral("Type undefined in FillWithDefault: ") +
                             TokenParamTypeName(def->FType));
        }
    }
}
