#pragma once

#include "HvkBasicInformationInterface.h"

#include <QBuffer>
#include <QMutex>
#include <QSemaphore>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// Text transformers: conversions between plain text, RTF, HTML and XML and the document
// outputs of a rich-text component, and the process-wide pool that hands them out.
//
// The base class fixes every operation a rich transformer offers; an operation marked
// "abstract" raises EKOBUError("Abstract Error"). The null transformer is the one this
// program uses: its conversions give their input back (RTF is turned into plain text),
// its document outputs do nothing and report failure.

class TBasicInformationFactory;
class TBasicInformationInstanceList;
class TBasicGenericOutputTable;
class TOutputColDef;
class TValueMatrix;

// Fills the value of one column of an output table: column index, its definition, the
// value to fill.
using TArrayFieldVal =
    std::function<void(int aCol, TOutputColDef *aColDef, const IBasicUniversalValueRef &aValue)>;
// Gives the text a template field is replaced with.
using TReplaceProc = std::function<QString(const QString &aFieldName)>;
// Stores a picture of a published text and gives the name to refer to it by.
using TStorePictureProc = std::function<QString(const QByteArray &aPicture)>;

// Options a richer transformer may take; none of its own here.
class TBasicTextTransformerAdditionalOptions
{
public:
    virtual ~TBasicTextTransformerAdditionalOptions() = default;
};

class TBasicTextTransformer
{
public:
    // Slot 0: stores the information factory and the user-interface object (neither is
    // owned; nothing in this program uses the user interface).
    TBasicTextTransformer(TBasicInformationFactory *AInformationFactory, QObject *aUI);
    TBasicTextTransformer(const TBasicTextTransformer &) = delete;
    TBasicTextTransformer &operator=(const TBasicTextTransformer &) = delete;
    virtual ~TBasicTextTransformer() = default;

    QObject *UserInterface() const { return fUI; }
    TBasicInformationFactory *InformationFactory() const { return fInformationFactory; }

    // Called when the pool hands the transformer out again.
    virtual void reinit() {}

    virtual QString AdvXML2Str(const QString &v);
    virtual QString HTML2Str(const QString &v);
    virtual QString HTML2RTF(const QString &v);
    virtual QString HTML2XML(const QString &v);
    virtual QString RTF2Str(const QString &v);
    virtual QString XML2HTML(const QString &v);
    virtual QString XML2RTF(const QString &v);
    virtual QString RTF2HTML(const QString &v, const QString &Format);
    virtual QString RTF2XML(const QString &v);
    virtual QString SurroundRTF(const QString &before, const QString &rtf, const QString &after);
    virtual QString ImgToRTF(const QByteArray &AImgData, int Width, int Height);
    virtual QString ImgToRTF(const QString &AImgFileName);
    virtual QString ToSimpleHTML(const QString &s);
    virtual QString ToOldSimpleHTML(const QString &s);
    // Conversions for a publisher's layout.
    virtual QString ToSpecialWestfalenVerlag(const QString &s);
    virtual QString ToSpecialWestfalenVerlagPruefung(const QString &s);
    virtual QString ToSpecialWestfalenVerlagZE(const QString &s);
    virtual QString ToSpecialWestfalenVerlagTeilnehmerkreis(const QString &s);
    virtual QString ToSpecialWestfalenVerlagAltersklassen(const QString &s);
    virtual QString ToCleanXHTML(const QString &s);
    virtual QString ToCleanXHTMLNoStyle(const QString &s);
    virtual QString ToKobuHTML(const QString &s);
    virtual QString ToKobuRTF(const QString &aHTML, const QString &aFont, int aSize);
    virtual QString ToAnsi(const QString &s);
    virtual QString ToHTML(const QString &s);
    virtual QString ToHTMLBody(const QString &s, int ObjectID);
    virtual QString ToRTF(const QString &s);
    virtual QString ToRTFBody(const QString &s);
    virtual QString StreamToSimpleHTML(QIODevice *s);
    virtual QString StreamToAnsi(QIODevice *s);
    virtual QString StreamToRTF(QIODevice *s);
    virtual QString StreamToDOCX(QIODevice *s);
    virtual std::unique_ptr<QBuffer> StringToStream(const QString &s);
    virtual QString StreamToString(QIODevice *s);
    virtual void StringToStreamProc(const QString &AString, QBuffer *AStream);
    // The base gives s back.
    virtual QString ToPublishingHTML(const QString &s, const TStorePictureProc &AStorePictureProc);
    virtual QString EvaluateAsString(const QString &s);
    // The condition language of templates (see the definition).
    virtual bool EvaluateStrCondition(const QString &s);
    // The base ignores options and has none.
    virtual void SetAdditionalOptions(TBasicTextTransformerAdditionalOptions *opt);
    virtual TBasicTextTransformerAdditionalOptions *GetAdditionalOptions();
    // The base does nothing.
    virtual void MergeStreamsIntoPDFStream(const QList<QIODevice *> &TheStreams,
                                           QIODevice *AStream);
    // An output table for AValue; the base clears AValue.
    virtual void CreateTable(TBasicGenericOutputTable *ADesc, int ACount,
                             const TArrayFieldVal &MyOnFieldVal,
                             const IBasicUniversalValueRef &AValue);
    // A value matrix as RTF; the base gives "not implented".
    virtual QString ArrayAsRTF(TValueMatrix *A);
    // The base gives a copy of the whole source, at position 0.
    virtual std::unique_ptr<QBuffer>
    ReplaceinTemplate(QIODevice *source, bool onlyfilled, bool pagefeed,
                      IBasicInformationSource *AReplaceContext,
                      TBasicInformationFactory *AInformationFactory);
    virtual std::unique_ptr<QBuffer> ReplaceinTemplate(QIODevice *source,
                                                       const TReplaceProc &AReplaceProc);
    virtual bool Print(QIODevice *source, const QString &DocName, const QString &APrinter,
                       int Copies, int DuplexMode, int Bin1, int Bin2bis, const QString &Options);
    // The base gives a copy of the source from its current position, at position 0.
    virtual std::unique_ptr<QBuffer> CreateWithBands(QIODevice *source);
    // The base does nothing.
    virtual void SetNamesInStream(QIODevice *ss, IBasicInformationSource *ASource);
    virtual void CreateDiffDoc(QIODevice *docorg, QIODevice *docchange, QIODevice *docDiff,
                               const QString &Params);
    virtual std::unique_ptr<QBuffer> AdjustFieldLevelForTemplate(QIODevice *source);
    virtual bool SaveAsPDF(QIODevice *ASource, const QString &AFileName, bool LaunchReader,
                           bool EmbeddedFonts);
    virtual bool SaveAsPDFStream(const QString &ASource, QIODevice *AStream, bool EmbeddedFonts);
    virtual bool SaveAsPDFStream(QIODevice *ASource, QIODevice *AStream, const QString &Format,
                                 bool EmbeddedFonts);
    virtual bool SaveAsRTF(QIODevice *ASource, const QString &AFileName);
    virtual bool SaveAsDOCX(QIODevice *ASource, const QString &AFileName);
    virtual bool SaveAsRTF(const QString &ASource, const QString &AFileName);
    virtual bool SaveAsRTFStream(const QString &ASource, QIODevice *AStream);
    virtual bool SaveAsText(const QString &ASource, const QString &AFileName);
    virtual bool SaveAsTextStream(const QString &ASource, QIODevice *AStream);
    virtual bool SaveAsHTML(const QString &ASource, const QString &AFileName);
    virtual bool SaveAsHTMLStream(const QString &ASource, QIODevice *AStream);
    virtual void ProcessDocument(const QString &ARTF, const QString &func, const QString &PDFPath,
                                 const QString &FIleInfo);
    // The base gives dirty back.
    virtual QString CleanRTF(const QString &dirty);
    // Fills TokenList with the token instances of Source.
    virtual void GetTokenList(const QString &Source, QObject *AController,
                              TBasicInformationInstanceList *TokenList);
    // The base measures nothing (0).
    virtual double MeasureText(QIODevice *TheText, int What);
    virtual double MeasureText(const QString &TheText, int What);
    // The base sets AValue's string empty.
    virtual void CreateEmptyCrossTab(bool withsum, bool WithRowSum, bool WithHeader,
                                     bool WithValues, int Rows, int Columns, int wl, int wc, int ws,
                                     const IBasicUniversalValueRef &AValue);
    // The base gives AText back.
    virtual QString SetFontTo(const QString &AText, const QString &aFont, int aSize);
    virtual void SetFontName(const QString &AName, const QString &ANameB, QIODevice *aStream);
    virtual void SetFontsize(int min, int max, int def, QIODevice *aStream);

protected:
    // Raises EKOBUError("Abstract Error").
    [[noreturn]] static void Abstract();

private:
    QObject *fUI;
    TBasicInformationFactory *fInformationFactory;
};

// The transformer of this program: conversions give their input back, RTF becomes plain
// text, document outputs do nothing and report failure.
class TNullTextTransformer : public TBasicTextTransformer
{
public:
    using TBasicTextTransformer::TBasicTextTransformer;

    QString AdvXML2Str(const QString &v) override { return v; }
    QString HTML2Str(const QString &v) override { return v; }
    QString HTML2RTF(const QString &v) override { return v; }
    QString HTML2XML(const QString &v) override { return v; }
    // The plain text of the RTF (KOBURtfReader): escapes decoded, "\par" and "\line"
    // CR LF, "\tab" TAB; groups that hold no text are left out.
    QString RTF2Str(const QString &v) override;
    QString XML2HTML(const QString &v) override { return v; }
    QString XML2RTF(const QString &v) override { return v; }
    QString RTF2HTML(const QString &v, const QString &Format) override;
    QString RTF2XML(const QString &v) override { return v; }
    QString ImgToRTF(const QByteArray &, int, int) override { return QString(); }
    QString ImgToRTF(const QString &) override { return QString(); }
    QString ToSimpleHTML(const QString &s) override { return s; }
    QString ToSpecialWestfalenVerlag(const QString &s) override { return s; }
    QString ToSpecialWestfalenVerlagPruefung(const QString &s) override { return s; }
    QString ToSpecialWestfalenVerlagZE(const QString &s) override { return s; }
    QString ToSpecialWestfalenVerlagTeilnehmerkreis(const QString &s) override { return s; }
    QString ToSpecialWestfalenVerlagAltersklassen(const QString &s) override { return s; }
    QString ToAnsi(const QString &s) override { return s; }
    QString ToHTML(const QString &s) override { return s; }
    QString ToRTF(const QString &s) override { return s; }
    QString StreamToDOCX(QIODevice *) override { return QString(); }
    // A new stream with the UTF-16 code units of s (no count), left at its end.
    std::unique_ptr<QBuffer> StringToStream(const QString &s) override;
    // From the current position: a 32-bit character count, then that many UTF-16 code
    // units. A count that is negative or reaches beyond the stream gives "".
    // StringToStream writes no count, so the two are not each other's inverse.
    QString StreamToString(QIODevice *s) override;
    // Empties AStream, writes the UTF-16 code units of AString and rewinds it.
    void StringToStreamProc(const QString &AString, QBuffer *AStream) override;
    QString EvaluateAsString(const QString &s) override { return s; }
    bool SaveAsPDF(QIODevice *, const QString &, bool, bool) override { return false; }
    bool SaveAsPDFStream(const QString &, QIODevice *, bool) override { return false; }
    bool SaveAsPDFStream(QIODevice *, QIODevice *, const QString &, bool) override { return false; }
    using TBasicTextTransformer::SaveAsRTF;
    bool SaveAsRTF(const QString &, const QString &) override { return false; }
    bool SaveAsRTFStream(const QString &, QIODevice *) override { return false; }
    bool SaveAsText(const QString &, const QString &) override { return false; }
    bool SaveAsTextStream(const QString &, QIODevice *) override { return false; }
    bool SaveAsHTML(const QString &, const QString &) override { return false; }
    bool SaveAsHTMLStream(const QString &, QIODevice *) override { return false; }
    void ProcessDocument(const QString &, const QString &, const QString &,
                         const QString &) override
    {}
    void GetTokenList(const QString &, QObject *, TBasicInformationInstanceList *) override {}
    void SetFontName(const QString &, const QString &, QIODevice *) override {}
    void SetFontsize(int, int, int, QIODevice *) override {}
};

// Creates a transformer of one class with the factory and the user interface.
using TTextTransformerClass = std::function<std::unique_ptr<TBasicTextTransformer>(
    TBasicInformationFactory *AInformationFactory, QObject *aUI)>;

// The class of a transformer type T.
template<typename T> TTextTransformerClass TransformerClassOf()
{
    return [](TBasicInformationFactory *f, QObject *ui) {
        return std::make_unique<T>(f, ui);
    };
}

class TTransformerLease;

// One transformer of the pool and whether it is handed out.
struct TTransformerPoolEntry
{
    bool used = false;
    bool stale = false; // made with an earlier factory: freed when given back
    std::unique_ptr<TBasicTextTransformer> Transformer;
};

// Transformers shared by every thread. At most 10 threads are inside a request or a
// give-back at the same time; the entries are guarded by a lock. A transformer is
// held through a TTransformerLease only, which gives it back when it ends.
class TTransformerPool
{
public:
    // The most entries the pool holds; more mean transformers are not given back.
    static constexpr int MaxEntries = 100;

    // A pool of null transformers without factory and user interface.
    TTransformerPool();
    ~TTransformerPool();
    TTransformerPool(const TTransformerPool &) = delete;
    TTransformerPool &operator=(const TTransformerPool &) = delete;

    // The process-wide pool, made on first use with the null transformer class.
    static TTransformerPool &Instance();

    // Sets class, factory and user interface, in this order (the factory as
    // SetInformationFactory does).
    void Setup(TTextTransformerClass ATransformerClass, TBasicInformationFactory *AFactory,
               QObject *AUserInterface);
    // Stores the factory, frees the idle entries (entries in use are freed when they
    // are given back) and starts again with 10 idle transformers.
    void SetInformationFactory(TBasicInformationFactory *AFactory);
    TBasicInformationFactory *InformationFactory() const;
    QObject *UserInterface() const;

    // The number of entries, in use or idle.
    int Count() const;
    int UsedCount() const;

private:
    friend class TTransformerLease;
    TBasicTextTransformer *Request();
    void GiveBack(TBasicTextTransformer *ATransformer);

    QSemaphore Semaphore{10};
    mutable QMutex CriticalSection;
    std::vector<std::unique_ptr<TTransformerPoolEntry>> Pool;
    TTextTransformerClass FTransformerClass;
    TBasicInformationFactory *FInformationFactory = nullptr;
    QObject *FUserInterface = nullptr;
};

// A transformer requested from a pool for as long as the lease lives. Raises
// "Transformer Pool funktioniert nicht" when the pool already holds its maximum of
// entries and all are in use.
class TTransformerLease
{
public:
    // From the process-wide pool.
    TTransformerLease();
    explicit TTransformerLease(TTransformerPool &APool);
    ~TTransformerLease();
    TTransformerLease(const TTransformerLease &) = delete;
    TTransformerLease &operator=(const TTransformerLease &) = delete;

    TBasicTextTransformer *get() const { return fTransformer; }
    TBasicTextTransformer *operator->() const { return fTransformer; }

private:
    TTransformerPool &fPool;
    TBasicTextTransformer *fTransformer;
};

// Sets up the process-wide pool: transformer class, information factory, user interface.
void SetupTransformerPool(TTextTransformerClass ATransformerClass,
                          TBasicInformationFactory *AFactory, QObject *AUserInterface);

// Streams of several types held together, read from a composite stream.
class TStreamStore
{
public:
    int Count() const { return int(fList.size()); }
    // The stream of entry idx (owned by the store); raises for an index out of range.
    QBuffer *GetStream(int idx) const;
    QString GetTyp(int idx) const;
    // Rewinds ASource and stores a copy of all of it under AType, the copy at position 0.
    void Add(QIODevice *ASource, const QString &AType);
    void Clear() { fList.clear(); }
    // Empties the store and reads the records of AStream from its start: each a 32-bit
    // little-endian length n, a type of three 8-bit characters and n bytes. A length
    // that is negative or reaches beyond the stream ends the reading; the records read
    // before it are kept.
    void ReadFromCompositeStream(QIODevice *AStream);

private:
    struct Entry
    {
        QString Typ;
        std::unique_ptr<QBuffer> Stream;
    };
    std::vector<Entry> fList;
};
