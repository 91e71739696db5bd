/*
 * Supplies the fallback behaviour for text conversions, a thread-shared pool of converter objects,
 * and a store that splits one composite stream into typed streams. Operations of the base class
 * either raise through Abstract() or return a simple default, and TNullTextTransformer replaces
 * many of the raising ones. SetupTransformerPool sets the class, factory and user interface and
 * refills the pool. After that, a TTransformerLease takes a transformer with Request when
 * constructed and returns it with GiveBack when destroyed. The list of entries and the three
 * settings are shared by all threads and guarded by CriticalSection.
 */
#include "HvkBasicTransforms.h"

#include "HvkAdvUniversalValue.h"
#include "HvkBasicTypes.h"
#include "KOBUError.h"
#include "KOBURtfReader.h"
#include "KOBUText.h"

#include <QMutexLocker>
#include <QSemaphoreReleaser>
#include <QtEndian>

using namespace KOBUText;

// --- TBasicTextTransformer --------------------------------------------------------------

TBasicTextTransformer::TBasicTextTransformer(TBasicInformationFactory *AInformationFactory,
                                             QObject *aUI)
    : fUI(aUI)
    , fInformationFactory(AInformationFactory)
{}

// Has to leave by an exception on every path. The [[noreturn]] in its declaration is what allows
// the value-returning methods below to end without a return statement; if this ever returned, they
// would run off their end, which is undefined behaviour.
void TBasicTextTransformer::Abstract()
{
    throw EKOBUError(QStringLiteral("Abstract Error"));
}

QString TBasicTextTransformer::AdvXML2Str(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::HTML2Str(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::HTML2RTF(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::HTML2XML(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::RTF2Str(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::XML2HTML(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::XML2RTF(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::RTF2HTML(const QString &, const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::RTF2XML(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::SurroundRTF(const QString &, const QString &, const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ImgToRTF(const QByteArray &, int, int)
{
    Abstract();
}
QString TBasicTextTransformer::ImgToRTF(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToSimpleHTML(const QString &)
{
    Abstract();
}
// TNullTextTransformer does not override this one, so it raises there too, although ToSimpleHTML
// gives its input back. The same holds for SurroundRTF, ToCleanXHTML, ToCleanXHTMLNoStyle,
// ToKobuHTML, ToKobuRTF, ToHTMLBody and ToRTFBody.
QString TBasicTextTransformer::ToOldSimpleHTML(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToSpecialWestfalenVerlag(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToSpecialWestfalenVerlagPruefung(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToSpecialWestfalenVerlagZE(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToSpecialWestfalenVerlagTeilnehmerkreis(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToSpecialWestfalenVerlagAltersklassen(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToCleanXHTML(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToCleanXHTMLNoStyle(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToKobuHTML(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToKobuRTF(const QString &, const QString &, int)
{
    Abstract();
}
QString TBasicTextTransformer::ToAnsi(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToHTML(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToHTMLBody(const QString &, int)
{
    Abstract();
}
QString TBasicTextTransformer::ToRTF(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::ToRTFBody(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::StreamToSimpleHTML(QIODevice *)
{
    Abstract();
}
QString TBasicTextTransformer::StreamToAnsi(QIODevice *)
{
    Abstract();
}
QString TBasicTextTransformer::StreamToRTF(QIODevice *)
{
    Abstract();
}
QString TBasicTextTransformer::StreamToDOCX(QIODevice *)
{
    Abstract();
}
std::unique_ptr<QBuffer> TBasicTextTransformer::StringToStream(const QString &)
{
    Abstract();
}
QString TBasicTextTransformer::StreamToString(QIODevice *)
{
    Abstract();
}
void TBasicTextTransformer::StringToStreamProc(const QString &, QBuffer *)
{
    Abstract();
}

// The picture callback is not called here, so a caller cannot count on any picture having been
// stored.
QString TBasicTextTransformer::ToPublishingHTML(const QString &s, const TStorePictureProc &)
{
    return s;
}

QString TBasicTextTransformer::EvaluateAsString(const QString &)
{
    Abstract();
}

namespace {

// One comparison "left op right" of a condition, both sides compared as strings.
bool CompareCondition(const QString &condition)
{
    // The list order decides which operator is taken, not the position in the text, so the
    // two-character operators must stay ahead of the single ones. "a<=5" matches "<=" and splits
    // into "a" and "5"; with "<" tried first, the right side would be "=5".
    static const QStringList operators = {
        QStringLiteral("<>"), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral(">>"),
        QStringLiteral("><"), QStringLiteral(">"),  QStringLiteral("<"),  QStringLiteral("="),
    };
    QString op = QStringLiteral("=");
    // Both sides stay empty when no operator is found. They then compare as equal under the
    // default "=", so a condition such as "abc" counts as true.
    QString left;
    QString right;
    for (const QString &candidate : operators) {
        const qsizetype at = condition.indexOf(candidate);
        if (at >= 0) {
            op = candidate;
            left = condition.left(at);
            right = condition.mid(at + candidate.size());
            break;
        }
    }
    // Compares code units, not numbers: "10<9" is true because '1' sorts before '9'. Blanks are
    // not trimmed, so "a = a" compares "a " with " a" and is false.
    const int cmp = QString::compare(left, right, Qt::CaseSensitive);
    if (op == u"=")
        return cmp == 0;
    if (op == u"<>")
        return cmp != 0;
    if (op == u">")
        return cmp > 0;
    if (op == u"<")
        return cmp < 0;
    if (op == u">=")
        return cmp >= 0;
    if (op == u"<=")
        return cmp <= 0;
    // A prefix test with the shorter text on the right: "abc>>ab" is true. "><" below looks for
    // the right side anywhere in the left, so "abc><b" is true as well.
    if (op == u">>")
        return left.startsWith(right);
    return left.contains(right); // "><"
}

} // namespace

// Works through the forms in a fixed order: empty, "@" expression, " AND " list, single
// comparison. An empty condition is true, which also makes an empty part of an " AND " list count
// as fulfilled.
bool TBasicTextTransformer::EvaluateStrCondition(const QString &s)
{
    if (s.isEmpty())
        return true;
    // Tested before the split at " AND ", so everything after a leading "@" reaches
    // EvaluateAsString as one expression, even if it contains that word. With the EvaluateAsString
    // of the base class such a condition raises.
    if (s.startsWith(u'@'))
        return EvaluateAsString(s.mid(1) + u' ') == u"TRUE";
    // The word is matched in capitals with a blank on both sides. The split therefore has to
    // happen before Lower is applied to a comparison.
    static const QString andWord = QStringLiteral(" AND ");
    if (s.contains(andWord)) {
        bool all = true;
        // Each part goes through the whole method again and may have its own "!" or "@" prefix.
        // The parts no longer contain the separator, so the recursion ends after one level.
        for (const QString &part : s.split(andWord))
            all = EvaluateStrCondition(part) && all; // every part is evaluated
        return all;
    }
    // A leading "!" is not a negation: it skips Lower, so the text is compared exactly as written
    // and "!A=a" is false. A lone "!" has nothing to compare and takes the path below.
    if (s.size() > 1 && s.startsWith(u'!'))
        return CompareCondition(s.mid(1));
    return CompareCondition(Lower(s));
}

void TBasicTextTransformer::SetAdditionalOptions(TBasicTextTransformerAdditionalOptions *) {}

TBasicTextTransformerAdditionalOptions *TBasicTextTransformer::GetAdditionalOptions()
{
    return nullptr;
}

void TBasicTextTransformer::MergeStreamsIntoPDFStream(const QList<QIODevice *> &, QIODevice *) {}

void TBasicTextTransformer::CreateTable(TBasicGenericOutputTable *, int, const TArrayFieldVal &,
                                        const IBasicUniversalValueRef &AValue)
{
    if (AValue)
        AValue->clear();
}

QString TBasicTextTransformer::ArrayAsRTF(TValueMatrix *)
{
    return QStringLiteral("not implented");
}

namespace {

// A copy of what is left of the device, at position 0.
std::unique_ptr<QBuffer> CopyOfRest(QIODevice *source)
{
    auto copy = std::make_unique<QBuffer>();
    copy->open(QIODevice::ReadWrite);
    if (source)
        copy->write(source->readAll());
    copy->seek(0);
    return copy;
}

} // namespace

std::unique_ptr<QBuffer> TBasicTextTransformer::ReplaceinTemplate(QIODevice *source, bool, bool,
                                                                  IBasicInformationSource *,
                                                                  TBasicInformationFactory *)
{
    if (source)
        source->seek(0);
    return CopyOfRest(source);
}

std::unique_ptr<QBuffer> TBasicTextTransformer::ReplaceinTemplate(QIODevice *source,
                                                                  const TReplaceProc &)
{
    if (source)
        source->seek(0);
    return CopyOfRest(source);
}

bool TBasicTextTransformer::Print(QIODevice *, const QString &, const QString &, int, int, int, int,
                                  const QString &)
{
    Abstract();
}

// Unlike ReplaceinTemplate, this does not rewind the source, so a caller who wants the whole
// document has to position it at the start first.
std::unique_ptr<QBuffer> TBasicTextTransformer::CreateWithBands(QIODevice *source)
{
    return CopyOfRest(source);
}

void TBasicTextTransformer::SetNamesInStream(QIODevice *, IBasicInformationSource *) {}

void TBasicTextTransformer::CreateDiffDoc(QIODevice *, QIODevice *, QIODevice *, const QString &) {}

std::unique_ptr<QBuffer> TBasicTextTransformer::AdjustFieldLevelForTemplate(QIODevice *)
{
    Abstract();
}

bool TBasicTextTransformer::SaveAsPDF(QIODevice *, const QString &, bool, bool)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsPDFStream(const QString &, QIODevice *, bool)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsPDFStream(QIODevice *, QIODevice *, const QString &, bool)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsRTF(QIODevice *, const QString &)
{
    Abstract();
}
// TNullTextTransformer overrides neither this nor the SaveAsRTF that takes a device, so both raise
// there, while its other SaveAs methods return false.
bool TBasicTextTransformer::SaveAsDOCX(QIODevice *, const QString &)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsRTF(const QString &, const QString &)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsRTFStream(const QString &, QIODevice *)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsText(const QString &, const QString &)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsTextStream(const QString &, QIODevice *)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsHTML(const QString &, const QString &)
{
    Abstract();
}
bool TBasicTextTransformer::SaveAsHTMLStream(const QString &, QIODevice *)
{
    Abstract();
}
void TBasicTextTransformer::ProcessDocument(const QString &, const QString &, const QString &,
                                            const QString &)
{
    Abstract();
}

QString TBasicTextTransformer::CleanRTF(const QString &dirty)
{
    return dirty;
}

void TBasicTextTransformer::GetTokenList(const QString &, QObject *,
                                         TBasicInformationInstanceList *)
{
    Abstract();
}

double TBasicTextTransformer::MeasureText(QIODevice *, int)
{
    return 0;
}

double TBasicTextTransformer::MeasureText(const QString &, int)
{
    return 0;
}

void TBasicTextTransformer::CreateEmptyCrossTab(bool, bool, bool, bool, int, int, int, int, int,
                                                const IBasicUniversalValueRef &AValue)
{
    if (AValue)
        AValue->SetAsString(QString());
}

QString TBasicTextTransformer::SetFontTo(const QString &AText, const QString &, int)
{
    return AText;
}

void TBasicTextTransformer::SetFontName(const QString &, const QString &, QIODevice *)
{
    Abstract();
}

void TBasicTextTransformer::SetFontsize(int, int, int, QIODevice *)
{
    Abstract();
}

// --- TNullTextTransformer ---------------------------------------------------------------

QString TNullTextTransformer::RTF2Str(const QString &v)
{
    return RtfToPlainText(v);
}

// Goes through the virtual RTF2Str, so a derived class that overrides RTF2Str changes this result
// too. The format argument has no effect.
QString TNullTextTransformer::RTF2HTML(const QString &v, const QString &)
{
    return RTF2Str(v);
}

namespace {

// The byte order is fixed as little-endian whatever the machine: "ab" becomes the four bytes 61 00
// 62 00. There is no byte order mark and no terminator, and a character outside the basic plane
// takes two units, hence four bytes.
QByteArray Utf16Units(const QString &s)
{
    QByteArray bytes(s.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(s.utf16(), s.size(), bytes.data());
    return bytes;
}

} // namespace

std::unique_ptr<QBuffer> TNullTextTransformer::StringToStream(const QString &s)
{
    auto stream = std::make_unique<QBuffer>();
    stream->open(QIODevice::ReadWrite);
    stream->write(Utf16Units(s));
    return stream;
}

QString TNullTextTransformer::StreamToString(QIODevice *s)
{
    if (!s)
        return QString();
    const QByteArray countBytes = s->read(4);
    if (countBytes.size() < 4)
        return QString();
    const qint32 count = qFromLittleEndian<qint32>(countBytes.constData());
    // The product is formed in 64 bits because doubling a large 32-bit count would overflow. A
    // count of 3 needs 6 more bytes. Checking before the read and the allocation keeps a damaged
    // count from requesting a huge string; the four count bytes have been consumed by then even
    // when "" is returned.
    if (count < 0 || qint64(count) * 2 > s->bytesAvailable())
        return QString();
    const QByteArray units = s->read(qint64(count) * 2);
    QString out(count, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(units.constData(), count, out.data());
    return out;
}

void TNullTextTransformer::StringToStreamProc(const QString &AString, QBuffer *AStream)
{
    if (!AStream)
        return;
    // A stream that is already open keeps its mode, so the caller must have opened it for writing.
    if (!AStream->isOpen())
        AStream->open(QIODevice::ReadWrite);
    // Clearing the byte array does not move the device position, so the seek that follows is
    // needed for the new text to start at byte 0.
    AStream->buffer().clear();
    AStream->seek(0);
    AStream->write(Utf16Units(AString));
    AStream->seek(0);
}

// --- TTransformerPool -------------------------------------------------------------------

TTransformerPool::TTransformerPool()
    : FTransformerClass(TransformerClassOf<TNullTextTransformer>())
{}

TTransformerPool::~TTransformerPool() = default;

TTransformerPool &TTransformerPool::Instance()
{
    static TTransformerPool pool;
    return pool;
}

// The class is stored before the factory because SetInformationFactory creates transformers with
// it straight away. An empty class leaves the current one in place.
void TTransformerPool::Setup(TTextTransformerClass ATransformerClass,
                             TBasicInformationFactory *AFactory, QObject *AUserInterface)
{
    {
        QMutexLocker lock(&CriticalSection);
        if (ATransformerClass)
            FTransformerClass = std::move(ATransformerClass);
        FUserInterface = AUserInterface;
    }
    // Called after the block has released the lock: SetInformationFactory takes the same
    // non-recursive mutex and would otherwise deadlock.
    SetInformationFactory(AFactory);
}

void TTransformerPool::SetInformationFactory(TBasicInformationFactory *AFactory)
{
    {
        QMutexLocker lock(&CriticalSection);
        FInformationFactory = AFactory;
        // Only idle entries may be destroyed here, since a lease still holds a plain pointer to
        // each used one. Those are marked stale instead, and GiveBack removes them.
        std::erase_if(Pool,
                      [](const std::unique_ptr<TTransformerPoolEntry> &e) { return !e->used; });
        for (const auto &entry : Pool)
            entry->stale = true;
    }
    // Ten idle transformers made with the new factory.
    std::vector<std::unique_ptr<TTransformerLease>> leases;
    // All ten leases are held at once so that each Request has to find or create a different
    // entry; taking and returning them one by one would reuse a single transformer. Entries still
    // in use count towards MaxEntries, so with more than 90 of them this can raise.
    for (int i = 0; i < 10; ++i)
        leases.push_back(std::make_unique<TTransformerLease>(*this));
    while (!leases.empty())
        leases.pop_back();
}

TBasicInformationFactory *TTransformerPool::InformationFactory() const
{
    QMutexLocker lock(&CriticalSection);
    return FInformationFactory;
}

QObject *TTransformerPool::UserInterface() const
{
    QMutexLocker lock(&CriticalSection);
    return FUserInterface;
}

int TTransformerPool::Count() const
{
    QMutexLocker lock(&CriticalSection);
    return int(Pool.size());
}

// A snapshot: other threads may request or return transformers as soon as the lock is released.
int TTransformerPool::UsedCount() const
{
    QMutexLocker lock(&CriticalSection);
    return int(std::count_if(Pool.begin(), Pool.end(), [](const auto &e) { return e->used; }));
}

// Hands out the first idle entry, or creates a new one when there is none. The pool keeps
// ownership; the caller gets a plain pointer that has to come back through GiveBack.
TBasicTextTransformer *TTransformerPool::Request()
{
    Semaphore.acquire();
    // Returns the permit on every exit, including the exceptions. The permit covers only this
    // call, not the time the transformer is lent out, so the semaphore does not limit the number
    // of leases.
    QSemaphoreReleaser permit(Semaphore);
    QMutexLocker lock(&CriticalSection);
    for (const auto &entry : Pool) {
        if (!entry->used && !entry->stale) {
            entry->used = true;
            // Runs while the lock is held, so an override of reinit must not call back into the
            // pool. A newly created transformer does not get this call.
            entry->Transformer->reinit();
            return entry->Transformer.get();
        }
    }
    if (Pool.size() >= std::size_t(MaxEntries))
        throw EKOBUError(QStringLiteral("Transformer Pool funktioniert nicht"));
    auto entry = std::make_unique<TTransformerPoolEntry>();
    // Also runs under the lock, so a transformer's constructor must not use the pool. The entry is
    // added only after creation has succeeded, so an exception here leaves the pool unchanged.
    entry->Transformer = FTransformerClass(FInformationFactory, FUserInterface);
    entry->used = true;
    TBasicTextTransformer *transformer = entry->Transformer.get();
    Pool.push_back(std::move(entry));
    return transformer;
}

// Finds the entry by the transformer's address; a pointer the pool does not know is ignored.
void TTransformerPool::GiveBack(TBasicTextTransformer *ATransformer)
{
    Semaphore.acquire();
    QSemaphoreReleaser permit(Semaphore);
    std::unique_ptr<TTransformerPoolEntry> freed; // destroyed after the lock is released
    QMutexLocker lock(&CriticalSection);
    for (auto it = Pool.begin(); it != Pool.end(); ++it) {
        if ((*it)->Transformer.get() != ATransformer)
            continue;
        if ((*it)->stale) {
            // Ownership is moved out first, so the erase removes only an empty slot and the
            // transformer's destructor runs outside the lock. The erase invalidates the iterator,
            // which is why the loop must end right after it.
            freed = std::move(*it);
            Pool.erase(it);
        } else {
            (*it)->used = false;
        }
        break;
    }
    lock.unlock();
}

// --- TTransformerLease ------------------------------------------------------------------

TTransformerLease::TTransformerLease()
    : TTransformerLease(TTransformerPool::Instance())
{}

TTransformerLease::TTransformerLease(TTransformerPool &APool)
    : fPool(APool)
    , fTransformer(APool.Request())
{}

// Runs only if Request succeeded, because a constructor that throws gets no destructor call. The
// lease keeps a reference to its pool, so the pool must outlive it.
TTransformerLease::~TTransformerLease()
{
    fPool.GiveBack(fTransformer);
}

void SetupTransformerPool(TTextTransformerClass ATransformerClass,
                          TBasicInformationFactory *AFactory, QObject *AUserInterface)
{
    TTransformerPool::Instance().Setup(std::move(ATransformerClass), AFactory, AUserInterface);
}

// --- TStreamStore -----------------------------------------------------------------------

QBuffer *TStreamStore::GetStream(int idx) const
{
    if (idx < 0 || idx >= Count())
        throw EKOBUError(ListIndexErrorText(idx));
    // The buffer is allocated separately from the list, so the pointer stays valid while more
    // entries are added, until Clear or the end of the store. Callers share one buffer and thus
    // its read position.
    return fList[std::size_t(idx)].Stream.get();
}

QString TStreamStore::GetTyp(int idx) const
{
    if (idx < 0 || idx >= Count())
        throw EKOBUError(ListIndexErrorText(idx));
    return fList[std::size_t(idx)].Typ;
}

void TStreamStore::Add(QIODevice *ASource, const QString &AType)
{
    if (ASource)
        ASource->seek(0);
    fList.push_back({AType, CopyOfRest(ASource)});
}

void TStreamStore::ReadFromCompositeStream(QIODevice *AStream)
{
    // The store is emptied before the null check, so a null stream also discards the earlier
    // entries.
    Clear();
    if (!AStream)
        return;
    AStream->seek(0);
    const QByteArray all = AStream->readAll();
    // Seven bytes are one record header, four for the length and three for the type, so a stream
    // this short holds no data bytes and gives no entries.
    if (all.size() <= 7)
        return;
    qsizetype at = 0;
    while (all.size() - at >= 7) {
        const qint32 n = qFromLittleEndian<qint32>(all.constData() + at);
        // The length is compared with what remains after the header. In a stream of 16 bytes, a
        // first record with n = 2 ends at 9; the 7 bytes left can still form a record with n = 0,
        // which is stored empty, and reading stops at 16.
        if (n < 0 || qint64(n) > all.size() - at - 7)
            break;
        const QString typ = FromCp1252(all.mid(at + 4, 3));
        QBuffer record;
        // The data has to be set before the buffer is opened, because QBuffer ignores setData on
        // an open device. Add makes its own copy, so this local buffer may end with the loop pass.
        record.setData(all.mid(at + 7, n));
        record.open(QIODevice::ReadOnly);
        Add(&record, typ);
        at += 7 + n;
    }
}
