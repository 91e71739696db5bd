#include "KOBUScaling.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

// Fonts and fixed sizes below a scale container follow its factor from their design values.
class TestScaling : public QObject
{
    Q_OBJECT

private slots:
    void subtreeFollowsTheFactor()
    {
        QWidget container;
        auto *inherits = new QLabel(&container);
        auto *own = new QLabel(&container);
        QFont big = own->font();
        big.setPointSize(16);
        own->setFont(big);
        own->setFixedHeight(21);
        auto *nested = new QWidget(&container);
        auto *deep = new QLabel(nested);
        deep->setFont(big);
        deep->setFixedSize(100, 20);
        const qreal base = container.font().pointSizeF();

        QCOMPARE(KOBUScaling::Scale(&container), 1.0);
        KOBUScaling::SetScale(&container, 1.5);
        QCOMPARE(KOBUScaling::Scale(&container), 1.5);
        QCOMPARE(container.font().pointSizeF(), base * 1.5);
        QCOMPARE(inherits->font().pointSizeF(), base * 1.5);
        QVERIFY(!inherits->testAttribute(Qt::WA_SetFont));
        QCOMPARE(own->font().pointSizeF(), 24.0);
        QCOMPARE(own->height(), 32);
        QCOMPARE(deep->font().pointSizeF(), 24.0);
        QCOMPARE(deep->minimumSize(), QSize(150, 30));

        // Each factor applies to the design values, never on top of the last factor.
        KOBUScaling::SetScale(&container, 0.5);
        KOBUScaling::SetScale(&container, 1.0);
        QCOMPARE(container.font().pointSizeF(), base);
        QCOMPARE(own->font().pointSizeF(), 16.0);
        QCOMPARE(own->height(), 21);
        QCOMPARE(deep->maximumSize(), QSize(100, 20));

        // Invalid factors change nothing.
        KOBUScaling::SetScale(&container, 0);
        KOBUScaling::SetScale(&container, -2);
        QCOMPARE(KOBUScaling::Scale(&container), 1.0);
    }

    void valuesSetByTheProgramBecomeTheDesign()
    {
        QWidget container;
        auto *frame = new QWidget(&container);
        auto *box = new QLabel(frame);
        box->setFixedHeight(21);
        KOBUScaling::SetScale(&container, 2.0);
        QCOMPARE(box->height(), 42);
        // A control that resets its height while it loads is brought back to scale.
        box->setFixedHeight(21);
        KOBUScaling::Rescale(frame);
        QCOMPARE(box->height(), 42);
        // Widgets added later take the container's factor, without scaling it twice.
        auto *late = new QLabel(frame);
        QFont font = late->font();
        font.setPointSize(10);
        late->setFont(font);
        KOBUScaling::Rescale(frame);
        KOBUScaling::Rescale(frame);
        QCOMPARE(late->font().pointSizeF(), 20.0);
        QCOMPARE(frame->font().pointSizeF(), container.font().pointSizeF());
        // Outside a container nothing changes.
        QLabel loose;
        loose.setFixedHeight(21);
        KOBUScaling::Rescale(&loose);
        QCOMPARE(loose.height(), 21);
    }

    // A container inside another shows its subtree at the product of both factors, from
    // the same design values, whichever of the two changes.
    void nestedFactorMultipliesTheOuter()
    {
        QWidget outer;
        const qreal base = outer.font().pointSizeF();
        auto *view = new QWidget(&outer);
        auto *label = new QLabel(view);
        QFont font = label->font();
        font.setPointSize(20);
        label->setFont(font);
        label->setFixedHeight(100);
        auto *beside = new QLabel(&outer);
        beside->setFixedHeight(100);

        KOBUScaling::SetScale(&outer, 0.5);
        KOBUScaling::SetScale(view, 0.8);
        QCOMPARE(KOBUScaling::Scale(view), 0.8);
        QCOMPARE(label->height(), 40);
        QCOMPARE(label->font().pointSizeF(), 8.0);
        QCOMPARE(view->font().pointSizeF(), base * 0.4);
        QCOMPARE(beside->height(), 50);

        // The outer container changes: the nested one follows with its own factor kept.
        KOBUScaling::SetScale(&outer, 1.0);
        QCOMPARE(label->height(), 80);
        QCOMPARE(label->font().pointSizeF(), 16.0);
        QCOMPARE(view->font().pointSizeF(), base * 0.8);
        QCOMPARE(beside->height(), 100);

        // A rescale of the nested container or of a widget in it keeps the product.
        label->setFixedHeight(100);
        KOBUScaling::Rescale(view);
        QCOMPARE(label->height(), 80);
        KOBUScaling::SetScale(&outer, 2.0);
        KOBUScaling::Rescale(label);
        QCOMPARE(label->height(), 160);
        QCOMPARE(label->font().pointSizeF(), 32.0);
    }
};

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
