/*
 * Runs an information instance against a source and collects the answer in one result value.
 * evaluate lets the instance's redirection pick the target, and the target calls back into this
 * object for its parameters. Parameters, stored token texts and names in braces can start further
 * evaluations, made by nested one level deeper and started on the same meta target. The level is
 * the guard against endless recursion: when it runs out, the exception unwinds the nested
 * evaluations instead of being recorded in each. Formatting and brace replacement work on the
 * result value once it has been filled.
 */
#include "HvkBasicInformationEvaluation.h"

#include "HvkBasicInformationFactory.h"
#include "HvkBasicInformationSources.h"
#include "HvkUtilParamHelper.h"

#include <QVarLengthArray>

TBasicInformationEvaluation::TBasicInformationEvaluation(TBasicInformationInstance *AInstance,
                                                         int ANesting)
    : fInstance(AInstance)
    , fredirchain(std::make_unique<TIBasicInformationSourceList>())
    , fValue(NewUniversalValue())
    , fNesting(ANesting)
{}

// Defined here because the header only forward-declares TIBasicInformationSourceList, and the
// unique_ptr needs the complete type to delete it.
TBasicInformationEvaluation::~TBasicInformationEvaluation() = default;

void TBasicInformationEvaluation::SetInstance(TBasicInformationInstance *AInstance)
{
    fInstance = AInstance;
    // A new value object is made instead of clearing the old one, so a reference copied from
    // Value() earlier keeps its result.
    fValue = NewUniversalValue();
}

qint32 TBasicInformationEvaluation::Token() const
{
    return fInstance ? fInstance->Token() : -1;
}

void TBasicInformationEvaluation::SetToken(qint32 Value)
{
    if (fInstance)
        fInstance->SetToken(Value);
}

TBasicInformationFactory *TBasicInformationEvaluation::factory() const
{
    return fInstance ? fInstance->Factory() : nullptr;
}

void TBasicInformationEvaluation::evaluate(IBasicInformationSource *Source, bool FreeRedir)
{
    if (!Source)
        return;
    // MetaTarget answers with this source while the target runs, so parameters asked for during
    // Evaluate start from here. Each way out of the function resets it, the rethrow included.
    fStarted = Source;
    try {
        IBasicInformationSource *target = Source;
        if (fInstance) {
            target = fInstance->Redirection()->CalcTarget(Source, this);
        } else {
            // Without an instance there is no redirection to follow: the source is its own target,
            // and the chain is filled by hand so that MetaTarget can still find it when FreeRedir
            // is false.
            fredirchain->Clear();
            fredirchain->AddAny(Source);
        }
        if (target)
            target->Evaluate(this);
        else
            fValue->Error(QStringLiteral("target not found"));
    } catch (const EInformationNesting &e) {
        // Ends the whole chain: only the outermost evaluation records it.
        if (fNesting > 0) {
            // The handlers below would swallow the overflow at this level, so this one has to stay
            // ahead of them. The rethrow also skips the clearing of the chain at the end.
            fStarted = nullptr;
            throw;
        }
        // Whatever the target wrote before the overflow is dropped, so that no half-built result
        // stands beside the error.
        fValue->clear();
        fValue->Error(QStringLiteral("Exception :") + e.Message());
    } catch (const std::exception &e) {
        fValue->Error(QStringLiteral("Exception :") + errorText(e));
    } catch (...) {
        fValue->Error(QStringLiteral("Exception :unbekannter Fehler"));
    }
    fStarted = nullptr;
    // With FreeRedir false the chain survives the call, and its first entry then serves as the
    // meta target.
    if (FreeRedir)
        fredirchain->Clear();
}

IBasicInformationSource *TBasicInformationEvaluation::MetaTarget() const
{
    if (fStarted)
        return fStarted;
    return fredirchain->GetCount() > 0 ? fredirchain->GetInfoItem(0) : nullptr;
}

std::unique_ptr<TBasicInformationEvaluation>
TBasicInformationEvaluation::nested(TBasicInformationInstance *AInstance) const
{
    // An evaluation at level 31 may still create one at level 32; at level 32 the next request
    // raises. Together with level 0 a chain therefore holds at most 33 evaluations.
    if (fNesting >= MaxNesting)
        throw EInformationNesting();
    return std::make_unique<TBasicInformationEvaluation>(AInstance, fNesting + 1);
}

IBasicUniversalValueRef TBasicInformationEvaluation::evaluateText(const QString &AText,
                                                                  IBasicInformationSource *ATarget)
{
    // A text nesting deeper than any stored form may is a nesting too deep, not a
    // text to be shown.
    QString error;
    // The text is parsed here only to tell "too deep" from other reading errors, because
    // SetAsString reports neither. A text that fails for another reason goes on and is simply not
    // taken over.
    if (AText.startsWith(QStringLiteral("<TI")) && !ReadStoredXml(AText, &error) &&
        StoredXmlTooDeep(error))
        throw EInformationNesting();
    TBasicInformationInstance instance(factory());
    instance.SetAsString(AText);
    // The instance and the evaluation both end with this call; the returned reference keeps the
    // result value alive beyond them.
    auto evaluation = nested(&instance);
    evaluation->evaluate(ATarget, true);
    return evaluation->Value();
}

IBasicUniversalValueRef TBasicInformationEvaluation::GetParam(int idx)
{
    IBasicUniversalValueRef result = NewUniversalValue();
    if (!fInstance)
        return result;
    TInformationParam *param = fInstance->ParamList()->GetItems(idx - 1);
    if (!param)
        return result;
    // The nested token starts from the meta target, not from the target the redirection found, so
    // its own redirection begins at the original source again.
    if (param->UsesToken()) {
        auto evaluation = nested(param->Token());
        evaluation->evaluate(MetaTarget(), true);
        result->Assign(evaluation->Value().get());
        return result;
    }
    result->Assign(param->Value().get());
    // Only the stored value may be template text; results are data and stay as they are.
    const bool holdsToken = result->GetResultAssigned().Contains(utTokenInstance);
    // A value marked as token instance is taken by its kind, and a plain string is recognised by
    // its beginning. The value returned by evaluateText is not tested again, so a result that
    // looks like an instance text starts no further round.
    if (holdsToken || result->GetRawString().startsWith(QStringLiteral("<TI"))) {
        const QString text = holdsToken ? result->GetAsTokenInstance() : result->GetRawString();
        return evaluateText(text, MetaTarget());
    }
    return result;
}

IBasicUniversalValueRef TBasicInformationEvaluation::GetParamRaw(int idx)
{
    IBasicUniversalValueRef result = NewUniversalValue();
    if (!fInstance)
        return result;
    if (TInformationParam *param = fInstance->ParamList()->GetItems(idx - 1))
        result->Assign(param->Value().get());
    return result;
}

IBasicUniversalValueRef TBasicInformationEvaluation::GetParamByName(const QString &AName)
{
    const int idx = fInstance ? fInstance->ParamList()->IndexOf(AName) : -1;
    if (idx < 0) {
        IBasicUniversalValueRef result = NewUniversalValue();
        result->Error(AName + QStringLiteral(" not found"));
        return result;
    }
    // IndexOf counts from 0 and GetParam from 1, so the first parameter, index 0, is fetched as
    // GetParam(1).
    return GetParam(idx + 1);
}

int TBasicInformationEvaluation::ParamCount()
{
    return fInstance ? fInstance->ParamList()->Count() : 0;
}

QString TBasicInformationEvaluation::Param()
{
    QString out;
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i) {
        const QString s = GetParam(i)->GetAsString();
        // Only values containing a semicolon are quoted: the values a;b and c give "a;b";c with
        // quotes around the first one alone.
        out += (s.contains(u';') ? u'"' + s + u'"' : s) + u';';
    }
    // Trailing empty parameters vanish with the separators: x followed by two empty values gives
    // x;;; and then x. A quoted last value ends in its quote and keeps its own semicolons.
    while (out.endsWith(u';'))
        out.chop(1);
    return out;
}

void TBasicInformationEvaluation::SetParam(const QString &Value)
{
    if (fInstance)
        fInstance->ParamList()->SetAsOldString(Value);
}

QString TBasicInformationEvaluation::AllParamsAsString()
{
    QString out;
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i)
        out += GetParam(i)->GetAsString() + u';';
    // As nothing is quoted here, semicolons that end the last value are removed too: x and a; give
    // x;a;; and then x;a.
    while (out.endsWith(u';'))
        out.chop(1);
    return out;
}

void TBasicInformationEvaluation::ReplaceTokenInParams()
{
    // Without an instance the count is 0, which keeps the loop from touching the null instance.
    const int count = ParamCount();
    for (int i = 0; i < count; ++i) {
        TInformationParam *param = fInstance->ParamList()->GetItems(i);
        if (!param->UsesToken())
            continue;
        // The evaluation works on the parameter's own token instance, so it has to finish before
        // removetoken. If nesting runs out here, this parameter keeps its token, while those
        // before it are already replaced.
        auto evaluation = nested(param->Token());
        evaluation->evaluate(MetaTarget(), true);
        param->removetoken();
        param->Value()->clear();
        param->Value()->Assign(evaluation->Value().get());
    }
}

QString TBasicInformationEvaluation::formatted(const QString &AFormatter) const
{
    const TBasicInformationFactory *f = factory();
    const QString format = fInstance ? fInstance->Format() : QString();
    if (TBasicInformationFormatter *formatter = f ? f->GetFormatter(AFormatter) : nullptr)
        return formatter->FormatAsString(fValue, format);
    // Reached without a factory, or when GetFormatter finds neither the name nor a "null"
    // formatter.
    TBasicInformationFormatter base;
    return base.FormatAsString(fValue, format);
}

QString TBasicInformationEvaluation::ResultAsHTML() const
{
    if (fValue->GetResultAssigned().Contains(utHTML))
        return fValue->GetRawHTML();
    return formatted(QStringLiteral("HTML"));
}

void TBasicInformationEvaluation::SetMainDataTypes(TUniversalTypes TheTypes)
{
    // The kind set can be overwritten only on the concrete value class; any other implementation
    // of the interface is left unchanged.
    if (auto *value = dynamic_cast<TBasicUniversalValue *>(fValue.get()))
        value->SetResultAssigned(TheTypes);
}

QString TBasicInformationEvaluation::replaceMeta(const QString &AText,
                                                 IBasicInformationSource *AReplacer)
{
    // Doubled braces become literal single ones first; a brace that is literal never
    // opens or closes a name.
    QString text;
    // Runs parallel to text: literal[k] tells whether text[k] came from a doubled brace. Pairs are
    // taken from the left, so three opening braces give one literal brace and one that opens a
    // name.
    QVarLengthArray<bool, 256> literal;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        const bool doubled = (c == u'{' || c == u'}') && i + 1 < AText.size() && AText[i + 1] == c;
        text += c;
        literal.append(doubled);
        if (doubled)
            ++i;
    }
    QString out;
    bool first = true;
    bool suppressed = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != u'{' || literal[i]) {
            out += text[i++];
            continue;
        }
        qsizetype j = i + 1;
        while (j < text.size() && (text[j] != u'}' || literal[j]))
            ++j;
        // An opening brace without a closing one is no name; the rest is copied as it stands, with
        // doubled braces already reduced.
        if (j >= text.size()) {
            out += text.mid(i);
            break;
        }
        const QString name = text.mid(i + 1, j - i - 1);
        // Only the first name is asked for the backslash, and its answer holds for the whole text.
        // Later names that begin with one are evaluated like the others.
        if (first) {
            suppressed = name.startsWith(u'\\');
            first = false;
        }
        if (suppressed) {
            out += text.mid(i, j - i + 1);
        } else {
            IBasicUniversalValueRef value;
            try {
                // The overflow is caught here even when this evaluation is itself nested, so it
                // does not climb further and the remaining names are still replaced.
                value = evaluateText(name, AReplacer);
            } catch (const EKOBUError &e) {
                // Nothing is inserted for a name nested too deeply; the result says why.
                fValue->Error(QStringLiteral("Exception :") + e.Message());
                i = j + 1;
                continue;
            }
            // Inserted values are formatted with an empty format; the instance's own format
            // applies to the finished result only.
            const QString format;
            TBasicInformationFormatter *formatter =
                factory() ? factory()->GetFormatter(QStringLiteral("ANSI")) : nullptr;
            TBasicInformationFormatter base;
            out += (formatter ? formatter : &base)->FormatAsString(value, format);
        }
        i = j + 1;
    }
    return out;
}

void TBasicInformationEvaluation::ReplaceMetaTokensInResult(IBasicInformationSource *AReplacer)
{
    const auto replaceIn = [&](const QString &AText, const QString &ASeparator) {
        // Replacement comes before the tilde step, so a line made of a tilde and a name disappears
        // when the name yields nothing, and loses just the tilde when it yields text.
        return DropTildeLines(AText.contains(u'{') ? replaceMeta(AText, AReplacer) : AText,
                              ASeparator);
    };
    // The kinds are copied once, so that setting the string below cannot change whether the HTML
    // is handled.
    const TUniversalTypes kinds = fValue->GetResultAssigned();
    if (kinds.Contains(utString)) {
        const QString s = replaceIn(fValue->GetRawString(), QStringLiteral("\r\n"));
        if (s != fValue->GetRawString())
            fValue->SetAsString(s);
    }
    if (kinds.Contains(utHTML)) {
        const QString h = replaceIn(fValue->GetRawHTML(), QStringLiteral("<br/>"));
        if (h != fValue->GetRawHTML())
            fValue->SetAsHTML(h);
    }
}

QString DropTildeLines(const QString &AText, const QString &ASeparator)
{
    if (!AText.contains(u'~'))
        return AText;
    // With three lines a, ~ and ~b the second is dropped and the third loses its tilde, which
    // leaves a and b.
    QStringList lines = AText.split(ASeparator);
    QStringList kept;
    for (const QString &line : lines) {
        if (line == u"~")
            continue;
        // One tilde is removed per line, so a line that has to begin with a tilde is written with
        // two.
        kept.append(line.startsWith(u'~') ? line.mid(1) : line);
    }
    return kept.join(ASeparator);
}
