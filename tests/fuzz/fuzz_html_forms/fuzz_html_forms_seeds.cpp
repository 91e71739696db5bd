// Replays the HTML forms' fuzz corpus without libFuzzer (any compiler); with
// --write-seeds <dir> it writes the demo forms, converted and in the older inline form.
#include "KOBUFuzzReplay.h"

#include <QFile>

namespace {

QPair<QString, QByteArray> demoForm(const char *aName)
{
    QFile file(QStringLiteral(KOBU_DEMO_DIR "/forms/") + QLatin1String(aName));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the demo form %s", aName);
    return {QLatin1String(aName), file.readAll()};
}

QList<QPair<QString, QByteArray>> seeds()
{
    return {demoForm("announcement.html"), demoForm("announcement.src.html"),
            demoForm("part.html"), demoForm("part.src.html")};
}

} // namespace

int main(int argc, char *argv[])
{
    return KOBUFuzzReplayMain(argc, argv, seeds);
}
