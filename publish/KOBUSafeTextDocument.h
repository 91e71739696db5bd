#pragma once

#include <QTextDocument>

// The text document through which every merged, stored or imported HTML is shown or
// printed. It loads nothing from outside: no file (absolute or relative paths, "file:",
// "qrc:"), no network, no device. Images come only inline as "data:" URLs of at most
// MaxDataImageBytes (decoded) and MaxDataImagePixels; every other image shows as an empty
// placeholder (which also keeps the image handler from reading the name as a file).
class TKOBUSafeTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxDataImageBytes = 1024 * 1024;
    static constexpr qint64 MaxDataImagePixels = qint64(4096) * 4096;

    explicit TKOBUSafeTextDocument(QObject *parent = nullptr);

    // How many resources were asked for and refused since the document was made.
    int RefusedResources() const { return fRefused; }

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    int fRefused = 0;
};
