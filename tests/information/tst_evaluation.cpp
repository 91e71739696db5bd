/*
 * Tests how a token instance becomes a result. An instance holds a token id and parameters; a
 * TBasicInformationEvaluation built on it passes them to a source, here a dictionary or a hook,
 * which leaves text or an error in the evaluation's value. Nested tokens, meta tokens in braces
 * and user parameters are resolved on top of that. The slots share one factory and one dictionary,
 * which initTestCase fills first. Slots that push a user parameter set pop it again, because
 * others expect an empty stack.
 */
#include "HvkAdvUniversalValue.h"
#include "HvkBasicInformationEvaluation.h"
#include "HvkBasicInformationFactory.h"
#include "HvkUtilParamHelper.h"

#include <QTest>

#include <stdexcept>

namespace {

// The dictionary answers token 100; token 50105 gives its first parameter back.
class TEchoDictionary : public TUniversalValueDictionary
{
public:
    void Evaluate(TBasicInformationEvaluation *Evaluation) override
    {
        if (Evaluation->Token() != 50105) {
            TUniversalValueDictionary::Evaluate(Evaluation);
            return;
        }
        // GetParam counts from 1, whereas GetItems on the parameter list counts from 0. The text
        // is taken out before the value is cleared for the answer.
        const QString text = Evaluation->GetParam(1)->GetAsString();
        Evaluation->Value()->clear();
        Evaluation->Value()->SetAsString(text);
    }
};

// Runs a hook on evaluation; leads nowhere when asked to.
class THookSource : public TBasicObjectWithInformationSource
{
public:
    // Has to be set before an evaluation reaches Evaluate; calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(TBasicInformationEvaluation *)> hook;
    bool nowhere = false;

    IBasicInformationSource *
    CalcInformationTarget(TBasicInformationRedirector *ARedirector,
                          TIBasicInformationSourceList *ARedirChain) override
    {
        // Null stands for a redirection without a target, which the evaluation reports as "target
        // not found>>". Otherwise the base class decides.
        return nowhere ? nullptr
                       : TBasicObjectWithInformationSource::CalcInformationTarget(ARedirector,
                                                                                  ARedirChain);
    }
    void Evaluate(TBasicInformationEvaluation *Evaluation) override { hook(Evaluation); }
};

// A factory that also reads a bare name as token 100 with that name as "id".
class TNameFactory : public TBasicInformationFactory
{
public:
    void SetInstanceFromString(const QString &AString,
                               TBasicInformationInstance *AInstance) override
    {
        // Empty text and stored tokens go to the base class; without this check a whole <TI ...>
        // text would be taken for a dictionary name. The remaining texts are names, which is what
        // gives the meta token tests their short form {name}.
        if (AString.isEmpty() || AString.startsWith(QStringLiteral("<TI"))) {
            TBasicInformationFactory::SetInstanceFromString(AString, AInstance);
            return;
        }
        AInstance->SetInformationDef(GetInformationDefById(100));
        AInstance->ParamList()->GetNamed(QStringLiteral("id"))->Value()->SetAsString(AString);
    }
};

// Builds the stored form of token 100 with AName as its "id". AName goes into the markup
// unescaped, so it must not hold characters such as & or <.
QString DictionaryToken(const QString &AName)
{
    return QStringLiteral("<TI ID=\"100\" ><rd></rd><Ps><P n=\"id\" ><v t=\"s\">") + AName +
           QStringLiteral("</v></P></Ps></TI>");
}

} // namespace

class TestEvaluation : public QObject
{
    Q_OBJECT

    TNameFactory factory;
    std::shared_ptr<TEchoDictionary> dict = std::make_shared<TEchoDictionary>();

    QString evaluate(TBasicInformationInstance *AInstance, QString *AError = nullptr)
    {
        TBasicInformationEvaluation evaluation(AInstance);
        evaluation.evaluate(dict.get());
        // The evaluation ends with this call, so its error text has to be copied out here.
        if (AError)
            *AError = evaluation.Value()->GetError();
        return evaluation.Result();
    }

    // Token 50105 nested `depth` times through token parameters, the innermost with "x".
    std::unique_ptr<TBasicInformationInstance> nestedEcho(int depth)
    {
        auto outer = std::make_unique<TBasicInformationInstance>(&factory);
        TBasicInformationInstance *current = outer.get();
        current->SetToken(50105);
        // Each step goes down into the token of the first parameter. Depth 0 leaves a single
        // token, depth 2 a chain of three, and "x" is added to the last. current only points into
        // the chain; outer owns it.
        for (int i = 0; i < depth; ++i) {
            current = current->ParamList()->GetItems(0)->Token();
            current->SetToken(50105);
        }
        current->ParamList()->Add(NewUniversalValue(QStringLiteral("x")));
        return outer;
    }

private slots:
    void initTestCase()
    {
        factory.FillInTheOldWay(TokenCatalogue());
        dict->AddString(QStringLiteral("NAME"), QStringLiteral("Müller"));
        // Lower case although the entry is NAME, so using this value as a name also needs a lookup
        // that ignores case.
        dict->AddString(QStringLiteral("KEY"), QStringLiteral("name"));
        // EVIL holds the text of a token that would give "Müller" if evaluated, and BRACED holds
        // {x} with X defined as well. A second pass over an inserted result would therefore change
        // the output and be noticed.
        dict->AddString(QStringLiteral("EVIL"), DictionaryToken(QStringLiteral("NAME")));
        dict->AddString(QStringLiteral("BRACED"), QStringLiteral("{x}"));
        dict->AddString(QStringLiteral("X"), QStringLiteral("loop"));
    }

    // TNameFactory overrides just the reading of instance texts, so lookup by name has to work as
    // in its base class.
    void nameIndex_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("e") << "e" << 100;
        QTest::newRow("E") << "E" << 100;
        QTest::newRow("#100") << "#100" << 100;
        QTest::newRow("#000100") << "#000100" << 100;
        QTest::newRow("n/a") << "n/a" << -1;
        QTest::newRow("unknown") << "gibt es nicht" << -1;
    }
    void nameIndex()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QCOMPARE(factory.GetInformationDefByName(name)->id(), id);
        // A group is no token.
        QCOMPARE(factory.TokenIDByName(QStringLiteral("KOBU")), -1);
    }

    void formatters()
    {
        // A formatter name unknown to this factory does not give null but the formatter called
        // "Null".
        QCOMPARE(factory.GetFormatter(QStringLiteral("ANSI"))->GetName(), QStringLiteral("Null"));
        QCOMPARE(factory.GetFormatter(QStringLiteral("null"))->GetName(), QStringLiteral("Null"));
        auto value = NewUniversalValue(3);
        // The format text has no effect here: 3 stays "3" and does not become "3.00".
        QCOMPARE(factory.GetFormatter(QStringLiteral("RTF"))->FormatAsString(value, "N0.00"),
                 QStringLiteral("3"));
    }

    void getParamExtends()
    {
        auto instance = factory.CreateInformationInstance(50105, QString(), QStringLiteral("a"));
        TBasicInformationEvaluation evaluation(instance.get());
        QCOMPARE(evaluation.ParamCount(), 1);
        // GetParam is not a plain read: asking for parameter 3 when there is one adds empty
        // parameters up to that position, so the count rises to 3.
        QCOMPARE(evaluation.GetParam(3)->GetAsString(), QString());
        QCOMPARE(evaluation.ParamCount(), 3);
        // An unknown name gives a value carrying an error, not null.
        QCOMPARE(evaluation.GetParamByName(QStringLiteral("zz"))->GetError(),
                 QStringLiteral("zz not found>>"));
        // Beyond index 1000 raises inside the evaluation and extends nothing.
        THookSource source;
        source.hook = [](TBasicInformationEvaluation *e) {
            e->GetParam(5000);
        };
        evaluation.evaluate(&source);
        QVERIFY(evaluation.Value()->GetError().startsWith(QStringLiteral("Exception :Parameter")));
        // Neither the unknown name nor index 5000 has added a parameter.
        QCOMPARE(evaluation.ParamCount(), 3);
    }

    void nestedAgainstOuterSource()
    {
        // The parameter is an instance text: evaluated against the dictionary, its result
        // ("name") is the name looked up by the outer token.
        auto instance = factory.CreateInformationInstance(100, QString(), QString());
        instance->ParamList()
            ->GetNamed(QStringLiteral("id"))
            ->Value()
            ->SetAsString(DictionaryToken(QStringLiteral("KEY")));
        // Two lookups in a row: KEY gives "name", and that as the id gives "Müller".
        QCOMPARE(evaluate(instance.get()), QStringLiteral("Müller"));

        // The same as a nested token parameter, through the stored form.
        auto stored = factory.CreateInformationInstance(
            QStringLiteral("<TI ID=\"50105\" ><rd></rd><Ps><P n=\"1\" >") +
            DictionaryToken(QStringLiteral("NAME")) + QStringLiteral("</P></Ps></TI>"));
        // The <TI> directly inside <P> has been read as a token parameter, not as a text value.
        QVERIFY(stored->ParamList()->usestokens());
        QCOMPARE(evaluate(stored.get()), QStringLiteral("Müller"));
    }

    void resultsAreNotTemplates()
    {
        // A value of the show that looks like a token stays text.
        auto instance = factory.CreateInformationInstance(
            QStringLiteral("<TI ID=\"50105\" ><rd></rd><Ps><P n=\"1\" >") +
            DictionaryToken(QStringLiteral("EVIL")) + QStringLiteral("</P></Ps></TI>"));
        // EVIL is evaluated once, and its result passes through the outer token unchanged. A
        // second evaluation would give "Müller" here.
        QCOMPARE(evaluate(instance.get()), DictionaryToken(QStringLiteral("NAME")));
        auto direct = factory.CreateInformationInstance(DictionaryToken(QStringLiteral("EVIL")));
        QCOMPARE(evaluate(direct.get()), DictionaryToken(QStringLiteral("NAME")));
    }

    void nesting_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        // The depth counts the steps below the outermost token, so 32 means a chain of 33 tokens
        // and is the last that works. One step more fails as a whole: the error reaches the
        // outermost value and no partial text is left.
        QTest::newRow("32 deep") << 32 << "x"
                                 << "";
        QTest::newRow("33 deep") << 33 << ""
                                 << "Exception :Verschachtelung zu tief>>";
    }
    void nesting()
    {
        QFETCH(int, depth);
        QFETCH(QString, result);
        QFETCH(QString, error);
        const auto instance = nestedEcho(depth);
        QString actualError;
        QCOMPARE(evaluate(instance.get(), &actualError), result);
        QCOMPARE(actualError, error);
    }

    void deepText()
    {
        // 10,000 nested tokens as the text of a parameter: an error, not a crash.
        QString text;
        for (int i = 0; i < 10000; ++i)
            text += QStringLiteral("<TI ID=\"50105\" ><rd></rd><Ps><P n=\"1\" >");
        text += QStringLiteral("<v t=\"s\">x</v>");
        for (int i = 0; i < 10000; ++i)
            text += QStringLiteral("</P></Ps></TI>");
        auto instance = factory.CreateInformationInstance(50105, QString(), QString());
        // The text goes in as an ordinary string value; its nesting matters when the parameter is
        // evaluated, and there the error appears.
        instance->ParamList()->Add(NewUniversalValue(text));
        QString error;
        QCOMPARE(evaluate(instance.get(), &error), QString());
        QCOMPARE(error, QStringLiteral("Exception :Verschachtelung zu tief>>"));

        // As a meta token it inserts nothing and says why.
        TBasicInformationEvaluation meta(instance.get());
        meta.SetResult(QStringLiteral("a{") + text + QStringLiteral("}b"));
        meta.ReplaceMetaTokensInResult(dict.get());
        QCOMPARE(meta.Result(), QStringLiteral("ab"));
        QCOMPARE(meta.Value()->GetError(), QStringLiteral("Exception :Verschachtelung zu tief>>"));

        // Cleaning a too deeply nested instance raises the same: token parameters of
        // "IIF" holding instance texts, 40 deep.
        QString nested = DictionaryToken(QStringLiteral("NAME"));
        std::unique_ptr<TBasicInformationInstance> deep;
        // Each round wraps the text so far in a new instance and stores that as text for the next
        // round. deep ends up as the outermost of 40, which is beyond the limit of 32.
        for (int i = 0; i < 40; ++i) {
            deep = factory.CreateInformationInstance(50107, QString(), QString());
            deep->ParamList()->GetItems(0)->Value()->SetAsString(nested);
            nested = deep->AsString();
        }
        // Clean() is called outside an evaluation, so the exception reaches the caller instead of
        // becoming error text in a value.
        QVERIFY_THROWS_EXCEPTION(EInformationNesting, deep->Clean());
    }

    // Whatever a source throws has to end as error text, even an int, which is no exception class.
    // Thrown errors carry the prefix "Exception :"; a redirection without target is reported
    // without it.
    void exceptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("std::runtime_error") << 0 << "Exception :x>>";
        QTest::newRow("EKOBUError") << 1 << "Exception :Fehler ä>>";
        QTest::newRow("int") << 2 << "Exception :unbekannter Fehler>>";
        QTest::newRow("no target") << 3 << "target not found>>";
    }
    void exceptions()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        THookSource source;
        // With kind 3 the hook would throw 7 as well, so the different text expected in that row
        // shows that Evaluate was not reached.
        source.hook = [kind](TBasicInformationEvaluation *) {
            if (kind == 0)
                throw std::runtime_error("x");
            if (kind == 1)
                throw EKOBUError(QStringLiteral("Fehler ä"));
            throw 7;
        };
        source.nowhere = kind == 3;
        auto instance = factory.CreateInformationInstance(50105, QString(), QString());
        // With a redirector in the instance the source is asked for a target, and that is where
        // nowhere can answer null.
        instance->Redirection()->Add(std::make_unique<TBasicInformationRedirector>());
        TBasicInformationEvaluation evaluation(instance.get());
        evaluation.evaluate(&source, false);
        QCOMPARE(evaluation.Value()->GetError(), error);
        // The meta target is still the source that was passed in, even after a failed evaluation.
        // The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(evaluation.MetaTarget(), static_cast<IBasicInformationSource *>(&source));
        // Without a source nothing happens.
        TBasicInformationEvaluation none(instance.get());
        none.evaluate(nullptr);
        QCOMPARE(none.Value()->GetError(), QString());
    }

    void errorSource()
    {
        TInformationSourceError error(QStringLiteral("kaputt"));
        TBasicInformationEvaluation evaluation;
        // The earlier text is there to show that an error leaves no old result behind.
        evaluation.Value()->SetAsString(QStringLiteral("vorher"));
        evaluation.evaluate(&error);
        QCOMPARE(evaluation.Value()->GetError(), QStringLiteral("kaputt>>"));
        QCOMPARE(evaluation.Result(), QString());
    }

    void paramStrings()
    {
        // A semicolon inside quotes does not split, so this gives four parameters: a, b;c and two
        // empty ones. The last of them, index 3, then receives the token.
        auto instance =
            factory.CreateInformationInstance(50105, QString(), QStringLiteral("a;\"b;c\";;"));
        instance->ParamList()->GetItems(3)->Token()->SetAsString(
            DictionaryToken(QStringLiteral("NAME")));
        TBasicInformationEvaluation evaluation(instance.get());
        evaluation.evaluate(dict.get(), false);
        // Param() quotes a parameter that holds a semicolon, so its text can be split again.
        // AllParamsAsString() does not: its text would split into five parts instead of four.
        QCOMPARE(evaluation.Param(), QStringLiteral("a;\"b;c\";;Müller"));
        QCOMPARE(evaluation.AllParamsAsString(), QStringLiteral("a;b;c;;Müller"));
        // This changes the instance itself and not just the evaluation: the token in the fourth
        // parameter gives way to its result, and usestokens() turns false.
        evaluation.ReplaceTokenInParams();
        QVERIFY(!instance->ParamList()->usestokens());
        QCOMPARE(evaluation.GetParamRaw(4)->GetAsString(), QStringLiteral("Müller"));
        QCOMPARE(instance->GetAsStringEval(dict.get()), QStringLiteral("/T=a;\"b;c\";;Müller"));
    }

    void metaTokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // A doubled opening brace stands for a single one and starts no meta token, even at the
        // end of the text.
        QTest::newRow("doubled braces") << "{{a}} {{"
                                        << "{a} {";
        QTest::newRow("name") << "Herr {name}!"
                              << "Herr Müller!";
        // The inserted {x} is not scanned again, although X is in the dictionary and would give
        // "loop".
        QTest::newRow("result holding braces") << "{braced}"
                                               << "{x}";
        // A backslash right after the first brace switches replacement off for the whole text, so
        // the later {name} stays as well.
        QTest::newRow("backslash first") << "{\\x} {name}"
                                         << "{\\x} {name}";
        QTest::newRow("unclosed") << "a {name"
                                  << "a {name";
        // A tilde alone on a line removes the line with its break, and one before text just
        // disappears. Here the second line goes, the third becomes "b Müller", and the last tilde
        // takes the break before it along.
        QTest::newRow("tilde lines") << "a\r\n~\r\n~b {name}\r\n~"
                                     << "a\r\nb Müller";
        QTest::newRow("no braces, tilde") << "~x"
                                          << "x";
    }
    void metaTokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // No token is set; the text to work on comes from SetResult and not from an evaluation.
        TBasicInformationInstance instance(&factory);
        TBasicInformationEvaluation evaluation(&instance);
        evaluation.SetResult(text);
        evaluation.ReplaceMetaTokensInResult(dict.get());
        QCOMPARE(evaluation.Value()->GetRawString(), result);
    }

    void metaTokensInHtml()
    {
        TBasicInformationInstance instance(&factory);
        TBasicInformationEvaluation evaluation(&instance);
        // In HTML a <br/> counts as the line break: "~<br/>" vanishes completely, while "~z" loses
        // only its tilde.
        evaluation.Value()->SetAsHTML(QStringLiteral("<b>{name}</b><br/>~<br/>~z"));
        evaluation.ReplaceMetaTokensInResult(dict.get());
        QCOMPARE(evaluation.ResultAsHTML(), QStringLiteral("<b>Müller</b><br/>z"));
        // The work has to stay in the HTML form; a plain string assigned along the way would show
        // up here.
        QVERIFY(!evaluation.Value()->GetResultAssigned().Contains(utString));
    }

    void userParams_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("name") << "Hallo {a}!"
                              << "Hallo Anna!";
        // loop holds "{a}", which is inserted as it is, while the {a} written in the text itself
        // becomes "Anna".
        QTest::newRow("inserted text is not scanned") << "{loop}{a}"
                                                      << "{a}Anna";
        QTest::newRow("unknown name stays") << "{b} {a}"
                                            << "{b} Anna";
        QTest::newRow("unclosed") << "{a"
                                  << "{a";
    }
    void userParams()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(factory.ReplaceParam(text), text); // empty stack
        // The slot runs once for each row on the shared factory, and each run begins by expecting
        // an empty stack, so push and pop have to be paired.
        factory.PushUserParamSet();
        factory.ParamStack().Top()->insert(QStringLiteral("a"),
                                           NewUniversalValue(QStringLiteral("Anna")));
        factory.ParamStack().Top()->insert(QStringLiteral("loop"),
                                           NewUniversalValue(QStringLiteral("{a}")));
        QCOMPARE(factory.ReplaceParam(text), result);
        factory.PopUserParamSet();
        QCOMPARE(factory.ParamStack().Count(), 0);
    }

    void userParamErrors()
    {
        // Both failures, an empty stack and an unknown name, come back as the text of a value and
        // not as null, so they would appear in the output.
        QCOMPARE(factory.GetUserParam(QStringLiteral("a"))->GetAsString(),
                 QStringLiteral("error:\"a\" stack empty"));
        factory.PopUserParamSet(); // an empty stack stays empty
        factory.PushUserParamSet();
        QCOMPARE(factory.GetUserParam(QStringLiteral("a"))->GetAsString(),
                 QStringLiteral("error:\"a\" not found"));
        auto value = NewUniversalValue(5);
        factory.ParamStack().Top()->insert(QStringLiteral("a"), value);
        // GetUserParam hands out a copy: setting it to 6 leaves the 5 in the parameter set as it
        // was.
        const auto copy = factory.GetUserParam(QStringLiteral("a"));
        QCOMPARE(copy->GetAsInteger(), 5);
        copy->SetAsInteger(6);
        QCOMPARE(value->GetAsInteger(), 5);
        factory.PopUserParamSet();
    }

    void mainDataTypes()
    {
        TBasicInformationEvaluation evaluation;
        evaluation.Value()->SetAsFloat(2.5);
        // Reduces the value to the given types: it held a float before, and afterwards utString is
        // the only type assigned.
        evaluation.SetMainDataTypes(TUniversalTypes{utString});
        QCOMPARE(evaluation.Value()->GetResultAssigned(), TUniversalTypes{utString});
    }
};

QTEST_GUILESS_MAIN(TestEvaluation)
#include "tst_evaluation.moc"
