#pragma once

// Shared by the benchmarks of the forms: the demo show grown large, and the median timer.
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// The median of 7 runs after one warm-up.
double medianMs(const std::function<void()> &aWork)
{
    aWork();
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        aWork();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QByteArray demoFile(const QString &aName)
{
    QFile file(QStringLiteral(KOBU_DEMO_DIR "/") + aName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + aName.toStdString());
    return file.readAll();
}

QJsonObject newestShow()
{
    QJsonObject newest;
    QString time;
    const QJsonArray versions = QJsonDocument::fromJson(demoFile(QStringLiteral("shows.json")))
                                    .object()
                                    .value(QStringLiteral("versions"))
                                    .toArray();
    for (const QJsonValue &v : versions) {
        const QJsonObject entry = v.toObject();
        if (entry.value(QStringLiteral("project")).toString() == u"4712" &&
            entry.value(QStringLiteral("time")).toString() > time) {
            time = entry.value(QStringLiteral("time")).toString();
            newest = entry.value(QStringLiteral("show")).toObject();
        }
    }
    return newest;
}

// The show grown: aParts competitions copied from its own (numbers 1 to aParts over its
// two days, texts of about 300 characters), 10 officials.
QJsonObject grownShow(int aParts, int aFees = 0)
{
    QJsonObject show = newestShow();
    const QJsonArray parts = show.value(QStringLiteral("Parts")).toArray();
    const QString text = QStringLiteral("Gerittene Aufgabe nach Wahl des Veranstalters, "
                                        "Richtverfahren 401, ")
                             .repeated(4)
                             .left(300);
    QJsonArray grown;
    for (int i = 1; i <= aParts; ++i) {
        QJsonObject part = parts.at((i - 1) % parts.size()).toObject();
        part.insert(QStringLiteral("Number"), QString::number(i));
        part.insert(QStringLiteral("TDay"), QString::number(1 + (i - 1) * 2 / aParts));
        part.insert(QStringLiteral("RichtVT"), text);
        part.insert(QStringLiteral("TitleText"), text);
        grown.append(part);
    }
    show.insert(QStringLiteral("Parts"), grown);
    const QJsonArray officials = show.value(QStringLiteral("Officials")).toArray();
    QJsonArray ten;
    for (int i = 0; i < 10; ++i)
        ten.append(officials.at(i % officials.size()));
    show.insert(QStringLiteral("Officials"), ten);
    // aFees fees copied from its own (none: as they are).
    const QJsonArray fees = show.value(QStringLiteral("TournamentFees")).toArray();
    if (aFees > 0 && !fees.isEmpty()) {
        QJsonArray more;
        for (int i = 0; i < aFees; ++i) {
            QJsonObject fee = fees.at(i % fees.size()).toObject();
            fee.insert(QStringLiteral("Text"), fee.value(QStringLiteral("Text")).toString() +
                                                   QStringLiteral(" ") + QString::number(i + 1));
            more.append(fee);
        }
        show.insert(QStringLiteral("TournamentFees"), more);
    }
    return show;
}

} // namespace
