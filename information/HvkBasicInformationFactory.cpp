#include "HvkBasicInformationFactory.h"

#include "HvkAdvUniversalValue.h"
#include "HvkBasicXML.h"
#include "HvkUtilParamHelper.h"
#include "KOBUText.h"

using namespace KOBUText;

// --- TBasicInformationFactory -----------------------------------------------------------

TBasicInformationFactory::TBasicInformationFactory(TInformationDefClass ADefaultDefClass)
    : fDefaultDefClass(std::move(ADefaultDefClass))
{
    if (!fDefaultDefClass) {
        fDefaultDefClass = [](TBasicInformationFactory *c, qint32 id, const QString &g,
                              const QString &l, const QString &s) {
            return std::make_unique<TInformationDef>(c, id, g, l, s);
        };
    }
    Add(std::make_unique<TNAInformationDef>(this, -1, QStringLiteral("n/a"), QStringLiteral("n/a"),
                                            QStringLiteral("na")));
}

TBasicInformationFactory::~TBasicInformationFactory() = default;

QString TBasicInformationFactory::key(const QString &aName)
{
    return Lower(aName);
}

namespace {

QString SixDigitId(qint32 id)
{
    const QString digits = QString::number(qAbs(qint64(id))).rightJustified(6, u'0');
    return id < 0 ? u'-' + digits : digits;
}

} // namespace

TBasicInformationDef *
TBasicInformationFactory::Add(std::unique_ptr<TBasicInformationDef> AInformationDef)
{
    TBasicInformationDef *def = AInformationDef.get();
    fInformationdefs.push_back(std::move(AInformationDef));
    for (const QString &name : {def->GenericName(), def->LocalName(), u'#' + SixDigitId(def->id()),
                                u'#' + QString::number(def->id())}) {
        const QString k = key(name);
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
    return fInformationdefsByName.value(QStringLiteral("n/a"));
}

TBasicInformationDef *TBasicInformationFactory::GetInformationDefById(qint32 id) const
{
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
    return idx > 0 && idx < count() ? fInformationdefs[std::size_t(idx)].get() : nullptr;
}

qint32 TBasicInformationFactory::TokenIDByName(const QString &Name) const
{
    if (Name.isEmpty())
        return -1;
    if (Name.startsWith(u'#'))
        return TextToIntDef(Name.mid(1), -1);
    const TBasicInformationDef *def = fInformationdefsByName.value(key(Name.trimmed()));
    if (!def || def->id() <= 0 || def->Typ() == tktGroup)
        return -1;
    return def->id();
}

void TBasicInformationFactory::clear()
{
    fInformationdefsByName.clear();
    fInformationdefs.clear();
}

void TBasicInformationFactory::RegisterClass(const QString &AName, TInformationDefClass AClass)
{
    for (auto &entry : fInformationDefClasses) {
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
    return {};
}

void TBasicInformationFactory::RegisterRedirectorClass(TRedirectorclass AClass,
                                                       const QString &ATypShort)
{
    if (!AClass)
        return;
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

void TBasicInformationFactory::InitializeWithStdRedirectors(TBasicInformationInstance *,
                                                            TRedirectorclassList &)
{}

void TBasicInformationFactory::FillInTheOldWay(const QList<TTokenRec> &TheDefs)
{
    clear();
    Add(std::make_unique<TNAInformationDef>(this, -1, QStringLiteral("n/a"), QStringLiteral("n/a"),
                                            QStringLiteral("na")));
    for (qsizetype i = 1; i < TheDefs.size(); ++i) {
        const TTokenRec &r = TheDefs[i];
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
        if (auto *information = dynamic_cast<TInformationDef *>(def.get()))
            information->SetParamEditor(r.ParamEditor);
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
    AInstance->SetInformationDef(
        GetInformationDefById(TextToIntDef(ANode.Attribute(QStringLiteral("ID")), -1)));
    AInstance->SetLevel(TextToIntDef(ANode.Attribute(QStringLiteral("l")), 0));
    bool hasFormat = false;
    bool hasParams = false;
    for (const TKOBUXmlNode &child : ANode.Children) {
        if (child.Name == u"rd") {
            AInstance->Redirection()->SetAsXMLNode(child);
        } else if (child.Name == u"format" && !hasFormat) {
            hasFormat = true;
            AInstance->SetFormat(child.Text());
            AInstance->SetWidth(TextToIntDef(child.Attribute(QStringLiteral("wi")), 200));
            AInstance->SetTitle(child.Attribute(QStringLiteral("ti"), QStringLiteral("@auto@")));
        } else if (child.Name == u"Ps" && !hasParams) {
            hasParams = true;
            AInstance->ParamList()->SetAsStorage(child.Outer);
        }
    }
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
    if (AString.isEmpty()) {
        AInstance->SetInformationDef(NotAvailable());
        return;
    }
    if (!AString.startsWith(QStringLiteral("<TI")))
        return;
    const auto nodes = ReadStoredXml(AString);
    if (!nodes || nodes->isEmpty() || nodes->first().Name != u"TI")
        return;
    const TKOBUXmlNode &node = nodes->first();
    SetInstanceFromNode(node, AInstance);
    AInstance->SetIsImage(node.Attribute(QStringLiteral("img")) == u"T");
}

std::unique_ptr<TBasicInformationInstance>
TBasicInformationFactory::CreateInformationInstance(const QString &ADefinition)
{
    auto instance = std::make_unique<TBasicInformationInstance>(this);
    instance->SetAsString(ADefinition);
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
    if (Value == fInformationDef)
        return;
    fInformationDef = Value;
    ParamList()->Clear();
    fformat.clear();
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
    if (fRedirection)
        fRedirection->Clear();
    ParamList()->Clear();
    fformat.clear();
    dropRedirectorClasses();
    fInformationDef = fController ? fController->GetInformationDefById(Value) : nullptr;
}

void TBasicInformationInstance::dropRedirectorClasses()
{
    fStdRedirectionClasses.reset();
    fPossibleRedirectionClasses.reset();
}

QString TBasicInformationInstance::AsString() const
{
    if (!fInformationDef || fInformationDef->id() == -1)
        return QStringLiteral("<TI ID=\"-1\" ></TI>");
    QString out = QStringLiteral("<TI ID=\"") + QString::number(fInformationDef->id()) + u'"';
    if (fLevel != 0)
        out += QStringLiteral(" l=\"") + QString::number(fLevel) + u'"';
    if (FIsImage)
        out += QStringLiteral(" img=\"T\"");
    out += QStringLiteral(" >");
    out += fRedirection ? fRedirection->AsXML() : QStringLiteral("<rd></rd>");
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

TInformationParamList *TBasicInformationInstance::ParamList()
{
    if (!fParams) {
        fParams = std::make_unique<TInformationParamList>(this, fController);
        // A new list starts with the defaults of the definition's list of that name.
        if (fInformationDef) {
            const TInformationParamDefListAlternatives *lists = fInformationDef->ParamDefLists();
            for (int i = 0; i < lists->Count(); ++i) {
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
    redirection->Clear();
    const TRedirectorclassList *classes = StdRedirectionClasses();
    for (int i = 0; i < classes->Count(); ++i) {
        const TRedirectorclass cls = classes->GetRedirectorClass(i);
        if (cls && cls->Create)
            redirection->Add(cls->Create(QString()));
    }
}
