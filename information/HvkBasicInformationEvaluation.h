#pragma once

#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationInterface.h"
#include "KOBUError.h"

#include <memory>

class TBasicInformationFactory;
class TBasicInformationInstance;
class TIBasicInformationSourceList;

// Raised when evaluations nest deeper than TBasicInformationEvaluation::MaxNesting. It
// passes through the nested evaluations and ends in the outermost one.
class EInformationNesting : public EKOBUError
{
public:
    EInformationNesting()
        : EKOBUError(QStringLiteral("Verschachtelung zu tief"))
    {}
};

// One evaluation of an instance against a source: follows the instance's redirection,
// lets the target fill the result value and formats it. Sources read the token and its
// parameters from here.
class TBasicInformationEvaluation
{
public:
    // Nested evaluations (parameters, nested tokens, meta tokens) below the outermost one.
    static constexpr int MaxNesting = 32;

    // ANesting is the depth of this evaluation in its chain (0 for the outermost one).
    explicit TBasicInformationEvaluation(TBasicInformationInstance *AInstance = nullptr,
                                         int ANesting = 0);
    ~TBasicInformationEvaluation();
    TBasicInformationEvaluation(const TBasicInformationEvaluation &) = delete;
    TBasicInformationEvaluation &operator=(const TBasicInformationEvaluation &) = delete;

    TBasicInformationInstance *Instance() const { return fInstance; }
    // Sets the instance and starts with a new empty result.
    void SetInstance(TBasicInformationInstance *AInstance);
    TIBasicInformationSourceList *redirchain() const { return fredirchain.get(); }
    const IBasicUniversalValueRef &Value() const { return fValue; }
    int Nesting() const { return fNesting; }
    // The instance's token (-1 without an instance); setting it changes the instance.
    qint32 Token() const;
    void SetToken(qint32 Value);

    // Follows the redirection from Source and lets the target answer. Nothing escapes:
    // an error becomes the result's error text "Exception :" + message. Nothing happens
    // without a source; "target not found" when the redirection leads nowhere.
    void evaluate(IBasicInformationSource *Source, bool FreeRedir = true);
    // The source the evaluation was started on (first of the chain); null before.
    IBasicInformationSource *MetaTarget() const;

    // Parameter idx (1-based), evaluated: a nested token is evaluated against the meta
    // target; a stored value that is an instance text ("<TI…") is read and evaluated
    // likewise. Results are never read as instance texts again. Extends the list up to
    // index 1000; beyond raises.
    IBasicUniversalValueRef GetParam(int idx);
    // The stored value of parameter idx, without evaluation.
    IBasicUniversalValueRef GetParamRaw(int idx);
    // The evaluated parameter of that name; a value with the error AName + " not found"
    // when there is none.
    IBasicUniversalValueRef GetParamByName(const QString &AName);
    int ParamCount();
    // The evaluated parameters joined like the old parameter string.
    QString Param();
    // Sets the parameter list's old string.
    void SetParam(const QString &Value);
    // The evaluated parameters joined by ";" unquoted, trailing ";" removed.
    QString AllParamsAsString();
    // Replaces each nested-token parameter's value by its evaluated result.
    void ReplaceTokenInParams();

    // Results, formatted with the factory's formatters ("ANSI", "RTF", "XML", "HTML";
    // unregistered names give the base formatter) and the instance's format.
    QString Result() const { return formatted(QStringLiteral("ANSI")); }
    void SetResult(const QString &Value) { fValue->SetAsString(Value); }
    QString ResultAsString() const { return formatted(QStringLiteral("ANSI")); }
    QString AsFormattedString() const { return formatted(QStringLiteral("ANSI")); }
    QString ResultAsRTF() const { return formatted(QStringLiteral("RTF")); }
    QString ResultAsXML() const { return formatted(QStringLiteral("XML")); }
    // The value's HTML when it holds HTML, else the "HTML" formatter's text.
    QString ResultAsHTML() const;
    bool ResultAsBoolean() const { return fValue->GetAsBoolean(); }
    TDateTime ResultAsDatetime() const { return fValue->GetAsDatetime(); }
    double ResultAsFloat() const { return fValue->GetAsFloat(); }
    int ResultAsInteger() const { return fValue->GetAsInteger(); }
    int ResultAsObject() const { return fValue->GetAsObject(QString()); }
    TIdList *ResultAsObjectList() { return fValue->GetAsObjectList(QString()); }
    // Overwrites the result's kind set.
    void SetMainDataTypes(TUniversalTypes TheTypes);

    // Replaces "{name}" in the result's string and HTML by the result of evaluating the
    // token text name against AReplacer ("{{" and "}}" stand for single braces; nothing
    // is replaced when the first name begins with "\"), then drops lines that are "~"
    // and the "~" in front of others. One pass: inserted text is not scanned again.
    void ReplaceMetaTokensInResult(IBasicInformationSource *AReplacer);

private:
    TBasicInformationFactory *factory() const;
    QString formatted(const QString &AFormatter) const;
    // A new evaluation one level deeper; raises when that is too deep.
    std::unique_ptr<TBasicInformationEvaluation> nested(TBasicInformationInstance *AInstance) const;
    // The result of evaluating an instance text against ATarget (empty without one).
    IBasicUniversalValueRef evaluateText(const QString &AText, IBasicInformationSource *ATarget);
    QString replaceMeta(const QString &AText, IBasicInformationSource *AReplacer);

    TBasicInformationInstance *fInstance = nullptr;
    std::unique_ptr<TIBasicInformationSourceList> fredirchain;
    IBasicUniversalValueRef fValue;
    int fNesting;
    // The source while evaluate runs (it may not be listable in the chain).
    IBasicInformationSource *fStarted = nullptr;
};

// Removes the lines that are exactly "~" and the "~" in front of the others; lines are
// separated by ASeparator.
QString DropTildeLines(const QString &AText, const QString &ASeparator);
