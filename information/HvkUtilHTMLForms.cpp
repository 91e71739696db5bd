/*
 * Turns token texts into definitions with parameters and an output format, evaluates them against
 * a source object, and merges the results into HTML forms. Token texts are split and looked up by
 * the factory; the source's Evaluate then acts on the token number and reads Qt properties by
 * dotted path. EvaluateObjectProperty picks the value kind from a letter, and ApplyOutputFormat
 * shapes the text. A form keeps its HTML and its token dictionary apart in memory and joins them
 * into one text for saving. The first call of HTMLInformationFactory also sets up the process-wide
 * transformer pool. Nesting errors pass through the catch-all handlers here, while other
 * exceptions end as an error text in the value.
 */
#include "HvkUtilHTMLForms.h"

#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicStringProcs.h"
#include "HvkBasicTransforms.h"
#include "HvkUtilDateCalc.h"
#include "HvkUtilParamHelper.h"
#include "KOBUDateFormat.h"
#include "KOBUPropertyByName.h"
#include "KOBUText.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QMetaProperty>

#include <cmath>

namespace {

// The widest text an output format pads to.
constexpr int MaxOutputWidth = 10000;

QString Copy1(const QString &s, qsizetype index, qsizetype count)
{
    return KOBUText::Copy(s, index, count);
}

// The token text form split into token part and output format.
void SplitOutputFormat(const QString &aText, QString &aToken, QString &aFormat)
{
    // These defaults stand when neither form of output format is found: the whole text is the
    // token and the format is empty.
    aToken = aText;
    aFormat.clear();
    const QString open = QStringLiteral("<format>");
    const QString close = QStringLiteral("</format>");
    // The element form counts only at the very end of the text, and its last opening tag is the
    // one used. It is tried first because its content may hold quotes or an "@", which the short
    // form below cannot carry.
    if (aText.contains(open) && aText.endsWith(close)) {
        const qsizetype start = aText.lastIndexOf(open, aText.size() - close.size());
        if (start >= 0) {
            aFormat =
                aText.mid(start + open.size(), aText.size() - close.size() - start - open.size());
            aToken = aText.left(start);
            return;
        }
    }
    // The last "@" that has no quote anywhere to its right, unless it is the last character.
    qsizetype lastQuote = -1;
    // Quotes guard an "@" inside a parameter: Name="a@b" stays whole, while Name="a@b"@D gives the
    // format "D". The reverse also holds: a short format that contains quotes itself, such as one
    // with a calc element, is not split off and has to use the element form.
    for (qsizetype i = aText.size() - 1; i >= 0; --i) {
        if (aText[i] == u'"' || aText[i] == u'\'') {
            lastQuote = i;
            break;
        }
    }
    const qsizetype at = aText.lastIndexOf(u'@');
    if (at > lastQuote && at >= 0 && at < aText.size() - 1) {
        aToken = aText.left(at);
        aFormat = aText.mid(at + 1);
    }
}

// The first "=" outside quotes (each single or double quote toggles quoting); -1 without.
qsizetype UnquotedEquals(const QString &aText)
{
    bool quoted = false;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (c == u'"' || c == u'\'')
            quoted = !quoted;
        else if (c == u'=' && !quoted)
            return i;
    }
    return -1;
}

// Applied to the prefix and suffix fields of an output format, not to the value between them, so a
// value that happens to contain "#tab" keeps it as text.
QString DecodeAffix(const QString &aText)
{
    QString s = aText;
    s.replace(QStringLiteral("#newline"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("#line"), QStringLiteral("\n"));
    s.replace(QStringLiteral("#tab"), QStringLiteral("\t"));
    return s;
}

// Gives the set of characters at which words are split. A field that is none of the known names is
// itself the set, so "|" splits at bars and "+*" at either character.
QString WordSeparators(const QString &aField)
{
    const QString all = QStringLiteral(", ;-/\t\r\n");
    if (aField.isEmpty() || aField == u"#all")
        return all;
    if (aField == u"#newline")
        return QStringLiteral("\r\n");
    if (aField == u"#tab")
        return QStringLiteral("\t");
    if (aField == u"#comma")
        return QStringLiteral(",");
    if (aField == u"#semie")
        return QStringLiteral(";");
    if (aField == u"#doublequote")
        return QStringLiteral("\"");
    if (aField == u"#quote")
        return QStringLiteral("'");
    return aField;
}

// Only the first letter counts, in either case, so "d" and "Days" mean the same. "m" is taken by
// the month, so minutes use "n", as in the "hh:nn:ss" patterns. An empty or unknown unit gives no
// value, and the caller then leaves the date unshifted.
std::optional<TTimeUnit> CalcUnit(const QString &aUnit)
{
    switch (aUnit.isEmpty() ? char16_t(0) : aUnit[0].toLower().unicode()) {
    case u'y':
        return TTimeUnit::Year;
    case u'm':
        return TTimeUnit::Month;
    case u'd':
        return TTimeUnit::Day;
    case u'h':
        return TTimeUnit::Hour;
    case u'n':
        return TTimeUnit::Minute;
    case u's':
        return TTimeUnit::Second;
    default:
        return std::nullopt;
    }
}

// The date kinds of the output format ("D", "T", "Z").
QString FormatDateKind(QChar aKind, const QString &aText, const QString &aPattern)
{
    // 0 stands for "no date": unreadable text and a real zero date both end as an empty string,
    // before any shift is applied.
    TDateTime date = ReadDateText(aText, 0);
    if (date == 0)
        return {};
    QString pattern = aPattern;
    if (pattern.isEmpty())
        pattern = aKind == u'T'   ? QStringLiteral("hh:nn:ss")
                  : aKind == u'Z' ? QStringLiteral("yyyy-mm-dd hh:nn:ss")
                                  : QStringLiteral("yyyy-mm-dd");
    // The calc element has to leave the pattern before formatting, otherwise its letters would be
    // read as date letters. With unit "d" and value "7" the date moves by seven days, and the rest
    // of the pattern shows the shifted date. Without a closing ">" everything from the element's
    // start to the end of the pattern is cut out.
    if (const qsizetype calc = pattern.indexOf(QStringLiteral("<calc")); calc >= 0) {
        const qsizetype end = pattern.indexOf(u'>', calc);
        const QString element = end < 0 ? pattern.mid(calc) : pattern.mid(calc, end - calc + 1);
        pattern.remove(calc, element.size());
        // The element in the pattern has only its opening tag; the closing tag is added here so
        // the attribute helper is given a complete element.
        const QString unit =
            AttributeValue(element + QStringLiteral("</calc>"), QStringLiteral("calc"),
                           QStringLiteral("unit"), QString());
        const QString value =
            AttributeValue(element + QStringLiteral("</calc>"), QStringLiteral("calc"),
                           QStringLiteral("value"), QStringLiteral("0"));
        if (const auto u = CalcUnit(unit))
            date = AddTimeUnits(*u, KOBUText::TextToIntDef(value, 0), date);
    }
    // Both placeholders use the date after the shift, and only their first occurrence is replaced.
    // The quarter is an integer division: month 8 gives (8 - 1) / 3 + 1 = 3, month 12 gives 4.
    if (aKind != u'T') {
        if (const qsizetype q = pattern.indexOf(u'q'); q >= 0)
            pattern.replace(q, 1, QString::number((MonthOf(date) - 1) / 3 + 1));
        if (const qsizetype x = pattern.indexOf(u'x'); x >= 0) {
            // A sort key that falls as the date rises, so ascending text order puts the latest
            // date first. Date 45000.5 gives 54998.5 * 1e10 = 549985000000000. The padding to 15
            // digits keeps text order equal to number order for dates from 0 up to 99999.
            const qint64 key = std::llround((99999.0 - date) * 1e10);
            pattern.replace(x, 1, u'#' + QStringLiteral("%1").arg(key, 15, 10, QChar(u'0')));
        }
    }
    return FormatDateTime(pattern, date);
}

// The text is first read back as a number, whatever its separators, and then formatted anew. For
// kind "N" a leading "P" in the pattern is a switch and not part of the number format: it turns
// the commas of the result into points, so a formatted "1,50" leaves as "1.50". A pattern of "P"
// alone gives an empty text.
QString FormatNumberKind(QChar aKind, const QString &aText, const QString &aPattern)
{
    QString pattern = aPattern.isEmpty() ? QStringLiteral("###,###,##0.00") : aPattern;
    const bool points = aKind == u'N' && pattern.startsWith(u'P');
    if (points) {
        pattern.remove(0, 1);
        if (pattern.isEmpty())
            return {};
    }
    QString out = FormatFloatPattern(pattern, ReadFormattedNumber(aText));
    if (points)
        out.replace(u',', u'.');
    return out;
}

// The first two characters of the option decide, and missing ones read as blanks, so "C" and "C "
// are the same. The letters are compared in upper case only: "u" leaves the text as it is, as does
// any unknown option.
QString CaseOption(const QString &aText, const QString &aOption)
{
    const QChar first = aOption.isEmpty() ? QChar(u' ') : aOption[0];
    const QChar second = aOption.size() < 2 ? QChar(u' ') : aOption[1];
    if (first == u'C') {
        switch (second.unicode()) {
        case u' ':
            return CapitalizeName(aText, 0);
        case u'C':
            return CapitalizeName(aText, 3);
        case u'N':
            return CapitalizeName(aText, 1);
        case u'S':
            return CapitalizeName(aText, 2);
        default:
            return aText;
        }
    }
    if (first == u'L')
        return KOBUText::Lower(aText);
    if (first == u'U')
        return KOBUText::Upper(aText);
    return aText;
}

// Path "Name" and letter "S" give: Fehler bei "Name=S". Both catch-all handlers use it, so a
// failing field names itself in the merged page.
QString ErrorAt(const QString &aPath, const QString &aLetter)
{
    return QStringLiteral("Fehler bei \"") + aPath + u'=' + aLetter + u'"';
}

// Evaluates a token text against a source one level deeper than aParent.
IBasicUniversalValueRef EvaluateTokenText(TBasicInformationEvaluation *aParent,
                                          const QString &aText, IBasicInformationSource *aSource)
{
    // Token 50107 evaluates its operands through here, and these can hold further tokens of the
    // same kind. The depth is checked before anything is built, and the child evaluation gets the
    // parent's depth plus one, which is what ends an endless chain.
    if (aParent->Nesting() >= TBasicInformationEvaluation::MaxNesting)
        throw EInformationNesting();
    // The child uses the factory of the parent's instance, so both read names from the same
    // catalogue; the global factory steps in only when the parent has no instance.
    TBasicInformationFactory *factory =
        aParent->Instance() ? aParent->Instance()->Factory() : &HTMLInformationFactory();
    TBasicInformationInstance instance(factory);
    instance.SetAsString(aText);
    TBasicInformationEvaluation evaluation(&instance, aParent->Nesting() + 1);
    evaluation.evaluate(aSource, true);
    return evaluation.Value();
}

// Maps the German and the short operator names to one operation. The match is exact, so "EQ" is
// not found; unknown names give cmpUndefined, which the caller passes on to the comparison.
TComparisonOperation OperatorByName(const QString &aName)
{
    static const QList<QPair<QString, TComparisonOperation>> names = {
        {QStringLiteral("gleich"), cmpEqual},      {QStringLiteral("eq"), cmpEqual},
        {QStringLiteral("ungleich"), cmpUnequal},  {QStringLiteral("ne"), cmpUnequal},
        {QStringLiteral("enthält"), cmpContains},  {QStringLiteral("cn"), cmpContains},
        {QStringLiteral("gt"), cmpGreater},        {QStringLiteral("lt"), cmpLess},
        {QStringLiteral("ge"), cmpGreaterEqual},   {QStringLiteral("le"), cmpLessEqual},
        {QStringLiteral("be"), cmpBeginsWith},     {QStringLiteral("empty"), cmpEmpty},
        {QStringLiteral("notempty"), cmpNotEmpty},
    };
    for (const auto &entry : names) {
        if (entry.first == aName)
            return entry.second;
    }
    return cmpUndefined;
}

} // namespace

// ---- Factory ----------------------------------------------------------------------------

THTMLInformationFactory::THTMLInformationFactory()
{
    FillInTheOldWay(TokenCatalogue());
    RegisterFormatter(std::make_unique<THTMLInformationFormatter>());
}

// Reads two notations: a stored TI element, left to the base class, and the short form
// name=parameters@format. Name=a;b@SU gives the name "Name", the parameters "a;b" and the format
// "SU". The format is split off first, so an "=" inside it is not mistaken for the start of the
// parameters.
void THTMLInformationFactory::SetInstanceFromString(const QString &AString,
                                                    TBasicInformationInstance *AInstance)
{
    if (!AInstance)
        return;
    if (AString.isEmpty())
        return TBasicInformationFactory::SetInstanceFromString(AString, AInstance);
    // The prefix test is only a cheap first look, since it also matches longer element names such
    // as TITLE. The text is therefore parsed, and the first element has to be named exactly TI
    // before the base class gets it.
    if (AString.startsWith(QStringLiteral("<TI"))) {
        QString error;
        const auto nodes = ReadStoredXml(AString, &error);
        if (nodes && !nodes->isEmpty() && nodes->first().Name == u"TI")
            return TBasicInformationFactory::SetInstanceFromString(AString, AInstance);
        // A stored token that does not read shows why.
        AInstance->SetInformationDef(GetInformationDefById(50105));
        // Old parameters are cleared so the message is the only one. Token 50105 shows its
        // parameter as text when evaluated, which makes the reason visible in the merged output
        // instead of raising an exception here.
        AInstance->ParamList()->Clear();
        AInstance->ParamList()->Add(
            NewUniversalValue(QStringLiteral("Kein gültiges Token: ") +
                              (nodes ? QStringLiteral("kein TI-Element") : error)));
        return;
    }
    QString token;
    QString format;
    SplitOutputFormat(AString, token, format);
    QString name = token;
    QString params;
    if (const qsizetype eq = UnquotedEquals(token); eq >= 0) {
        name = token.left(eq);
        params = token.mid(eq + 1);
    }
    // Definitions given by number are looked up with a leading "#": the token text 100=ID asks the
    // catalogue for "#100".
    if (!name.isEmpty() && name[0].isDigit())
        name.prepend(u'#');
    AInstance->SetInformationDef(GetInformationDefByName(name));
    AInstance->ParamList()->SetAsOldString(params);
    AInstance->SetFormat(format);
}

THTMLInformationFactory &HTMLInformationFactory()
{
    // The inner function runs once, on the first call, and the language makes other threads wait
    // until it has finished. The pool is given the factory's address, so the factory is a static
    // too. Code that runs during this setup must not call HTMLInformationFactory, because
    // re-entering the initialisation of a static is undefined.
    static THTMLInformationFactory *factory = [] {
        static THTMLInformationFactory instance;
        SetupTransformerPool(TransformerClassOf<TNullTextTransformer>(), &instance, nullptr);
        return &instance;
    }();
    return *factory;
}

// ---- Source -----------------------------------------------------------------------------

THTMLInformationSource::THTMLInformationSource(QObject *parent)
    : THvInterfacedObject(parent)
{}

THTMLInformationSource::~THTMLInformationSource() = default;

// A source is its own target; redirector and source list have no influence.
IBasicInformationSource *
THTMLInformationSource::CalcInformationTarget(TBasicInformationRedirector *,
                                              TIBasicInformationSourceList *)
{
    return this;
}

// metaObject is virtual, so a derived class that declares Q_OBJECT shows its own class name here
// and in the "not found for" message of token 407.
QString THTMLInformationSource::GetDisplayname() const
{
    return QString::fromLatin1(metaObject()->className());
}

IBasicUniversalValueRef THTMLInformationSource::Query(const TInformationQueryCommand &)
{
    return nullptr;
}

// The name is ignored: every request gets the same standard form, built on first use. The source
// owns it, so the pointer must not be deleted or kept beyond the source's life. For a source whose
// ID is 7 the field F1 is read with path "ID" and letter "I0" and shows "ID=7".
TMergableHTML *THTMLInformationSource::GetHTMLTemplate(const QString &)
{
    if (!stdTemplate) {
        THTMLInformationFactory &factory = HTMLInformationFactory();
        auto form = std::make_unique<TMergableHTML>(&factory);
        form->HTML = QStringLiteral("<b>Information Std</b><br/>ID=<%F1%><br/>");
        form->TokenDic.Add(QStringLiteral("F1"), factory.CreateInformationInstance(
                                                     100, QString(), QStringLiteral("ID;I0")));
        // Stored only when complete, so an exception while building leaves no half-filled form,
        // and the next call starts afresh.
        stdTemplate = std::move(form);
    }
    return stdTemplate.get();
}

// Results go into the evaluation's value; there is no return value. A token number not handled
// here leaves that value as it was, so a derived source can add its own numbers and pass the
// others on.
void THTMLInformationSource::Evaluate(TBasicInformationEvaluation *Evaluation)
{
    const IBasicUniversalValueRef &value = Evaluation->Value();
    const QString format = Evaluation->Instance() ? Evaluation->Instance()->Format() : QString();
    switch (Evaluation->Token()) {
    case 100: {
        const int count = Evaluation->ParamCount();
        if (count >= 3) {
            value->Error(QStringLiteral("pc>1 not supported"));
            return;
        }
        // Parameter 1 is the property path and parameter 2 the letter with its options. Missing
        // ones become empty strings, and an empty letter is later taken as "S".
        const QString path = count >= 1 ? Evaluation->GetParam(1)->GetAsString() : QString();
        const QString letter = count >= 2 ? Evaluation->GetParam(2)->GetAsString() : QString();
        EvaluateObjectProperty(this, path, letter, format, value);
        return;
    }
    case 407: {
        // Gives null for a parameter that is not defined, so the code below can put its own
        // default in place of a missing one.
        const auto named = [&](const char *AName) {
            const QString name = QString::fromLatin1(AName);
            return Evaluation->Instance()->ParamList()->IsDefined(name)
                       ? Evaluation->GetParamByName(name)
                       : IBasicUniversalValueRef();
        };
        const auto prop = named("prop");
        const auto form = named("form");
        const auto from = named("from");
        const auto to = named("to");
        const QString path = prop ? prop->GetAsString() : QString();
        const QString formName = form ? form->GetAsString() : QString();
        try {
            const TPropertyPathRead read = ReadPropertyPath(this, path);
            QObject *object = PropertyPathAsObject(read);
            if (!object) {
                value->SetAsHTML(QStringLiteral("property ") + path +
                                 QStringLiteral(" not found for ") + GetDisplayname());
                return;
            }
            auto *list = qobject_cast<IBasicInformationSources *>(object);
            if (!list) {
                value->SetAsHTML(QStringLiteral("property is not iinformationsources") + formName);
                return;
            }
            // A form name of one character or none counts as no form, and the value stays
            // untouched.
            if (formName.size() <= 1)
                return;
            // Both bounds are inclusive and clamped to the list: from 2 to 9 in a list of five
            // gives the elements 2, 3 and 4. A missing "to" means 0, so without both bounds only
            // the first element appears. In an empty list the last index is -1 and the loop does
            // not run.
            const int first = std::max(0, from ? from->GetAsInteger() : 0);
            const int last = std::min(list->GetCount() - 1, to ? to->GetAsInteger() : 0);
            QString out;
            for (int i = first; i <= last; ++i) {
                IBasicInformationSource *element = list->GetInfoItem(i);
                QString piece;
                // The form comes from this source, not from the element; the element only supplies
                // the values. When no form is given back, the form name is read as a property path
                // of the element instead.
                if (TMergableHTML *merge = GetHTMLTemplate(formName)) {
                    piece = merge->MergeHTMLBodyOnly(element);
                } else {
                    const auto single = NewUniversalValue();
                    EvaluateObjectProperty(element ? element->TheInstance() : nullptr, formName,
                                           QStringLiteral("S"), QString(), single);
                    piece = single->GetAsHTML();
                }
                out += QStringLiteral("<div class=\"") + path + QStringLiteral("\" >") + piece +
                       QStringLiteral("</div>\r\n");
                // Checked after each element, so the limit takes effect while the text grows and
                // not after the whole list has been merged.
                THvHTMLTokenDictionary::CheckResultSize(out.size());
            }
            value->SetAsHTML(out);
        } catch (const EInformationNesting &) {
            // This handler has to stand before the catch-all one. Were the nesting error turned
            // into text here, the evaluations further out would carry on as if nothing had
            // happened.
            throw;
        } catch (...) {
            value->SetAsHTML(ErrorAt(path, formName));
        }
        return;
    }
    case 50105:
        value->SetAsString(DecodeEscapeWords(Evaluation->Param()));
        return;
    case 50107: {
        // Parameters 1 and 3 are the operands, 2 is the operator, 4 the result when the comparison
        // holds and 5 the result when it does not. All but the operator are token texts evaluated
        // against this source, and of 4 and 5 only the chosen one is evaluated.
        const auto raw = [&](int idx) {
            return Evaluation->GetParamRaw(idx)->GetAsString();
        };
        const TComparableUniversalValue a(EvaluateTokenText(Evaluation, raw(1), this).get());
        const TComparableUniversalValue b(EvaluateTokenText(Evaluation, raw(3), this).get());
        const TComparisonOperation op = OperatorByName(Evaluation->GetParam(2)->GetAsString());
        const IBasicUniversalValueRef chosen =
            EvaluateTokenText(Evaluation, raw(a.CompareTo(&b, op) ? 4 : 5), this);
        const QString html = chosen->GetResultAssigned().Contains(utHTML) ? chosen->GetRawHTML()
                                                                          : chosen->GetAsString();
        chosen->SetAsHTML(ApplyOutputFormat(html, format, false));
        value->Assign(chosen.get());
        return;
    }
    default:
        return;
    }
}

// ---- Mergeable HTML -----------------------------------------------------------------------

const QString TMergableHTML::FieldBlockStart =
    QStringLiteral("<xml id=\"fields\" style=\"display:none;\">");

TMergableHTML::TMergableHTML(TBasicInformationFactory *afactory)
    : TokenDic(afactory)
{}

// Takes the token dictionary out of the text and leaves the plain HTML. The block is recognised by
// the same start text that SaveToString writes, apart from upper and lower case, so changing that
// constant would make already saved forms load as plain HTML without tokens.
void TMergableHTML::LoadFromString(const QString &aString)
{
    const qsizetype start = aString.indexOf(FieldBlockStart, 0, Qt::CaseInsensitive);
    const qsizetype end =
        start < 0 ? -1
                  : aString.indexOf(QStringLiteral("</xml>"), start + FieldBlockStart.size(),
                                    Qt::CaseInsensitive);
    // A text without a block is a valid form with no tokens. The dictionary is cleared so that
    // tokens of a form loaded earlier do not stay behind.
    if (start < 0) {
        HTML = aString;
        TokenDic.Clear();
        return;
    }
    // A block without its end, or a second block, would be taken for the block when the
    // form is saved and read again: the form is refused instead.
    const auto refuse = [this] {
        // Always throws, so nothing after a call to it runs. HTML has been set by then, but the
        // dictionary is left empty.
        TokenDic.Clear();
        throw EKOBUError(QStringLiteral("Das Feldverzeichnis des Formulars ist nicht "
                                        "abgeschlossen oder steht mehrfach im Formular."));
    };
    if (end < 0) {
        HTML = aString;
        refuse();
    }
    const QString block =
        aString.mid(start + FieldBlockStart.size(), end - start - FieldBlockStart.size());
    // Saving puts a CR LF behind the block; it goes with it, so a form read and saved
    // again stays the same text.
    qsizetype after = end + 6;
    if (aString.mid(after, 2) == u"\r\n")
        after += 2;
    HTML = aString.left(start) + aString.mid(after);
    if (HTML.contains(FieldBlockStart, Qt::CaseInsensitive))
        refuse();
    // Trimmed because saving writes a CR LF between the start of the block and the XML.
    TokenDic.SetAsXML(block.trimmed());
}

void TMergableHTML::Load(QIODevice *AStream)
{
    if (!AStream)
        return;
    AStream->seek(0);
    const QByteArray bytes = AStream->readAll();
    // Rewound before the text is read in, so the stream stands at its start even when the form is
    // refused with an exception.
    AStream->seek(0);
    LoadFromString(QString::fromUtf8(bytes));
}

void TMergableHTML::Load(const QString &AFileName)
{
    QFile file(AFileName);
    // Raised before anything is changed: a file that cannot be opened leaves the form with its
    // former content.
    if (!file.open(QIODevice::ReadOnly))
        throw EKOBUError(QStringLiteral("Das Formular \"%1\" kann nicht gelesen werden: %2")
                             .arg(AFileName, file.errorString()));
    LoadFromString(QString::fromUtf8(file.readAll()));
}

// The block goes before the first closing head tag, or to the very front when there is none.
// LoadFromString finds it in either place, cuts it out together with its CR LF and so restores the
// HTML text unchanged.
QString TMergableHTML::SaveToString() const
{
    const QString block =
        FieldBlockStart + QStringLiteral("\r\n") + TokenDic.AsXML() + QStringLiteral("</xml>\r\n");
    const qsizetype head = HTML.indexOf(QStringLiteral("</head>"), 0, Qt::CaseInsensitive);
    if (head < 0)
        return block + HTML;
    return HTML.left(head) + block + HTML.mid(head);
}

void TMergableHTML::Save(QIODevice *AStream) const
{
    if (!AStream)
        return;
    // The bytes are made before the target is emptied, so an exception while building the text
    // leaves the old content in place.
    const QByteArray bytes = SaveToString().toUtf8();
    // Old content has to go first, because a shorter form written over a longer one would leave
    // the tail of the old text behind it.
    if (auto *buffer = qobject_cast<QBuffer *>(AStream))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFileDevice *>(AStream))
        file->resize(0);
    // Emptying a buffer or a file does not move its position, so without this the text would begin
    // at the old position and not at 0.
    AStream->seek(0);
    if (AStream->write(bytes) != bytes.size())
        throw EKOBUError(QStringLiteral("Das Formular konnte nicht geschrieben werden: ") +
                         AStream->errorString());
    AStream->seek(0);
}

void TMergableHTML::Save(const QString &AFileName) const
{
    SaveTextFile(AFileName, SaveToString());
}

QString TMergableHTML::MergeHTML(IBasicInformationSource *ASource)
{
    return TokenDic.ReplaceInTemplate(HTML, ASource, QStringLiteral("HTML"));
}

// Used for the repeated elements of token 407, whose pieces are placed inside one page.
QString TMergableHTML::MergeHTMLBodyOnly(IBasicInformationSource *ASource)
{
    return TokenDic.ReplaceInTemplateBodyOnly(HTML, ASource, QStringLiteral("HTML"));
}

// ---- Properties by path ----------------------------------------------------------------------

TPropertyPathRead ReadPropertyPath(QObject *aSource, const QString &aPath)
{
    // Walks the path one segment per round. For "Owner.Name" the object behind "Owner" is read
    // first, then "Name" on that object. A missing last segment gives NoProperty; a null source,
    // or an earlier segment that is missing, null or no object, gives NoObject. Each round
    // shortens the rest, so the loop ends.
    TPropertyPathRead read;
    QObject *object = aSource;
    QString rest = aPath;
    for (;;) {
        if (!object) {
            read.State = TPropertyPathRead::NoObject;
            return read;
        }
        const qsizetype dot = rest.indexOf(u'.');
        const QString segment = dot < 0 ? rest : rest.left(dot);
        const QMetaProperty property = FindPropertyByName(object->metaObject(), segment);
        if (dot < 0) {
            if (!property.isValid()) {
                read.State = TPropertyPathRead::NoProperty;
                return read;
            }
            read.State = TPropertyPathRead::Found;
            read.Value = property.read(object);
            // Looked up in the class of the object reached last, not in that of the starting
            // source. Callers escape the text unless this flag is set.
            read.IsHTML = IsHTMLProperty(object->metaObject(), property.name());
            return read;
        }
        // A property that does not hold an object pointer converts to null, and the next round
        // then reports NoObject.
        object = property.isValid() ? property.read(object).value<QObject *>() : nullptr;
        rest = rest.mid(dot + 1);
    }
}

// The two failures show differently: ":n/a:" for a missing property, "n/a" for a missing object on
// the way. Booleans, floating-point numbers and enumerations are handled before the general
// conversion because that would write them in another form; an enumeration shows its number.
// Object pointers give an empty text.
QString PropertyPathAsString(const TPropertyPathRead &aRead)
{
    if (aRead.State == TPropertyPathRead::NoProperty)
        return QStringLiteral(":n/a:");
    if (aRead.State == TPropertyPathRead::NoObject)
        return QStringLiteral("n/a");
    const QVariant &v = aRead.Value;
    const QMetaType type = v.metaType();
    if (type.id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (type.id() == QMetaType::Double || type.id() == QMetaType::Float)
        return KOBUText::FloatToText(v.toDouble());
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return {};
    if (type.flags().testFlag(QMetaType::IsEnumeration))
        return QString::number(v.toLongLong());
    return v.toString();
}

// A missing property gives -1 and a missing object 0, so neither counts as true for letter "B",
// which tests for exactly 1. A double is cut towards zero, so 2.9 gives 2, where the variant's own
// conversion would round it to 3.
qint64 PropertyPathAsOrdinal(const TPropertyPathRead &aRead)
{
    if (aRead.State != TPropertyPathRead::Found)
        return aRead.State == TPropertyPathRead::NoProperty ? -1 : 0;
    if (aRead.Value.metaType().id() == QMetaType::Bool)
        return aRead.Value.toBool() ? 1 : 0;
    if (aRead.Value.metaType().id() == QMetaType::Double)
        return qint64(aRead.Value.toDouble());
    return aRead.Value.toLongLong();
}

// Letters "D", "E" and "F" read through here, dates being plain numbers. The failures give the
// same -1 and 0 as for ordinals. Text is converted by the program's own number reader, and text
// that is no number gives 0.
double PropertyPathAsFloat(const TPropertyPathRead &aRead)
{
    if (aRead.State != TPropertyPathRead::Found)
        return aRead.State == TPropertyPathRead::NoProperty ? -1 : 0;
    if (aRead.Value.metaType().id() == QMetaType::QString)
        return KOBUText::TextToFloatDef(aRead.Value.toString(), 0);
    return aRead.Value.toDouble();
}

QObject *PropertyPathAsObject(const TPropertyPathRead &aRead)
{
    if (aRead.State != TPropertyPathRead::Found)
        return nullptr;
    return aRead.Value.metaType().flags().testFlag(QMetaType::PointerToQObject)
               ? aRead.Value.value<QObject *>()
               : nullptr;
}

// ---- Output format ------------------------------------------------------------------------

double ReadFormattedNumber(const QString &aText)
{
    // The rightmost comma or point is taken as the decimal mark and all others are dropped, so
    // "1.234,50" and "1,234.50" both give 1234.5. A single mark is therefore a decimal mark too:
    // "1.234" gives 1.234. Signs other than digits and "-" are skipped, and text that still makes
    // no number, such as an empty one, gives 0.
    qsizetype mark = -1;
    for (qsizetype i = aText.size() - 1; i >= 0; --i) {
        if (aText[i] == u',' || aText[i] == u'.') {
            mark = i;
            break;
        }
    }
    QString number;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar c = aText[i];
        if (i == mark)
            number += u'.';
        else if ((c >= u'0' && c <= u'9') || c == u'-')
            number += c;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Works character by character, so the "&" of an entity just written is not escaped again. Text
// that already holds entities would be escaped twice, which is why callers pass HTML properties
// without escaping.
QString EscapeHTMLText(const QString &aText)
{
    QString out;
    out.reserve(aText.size());
    for (const QChar c : aText) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString ApplyOutputFormat(const QString &aText, const QString &aFormat, bool aEscape)
{
    // Without a format only the escaping remains; blank text is then kept as it is and no
    // replacement text applies.
    if (aFormat.isEmpty())
        return aEscape ? EscapeHTMLText(aText) : aText;
    const QChar kind = aFormat[0].toUpper();
    // The first character is the kind, and the fields after it count from 1. "SU;;;W;2" turned on
    // "Anna Berta" takes the second word, converts it to upper case and gives "BERTA".
    const QString fields = aFormat.mid(1);
    // An empty field counts as a missing one and takes the fallback, so the position of later
    // fields can be held with bare semicolons.
    const auto field = [&](int n, const QString &fallback = QString()) {
        const QString f = SemiField(fields, n, fallback);
        return f.isEmpty() ? fallback : f;
    };
    QString text = aText;
    // 1. extraction
    const QString extract = field(4).toUpper();
    if (extract == u"C") {
        // Start and length come from fields 5 and 6. Without a length the rest of the text is
        // taken; a length that is no number counts as 0.
        text = Copy1(text, KOBUText::TextToIntDef(field(5), 1),
                     field(6).isEmpty() ? text.size() : KOBUText::TextToIntDef(field(6), 0));
    } else if (extract == u"W") {
        QStringList words;
        SplitAtChars(text, WordSeparators(field(6)), words, true, 0);
        const int n = KOBUText::TextToIntDef(field(5), 1);
        // Words count from 1, and a number outside the list gives an empty text, which step 4 then
        // treats as nothing.
        text = n >= 1 && n <= words.size() ? words[n - 1] : QString();
    }
    // 2. kind
    switch (kind.unicode()) {
    case u' ':
    case u'S':
        text = CaseOption(text, field(1, QStringLiteral("    ")));
        break;
    case u'#':
    case u'0':
    case u'N':
        text = FormatNumberKind(kind, text, field(1));
        break;
    case u'D':
    case u'T':
    case u'Z':
        text = FormatDateKind(kind, text, field(1));
        break;
    default:
        // An unknown kind drops the text. The later steps still run, so the replacement text of
        // field 9 can appear.
        text.clear();
    }
    // 3. width and alignment
    const int width = std::min(MaxOutputWidth, KOBUText::TextToIntDef(field(2), int(text.size())));
    const QString align = field(3).toUpper();
    if (align == u"C")
        text = CenterText(text, std::max(0, width));
    else if (align == u"L")
        text = text.trimmed();
    else if (align == u"R")
        text = PadLeft(text, width);
    // 4. prefix, suffix and the text for nothing
    const QString trimmed = text.trimmed();
    // Field 10 says which text counts as nothing; left empty, that is a blank text. With "0,00" in
    // field 10 and "-" in field 9, an amount formatted as "0,00" shows "-" without prefix and
    // suffix. Escaping waits until here so that entities neither count towards the width nor get
    // cut by the extraction.
    if (trimmed != field(10))
        text =
            DecodeAffix(field(7)) + (aEscape ? EscapeHTMLText(text) : text) + DecodeAffix(field(8));
    else
        text = field(9);
    // 5. no-break blanks and hyphens
    if (field(13) == u"y") {
        text.replace(u' ', QChar(0x00A0));
        text.replace(u'-', QChar(0x2011));
    }
    return text;
}

// ---- Object-property evaluation
// ------------------------------------------------------------------

void EvaluateObjectProperty(QObject *aSource, const QString &aPath, const QString &aLetter,
                            const QString &aOutputFormat, const IBasicUniversalValueRef &aValue)
{
    // The first character of the letter selects the kind and the rest are its options, read
    // differently by each kind. Most kinds write the shown text, and some also set a typed result
    // beside it.
    const QString letter = aLetter.isEmpty() ? QStringLiteral("S") : aLetter;
    const QChar kind = letter[0];
    const QString options = letter.mid(1);
    try {
        switch (kind.unicode()) {
        case u'B': {
            const bool flag = PropertyPathAsOrdinal(ReadPropertyPath(aSource, aPath)) == 1;
            // Letter "BJa;Nein" shows "Ja" for true and "Nein" for false; without options, or with
            // "#", the texts are "T" and "F".
            if (options.isEmpty() || options == u"#")
                aValue->SetAsHTML(flag ? QStringLiteral("T") : QStringLiteral("F"));
            else
                aValue->SetAsHTML(flag ? SemiField(options, 1, QStringLiteral("T"))
                                       : SemiField(options, 2, QStringLiteral("F")));
            aValue->SetAsBoolean(flag);
            return;
        }
        case u'D': {
            const TDateTime date = PropertyPathAsFloat(ReadPropertyPath(aSource, aPath));
            QString text;
            // A leading "0" followed by a pattern hides an empty date: "D0yyyy" shows nothing for
            // date 0, whereas "Dyyyy" formats it like any other date.
            if (options.isEmpty())
                text = FormatDateTime(QStringLiteral("yyyy-mm-dd"), date);
            else if (!options.startsWith(u'0') || options.size() == 1)
                text = FormatDateTime(options, date);
            else if (date != 0)
                text = FormatDateTime(options.mid(1), date);
            aValue->SetAsHTML(ApplyOutputFormat(text, aOutputFormat, false));
            aValue->SetAsDatetime(date);
            return;
        }
        case u'E': {
            const TDateTime date = PropertyPathAsFloat(ReadPropertyPath(aSource, aPath));
            // Unlike "D", this kind shows nothing for date 0 without needing a marker, and it does
            // not apply the output format.
            if (date != 0) {
                aValue->SetAsHTML(FormatDateTime(
                    options.isEmpty() ? QStringLiteral("yyyy-mm-dd") : options, date));
                aValue->SetAsDatetime(date);
            } else {
                aValue->SetAsHTML(QString());
                aValue->SetAsDatetime(0);
            }
            return;
        }
        case u'F': {
            const double number = PropertyPathAsFloat(ReadPropertyPath(aSource, aPath));
            // Without a pattern the shown text is empty, but the number is still set as the typed
            // result.
            aValue->SetAsHTML(
                options.isEmpty()
                    ? QString()
                    : ApplyOutputFormat(FormatFloatPattern(options, number), aOutputFormat, false));
            aValue->SetAsFloat(number);
            return;
        }
        case u'I': {
            const qint64 number = PropertyPathAsOrdinal(ReadPropertyPath(aSource, aPath));
            aValue->SetAsHTML(ApplyOutputFormat(
                FormatFloatPattern(options.isEmpty() ? QStringLiteral("0") : options,
                                   double(number)),
                aOutputFormat, false));
            return;
        }
        case u'L': {
            QObject *object = PropertyPathAsObject(ReadPropertyPath(aSource, aPath));
            auto *list = qobject_cast<IBasicInformationSources *>(object);
            // Something that is no list, or a letter without options, leaves the value untouched
            // and is not reported.
            if (!list || options.isEmpty())
                return;
            // The options hold a path and a letter for the elements. "LName;S" on two elements
            // named Anna and Berta gives both names, each followed by a line break. The letter
            // passed down is only a part of the present one, so the recursion ends.
            const QString subPath = SemiField(options, 1);
            const QString subLetter = SemiField(options, 2);
            QString out;
            for (int i = 0; i < list->GetCount(); ++i) {
                IBasicInformationSource *element = list->GetInfoItem(i);
                auto *source = qobject_cast<THTMLInformationSource *>(
                    element ? element->TheInstance() : nullptr);
                if (!source)
                    continue;
                const auto single = NewUniversalValue();
                EvaluateObjectProperty(source, subPath, subLetter, QString(), single);
                out += single->GetAsHTML() + QStringLiteral("<br>");
                THvHTMLTokenDictionary::CheckResultSize(out.size());
            }
            aValue->SetAsHTML(out);
            return;
        }
        case u'O': {
            auto *source = qobject_cast<THTMLInformationSource *>(
                PropertyPathAsObject(ReadPropertyPath(aSource, aPath)));
            if (!source || options.isEmpty())
                return;
            // One option is a path shown as text, as in "OName"; with two, the second is a letter
            // of its own, as in "OBirth;Dyyyy", and the call repeats on the inner object.
            if (SemiCount(options) < 2) {
                const TPropertyPathRead read = ReadPropertyPath(source, options);
                aValue->SetAsHTML(
                    ApplyOutputFormat(PropertyPathAsString(read), aOutputFormat, !read.IsHTML));
            } else {
                EvaluateObjectProperty(source, SemiField(options, 1), SemiField(options, 2),
                                       aOutputFormat, aValue);
            }
            return;
        }
        case u'S': {
            const TPropertyPathRead read = ReadPropertyPath(aSource, aPath);
            aValue->SetAsHTML(
                ApplyOutputFormat(PropertyPathAsString(read), aOutputFormat, !read.IsHTML));
            return;
        }
        default:
            aValue->SetAsHTML(QStringLiteral("wrong format char ") + letter);
            return;
        }
    } catch (const EInformationNesting &) {
        // Passed on so that the depth limit ends the whole evaluation; any other exception costs
        // only this one field, which then shows the error text.
        throw;
    } catch (...) {
        aValue->SetAsHTML(ErrorAt(aPath, letter));
    }
}
