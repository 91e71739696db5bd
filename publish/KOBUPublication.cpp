#include "KOBUPublication.h"

#include "HvkUtilHTMLForms.h"
#include "KOBUError.h"
#include "KOBUModelSettings.h"
#include "KOBUModelTournament.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUTextFont.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextLayout>

namespace {

const QString kNoForm =
    QStringLiteral("Für diese Veranstaltung ist kein Formular für die Ausschreibung hinterlegt.");
const QString kBrokenForm =
    QStringLiteral("Das Formular für die Ausschreibung ist fehlerhaft:\r\n");

QString writeErrorText(const QString &aPath, const QString &aReason)
{
    return QStringLiteral("Die Datei ") + QDir::toNativeSeparators(aPath) +
           QStringLiteral(" konnte nicht geschrieben werden: ") + aReason;
}

// Runs aWrite on a save file of aPath and commits it; the file stays as it was on any
// error.
template<typename TWrite>
void saveAtomically(const QString &aPath, const TKOBUSaveFileFactory &aFactory, TWrite aWrite)
{
    std::unique_ptr<QSaveFile> file =
        aFactory ? aFactory(aPath) : std::make_unique<QSaveFile>(aPath);
    if (!file->open(QIODevice::WriteOnly))
        throw EKOBUError(writeErrorText(aPath, file->errorString()));
    try {
        aWrite(file.get());
    } catch (const std::exception &e) {
        file->cancelWriting();
        throw EKOBUError(writeErrorText(aPath, errorText(e)));
    }
    if (!file->commit())
        throw EKOBUError(writeErrorText(aPath, file->errorString()));
}

// Page breaks that keep text together. A block whose first line does not fit is moved to
// the next page as a whole (Qt moves the line inside its block, and a line on the edge also
// shows at the foot of the page before), and a heading that would end a page goes to the next
// one with the text it heads. The layout follows each change from that block on, so one
// forward pass serves.
void keepTextTogether(QTextDocument &aDocument)
{
    QAbstractTextDocumentLayout *layout = aDocument.documentLayout();
    const qreal pageHeight = aDocument.pageSize().height();
    if (!(pageHeight > 0))
        return;
    // A line moved to a new page starts on its edge, within the layout's 1/64 px.
    const auto pageAt = [&](qreal aY) {
        return int((aY + 1.0 / 32) / pageHeight);
    };
    const auto firstLinePage = [&](const QTextBlock &aBlock) {
        qreal top = layout->blockBoundingRect(aBlock).top();
        if (aBlock.layout() && aBlock.layout()->lineCount() > 0)
            top += aBlock.layout()->lineAt(0).y();
        return pageAt(top);
    };
    for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            continue;
        const int linePage = firstLinePage(block);
        bool breakBefore = pageAt(layout->blockBoundingRect(block).top()) != linePage;
        if (!breakBefore && block.blockFormat().headingLevel() > 0) {
            const QTextBlock next = block.next();
            const QTextBlock previous = block.previous();
            // Not for a heading that starts its page already.
            breakBefore = next.isValid() && firstLinePage(next) != linePage && previous.isValid() &&
                          firstLinePage(previous) == linePage;
        }
        if (!breakBefore)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

} // namespace

TKOBUPublication BuildPublicationHTML(THvkKobuTournamentData *aShow,
                                      const std::function<void(int)> &aProgress)
{
    TKOBUPublication result;
    const QString form = aShow ? aShow->Settings()->FormTournament()->HTML.trimmed() : QString();
    if (form.isEmpty()) {
        result.Error = kNoForm;
        return result;
    }
    try {
        TMergableHTML merger(&HTMLInformationFactory());
        merger.LoadFromString(form);
        if (aProgress)
            aProgress(60);
        result.HTML =
            merger.MergeHTMLBodyOnly(aShow).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        if (aProgress)
            aProgress(80);
    } catch (const std::exception &e) {
        result.HTML.clear();
        result.Error = kBrokenForm + errorText(e);
    }
    return result;
}

int WriteDocumentAsPDF(const QString &aHTML, QIODevice *aDevice, const QString &aTitle)
{
    QByteArray bytes;
    int pages = 0;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 50, 20, 50), QPageLayout::Point));
        writer.setTitle(aTitle);
        writer.setCreator(QStringLiteral("KOBU"));

        TKOBUSafeTextDocument document;
        document.setDefaultFont(KOBUTextFont());
        document.setHtml(aHTML);
        QTextFrameFormat root = document.rootFrame()->frameFormat();
        root.setMargin(0);
        document.rootFrame()->setFrameFormat(root);
        // A page size of its own makes the document paginated: printed as it is laid out,
        // without the page numbers (and the copy) of an unpaginated print. The text is
        // laid out in 96-dpi units.
        const QRectF paint = writer.pageLayout().paintRect(QPageLayout::Point);
        document.setPageSize(paint.size() * (96.0 / 72.0));
        keepTextTogether(document);
        pages = document.pageCount();
        document.print(&writer);
    }
    if (aDevice->write(bytes) != bytes.size())
        throw EKOBUError(aDevice->errorString().isEmpty() ? QStringLiteral("Schreibfehler")
                                                          : aDevice->errorString());
    return pages;
}

int WritePDFFile(const QString &aHTML, const QString &aPath, const QString &aTitle,
                 const TKOBUSaveFileFactory &aFactory)
{
    int pages = 0;
    saveAtomically(aPath, aFactory,
                   [&](QIODevice *aFile) { pages = WriteDocumentAsPDF(aHTML, aFile, aTitle); });
    return pages;
}

void WriteTextFile(const QString &aText, const QString &aPath, const TKOBUSaveFileFactory &aFactory)
{
    saveAtomically(aPath, aFactory, [&](QIODevice *aFile) {
        const QByteArray bytes = aText.toUtf8();
        if (aFile->write(bytes) != bytes.size())
            throw EKOBUError(aFile->errorString());
    });
}
