#pragma once

#include "HvkBasicInformationFactory.h"
#include "HvkBasicInformationInterface.h"
#include "HvkUtilHTMLTokenDictionary.h"

#include <QVariant>

#include <memory>

class QIODevice;
class TMergableHTML;

// Formats a value as its plain string (the "HTML" formatter).
class THTMLInformationFormatter : public TBasicInformationFormatter
{
public:
    QString GetName() const override { return QStringLiteral("HTML"); }
};

// The information factory of the HTML forms: the token catalogue, the "HTML" formatter
// and the short token text form. One per process (HTMLInformationFactory()); tests may
// make their own.
class THTMLInformationFactory : public TBasicInformationFactory
{
public:
    // Loads the catalogue and registers the "HTML" formatter.
    THTMLInformationFactory();

    // "" and texts beginning with "<TI" as the base reads them (a "<TI" text that does
    // not parse becomes the text token "/T=" + the reason); any other text is the token
    // text form: name, "=" and the old parameter string, "@" or "<format>…</format>" and
    // the output format.
    //
    // For form authors: an "@" with no quote to its right splits off an output format
    // ("/T=info@example.com" prints nothing: quote it); the list token 407 reads its
    // parameters by name, so write it with tag parameters
    // (407=<prop str="TournamentParts"/><form str="Pruefung"/><from int="0"/><to int="9"/>);
    // a missing `to` is 0.
    void SetInstanceFromString(const QString &AString,
                               TBasicInformationInstance *AInstance) override;
};

// The process-wide factory of the HTML forms, made on first use; it also sets up the
// text-transformer pool with itself and the null transformer.
THTMLInformationFactory &HTMLInformationFactory();

// The information source every model derives from: answers the object-property token
// (100), the property-list token (407), the text token (50105) and the conditional (50107)
// by reading the object's registered properties by name.
//
// Texts read from plain-text properties by letter S or O are HTML-escaped; a property
// marked KOBU_HTML_PROPERTY goes into the form as it is.
class THTMLInformationSource : public THvInterfacedObject, public IBasicInformationSource
{
    Q_OBJECT
    Q_INTERFACES(IBasicInformationSource)

public:
    explicit THTMLInformationSource(QObject *parent = nullptr);
    ~THTMLInformationSource() override;

    // Returns itself and appends nothing to the chain.
    IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) override;
    void Evaluate(TBasicInformationEvaluation *Evaluation) override;
    // The class name.
    QString GetDisplayname() const override;
    int GetImageIndex() const override { return -1; }
    // Answers nothing.
    IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) override;
    QObject *TheInstance() override { return this; }
    void Prepare() override {}

    // The form by which list tokens show this object: the standard template (made on the
    // first call, owned), whatever the name.
    virtual TMergableHTML *GetHTMLTemplate(const QString &AName);

private:
    std::unique_ptr<TMergableHTML> stdTemplate;
};

// An HTML template that carries its token dictionary in a hidden field block and merges
// itself against a source.
class TMergableHTML
{
public:
    // The start of the field block.
    static const QString FieldBlockStart;

    explicit TMergableHTML(TBasicInformationFactory *afactory);

    // Reads a text: the field block (found in any letter case) becomes the dictionary, the
    // rest the HTML. A text without a block is the HTML with an empty dictionary. A field
    // block that does not parse, has no end or is followed by a second block raises (the
    // dictionary is then empty).
    void LoadFromString(const QString &aString);
    // The whole stream as UTF-8 text (rewound before and after).
    void Load(QIODevice *AStream);
    // Raises when the file cannot be read.
    void Load(const QString &AFileName);
    // The HTML with the field block before the first "</head>" (any case), or at the
    // start when there is none.
    QString SaveToString() const;
    // Replaces the stream's content (UTF-8), left at position 0.
    void Save(QIODevice *AStream) const;
    // Atomically; a write error raises.
    void Save(const QString &AFileName) const;

    QString MergeHTML(IBasicInformationSource *ASource);
    QString MergeHTMLBodyOnly(IBasicInformationSource *ASource);

    QString HTML;
    THvHTMLTokenDictionary TokenDic;
};

// ---- Reading properties by path ------------------------------------------------------

// A property read by path ("Veranstaltungsort.Strasse"): the first segments name
// object-valued properties, the last the property read.
struct TPropertyPathRead
{
    enum TState { Found, NoProperty, NoObject };
    TState State = NoObject;
    QVariant Value;
    // Whether the property read is marked KOBU_HTML_PROPERTY.
    bool IsHTML = false;
};
TPropertyPathRead ReadPropertyPath(QObject *aSource, const QString &aPath);

// The value as a string: ":n/a:" without the property, "n/a" without an object on the
// path; integers and enumerations decimal, floats FloatToText, booleans "True"/"False",
// objects "".
QString PropertyPathAsString(const TPropertyPathRead &aRead);
// -1 without the property, 0 without an object on the path; booleans 0 or 1.
qint64 PropertyPathAsOrdinal(const TPropertyPathRead &aRead);
double PropertyPathAsFloat(const TPropertyPathRead &aRead);
QObject *PropertyPathAsObject(const TPropertyPathRead &aRead);

// ---- Output formats -------------------------------------------------------------------

// A number written in free text: the rightmost "," or "." is the decimal mark, every
// other character but digits and "-" is dropped; 0 when that is no number.
double ReadFormattedNumber(const QString &aText);

// Applies an output format (kind letter and ";"-fields) to a text. With aEscape the text
// is HTML-escaped after extraction, kind and width; prefix, suffix and the empty text
// (fields 7 to 9) are template text. A date shifted out of the years 1..9999 raises.
QString ApplyOutputFormat(const QString &aText, const QString &aFormat, bool aEscape);

// "&", "<", ">" and '"' as character entities.
QString EscapeHTMLText(const QString &aText);

// The object-property evaluation of path aPath with letter and options aLetter on
// aSource into aValue, the text passed through aOutputFormat.
void EvaluateObjectProperty(QObject *aSource, const QString &aPath, const QString &aLetter,
                            const QString &aOutputFormat, const IBasicUniversalValueRef &aValue);
