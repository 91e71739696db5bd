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
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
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
    const QDir folder = QFileInfo(aPath).absoluteDir();
    if (!folder.exists())
        throw EKOBUError(writeErrorText(aPath, QStringLiteral("Der Ordner ") +
                                                   QDir::toNativeSeparators(folder.path()) +
                                                   QStringLiteral(" existiert nicht.")));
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

// A heading that would end a page goes to the next one, with the text it heads. One forward
// pass: after each page break the rest of the document is marked for a new layout, which
// follows lazily as the next blocks are asked for (the layout's own update after a block
// format change loses pages of a paginated document).
void keepHeadingsWithText(QTextDocument &aDocument)
{
    QAbstractTextDocumentLayout *layout = aDocument.documentLayout();
    const qreal pageHeight = aDocument.pageSize().height();
    if (!(pageHeight > 0))
        return;
    // The page of a block's first line: a line that does not fit is moved inside its block to
    // the next page, onto its edge (within the layout's 1/64 px).
    const auto firstLinePage = [&](const QTextBlock &aBlock) {
        qreal top = layout->blockBoundingRect(aBlock).top();
        if (aBlock.layout() && aBlock.layout()->lineCount() > 0)
            top += aBlock.layout()->lineAt(0).y();
        return int((top + 1.0 / 32) / pageHeight);
    };
    for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        const QTextBlock previous = block.previous();
        if (block.blockFormat().headingLevel() <= 0 || !next.isValid() || !previous.isValid())
            continue;
        const int page = firstLinePage(block);
        // Not for a heading that starts its page already.
        if (firstLinePage(next) == page || firstLinePage(previous) != page)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
        aDocument.markContentsDirty(block.position(),
                                    aDocument.characterCount() - block.position());
    }
}

// Prints a paginated document page by page, each clipped to its page: a block that runs
// over a page's end is drawn whole by the layout, and its lines moved to the next page
// would otherwise show in the bottom margin as well.
void printPages(QTextDocument &aDocument, QPdfWriter &aWriter)
{
    QPainter painter(&aWriter);
    const QSizeF page = aDocument.pageSize();
    const int pages = aDocument.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            aWriter.newPage();
        painter.save();
        painter.scale(aWriter.width() / page.width(), aWriter.height() / page.height());
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        // A line moved onto the next page's edge may start 1/64 px above it: not drawn here.
        context.clip = view.adjusted(0, 1.0 / 32, 0, -1.0 / 32);
        context.palette.setColor(QPalette::Text, Qt::black);
        aDocument.documentLayout()->draw(&painter, context);
        painter.restore();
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
        // A page size of its own makes the document paginated: laid out in pages, in 96-dpi
        // units, without page numbers.
        const QRectF paint = writer.pageLayout().paintRect(QPageLayout::Point);
        document.setPageSize(paint.size() * (96.0 / 72.0));
        keepHeadingsWithText(document);
        pages = document.pageCount();
        printPages(document, writer);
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
