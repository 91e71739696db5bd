#pragma once

#include "HvkBasicInformationSources.h"
#include "KOBUError.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QIODevice;
class TBasicInformationFactory;
class TBasicInformationInstance;

// Raised when a merge goes beyond its bounds: merges nested too deeply, too many tokens
// evaluated by one top-level merge, or a result that grows too large.
class EHTMLMergeLimit : public EKOBUError
{
public:
    using EKOBUError::EKOBUError;
};

// The token dictionary of an HTML template: field name -> information instance. The
// template marks each place of a value with "<%" + field name + "%>"; merging evaluates
// the referenced instances against a source and puts their results in place.
//
// Bounds of a merge (templates come from outside; a form listed by a list token can lead
// back to itself): merges nest at most MaxMergeDepth deep, a top-level merge evaluates
// at most MaxMergeTokens() tokens with every merge nested in it, and one merge result
// holds at most MaxMergeBytes (as UTF-16). Beyond, EHTMLMergeLimit is raised.
class THvHTMLTokenDictionary
{
public:
    static constexpr int MaxMergeDepth = 8;
    static constexpr qsizetype MaxMergeBytes = qsizetype(32) * 1024 * 1024;
    static constexpr qint64 DefaultMaxMergeTokens = 1000000;
    // The token budget of a top-level merge (tests lower it); GUI thread only.
    static qint64 MaxMergeTokens();
    static void SetMaxMergeTokens(qint64 aValue);
    // Raises EHTMLMergeLimit when a result of aChars characters is beyond MaxMergeBytes.
    static void CheckResultSize(qsizetype aChars);

    explicit THvHTMLTokenDictionary(TBasicInformationFactory *aInformationFactory);
    ~THvHTMLTokenDictionary();
    THvHTMLTokenDictionary(const THvHTMLTokenDictionary &) = delete;
    THvHTMLTokenDictionary &operator=(const THvHTMLTokenDictionary &) = delete;

    TBasicInformationFactory *Factory() const { return fFactory; }
    // "F" + the smallest n from 1 up that is not a key yet.
    QString NextFieldName() const;
    // Adds the entry (owned); an existing key raises "Doppelter Feldname: " + name.
    void Add(const QString &AName, std::unique_ptr<TBasicInformationInstance> AToken);
    // Adds a new instance read from the text (canonical XML or the token text form).
    void Add(const QString &AName, const QString &AToken);
    // The instance of that exact key; null when there is none.
    TBasicInformationInstance *GetInstance(const QString &aKey) const;
    int Count() const { return int(fEntries.size()); }
    // The keys as AsXML writes them: "F1", "F2", … by number, then the others by name.
    QStringList Names() const;
    void Clear() { fEntries.clear(); }

    // "<Fields>" with one "<f n=\"name\" >" element per entry holding the instance's
    // canonical XML, in the order of Names().
    QString AsXML() const;
    // Empties the dictionary and reads the stored form; "" leaves it empty. A text that
    // does not parse (or names a field twice) raises and leaves the dictionary empty.
    void SetAsXML(const QString &Value);

    // Merges the whole text against ALnk and removes one trailing CR LF. AFormat "HTML"
    // takes each result's HTML, any other its plain result.
    QString ReplaceInTemplate(const QString &inText, IBasicInformationSource *ALnk,
                              const QString &AFormat);
    // Merges the whole text; from a text with "<body" only the body's content remains
    // (BodyOfHTML), otherwise the whole merged text with its trailing CR LF.
    QString ReplaceInTemplateBodyOnly(const QString &inText, IBasicInformationSource *ALnk,
                                      const QString &AFormat);
    // Merges and writes the lines (UTF-8) atomically to the file; a write error raises.
    void ReplaceInTemplateAndSave(const QString &AFileName, const QString &inText,
                                  const QString &AFormat, IBasicInformationSource *ALnk);
    // Reads inStream as UTF-16 text (rewound), merges with "HTML" and replaces the content
    // of outstream with the lines as UTF-16 text, rewound.
    void ReplaceInStreamTemplate(QIODevice *inStream, QIODevice *outstream,
                                 IBasicInformationSource *ALnk);

    // Removes the entries the text does not reference; the text is not changed.
    void Clean(const QString &inText);
    // Converts the older inline form: each "{token text}" becomes a reference to a new
    // field holding that token; equal token texts (any case) in a line share one field.
    QString ConvertFromOld(const QString &inText);
    // Writes the template with each reference shown as its token's short name on a tinted
    // background and every "~/" replaced by prefix (atomically; a write error raises).
    void SaveToDisplayFile(const QString &inText, const QString &AFileName, const QString &prefix);

    // The merged lines, each ended by CR LF.
    QString Merge(const QString &inText, IBasicInformationSource *ALnk, const QString &AFormat);

private:
    TBasicInformationFactory *fFactory;
    std::map<QString, std::unique_ptr<TBasicInformationInstance>> fEntries;
};

// The source of display templates: every token answers its short name on a tinted
// background, as HTML.
class THTMLDisplayReplacer : public TBasicInterfacedObject, public IBasicInformationSource
{
public:
    IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) override;
    void Evaluate(TBasicInformationEvaluation *Evaluation) override;
    QString GetDisplayname() const override { return QStringLiteral("Display"); }
    int GetImageIndex() const override { return -1; }
    IBasicUniversalValueRef Query(const TInformationQueryCommand &ACommand) override;
    QObject *TheInstance() override { return nullptr; }
    void Prepare() override {}
};

// Splits a text into lines: CR LF, LF or CR end a line; a final line ending adds no
// empty line.
QStringList SplitTextLines(const QString &aText);
// Writes aText to the file atomically (QSaveFile) as UTF-8; raises on a write error.
void SaveTextFile(const QString &aFileName, const QString &aText);
