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
class TInformationParamList;
struct TTokenRec;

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

private:
    static QString key(const QString &aName);

    TInformationDefClass fDefaultDefClass;
    QList<QPair<QString, TInformationDefClass>> fInformationDefClasses;
    std::vector<std::unique_ptr<TBasicInformationDef>> fInformationdefs;
    QMap<QString, TBasicInformationDef *> fInformationdefsByName; // keys in lower case
    IBasicInformationSource *fMainSource = nullptr;
    QMap<QString, TRedirectorclass> fRedirectorClasses;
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
