#pragma once

#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;
class THvkKobuTournamentData;

// The announcement of a show: its settings' form of the whole announcement merged
// body-only against the show. One builder and one PDF writer serve the publication
// dialog, the headless kobu-publish and the benchmark.

// The merged announcement, or the German message why there is none.
struct TKOBUPublication
{
    QString HTML;
    QString Error;
    bool Ok() const { return Error.isEmpty(); }
};

// Builds the announcement of aShow. Each CR LF of the result becomes one blank, so that
// plain texts broken over lines keep their words apart. aProgress, when given, is told
// 60 once the form is read and 80 once it is merged. Never throws: a show without a
// form, a form whose field block does not read and a merge beyond its bounds give the
// message in Error.
TKOBUPublication BuildPublicationHTML(THvkKobuTournamentData *aShow,
                                      const std::function<void(int)> &aProgress = {});

// Writes aHTML as a PDF of A4 pages into aDevice (open for writing): a fresh safe text
// document in the program's text font, page margins left 20, top 50, right 20,
// bottom 50 points, no page numbers, the document's title aTitle and KOBU as creator.
// The PDF is made in memory first, so a device that fails part-way is told apart.
// Returns the page count; raises EKOBUError when the device does not take every byte.
int WriteDocumentAsPDF(const QString &aHTML, QIODevice *aDevice, const QString &aTitle);

// Makes the file a PDF is saved through; a test may hand in one that fails.
using TKOBUSaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString &aPath)>;

// WriteDocumentAsPDF into the file aPath, atomically: on any error the file keeps its
// former content and EKOBUError says why ("Die Datei ... kann nicht geschrieben werden").
int WritePDFFile(const QString &aHTML, const QString &aPath, const QString &aTitle,
                 const TKOBUSaveFileFactory &aFactory = {});

// Writes aText (UTF-8) into aPath atomically; EKOBUError as above.
void WriteTextFile(const QString &aText, const QString &aPath,
                   const TKOBUSaveFileFactory &aFactory = {});
