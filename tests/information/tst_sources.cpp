/*
 * Checks information sources, the lists that hold them and the redirection chains parsed from
 * text. The slots put small sources into a list or chain and compare what comes back, by pointer
 * where identity matters and by string where the answer does. For the chains, a redirector class
 * is registered with a local factory, and the parser builds steps only for classes that factory
 * knows. Every slot builds its own objects, so they can run in any order; what they share is
 * constant, such as the static class record whose address identifies the test redirector.
 */
#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationFactory.h"
#include "HvkUtilHTMLForms.h"

#include <QTest>

namespace {

// Has no members, so its class name is all that tells it from TSourceB. Q_OBJECT gives it a
// meta-object of its own; without it the meta-object would report the name of the base class.
class TSourceA : public TBasicObjectWithInformationSource
{
    Q_OBJECT
};

class TSourceB : public TBasicObjectWithInformationSource
{
    Q_OBJECT
};

// A redirector class of the tests, registered as "x".
class TTestRedirector : public TBasicInformationRedirector
{
public:
    explicit TTestRedirector(const QString &ARedir)
        : TBasicInformationRedirector(ARedir)
    {
        // A virtual call inside a constructor runs this class's own version, so the raw text ends
        // up in fInternalDef unparsed.
        SetAsXML(ARedir);
    }
    static TRedirectorclass Class()
    {
        // Static, so every call returns the same address. Registration, ClassType() and the
        // comparisons in the tests work with that pointer, and a record built per call would match
        // none of them.
        static const TRedirectorClassInfo info{QStringLiteral("x"),
                                               QStringLiteral("Test"),
                                               QString(),
                                               true,
                                               -1,
                                               false,
                                               TBasicInformationRedirector::BaseClass(),
                                               [](const QString &r) {
                                                   // Builds a step from its text and passes ownership
                                                   // to the caller.
                                                   return std::make_unique<TTestRedirector>(r);
                                               }};
        return &info;
    }
    TRedirectorclass ClassType() const override { return Class(); }
    // Keeps the text as it stands, which lets the tests compare definitions letter by letter.
    void SetAsXML(const QString &AXML) override { fInternalDef = AXML; }
};

// Asks a source for its type; the expected answers are C++ class names such as "TSourceA".
const TInformationQueryCommand kTypeQuery{TInformationQueryCommandID::iqcType, QString()};

} // namespace

class TestSources : public QObject
{
    Q_OBJECT

private slots:
    void deletedSourceAnswersAsError()
    {
        TIBasicInformationSourceList list;
        auto *model = new TSourceA;
        // A raw pointer stays the property of the caller, which is why the test itself deletes the
        // object below.
        list.Add(model);
        QCOMPARE(list.GetInfoItem(0), model);
        // The entry keeps its place after the deletion: index 0 then yields an error source
        // instead of a dangling pointer or null.
        delete model;
        IBasicInformationSource *error = list.GetInfoItem(0);
        QVERIFY(error);
        QCOMPARE(error->GetDisplayname(), QStringLiteral("Fehler:nicht weitergeleitet"));
        QCOMPARE(list.GetInfoItem(0), error); // one error source, not one per call
        // Outside the range the answer is null, not the error source, so callers can tell "no such
        // entry" from "entry whose object is gone".
        QVERIFY(!list.GetInfoItem(1));
        QVERIFY(!list.GetInfoItem(-1));
    }

    void lastOfType()
    {
        TIBasicInformationSourceList list;
        QVERIFY(!list.LastOfType(QStringLiteral("TSourceA")));
        TSourceA first;
        TSourceB other;
        TSourceA second;
        THTMLInformationSource silent; // answers no query at all
        list.Add(&first);
        list.Add(&other);
        list.Add(&second);
        list.Add(&silent);
        // Entries 0 and 2 are both of this type; the later one, entry 2, is the answer.
        QCOMPARE(list.LastOfType(QStringLiteral("TSourceA")), &second);
        QCOMPARE(list.LastOfType(QStringLiteral("TSourceB")), &other);
        // An empty name yields the last entry, number 3, even though that source answers no type
        // query.
        QCOMPARE(list.LastOfType(QString()), &silent);
        QVERIFY(!list.LastOfType(QStringLiteral("TSourceC")));
        // A source without an answer does not spoil the result of the list. If no entry answers,
        // as in silentOnly below, the list still returns a value object, but with nothing assigned
        // to it.
        QCOMPARE(list.Query(kTypeQuery)->GetAsString(), QStringLiteral("TSourceA"));
        TIBasicInformationSourceList silentOnly;
        silentOnly.Add(&silent);
        QVERIFY(silentOnly.Query(kTypeQuery)->GetResultAssigned().IsEmpty());

        // The clone refers to the same sources: its entry 2 is the very object "second", not a
        // copy of it.
        const auto clone = list.Clone();
        QCOMPARE(clone->GetCount(), 4);
        QCOMPARE(clone->GetInfoItem(2), &second);
        list.RemoveSource(0);
        QCOMPARE(list.GetCount(), 3);
        list.Clear();
        QCOMPARE(list.GetCount(), 0);
    }

    void ownedAndSharedSources()
    {
        TIBasicInformationSourceList list;
        // Passing a unique_ptr makes the list the owner, unlike the raw pointers above.
        list.AddFreeable(std::make_unique<TSourceA>());
        auto dictionary = std::make_shared<TUniversalValueDictionary>();
        list.Add(dictionary);
        list.Add(static_cast<IBasicInformationSource *>(dictionary.get())); // no QObject: ignored
        list.Add(std::shared_ptr<IBasicInformationSource>());
        // Four calls to Add or AddFreeable, but two entries: the raw dictionary pointer and the
        // empty shared pointer leave the list unchanged.
        QCOMPARE(list.GetCount(), 2);
        QCOMPARE(list.GetInfoItem(1)->GetDisplayname(), QStringLiteral("Wertesammlung"));
        // The list holds its own share, so the dictionary survives the release of the test's
        // pointer and entry 1 still answers.
        dictionary.reset();
        QCOMPARE(list.GetInfoItem(1)->GetDisplayname(), QStringLiteral("Wertesammlung"));
        // The redirection chain shares a dictionary held by a shared pointer.
        auto shared = std::make_shared<TUniversalValueDictionary>();
        TIBasicInformationSourceList chain;
        // With no redirector to follow, the dictionary is its own target and enters itself into
        // the chain.
        QCOMPARE(shared->CalcInformationTarget(nullptr, &chain), shared.get());
        QCOMPARE(chain.GetCount(), 1);
        TUniversalValueDictionary onStack;
        // No shared pointer owns a dictionary on the stack, so the chain could not keep it alive.
        // It is not added and the count stays at 1.
        onStack.CalcInformationTarget(nullptr, &chain);
        QCOMPARE(chain.GetCount(), 1);
    }

    void interfacesOnObjects()
    {
        THTMLInformationSource model;
        QObject *object = &model;
        // qobject_cast finds an interface only if the class declares it with Q_INTERFACES, so this
        // fails when that declaration is lost, even though the inheritance is still there.
        QCOMPARE(qobject_cast<IBasicInformationSource *>(object), &model);
        TIBasicInformationSourceList list;
        QCOMPARE(qobject_cast<IBasicInformationSources *>(static_cast<QObject *>(&list)), &list);
        TSourceA plain;
        QCOMPARE(plain.ExecuteCommand(QStringLiteral("x")), -1);
        QCOMPARE(plain.Query(kTypeQuery)->GetAsString(), QStringLiteral("TSourceA"));
        // A query that finds nothing still returns an object, so its result can be read without a
        // null test.
        QVERIFY(plain.Query({TInformationQueryCommandID::iqcObj, QString()})
                    ->GetResultAssigned()
                    .IsEmpty());
    }

    void dictionary()
    {
        TUniversalValueDictionary d;
        d.AddString(QStringLiteral("Abc"), QStringLiteral("eins"));
        QCOMPARE(d.GetValue(QStringLiteral("ABC"))->GetAsString(), QStringLiteral("eins"));
        // Names are compared without regard to case, so this replaces the value of "Abc" instead
        // of adding a second entry.
        d.AddString(QStringLiteral("abc"), QStringLiteral("zwei"));
        QCOMPARE(d.Count(), 1);
        QCOMPARE(d.GetValue(QStringLiteral("aBc"))->GetAsString(), QStringLiteral("zwei"));
        d.AddInt(QStringLiteral("n"), 5);
        d.AddFloat(QStringLiteral("f"), 2.5);
        d.AddDateTime(QStringLiteral("d"), 45000);
        QCOMPARE(d.GetValue(QStringLiteral("N"))->GetAsInteger(), 5);
        QCOMPARE(d.GetValue(QStringLiteral("D"))->GetAsDatetime(), 45000.0);
        // An unknown name gives null, not an empty value; callers must test before they read.
        QVERIFY(!d.GetValue(QStringLiteral("fehlt")));
        d.Remove(QStringLiteral("ABC"));
        QVERIFY(!d.GetValue(QStringLiteral("abc")));
        QCOMPARE(d.ExecuteCommand(QString()), 0);
        d.Clear();
        QCOMPARE(d.Count(), 0);

        TUniversalValueDictionaryList rows;
        TUniversalValueDictionary *a = rows.Append();
        // Inserting at 0 moves the first row up: the order is now b, a.
        TUniversalValueDictionary *b = rows.Insert(0);
        QCOMPARE(rows.Count(), 2);
        QCOMPARE(rows.GetRow(0), b);
        QCOMPARE(rows.GetInfoItem(1), a);
        // Two rows have the indexes 0 and 1; both 2 and -1 give null.
        QVERIFY(!rows.GetRow(2));
        QVERIFY(!rows.GetInfoItem(-1));
        rows.RemoveSource(0);
        QCOMPARE(rows.GetRow(0), a);
    }

    void errorSource()
    {
        TInformationSourceError error(QStringLiteral("kaputt"));
        // The prefix "Fehler:" is put before the text given to the constructor, the same form that
        // a list shows for a deleted source.
        QCOMPARE(error.GetDisplayname(), QStringLiteral("Fehler:kaputt"));
        QCOMPARE(error.GetImageIndex(), 1);
        QCOMPARE(error.ExecuteCommand(QString()), -1);
        QCOMPARE(error.Query(kTypeQuery)->GetAsString(), QStringLiteral("TInformationSourceError"));
        TIBasicInformationSourceList chain;
        // Like the dictionary, the error source is its own target and enters the chain, here even
        // though it lives on the stack.
        QCOMPARE(error.CalcInformationTarget(nullptr, &chain), &error);
        QCOMPARE(chain.GetInfoItem(0), &error);
    }

    void redirectionWithoutRegisteredClasses()
    {
        // Declared before the instance that receives its address, so that it is destroyed after
        // it.
        TBasicInformationFactory factory;
        TBasicInformationInstance instance(&factory);
        TBasicInformationRedirection *r = instance.Redirection();
        // In the short form a step is written "class:text" and steps are parted by semicolons.
        // Neither a nor b is known to this factory, so both are dropped without an error; the tag
        // form below behaves alike.
        r->SetAsXML(QStringLiteral("a:x;b:y"));
        QCOMPARE(r->Count(), 0);
        r->SetAsXML(QStringLiteral("<redir t=\"a\" >x</redir>"));
        QCOMPARE(r->Count(), 0);
        QCOMPARE(r->AsXML(), QStringLiteral("<rd></rd>"));
        // An empty chain passes its self-test, but inserting the base class is refused while
        // nothing is registered.
        QVERIFY(r->CheckOP(rcoSelfTest, 0, 0, nullptr));
        QVERIFY(!r->CheckOP(rcoInsert, 0, 0, TBasicInformationRedirector::BaseClass()));
    }

    void redirectionWithARegisteredClass()
    {
        TBasicInformationFactory factory;
        factory.RegisterRedirectorClass(TTestRedirector::Class());
        // Class names are looked up without regard to case, and the registered pointer itself
        // comes back.
        QCOMPARE(factory.GetRedirectorClass(QStringLiteral("X")), TTestRedirector::Class());
        TBasicInformationInstance instance(&factory);
        TBasicInformationRedirection *r = instance.Redirection();
        // Quotes protect the semicolon, so the parts are x:eins, y:zwei and x:drei;vier. The class
        // y is unknown and dropped, which leaves 2 steps.
        r->SetAsXML(QStringLiteral("x:eins;y:zwei;\"x:drei;vier\""));
        QCOMPARE(r->Count(), 2);
        QCOMPARE(r->GetRedirector(1)->GetInternalDef(), QStringLiteral("drei;vier"));
        // Reading again appends to the chain: 2 steps, plus the one of class x, plus none for y,
        // make 3.
        r->SetAsXML(QStringLiteral("<redir t=\"x\" >fuenf</redir><redir t=\"y\" />"));
        QCOMPARE(r->Count(), 3);
        // An empty definition is written as a self-closing tag, as the third step below shows.
        r->GetRedirector(2)->SetInternalDef(QString());
        QCOMPARE(r->AsXML(), QStringLiteral("<rd><redir t=\"x\" >eins</redir><redir t=\"x\" >"
                                            "drei;vier</redir><redir t=\"x\" /></rd>"));
        QCOMPARE(r->AsDisplay(), QStringLiteral("|x>|x>|x>"));
        // Of 3 steps, 2 follow the first one; index 0 among the followers is the direct neighbour.
        QCOMPARE(r->GetRedirector(0)->FollowingRedirectorCount(), 2);
        QCOMPARE(r->GetRedirector(0)->GetFollowingRedirectors(0), r->GetRedirector(1));
        QCOMPARE(r->GetRedirector(2)->MyPositionInRedirection(), 2);
        QVERIFY(!r->GetRedirector(3));

        TBasicInformationRedirection copy(&instance);
        copy.Assign(r);
        QCOMPARE(copy.AsXML(), r->AsXML());
        // Inserted behind the first step of that class (or a derived one).
        copy.InsertBehind(std::make_unique<TBasicInformationRedirector>(),
                          TBasicInformationRedirector::BaseClass());
        QCOMPARE(copy.GetRedirector(1)->ClassType(), TBasicInformationRedirector::BaseClass());
        const int before = r->Count();
        // No step of this class is in the chain, so there is no place to insert behind, and the
        // count must not change.
        TRedirectorClassInfo unused;
        unused.Typ = QStringLiteral("u");
        r->InsertBehind(std::make_unique<TTestRedirector>(QString()), &unused);
        QCOMPARE(r->Count(), before);
        TRedirectorclassList classes;
        copy.FillClassCheckList(classes);
        // The copy now reads x, base, x, x: four steps, three of them of the test class.
        QCOMPARE(classes.Count(), 4);
        QCOMPARE(classes.ClassCount(TTestRedirector::Class()), 3);
    }

    void redirectionControl()
    {
        TRedirectionControl empty;
        // A control without parts accepts an empty list and nothing else.
        QVERIFY(empty.Check(TRedirectorclassList()));
        TRedirectorclassList one;
        one.Add(TTestRedirector::Class());
        QVERIFY(!empty.Check(one));

        const TRedirectorclass x = TTestRedirector::Class();
        const TRedirectorclass base = TBasicInformationRedirector::BaseClass();
        TRedirectionControl control;
        // The numbers are the least and the most steps the part takes, then how many classes it
        // puts into the initial list. This part needs one x and takes up to two; the next may stay
        // empty and takes one step of either class.
        control.Add(std::make_unique<TRedirectionControlPart>(QList<TRedirectorclass>{x}, 1, 2, 1));
        control.Add(
            std::make_unique<TRedirectionControlPart>(QList<TRedirectorclass>{base, x}, 0, 1, 2));
        TRedirectorclassList list;
        list.Add(x);
        list.Add(base);
        QVERIFY(control.Check(list));
        list.Add(base); // the second part takes one only
        QVERIFY(!control.Check(list));
        TRedirectorclassList none;
        QVERIFY(!control.Check(none)); // the first part needs one

        TRedirectorclassList all;
        control.AddAll(all);
        QCOMPARE(all.Count(), 3);
        TRedirectorclassList initial;
        control.AddInitial(initial);
        // The parts give 1 + 2 classes in order: x from the first, then base and x from the
        // second, hence x at index 2.
        QCOMPARE(initial.Count(), 3);
        QCOMPARE(initial.GetRedirectorClass(2), x);
        TRedirectorclassList there;
        there.Add(x);
        there.Add(x);
        TRedirectorclassList possible;
        control.AddPossible(there, possible);
        // Two x are there already. The only class still offered is base; x is not offered again.
        QCOMPARE(possible.Count(), 1);
        QCOMPARE(possible.GetRedirectorClass(0), base);
    }
};

// Runs the slots under QCoreApplication, so nothing here may need a GUI. The .moc include is
// needed because classes with Q_OBJECT are defined in this source file.
QTEST_GUILESS_MAIN(TestSources)
#include "tst_sources.moc"
