#pragma once

#include "HvkBasicInformationInterface.h"
#include "KOBUXmlNodes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Token definitions, the built-in token catalogue, the parameter-set XML of a
// definition and the actual parameters of a token instance.

class TBasicInformationFactory;
class TBasicInformationInstance;
class TInformationParamDefListAlternatives;

enum TTypeOfToken : std::uint8_t {
    tktGroup,
    tktOToken,
    tktConToken,
    tktDBToken,
    tktObject,
    tktList,
    tktKtxLToken,
    tktKtxToken,
    tktCustToken,
    tktAction,
    tktSuperAction,
    tktImport,
    tktImportGroup,
    tktna,
    tktLV,
    tktObjField,
    tktListToken,
    tktRefToken,
};
enum TTokenEvalMethod : std::uint8_t { temGetText, temGetToken, temEvalToken, temEval };
enum TTokenDataType : std::uint8_t { tkdString, tkdInteger, tkdReal, tkdRTF, tkdDatetime };
enum TTokenTextType : std::uint8_t { tktextANSI, tktextRTF, tktextHTML };
enum TTokenContext : std::uint8_t { tkcCourses, tkcInvoice };
using TTokenContextes = std::uint8_t; // bit n = TTokenContext n
using TUserRights = std::uint64_t;    // carried along, never tested
using TTokenID = qint32;
using TTokens = QList<TTokenID>;

enum TTokenParamType : std::uint8_t {
    tptNil,
    tptBool,
    tptInt,
    tptFloat,
    tptStr,
    tptOpt,
    tptCombo,
    tptBoolStr,
    tptOptStr,
    tptOptDate,
    tptToken,
    tptDateFormat,
    tptClassShort,
    tptSep,
    tptRedir,
    tptDate,
    tptDateTime,
    tptTime,
    tptObj,
    tptLnk,
    tptDateCalc,
};
inline constexpr int KOBUTokenParamTypeCount = 21;

// The name of a type in the parameter-set XML ("" for tptNil, "bool", "int", ...).
QString TokenParamTypeName(TTokenParamType aType);
// The type of a name, compared in lower case: "" gives tptNil, an unknown name tptStr.
TTokenParamType TokenParamTypeOfName(const QString &aName);
// The enumerator name of a token type ("tktGroup") and back (tktOToken for an unknown
// one).
QString TypeOfTokenName(TTypeOfToken aType);
TTypeOfToken TypeOfTokenOfName(const QString &aName);

struct TTokenParamDef
{
    QString Name;
    TTokenParamType Type = tptNil;
};

// A record of the token catalogue.
struct TTokenRec
{
    TTokenID ID = 0;
    QString Package;
    TTypeOfToken Typ = tktOToken;
    TTokenID Father = -1;
    TTokenContextes context = 0;
    QString Name;
    QString Parameters; // the parameter-set XML
    QList<TTokenParamDef> ParamDefs;
    QString Short;
    TTokenDataType DataType = tkdString;
    QString Header;
    TTokenEvalMethod Method = temGetText;
    QString ParamEditor;
    QString ParameterHelp;
    QString SHortCut;
    QChar MenuChar;
    QString KTyp;
    TUserRights Rights = 0;
    qint32 PicIndex = -1;
    qint32 Menupos = 1;
    TTokenTextType TextType = tktextANSI;
    QString Description;
    QString ShortDesc;
    QString Example;
};

// The built-in catalogue: 672 records, the not-available one first, a group with ID 0 last.
const QList<TTokenRec> &TokenCatalogue();

// --- Parameter definitions ---------------------------------------------------------------

class TInformationParamDefList;

class TInformationParamDef
{
public:
    explicit TInformationParamDef(TInformationParamDefList *AList = nullptr)
        : FList(AList)
    {}

    QString FClass;
    QString FDefault;
    QString FDesc;
    QString FHint;
    TInformationParamDefList *FList;
    QString FName;
    TTokenParamType FType = tptNil;
    QString FValue;

    const QString &DefaultValue() const { return FDefault; }
    const QString &Desc() const { return FDesc; }
    const QString &Hint() const { return FHint; }
    const QString &Name() const { return FName; }
    TTokenParamType PType() const { return FType; }
    const QString &Value() const { return FValue; }
};

// One alternative parameter list of a definition.
class TInformationParamDefList
{
public:
    explicit TInformationParamDefList(TInformationParamDefListAlternatives *AOwner,
                                      QString AAlternativeName = QString());
    ~TInformationParamDefList();

    // The alternative name, "=", then per definition its name, ":" and its type name.
    QString AsString() const;
    // Placeholders: writing the text does nothing, GetNamed finds nothing, IndexOf -1.
    void SetAsString(const QString &) {}
    TInformationParamDef *GetNamed(const QString &) const { return nullptr; }
    int IndexOf(const QString &) const { return -1; }

    int Count() const { return int(FItems.size()); }
    // The definition at i (0-based); null out of range.
    TInformationParamDef *GetItems(int i) const;
    // The i-th (1-based) generated default definition (type str), made on demand; null
    // for i below 1 or above 1,000.
    TInformationParamDef *GetDefItems(int i);
    TInformationParamDef *Add(std::unique_ptr<TInformationParamDef> ADef);
    const QString &AlternativeName() const { return FAlternativeName; }

private:
    QString FAlternativeName;
    std::vector<std::unique_ptr<TInformationParamDef>> FDefItems;
    std::vector<std::unique_ptr<TInformationParamDef>> FItems;
    TInformationParamDefListAlternatives *FOwner;
};

class TBasicInformationDef;

// The alternative parameter lists of a definition.
class TInformationParamDefListAlternatives
{
public:
    explicit TInformationParamDefListAlternatives(TBasicInformationDef *AOwner = nullptr)
        : FOwner(AOwner)
    {}
    ~TInformationParamDefListAlternatives();

    TInformationParamDefList *Add(std::unique_ptr<TInformationParamDefList> AList);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TInformationParamDefList *GetItems(int i) const;
    // The first list named exactly n; made and added when there is none.
    TInformationParamDefList *GetNamed(const QString &n);
    QString GetNames(const QString &sep) const;
    void SetOwner(TBasicInformationDef *AOwner) { FOwner = AOwner; }

private:
    std::vector<std::unique_ptr<TInformationParamDefList>> FItems;
    TBasicInformationDef *FOwner;
};

class TParamSetHelper
{
public:
    // The alternatives of a parameter-set XML (document element `params`, one `pset` per
    // list, one `param` per definition). Null when the text does not parse or its
    // document element is not `params`.
    static std::unique_ptr<TInformationParamDefListAlternatives>
    getParamSetList(const QString &AParams);
};

// --- Definitions -------------------------------------------------------------------------

class TBasicInformationDef
{
public:
    TBasicInformationDef(TBasicInformationFactory *AController, TTokenID AId,
                         const QString &AGenericName, const QString &ALocalName,
                         const QString &AShortName);
    virtual ~TBasicInformationDef();
    TBasicInformationDef(const TBasicInformationDef &) = delete;
    TBasicInformationDef &operator=(const TBasicInformationDef &) = delete;

    // "<T id=\"..\" t=\"..\" f=\"..\" n=\"..\" s=\"..\" /T>", attribute values escaped.
    virtual QString GetAsXML() const;
    virtual void SetAsXML(const QString &AXML);
    // "?" for the base, "-" for TInformationDef, "/" for TNAInformationDef.
    virtual QString InformationTypeAsString() const { return QStringLiteral("?"); }

    // Replaces the first father (a definition has one).
    void AddFather(TTokenID Aid);
    TTokenID GetFather(int idx) const;
    int FatherCount() const { return int(ffatherids.size()); }
    // No alternatives: false; one or two: true unless the first has exactly one parameter,
    // then whether that one is a token; three or more: true.
    bool iscomplex();

    // The alternatives, made empty on first request.
    TInformationParamDefListAlternatives *ParamDefLists();
    void SetParamDefLists(std::unique_ptr<TInformationParamDefListAlternatives> ALists);

    TBasicInformationFactory *Controller() const { return fController; }
    const QString &Description() const { return FDescription; }
    const QString &Examples() const { return FExamples; }
    const QString &GenericName() const { return fGenericName; }
    // The short name when empty.
    QString Header() const { return FHeader.isEmpty() ? ShortName() : FHeader; }
    TTokenID id() const { return fid; }
    const QString &KTyp() const { return FKTyp; }
    const QString &LocalName() const { return fLocalName; }
    QChar MenuChar() const { return FMenuChar; }
    qint32 Menupos() const { return FMenupos; }
    const QString &MenuShortCut() const { return FMenuShortCut; }
    TTokenEvalMethod Method() const { return FMethod; }
    const QString &Package() const { return FPackage; }
    const QString &Parameters() const { return FParams; }
    qint32 PicIndex() const { return FPicIndex; }
    TUserRights Rights() const { return FRights; }
    const QString &ShortDesc() const { return FShortDesc; }
    // The generic name when empty.
    QString ShortName() const { return fShortName.isEmpty() ? fGenericName : fShortName; }
    TTypeOfToken Typ() const { return FTyp; }

    QString FDescription;
    QString FExamples;
    QString FHeader;
    QString FKTyp;
    QChar FMenuChar;
    qint32 FMenupos = 1;
    QString FMenuShortCut;
    TTokenEvalMethod FMethod = temGetText;
    QString FPackage;
    QString FParams;
    qint32 FPicIndex = -1;
    TUserRights FRights = 0;
    QString FShortDesc;
    TTypeOfToken FTyp = tktOToken;

protected:
    TBasicInformationFactory *fController;
    TTokens ffatherids{-1};
    QString fGenericName;
    TTokenID fid;
    QString fLocalName;
    std::unique_ptr<TInformationParamDefListAlternatives> fParamdefs;
    QString fShortName;
};

class TInformationDef : public TBasicInformationDef
{
public:
    using TBasicInformationDef::TBasicInformationDef;
    ~TInformationDef() override;
    QString InformationTypeAsString() const override { return QStringLiteral("-"); }
    // Reads the base attributes and `pe` as parameter editor.
    void SetAsXML(const QString &AXML) override;
    QString ParamEditor() const { return fParamEditor; }
    void SetParamEditor(const QString &Value) { fParamEditor = Value; }
    TInformationParamDefList *Params();

private:
    QString fParamEditor;
    std::unique_ptr<TInformationParamDefList> fParams;
};

// The definition of the not-available token.
class TNAInformationDef : public TBasicInformationDef
{
public:
    using TBasicInformationDef::TBasicInformationDef;
    QString InformationTypeAsString() const override { return QStringLiteral("/"); }
};

// --- Actual parameters -------------------------------------------------------------------

class TInformationParamList;

class TInformationParam
{
public:
    explicit TInformationParam(TInformationParamList *AList);
    ~TInformationParam();

    // The explicit name, else the position in the list plus one.
    QString GetName() const;
    const QString &Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }
    int PositionInList() const;
    // The nested instance, made on first request as the not-available token.
    TBasicInformationInstance *Token();
    // A nested instance exists and its token is not -1.
    bool UsesToken() const;
    const IBasicUniversalValueRef &Value() const { return FValue; }
    // The storage form: the nested token's text (when used) and the value's.
    QString AsString() const;
    std::unique_ptr<TInformationParam> Clone(TInformationParamList *AList) const;
    void removetoken();

private:
    TInformationParamList *FList;
    QString FName;
    std::unique_ptr<TBasicInformationInstance> fToken;
    IBasicUniversalValueRef FValue;
};

class TInformationParamList
{
public:
    // The highest index GetItems extends the list to.
    static constexpr int MaxExtendIndex = 1000;

    TInformationParamList(TBasicInformationInstance *AOwner, TBasicInformationFactory *AFactory);
    ~TInformationParamList();

    // Fields separated by ";" (quotes honoured): tag parameters or unnamed strings.
    void SetAsOldString(const QString &Value);
    QString AsOldString() const;
    QString AsString() const;
    // "<Ps>" + per parameter "<P n=\"name\" >" + nested token + value + "</P>" + "</Ps>".
    QString AsStorage() const;
    // Raises "Not valid XML as parameter. Couldn't parse XML in SetAsStorage" when the
    // text does not parse or nests deeper than 32 elements.
    void SetAsStorage(const QString &Value);
    int Count() const { return int(FItems.size()); }

    TInformationParam *Add(const IBasicUniversalValueRef &Value);
    TInformationParam *Add(std::unique_ptr<TInformationParam> Param);
    void Assign(const TInformationParamList *ASource);
    void Clear();
    // The parameter at i (0-based), appending empty ones up to index MaxExtendIndex;
    // null for a negative i; a higher index that does not exist raises "Parameter <i>
    // liegt außerhalb des zulässigen Bereichs." and appends nothing.
    TInformationParam *GetItems(int i);
    // The first parameter with that name (GetName); appended when there is none.
    TInformationParam *GetNamed(const QString &n);
    int IndexOf(const QString &Name) const;
    bool IsDefined(const QString &Name) const { return IndexOf(Name) >= 0; }
    void Remove(int idx);
    bool usestokens() const;
    // Empties the list and appends one parameter per definition with its default value.
    void FillWithDefault(const TInformationParamDefList *Defs);

    TBasicInformationInstance *Owner() const { return FOwner; }
    TBasicInformationFactory *Factory() const { return FFactory; }
    int IndexOfParam(const TInformationParam *AParam) const;

private:
    std::vector<std::unique_ptr<TInformationParam>> FItems;
    TBasicInformationInstance *FOwner;
    TBasicInformationFactory *FFactory;
};

// The elements of a stored text (parameter list, token instance), depth-bounded like
// ReadXmlElements. Stored forms may hold "&euro;", which is no XML entity: it is read as
// the euro sign.
std::optional<QList<TKOBUXmlNode>> ReadStoredXml(const QString &aXml, QString *aError = nullptr);
// Whether a reason given by ReadStoredXml means the text nests too deeply.
bool StoredXmlTooDeep(const QString &aError);

// Attribute values the engine writes: "&", "<", ">" and '"' escaped, and characters below
// 32 as "&#n;"; nothing else.
QString EscapeXMLAttribute(const QString &aValue);
