/*
 * Holds the fields of an HTML form and merges form texts with a source of values. A text is split
 * into lines, one shared scanner finds the "<%name%>" references, and each name is looked up in
 * the entry map, evaluated against the source and replaced by its result. Because an evaluation
 * can start another merge, nesting depth and token count live in a per-thread record owned by the
 * outermost merge. Entries come from the stored XML, from converting the older "{token}" form or
 * from single additions, and must exist before a merge that references them. Output to strings,
 * streams, files and the display view goes through the same merge.
 */
#include "HvkUtilHTMLTokenDictionary.h"

#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicInformationFactory.h"
#include "HvkBasicStringProcs.h"
#include "HvkUtilParamHelper.h"
#include "KOBUText.h"

#include <QBuffer>
#include <QFileDevice>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// One limit for the whole process, while the running counts are kept per thread. It is read at
// each count, so a new value also applies to a merge already running.
qint64 gMaxMergeTokens = THvHTMLTokenDictionary::DefaultMaxMergeTokens;

// The bounds shared by a top-level merge and every merge nested in it (a list token
// merges its elements from inside an evaluation of the outer merge).
struct TMergeBounds
{
    int Depth = 0;
    qint64 Tokens = 0;
};
// Points into the outermost TMergeScope on this thread's stack, and is null while no merge runs.
thread_local TMergeBounds *tCurrentMerge = nullptr;

// Joins the running merge or starts a new one. It must live on the stack for the whole merge,
// since nested scopes use the outermost scope's fOwn.
class TMergeScope
{
public:
    TMergeScope()
    {
        if (!tCurrentMerge) {
            tCurrentMerge = &fOwn;
            fOwner = true;
        }
        // Depth counts the merges already open, so 0 to 7 pass and a ninth nested merge raises.
        // The destructor does not run after a throw here, which is why the check comes before the
        // increment. An owning scope starts at depth 0 and cannot fail here, so the pointer is
        // never left dangling.
        if (tCurrentMerge->Depth >= THvHTMLTokenDictionary::MaxMergeDepth)
            throw EHTMLMergeLimit(
                QStringLiteral("Formulare sind zu tief verschachtelt (mehr als %1)")
                    .arg(THvHTMLTokenDictionary::MaxMergeDepth));
        ++tCurrentMerge->Depth;
    }
    ~TMergeScope()
    {
        --tCurrentMerge->Depth;
        // Only the outermost scope resets the pointer; a nested one doing so would cut the
        // enclosing merge off from its counts.
        if (fOwner)
            tCurrentMerge = nullptr;
    }
    TMergeScope(const TMergeScope &) = delete;
    TMergeScope &operator=(const TMergeScope &) = delete;

    // Needs an open TMergeScope, as the pointer is not checked. The count is not reset by nested
    // merges: with a limit of 3, the fourth token raises whichever merge it belongs to.
    static void CountToken()
    {
        if (++tCurrentMerge->Tokens > gMaxMergeTokens)
            throw EHTMLMergeLimit(QStringLiteral("Zu viele Felder in einem Formular (mehr als %1)")
                                      .arg(gMaxMergeTokens));
    }

private:
    TMergeBounds fOwn;
    bool fOwner = false;
};

void CheckMergeSize(qsizetype aChars)
{
    THvHTMLTokenDictionary::CheckResultSize(aChars);
}

QString MissingField(const QString &aName)
{
    return QStringLiteral("<U>??"
                          "?") +
           aName +
           QStringLiteral("??"
                          "?</U>");
}

// Walks the references of a line once, front to back: aReplace gives the text for each
// field name; text it returns is not scanned again. A "<%" without "%>" before the next
// "<%" stays as it is.
template<class F> QString ScanLine(const QString &aLine, F &&aReplace)
{
    const QString open = QStringLiteral("<%");
    const QString close = QStringLiteral("%>");
    qsizetype from = aLine.indexOf(open);
    if (from < 0)
        return aLine;
    QString out;
    out.reserve(aLine.size());
    qsizetype pos = 0;
    while (from >= 0) {
        // Searching from two characters on keeps the "%" of the opening mark from also serving as
        // the closing one, so "<%>" is no reference.
        const qsizetype end = aLine.indexOf(close, from + 2);
        const qsizetype next = aLine.indexOf(open, from + 2);
        // In "a<%b<%F1%>" the second "<%" at 4 lies before the "%>" at 8, so the scan moves on to
        // it. pos stays at 0, which lets "a<%b" be copied as plain text before F1 is replaced.
        if (end < 0 || (next >= 0 && next < end)) {
            if (end < 0)
                break;
            from = next;
            continue;
        }
        out += QStringView(aLine).mid(pos, from - pos);
        out += aReplace(aLine.mid(from + 2, end - from - 2));
        // Checked after each replacement, so that one line with many large values is stopped
        // before it is complete.
        CheckMergeSize(out.size());
        pos = end + 2;
        from = aLine.indexOf(open, pos);
    }
    out += QStringView(aLine).mid(pos);
    return out;
}

// The numeric part of a field name "F<n>"; -1 for any other name.
int FieldNumber(const QString &aName)
{
    if (aName.size() < 2 || aName[0] != u'F')
        return -1;
    for (qsizetype i = 1; i < aName.size(); ++i) {
        // isDigit also accepts digits of other scripts, so the code point is limited to ASCII as
        // well.
        if (!aName[i].isDigit() || aName[i].unicode() > 127)
            return -1;
    }
    bool ok = false;
    const int n = aName.mid(1).toInt(&ok);
    // The round trip rejects leading zeros: "F01" gives 1, which reads back as "1" and not "01",
    // so the result is -1. Numbers too large for int fail in toInt. Each number therefore belongs
    // to exactly one name.
    return ok && QString::number(n) == aName.mid(1) ? n : -1;
}

} // namespace

qint64 THvHTMLTokenDictionary::MaxMergeTokens()
{
    return gMaxMergeTokens;
}

void THvHTMLTokenDictionary::SetMaxMergeTokens(qint64 aValue)
{
    gMaxMergeTokens = aValue;
}

void THvHTMLTokenDictionary::CheckResultSize(qsizetype aChars)
{
    // A QChar takes 2 bytes, so 16777216 characters are just allowed and one more raises.
    if (aChars * qsizetype(sizeof(QChar)) > MaxMergeBytes)
        throw EHTMLMergeLimit(
            QStringLiteral("Das Ergebnis des Formulars ist zu groß (über 32 MiB)"));
}

THvHTMLTokenDictionary::THvHTMLTokenDictionary(TBasicInformationFactory *aInformationFactory)
    : fFactory(aInformationFactory)
{}

// Defined here because destroying the entries needs the complete TBasicInformationInstance, which
// the header only declares.
THvHTMLTokenDictionary::~THvHTMLTokenDictionary() = default;

QString THvHTMLTokenDictionary::NextFieldName() const
{
    // Gaps are filled first: with F1 and F3 present the result is F2. The name is not reserved, so
    // two calls without an Add between them return the same one.
    for (int n = 1;; ++n) {
        QString name = u'F' + QString::number(n);
        if (fEntries.find(name) == fEntries.end())
            return name;
    }
}

void THvHTMLTokenDictionary::Add(const QString &AName,
                                 std::unique_ptr<TBasicInformationInstance> AToken)
{
    // Checked first because emplace would silently keep the old entry and drop the new token.
    if (fEntries.find(AName) != fEntries.end())
        throw EKOBUError(QStringLiteral("Doppelter Feldname: ") + AName);
    fEntries.emplace(AName, std::move(AToken));
}

void THvHTMLTokenDictionary::Add(const QString &AName, const QString &AToken)
{
    auto instance = std::make_unique<TBasicInformationInstance>(fFactory);
    // The text is read before the map is touched, so an exception here adds no entry.
    instance->SetAsString(AToken);
    Add(AName, std::move(instance));
}

TBasicInformationInstance *THvHTMLTokenDictionary::GetInstance(const QString &aKey) const
{
    const auto it = fEntries.find(aKey);
    return it == fEntries.end() ? nullptr : it->second.get();
}

QStringList THvHTMLTokenDictionary::Names() const
{
    QList<QPair<int, QString>> numbered;
    QStringList others;
    for (const auto &[name, instance] : fEntries) {
        if (const int n = FieldNumber(name); n >= 0)
            numbered.append({n, name});
        else
            others.append(name);
    }
    // Sorts by number, giving F2 before F10; the map's text order would put F10 first.
    std::sort(numbered.begin(), numbered.end());
    QStringList names;
    for (const auto &entry : numbered)
        names.append(entry.second);
    return names + others; // the map keeps the others sorted by name
}

QString THvHTMLTokenDictionary::AsXML() const
{
    QString out = QStringLiteral("<Fields>");
    for (const QString &name : Names()) {
        out += QStringLiteral("<f n=\"") + EscapeXMLAttribute(name) + QStringLiteral("\" >\r\n");
        out += fEntries.at(name)->AsString();
        out += QStringLiteral("\r\n</f>\r\n");
    }
    return out + QStringLiteral("</Fields>");
}

void THvHTMLTokenDictionary::SetAsXML(const QString &Value)
{
    Clear();
    if (Value.isEmpty())
        return;
    // The field block adds two levels above the stored instances.
    QString error;
    // XML predefines no "euro" entity, so it is turned into its numeric reference before parsing.
    const auto nodes =
        ReadXmlElements(QString(Value).replace(QStringLiteral("&euro;"), QStringLiteral("&#8364;")),
                        KOBUXmlMaxDepth + 2, &error);
    if (!nodes || nodes->isEmpty())
        throw EKOBUError(
            QStringLiteral("Das Feldverzeichnis des Formulars ist kein gültiges XML: ") +
            (nodes ? QStringLiteral("leer") : error));
    try {
        for (const TKOBUXmlNode &field : nodes->first().Children) {
            // Only the first child element of a field is used, as its full markup; a field without
            // one passes an empty text to Add.
            const QString token =
                field.Children.isEmpty() ? QString() : field.Children.first().Outer;
            Add(field.Attribute(QStringLiteral("n")), token);
        }
    } catch (...) {
        // Fields read before the failure are dropped too, so that no partly filled dictionary
        // remains.
        Clear();
        throw;
    }
}

QString THvHTMLTokenDictionary::Merge(const QString &inText, IBasicInformationSource *ALnk,
                                      const QString &AFormat)
{
    // Must be open before the first token is counted; it closes on exceptions too, which keeps the
    // depth right for the enclosing merge.
    TMergeScope scope;
    const bool html = AFormat == u"HTML";
    QString out;
    QHash<QString, QString> values;
    for (const QString &line : SplitTextLines(inText)) {
        // Results are kept for one line only. A field used twice in a line is evaluated and
        // counted once; on the next line it is evaluated again.
        values.clear();
        out += ScanLine(line, [&](const QString &AName) -> QString {
            if (const auto it = values.constFind(AName); it != values.constEnd())
                return *it;
            QString value;
            if (TBasicInformationInstance *instance = GetInstance(AName)) {
                TMergeScope::CountToken();
                TBasicInformationEvaluation evaluation(instance);
                // May run another Merge on this thread, which then shares the depth and token
                // count but has its own values and out.
                evaluation.evaluate(ALnk, true);
                value = html ? evaluation.ResultAsHTML() : evaluation.Result();
            } else {
                value = MissingField(AName);
            }
            values.insert(AName, value);
            return value;
        });
        out += QStringLiteral("\r\n");
        // ScanLine checks a single line; this bounds the sum of all lines.
        CheckMergeSize(out.size());
    }
    return out;
}

QString THvHTMLTokenDictionary::ReplaceInTemplate(const QString &inText,
                                                  IBasicInformationSource *ALnk,
                                                  const QString &AFormat)
{
    QString out = Merge(inText, ALnk, AFormat);
    if (out.endsWith(QStringLiteral("\r\n")))
        out.chop(2);
    return out;
}

QString THvHTMLTokenDictionary::ReplaceInTemplateBodyOnly(const QString &inText,
                                                          IBasicInformationSource *ALnk,
                                                          const QString &AFormat)
{
    return BodyOfHTML(Merge(inText, ALnk, AFormat));
}

void THvHTMLTokenDictionary::ReplaceInTemplateAndSave(const QString &AFileName,
                                                      const QString &inText, const QString &AFormat,
                                                      IBasicInformationSource *ALnk)
{
    SaveTextFile(AFileName, Merge(inText, ALnk, AFormat));
}

void THvHTMLTokenDictionary::ReplaceInStreamTemplate(QIODevice *inStream, QIODevice *outstream,
                                                     IBasicInformationSource *ALnk)
{
    if (!inStream || !outstream)
        return;
    inStream->seek(0);
    // A byte order mark decides the byte order; without one Qt assumes that of the host. The
    // output is always little-endian with a mark.
    QStringDecoder decoder(QStringConverter::Utf16);
    const QString text = decoder.decode(inStream->readAll());
    inStream->seek(0);
    if (decoder.hasError())
        throw EKOBUError(QStringLiteral("Das Formular ist kein gültiger UTF-16-Text"));
    // The merge is finished before outstream is touched, so a merge that raises leaves its content
    // as it was.
    const QString merged = Merge(text, ALnk, QStringLiteral("HTML"));
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(merged);
    // Replace the content: a buffer's data, a file's length.
    if (auto *buffer = qobject_cast<QBuffer *>(outstream))
        buffer->buffer().clear();
    else if (auto *file = qobject_cast<QFileDevice *>(outstream))
        file->resize(0);
    // Emptying the content does not reset the device's position, so it is set back before writing.
    outstream->seek(0);
    if (outstream->write(bytes) != bytes.size())
        throw EKOBUError(QStringLiteral("Das Ergebnis konnte nicht geschrieben werden: ") +
                         outstream->errorString());
    outstream->seek(0);
}

void THvHTMLTokenDictionary::Clean(const QString &inText)
{
    QSet<QString> referenced;
    for (const QString &line : SplitTextLines(inText))
        ScanLine(line, [&](const QString &AName) {
            referenced.insert(AName);
            return QString();
        });
    // Uses the names found by the scanner that Merge also uses, so what counts as a reference is
    // the same in both. Names are compared with exact case.
    for (auto it = fEntries.begin(); it != fEntries.end();) {
        if (referenced.contains(it->first))
            ++it;
        else
            it = fEntries.erase(it);
    }
}

QString THvHTMLTokenDictionary::ConvertFromOld(const QString &inText)
{
    QString out;
    for (QString line : SplitTextLines(inText)) {
        // Each pass turns one "{token}" (the innermost before the first "}" from `from`)
        // with all its equal copies into a reference; a "}" without a token before it is
        // passed over.
        qsizetype from = 0;
        for (;;) {
            const qsizetype close = line.indexOf(u'}', from);
            if (close < 0)
                break;
            const qsizetype open = line.lastIndexOf(u'{', close);
            // Skips a "}" with no "{" before it, with an empty "{}", or whose nearest "{" lies
            // before a "}" already passed over. In "{}x}" both are skipped and the line stays
            // unchanged.
            if (open < from || open + 1 == close) {
                from = close + 1;
                continue;
            }
            const QString token = line.mid(open + 1, close - open - 1);
            const QString name = NextFieldName();
            Add(name, token);
            // "{A}+{a}" becomes "<%F1%>+<%F1%>", with F1 holding "A". At least one "}" disappears
            // per pass, so the loop ends.
            line.replace(u'{' + token + u'}', QStringLiteral("<%") + name + QStringLiteral("%>"),
                         Qt::CaseInsensitive);
            // The replacement changed the line's length and perhaps earlier places, so old
            // positions no longer hold. Starting over also finds an outer brace pair around the
            // new reference.
            from = 0;
        }
        out += line + QStringLiteral("\r\n");
    }
    return out;
}

void THvHTMLTokenDictionary::SaveToDisplayFile(const QString &inText, const QString &AFileName,
                                               const QString &prefix)
{
    auto replacer = std::make_shared<THTMLDisplayReplacer>();
    QString out;
    // The display source stands in for real data, so the usual merge bounds apply here too. The
    // prefix is put in after merging and so also reaches "~/" inside the merged results.
    for (const QString &line :
         SplitTextLines(Merge(inText, replacer.get(), QStringLiteral("HTML"))))
        out += QString(line).replace(QStringLiteral("~/"), prefix) + QStringLiteral("\r\n");
    SaveTextFile(AFileName, out);
}

IBasicInformationSource *THTMLDisplayReplacer::CalcInformationTarget(TBasicInformationRedirector *,
                                                                     TIBasicInformationSourceList *)
{
    return this;
}

void THTMLDisplayReplacer::Evaluate(TBasicInformationEvaluation *Evaluation)
{
    const TBasicInformationInstance *instance = Evaluation->Instance();
    // Without an instance or definition the tinted span is still written, but empty.
    const TBasicInformationDef *def = instance ? instance->InformationDef() : nullptr;
    Evaluation->Value()->SetAsHTML(QStringLiteral("<SPAN style=\" background-color: #E6F2FF\">") +
                                   (def ? def->ShortName() : QString()) +
                                   QStringLiteral("</SPAN>"));
}

IBasicUniversalValueRef THTMLDisplayReplacer::Query(const TInformationQueryCommand &)
{
    return NewUniversalValue();
}

QStringList SplitTextLines(const QString &aText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = aText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aText[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(aText.mid(start, i - start));
        // Takes CR LF as one line end. "a\r\n\nb\r" gives "a", "" and "b"; a lone "\n" gives one
        // empty line, and an empty text gives none.
        if (c == u'\r' && i + 1 < n && aText[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(aText.mid(start));
    return lines;
}

void SaveTextFile(const QString &aFileName, const QString &aText)
{
    QSaveFile file(aFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EKOBUError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                             .arg(aFileName, file.errorString()));
    const QByteArray bytes = aText.toUtf8();
    // QSaveFile writes to a temporary file and commit puts it in place. When an exception leaves
    // before a successful commit, the previous file remains.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EKOBUError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                             .arg(aFileName, file.errorString()));
}
