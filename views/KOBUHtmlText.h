#pragma once

#include <QString>

class QTextDocument;

// The compact HTML form in which the program stores rich texts: paragraphs, bold,
// italic, underline, line breaks and lists, without header, styles or fonts.
QString DocumentToCompactHTML(const QTextDocument &aDocument);
