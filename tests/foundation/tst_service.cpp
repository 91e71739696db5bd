#include "KOBUService.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class TGreeter
{
public:
    explicit TGreeter(QString aText)
        : text(std::move(aText))
    {}
    QString text;
};

std::atomic<int> gDefaultsMade{0};

std::shared_ptr<TGreeter> makeDefaultGreeter()
{
    ++gDefaultsMade;
    return std::make_shared<TGreeter>(QStringLiteral("real"));
}

using Greeters = TKOBUService<TGreeter, TKOBUServiceThreads::AnyThread, &makeDefaultGreeter>;
using GuiGreeters = TKOBUService<TGreeter, TKOBUServiceThreads::GuiThread>;

} // namespace

class TestService : public QObject
{
    Q_OBJECT

private slots:
    // The default is made once, on first use, and again after the program went back
    // to it; scoped replacements nest and each puts back what it found.
    void defaultAndScopedReplacements()
    {
        gDefaultsMade = 0;
        QCOMPARE(Greeters::Get()->text, QStringLiteral("real"));
        QCOMPARE(Greeters::Get()->text, QStringLiteral("real"));
        QCOMPARE(gDefaultsMade.load(), 1);
        {
            Greeters::TScoped outer(std::make_shared<TGreeter>(QStringLiteral("outer")));
            QCOMPARE(Greeters::Get()->text, QStringLiteral("outer"));
            {
                Greeters::TScoped inner(std::make_shared<TGreeter>(QStringLiteral("inner")));
                QCOMPARE(Greeters::Get()->text, QStringLiteral("inner"));
            }
            QCOMPARE(Greeters::Get()->text, QStringLiteral("outer"));
        }
        QCOMPARE(Greeters::Get()->text, QStringLiteral("real"));
        QCOMPARE(gDefaultsMade.load(), 1);

        const auto replaced = Greeters::Set(std::make_shared<TGreeter>(QStringLiteral("set")));
        QCOMPARE(replaced->text, QStringLiteral("real"));
        QCOMPARE(Greeters::Set(nullptr)->text, QStringLiteral("set"));
        QCOMPARE(Greeters::Get()->text, QStringLiteral("real"));
        QCOMPARE(gDefaultsMade.load(), 2);

        // Without a default there is none until one is installed.
        QVERIFY(!GuiGreeters::Get());
        GuiGreeters::TScoped fake(std::make_shared<TGreeter>(QStringLiteral("fake")));
        QCOMPARE(GuiGreeters::Get()->text, QStringLiteral("fake"));
    }

    // A service one thread got stays alive while other threads replace it (the
    // sanitizers see a use after free otherwise).
    void anyThreadCopiesOutliveReplacement()
    {
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::vector<std::thread> readers;
        for (int i = 0; i < 3; ++i) {
            readers.emplace_back([&] {
                while (!stop) {
                    const std::shared_ptr<TGreeter> greeter = Greeters::Get();
                    if (greeter->text.isEmpty())
                        return;
                    ++reads;
                }
            });
        }
        for (int i = 0; i < 2000; ++i)
            Greeters::Set(std::make_shared<TGreeter>(QString::number(i)));
        QTRY_VERIFY(reads.load() > 100);
        stop = true;
        for (std::thread &t : readers)
            t.join();
        Greeters::Set(nullptr);
        QVERIFY(reads.load() > 0);
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
