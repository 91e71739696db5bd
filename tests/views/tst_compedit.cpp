#include "KOBUCompEdit.h"
#include "KOBUError.h"
#include "KOBUHtmlText.h"
#include "KOBUModelText.h"
#include "KOBUModuleBase.h"
#include "KOBURemarkEdit.h"
#include "KOBUSafeTextDocument.h"
#include "KOBUUIHandlerFMX.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextList>
#include <QTimer>
#include <QToolButton>

namespace {

// Has one property for each kind of value the controls handle. The members are public, so a test
// can set up and check values directly, while the controls reach the same data by property name.
class TEditModel : public TKOBUModelBase
{
    Q_OBJECT

public:
    enum TFarbe : int { Rot, Gruen, Blau };
    // Registers the names of the values with Qt's meta-object system, which is what lets a text
    // such as "Blau" be matched to its ordinal 2.
    Q_ENUM(TFarbe)

private:
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Anzahl MEMBER Anzahl)
    Q_PROPERTY(double Preis MEMBER Preis)
    Q_PROPERTY(double Datum MEMBER Datum)
    Q_PROPERTY(bool Aktiv MEMBER Aktiv)
    Q_PROPERTY(TFarbe Farbe MEMBER Farbe)
    Q_PROPERTY(QString Auswahl MEMBER Auswahl)
    Q_PROPERTY(QString AddPricesE MEMBER AddPricesE)
    Q_PROPERTY(QString VeranstalterText MEMBER VeranstalterText)

public:
    QString Name = QStringLiteral("Meier");
    int Anzahl = 3;
    double Preis = 12.5;
    double Datum = 45426; // 2024-05-14
    bool Aktiv = true;
    TFarbe Farbe = Gruen;
    // The choices stand in the order of TFarbe, so the row of a drop-down equals the ordinal: row
    // 1 is Gruen.
    QString Auswahl = QStringLiteral("Rot;Gruen;Blau");
    QString AddPricesE;
    QString VeranstalterText;
};

// A model offering a block and a group of text blocks for "Veranstalter".
class TBlockModel : public TEditModel, public IKOBUTextBlockModel
{
    Q_OBJECT
    Q_INTERFACES(IKOBUTextBlockModel)

public:
    TBlockModel()
    {
        // One single block and a group of three. Block B has a different path from A and C, so it
        // must be missing from a menu built for "Veranstalter".
        single.Name = QStringLiteral("Gruss");
        single.Text = QStringLiteral("<p>Hallo</p>");
        group.SetAsJSONText(QStringLiteral(
            "{\"MTyp\":\"TEXTE\",\"name\":\"Gruppe\",\"path\":\"\",\"tbg\":[],\"tbs\":["
            "{\"MTyp\":\"TEXT\",\"name\":\"A\",\"path\":\"Veranstalter\",\"text\":\"a\"},"
            "{\"MTyp\":\"TEXT\",\"name\":\"B\",\"path\":\"Anderes\",\"text\":\"b\"},"
            "{\"MTyp\":\"TEXT\",\"name\":\"C\",\"path\":\"Veranstalter\",\"text\":\"c\"}]}"));
    }
    std::optional<QList<TKOBUModelBase *>> GetBuildingBlocks(const QString &aPropertyName) override
    {
        asked = aPropertyName;
        // The pointers refer to members and stay owned by this model. The model itself is added as
        // an entry that is neither a block nor a group; the menu must pass over it, yet it still
        // takes up index 2 in the list.
        return QList<TKOBUModelBase *>{&single, &group, this};
    }
    TKOBUTextBlock single;
    TKOBUTextBlocks group;
    // Keeps the key of the last request, so a test can see what the dialog asked for.
    QString asked;
};

// A frame with one module holding the test model under "" and a key without a model.
struct Fixture
{
    // The empty key is the default model of a control. "leer" is known but holds null, which is a
    // different case from a key that was never added: the first gives default values, the second
    // an error.
    Fixture()
    {
        module.Models().AddOrSetValue(QString(), &model);
        module.Models().AddOrSetValue(QStringLiteral("leer"), nullptr);
        frame.SetModule(&module);
    }

    // The control is created on the frame's panel and gets its model and property names before it
    // is registered. The order of bind calls matters when two controls share a property, because
    // Frame2Model writes them in that order and the last one wins.
    template<class C> C *bind(const QString &aProperty, const QString &aModel = QString())
    {
        auto *c = new C(frame.PanelData);
        c->ModelName = aModel;
        c->PropertyName = aProperty;
        frame.AddBoundControl(c);
        return c;
    }

    // Members are destroyed in reverse order, so the frame goes before the module, and the module
    // before the model they refer to.
    TEditModel model;
    TKOBUModuleBase module;
    TKOBUFMXFrame frame;
};

void leave(QWidget *w)
{
    // The event is delivered directly, so the control needs neither a visible window nor the real
    // keyboard focus. The Tab reason makes it count as the user leaving.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Accepts the next modal dialog after running aEdit on it.
void onNextDialog(std::function<void(TKobuRemarkEditDlg *)> aEdit, bool aAccept = true)
{
    // Call this before the action that opens the dialog. That action blocks in the dialog's own
    // event loop, and the timer fires inside it. The edit function is captured by value because
    // this helper has returned by then.
    QTimer::singleShot(0, qApp, [aEdit, aAccept] {
        auto *dlg = qobject_cast<TKobuRemarkEditDlg *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        aEdit(dlg);
        aAccept ? dlg->accept() : dlg->reject();
    });
}

} // namespace

class TestCompEdit : public QObject
{
    Q_OBJECT

private slots:
    void missingKeysRaiseTheOperationsText_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"GetValueStr", "GetValueInt", "GetValueFloat", "GetValueDate",
                               "GetValueBool", "GetValueType", "SetValueStr", "SetValueInt",
                               "SetValueFloat", "SetValueDate", "SetValueBool"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

    void missingKeysRaiseTheOperationsText()
    {
        QFETCH(QString, operation);
        Fixture f;
        TKOBUModelSource *s = f.frame.ModelSource();
        const QString key = QStringLiteral("nix");
        // The row name picks one call from the table, so each operation is tested alone. The
        // references captured by the lambdas stay valid because the call happens before this
        // function returns.
        const QHash<QString, std::function<void()>> calls = {
            {"GetValueStr",
             [&] {
                 s->GetValueStr(key, "Name");
             }},
            {"GetValueInt",
             [&] {
                 s->GetValueInt(key, "Anzahl");
             }},
            {"GetValueFloat",
             [&] {
                 s->GetValueFloat(key, "Preis");
             }},
            {"GetValueDate",
             [&] {
                 s->GetValueDate(key, "Datum");
             }},
            {"GetValueBool",
             [&] {
                 s->GetValueBool(key, "Aktiv");
             }},
            {"GetValueType",
             [&] {
                 s->GetValueType(key, "Aktiv");
             }},
            {"SetValueStr",
             [&] {
                 s->SetValueStr(key, "Name", "x");
             }},
            {"SetValueInt",
             [&] {
                 s->SetValueInt(key, "Anzahl", 1);
             }},
            {"SetValueFloat",
             [&] {
                 s->SetValueFloat(key, "Preis", 1);
             }},
            {"SetValueDate",
             [&] {
                 s->SetValueDate(key, "Datum", 1);
             }},
            {"SetValueBool",
             [&] {
                 s->SetValueBool(key, "Aktiv", true);
             }},
        };
        try {
            // The error text names the operation and the key, for example "KOBUModelSource
            // GetValueInt asked for missing nix". A failure on a form can thus be traced to the
            // access that caused it.
            calls.value(operation)();
            QFAIL("expected an error");
        } catch (const EKOBUError &e) {
            QCOMPARE(e.Message(), "KOBUModelSource " + operation + " asked for missing nix");
        }
        QCOMPARE(s->Model(key), nullptr); // Model itself never raises
    }

    void aKeyWithoutModelGivesDefaults()
    {
        Fixture f;
        TKOBUModelSource *s = f.frame.ModelSource();
        const QString k = QStringLiteral("leer");
        QCOMPARE(s->GetValueStr(k, "Name"), QStringLiteral("undefined"));
        QCOMPARE(s->GetValueInt(k, "Anzahl"), -999);
        QCOMPARE(s->GetValueFloat(k, "Preis"), -9.99);
        QCOMPARE(s->GetValueDate(k, "Datum"), 0.0);
        QCOMPARE(s->GetValueBool(k, "Aktiv"), false);
        s->SetValueStr(k, "Name", "x"); // writes nothing, raises nothing
    }

    void propertiesByNameWithoutRegardToCase()
    {
        Fixture f;
        TKOBUModelSource *s = f.frame.ModelSource();
        // The names are spelled in a different case from the declaration and must still reach the
        // property. A bool is reported as an enumeration and can be read as an integer, true being
        // 1. A name that matches no property raises an error even though the model exists.
        s->SetValueStr(QString(), QStringLiteral("addpricese"), QStringLiteral("ja"));
        QCOMPARE(f.model.AddPricesE, QStringLiteral("ja"));
        QCOMPARE(s->GetValueType(QString(), QStringLiteral("AKTIV")),
                 TKOBUPropertyKind::pkEnumeration);
        QCOMPARE(s->GetValueInt(QString(), QStringLiteral("Aktiv")), 1);
        QVERIFY_THROWS_EXCEPTION(EKOBUError,
                                 s->GetValueStr(QString(), QStringLiteral("Gibtsnicht")));
    }

    void enumerationsTakeOnlyTheirNamedValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error"); // empty: written
        // Both accepted rows lead to Blau, by ordinal 2 or by name. The rejected ones lie just
        // outside the range 0..2 on either side or match no name.
        QTest::newRow("named ordinal") << QVariant(2) << QString();
        QTest::newRow("named key") << QVariant(QStringLiteral("Blau")) << QString();
        QTest::newRow("ordinal past the end")
            << QVariant(3) << QStringLiteral("Der Wert \"3\" passt nicht zur Eigenschaft Farbe");
        QTest::newRow("nothing selected")
            << QVariant(-1) << QStringLiteral("Der Wert \"-1\" passt nicht zur Eigenschaft Farbe");
        QTest::newRow("number text outside")
            << QVariant(QStringLiteral("7"))
            << QStringLiteral("Der Wert \"7\" passt nicht zur Eigenschaft Farbe");
        QTest::newRow("unknown key")
            << QVariant(QStringLiteral("Lila"))
            << QStringLiteral("Der Wert \"Lila\" passt nicht zur Eigenschaft Farbe");
    }

    void enumerationsTakeOnlyTheirNamedValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        Fixture f;
        TKOBUModelSource *s = f.frame.ModelSource();
        QString raised;
        try {
            // Integers and texts enter through different setters, and both must apply the same
            // check. The text "7" is therefore refused like a number out of range, not accepted
            // because it can be parsed.
            if (value.typeId() == QMetaType::Int)
                s->SetValueInt(QString(), QStringLiteral("Farbe"), value.toInt());
            else
                s->SetValueStr(QString(), QStringLiteral("Farbe"), value.toString());
        } catch (const EKOBUError &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        // The model starts with Gruen, so an unchanged value proves that a refused write left
        // nothing behind.
        QCOMPARE(f.model.Farbe, error.isEmpty() ? TEditModel::Blau : TEditModel::Gruen);
    }

    void roundTripEveryControl()
    {
        Fixture f;
        auto *edit = f.bind<TKOBUEdit>("Name");
        auto *integer = f.bind<TKOBUIntegerEdit>("Anzahl");
        auto *money = f.bind<TKOBUFloatEdit>("Preis");
        auto *date = f.bind<TKOBUDateEdit>("Datum");
        auto *check = f.bind<TKOBUCheckBox>("Aktiv");
        auto *drop = f.bind<TKOBUDropDown>("Farbe");
        // PropNameList names the property that holds the choices, while PropertyName is the one
        // that is edited. It must be set before Model2Frame, which fills the list and then selects
        // the row.
        drop->PropNameList = QStringLiteral("Auswahl");
        auto *dropEdit = f.bind<TKOBUDropDownEdit>("Name");
        dropEdit->PropNameList = QStringLiteral("Auswahl");
        auto *label = f.bind<TKOBUPropertyLabel>("Name");
        f.frame.Model2Frame();

        QCOMPARE(edit->text(), QStringLiteral("Meier"));
        QCOMPARE(integer->Value(), 3);
        // The money edit formats 12.5 with a decimal comma and two places, and below it reads
        // "1.234,75" with the dot as thousands separator, giving 1234.75.
        QCOMPARE(money->text(), QStringLiteral("12,50"));
        QCOMPARE(date->date(), QDate(2024, 5, 14));
        QVERIFY(check->isChecked());
        QCOMPARE(drop->currentIndex(), 1);
        QCOMPARE(drop->Text(), QStringLiteral("Gruen"));
        QCOMPARE(dropEdit->currentText(), QStringLiteral("Meier"));
        QCOMPARE(label->text(), QStringLiteral("Meier"));

        // The new values are set in the controls alone; the model changes when Frame2Model runs.
        // The edit and the drop-down edit are both bound to Name, so this text meets a second
        // writer.
        edit->setText(QStringLiteral("Müller"));
        integer->SetValue(7);
        money->setText(QStringLiteral("1.234,75"));
        date->setDate(QDate(2025, 1, 2));
        check->setChecked(false);
        drop->SetText(QStringLiteral("Blau"));
        f.frame.Frame2Model();
        QCOMPARE(f.model.Anzahl, 7);
        QCOMPARE(f.model.Preis, 1234.75);
        QCOMPARE(DateTimeToQDate(f.model.Datum), QDate(2025, 1, 2));
        QCOMPARE(f.model.Aktiv, false);
        QCOMPARE(f.model.Farbe, TEditModel::Blau);
        // The drop-down edit came last and wrote its own text over the edit's.
        QCOMPARE(f.model.Name, QStringLiteral("Meier"));

        // No date shows as such and writes 0.
        date->SetDate(0);
        QCOMPARE(date->text(), QStringLiteral("kein Datum"));
        f.frame.Frame2Model();
        QCOMPARE(f.model.Datum, 0.0);
    }

    void dropDownSelection_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("rows");
        // Three choices have the rows 0 to 2. The value 3 lies past the end and falls back to row
        // 0, whereas -1 is kept as no selection.
        QTest::newRow("int past the end selects the first") << "Anzahl"
                                                            << "a;b;c" << QVariant(3) << 0 << 3;
        QTest::newRow("int -1 selects nothing") << "Anzahl"
                                                << "a;b;c" << QVariant(-1) << -1 << 3;
        QTest::newRow("int in range") << "Anzahl"
                                      << "a;b;c" << QVariant(2) << 2 << 3;
        // Quotes protect the separator: this list has the three choices a, b and "c;d", not four.
        QTest::newRow("string among the choices") << "Name"
                                                  << "a;b;\"c;d\"" << QVariant("c;d") << 2 << 3;
        QTest::newRow("string not among the choices") << "Name"
                                                      << "a;b" << QVariant("x") << -1 << 2;
        // With an empty list the popup still keeps a height of one row.
        QTest::newRow("no choices") << "Name"
                                    << "" << QVariant("x") << -1 << 1;
        const QStringList many = [] {
            QStringList l;
            for (int i = 0; i < 25; ++i)
                l << QString::number(i);
            return l;
        }();
        // The popup shows at most 20 rows, but this limits only its height; the choices behind it
        // are still there.
        QTest::newRow("25 choices show 20 rows")
            << "Anzahl" << many.join(';') << QVariant(4) << 4 << 20;
    }

    void dropDownSelection()
    {
        QFETCH(QString, property);
        QFETCH(QString, choices);
        QFETCH(QVariant, value);
        QFETCH(int, index);
        QFETCH(int, rows);
        Fixture f;
        f.model.Auswahl = choices;
        // The value goes straight into the model, so this row does not depend on the setter of the
        // model source.
        f.model.setProperty(property.toLatin1(), value);
        auto *drop = f.bind<TKOBUDropDown>(property);
        drop->PropNameList = QStringLiteral("Auswahl");
        f.frame.Model2Frame();
        QCOMPARE(drop->currentIndex(), index);
        QCOMPARE(drop->maxVisibleItems(), rows);
        f.frame.Frame2Model();
        // A text that is not among the choices is lost on the way back: "x" selects nothing and is
        // then overwritten with an empty text.
        if (property == QLatin1String("Name") && index < 0)
            QCOMPARE(f.model.Name, QString()); // nothing selected writes an empty text
    }

    // The limits are 0 and 10. The signal is expected only when the value had to be moved to a
    // limit; a value inside passes silently.
    void floatEditLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("result");
        QTest::addColumn<int>("emitted");
        QTest::newRow("above the maximum") << "12" << 10.0 << 1;
        QTest::newRow("below the minimum") << "-1" << 0.0 << 1;
        QTest::newRow("inside") << "5" << 5.0 << 0;
    }

    void floatEditLimits()
    {
        QFETCH(QString, typed);
        QFETCH(double, result);
        QFETCH(int, emitted);
        TKOBUFloatEdit edit;
        edit.MinMaxValuesEnabled = true;
        edit.MinValue = 0;
        edit.MaxValue = 10;
        QSignalSpy spy(&edit, &TKOBUFloatEdit::OnMinMaxChanged);
        // Setting the text alone leaves the limits unapplied; they take effect when the control is
        // left.
        edit.setText(typed);
        leave(&edit);
        QCOMPARE(edit.Value(), result);
        QCOMPARE(spy.count(), emitted);
    }

    // The money edit reads with the program's one money reader; a text that is no
    // amount keeps the last value.
    void floatEditReadsMoney()
    {
        TKOBUFloatEdit edit;
        edit.SetValue(5);
        // The order of the pairs matters. "1.234" has three digits after the dot and reads as
        // thousands, "12.50" has two and reads as decimals. "abc" must keep the 12.5 of the pair
        // before it.
        for (const auto &[typed, value] : {std::pair{"1.234", 1234.0}, std::pair{"12.50", 12.5},
                                           std::pair{"12,50 €", 12.5}, std::pair{"abc", 12.5}}) {
            edit.setText(QString::fromUtf8(typed));
            leave(&edit);
            QCOMPARE(edit.Value(), value);
        }
        QCOMPARE(edit.text(), QStringLiteral("12,50"));
    }

    void floatEditMaximumFollowsTheModel()
    {
        Fixture f;
        auto *money = f.bind<TKOBUFloatEdit>("Preis");
        f.frame.Model2Frame();
        // Loading replaces the maximum with the value from the model. A caller that wants a
        // different limit has to set it after Model2Frame.
        QCOMPARE(money->MaxValue, 12.5);
    }

    void controlsCallTheFramesUpdateMethod()
    {
        Fixture f;
        QList<QObject *> senders;
        f.frame.SetUpdateMethod([&](QObject *s) { senders << s; });
        // The edit reports when it is left and the check box when it is clicked. The date edit is
        // left without a change and must not call the update method, so exactly two senders are
        // expected, in the order of the actions.
        auto *edit = f.bind<TKOBUEdit>("Name");
        auto *check = f.bind<TKOBUCheckBox>("Aktiv");
        auto *date = f.bind<TKOBUDateEdit>("Datum");
        f.frame.Model2Frame();
        leave(edit);
        check->click();
        leave(date);
        QCOMPARE(senders, (QList<QObject *>{edit, check}));
    }

    // Only a focus change the user made runs the exit handling (clamp, frame update); the
    // window losing the activation or a popup opening does not, and the focus look stays
    // balanced through both.
    void exitOnlyOnARealFocusChange_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("exits");
        // Five controls with four reasons give 20 rows. Tab and mouse mean that the user moved on;
        // the other two are focus losses from which the control gets the focus back.
        for (const char *control : {"edit", "integer", "float", "dropdown", "dropdownedit"}) {
            QTest::addRow("%s, Tab", control) << control << int(Qt::TabFocusReason) << true;
            QTest::addRow("%s, mouse", control) << control << int(Qt::MouseFocusReason) << true;
            QTest::addRow("%s, other window", control)
                << control << int(Qt::ActiveWindowFocusReason) << false;
            QTest::addRow("%s, popup", control) << control << int(Qt::PopupFocusReason) << false;
        }
    }

    void exitOnlyOnARealFocusChange()
    {
        QFETCH(QString, control);
        QFETCH(int, reason);
        QFETCH(bool, exits);
        Fixture f;
        QList<QObject *> updates;
        f.frame.SetUpdateMethod([&](QObject *s) { updates << s; });
        // The two pointers differ only for the drop-down edit: its inner line edit gets the focus
        // events, but the combo box is the control that changes its look and is reported to the
        // frame.
        QWidget *bound = nullptr;
        QWidget *focusTarget = nullptr;
        TKOBUFloatEdit *money = nullptr;
        if (control == QLatin1String("edit")) {
            bound = focusTarget = f.bind<TKOBUEdit>("Name");
        } else if (control == QLatin1String("integer")) {
            bound = focusTarget = f.bind<TKOBUIntegerEdit>("Anzahl");
        } else if (control == QLatin1String("float")) {
            bound = focusTarget = money = f.bind<TKOBUFloatEdit>("Preis");
        } else if (control == QLatin1String("dropdown")) {
            auto *combo = f.bind<TKOBUDropDown>("Farbe");
            combo->PropNameList = QStringLiteral("Auswahl");
            bound = focusTarget = combo;
        } else {
            auto *combo = f.bind<TKOBUDropDownEdit>("Name");
            combo->PropNameList = QStringLiteral("Auswahl");
            bound = combo;
            focusTarget = combo->lineEdit();
        }
        f.frame.Model2Frame();
        if (money) {
            // This comes after Model2Frame because loading sets the maximum from the model, 12.5
            // here, which would let the 12 pass. With the limit at 10, the value tells whether the
            // exit handling ran.
            money->MinMaxValuesEnabled = true;
            money->MaxValue = 10;
            money->setText(QStringLiteral("12"));
        }
        // The font stands for the focus look. It is taken before and after the focus comes in, so
        // the checks work whatever the look is.
        const QFont before = bound->font();
        const auto send = [&](QEvent::Type aType, Qt::FocusReason aReason) {
            QFocusEvent e(aType, aReason);
            QApplication::sendEvent(focusTarget, &e);
        };
        send(QEvent::FocusIn, Qt::TabFocusReason);
        const QFont inside = bound->font();
        send(QEvent::FocusOut, Qt::FocusReason(reason));
        // A real exit updates the frame once, restores the font and clamps 12 to 10.
        if (exits) {
            QCOMPARE(updates, QList<QObject *>{bound});
            QCOMPARE(bound->font(), before);
            if (money)
                QCOMPARE(money->Value(), 10.0);
            return;
        }
        // The focus is only away for a while, so the typed "12" must stay as it is, the frame is
        // not told and the focus look remains.
        QVERIFY(updates.isEmpty());
        QCOMPARE(bound->font(), inside);
        if (money)
            QCOMPARE(money->text(), QStringLiteral("12"));
        // Back in the control, then really out: the look goes as it came, and the exit
        // handling runs once.
        send(QEvent::FocusIn, Qt::FocusReason(reason));
        // Coming back must not apply the focus look a second time; otherwise one later exit could
        // not take it off again.
        QCOMPARE(bound->font(), inside);
        send(QEvent::FocusOut, Qt::TabFocusReason);
        QCOMPARE(updates, QList<QObject *>{bound});
        QCOMPARE(bound->font(), before);
        if (money)
            QCOMPARE(money->Value(), 10.0);
    }

    void textEditSummary()
    {
        TKOBUTextEdit t;
        t.TextPrompt = QStringLiteral("Bemerkung");
        // An empty text and one made of blanks both show the grey prompt. The tags do not count
        // towards the length limit: the 60 visible characters are cut to 50 and " ..." is added.
        // Entities are decoded and the line end is dropped.
        t.SetMyText(QString());
        QCOMPARE(t.Caption(), QStringLiteral("<FONT color=\"#C0C0C0\">Bemerkung</FONT>"));
        t.SetMyText(QStringLiteral("  "));
        QCOMPARE(t.Caption(), QStringLiteral("<FONT color=\"#C0C0C0\">Bemerkung</FONT>"));
        const QString sixty = QString(60, u'x');
        t.SetMyText(QStringLiteral("<p><b>") + sixty + QStringLiteral("</b></p>"));
        QCOMPARE(t.Caption(), QString(50, u'x') + QStringLiteral(" ..."));
        t.SetMyText(QStringLiteral("<p>Hof &amp; Gut</p>\r\n"));
        QCOMPARE(t.Caption(), QStringLiteral("Hof & Gut"));
    }

    void htmlToPlainTextEnds_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        QTest::newRow("tags") << "<p>a<br>b</p>"
                              << "ab";
        // A < without a closing > is ordinary text, and so is a > that comes before the first <,
        // as in the next row. Only a complete pair in the right order is removed as a tag.
        QTest::newRow("lone <") << "a < b"
                                << "a < b";
        QTest::newRow("> before <") << "a>b<c"
                                    << "a>b<c";
        // A no-break space stays a no-break space (U+00A0), and a line break is removed without
        // putting a blank in its place, so y and z end up next to each other.
        QTest::newRow("entities and CR LF") << "x&nbsp;y\r\nz" << QStringLiteral("x\u00A0yz");
    }

    void htmlToPlainTextEnds()
    {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        QCOMPARE(TKOBUTextEdit::HTMLToPlainText(html), plain);
    }

    void textBausteinFromThePropertyName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        // The key under which text blocks are offered is taken from the property name with its
        // "Text" ending removed. Here both "Text" parts go and "Add" remains; a name without that
        // ending, such as "Sex", gives no key.
        QTest::newRow("AddTextText") << ""
                                     << "AddTextText"
                                     << "Add";
        QTest::newRow("VeranstalterText") << ""
                                          << "VeranstalterText"
                                          << "Veranstalter";
        QTest::newRow("Sex") << ""
                             << "Sex"
                             << "";
        QTest::newRow("stored wins") << "Gelaende"
                                     << "VeranstalterText"
                                     << "Gelaende";
    }

    void textBausteinFromThePropertyName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, property);
        QFETCH(QString, key);
        TKOBUTextEdit t;
        // The stored key is set before the property name and must still win, so the property name
        // is only a fallback for an empty one.
        t.SetTextBaustein(stored);
        t.PropertyName = property;
        QCOMPARE(t.TextBaustein(), key);
    }

    void editorDialogResults()
    {
        Fixture f;
        auto *t = f.bind<TKOBUTextEdit>("VeranstalterText");
        f.model.VeranstalterText = QStringLiteral("<p>alt</p>");
        f.frame.Model2Frame();
        QCOMPARE(t->MyText(), QStringLiteral("<p>alt</p>"));

        // Blanks at both ends come back as no-break spaces.
        onNextDialog(
            [](TKobuRemarkEditDlg *d) { d->Editor->setPlainText(QStringLiteral(" neu ")); });
        // The click returns only after the dialog has closed, so the result can be checked on the
        // next line.
        t->click();
        QCOMPARE(t->MyText(), QStringLiteral("<p>&nbsp;neu&nbsp;</p>"));
        QCOMPARE(f.model.VeranstalterText,
                 QStringLiteral("<p>alt</p>")); // written on Frame2Model only
        f.frame.Frame2Model();
        QCOMPARE(f.model.VeranstalterText, QStringLiteral("<p>&nbsp;neu&nbsp;</p>"));

        // Only tags: stored as empty.
        onNextDialog([](TKobuRemarkEditDlg *d) { d->Editor->clear(); });
        // The emptied editor still yields markup around nothing. Storing an empty text instead
        // lets the control show its prompt again.
        t->click();
        QCOMPARE(t->MyText(), QString());

        // Cancel keeps the text.
        t->SetMyText(QStringLiteral("<p>bleibt</p>"));
        onNextDialog([](TKobuRemarkEditDlg *d) { d->Editor->setPlainText(QStringLiteral("weg")); },
                     false);
        t->click();
        QCOMPARE(t->MyText(), QStringLiteral("<p>bleibt</p>"));
    }

    void textBlockMenu()
    {
        TKOBUModuleBase module;
        TBlockModel model;
        module.Models().AddOrSetValue(QString(), &model);
        TKOBUFMXFrame frame;
        frame.SetModule(&module);
        auto *t = new TKOBUTextEdit(frame.PanelData);
        t->PropertyName = QStringLiteral("VeranstalterText");
        frame.AddBoundControl(t);
        frame.Model2Frame();

        QStringList entries;
        onNextDialog([&](TKobuRemarkEditDlg *d) {
            QVERIFY(d->ButtonTextbausteine->isVisibleTo(d));
            for (QAction *a : d->PopupMenuTextbausteine->actions()) {
                entries << (a->menu() ? a->menu()->objectName() : a->objectName()) + '=' +
                               a->text();
                if (a->menu())
                    for (QAction *c : a->menu()->actions())
                        entries << c->objectName() + '=' + c->text() + '@' + c->data().toString();
            }
            // A group's block is appended to the list and inserted through its tag.
            QCOMPARE(d->TextBausteine.size(), 5);
            d->Editor->clear();
            d->TextBausteinClick(d->PopupMenuTextbausteine->actions()[1]->menu()->actions()[1]);
        });
        t->click();
        QCOMPARE(model.asked, QStringLiteral("Veranstalter"));
        QCOMPARE(entries, (QStringList{"mi0=Gruss", "mig1=Gruppe", "mig1j0=A@3", "mig1j1=C@4"}));
        QCOMPARE(t->MyText(), QStringLiteral("<p>c</p>"));

        // A model without blocks hides the button.
        Fixture f;
        auto *plain = f.bind<TKOBUTextEdit>("VeranstalterText");
        f.frame.Model2Frame();
        bool hidden = false;
        onNextDialog(
            [&](TKobuRemarkEditDlg *d) { hidden = !d->ButtonTextbausteine->isVisibleTo(d); });
        plain->click();
        QVERIFY(hidden);
    }

    void keysOnTheTextEdit()
    {
        TKOBUTextEdit t;
        bool opened = false;
        // Would note and close a dialog if Tab opened one. Without it, a wrongly opened modal
        // dialog would block the test for good.
        QTimer::singleShot(0, qApp, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        QTest::keyClick(&t, Qt::Key_Tab);
        // Lets the first timer run out now. If it stayed pending, it could act on the dialog that
        // the second key is meant to open.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QTimer::singleShot(0, qApp, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        // A character key opens the editor, and the call returns only once the second timer has
        // rejected the dialog.
        QTest::keyClick(&t, Qt::Key_A);
        QVERIFY(opened);
    }

    void compactHtml()
    {
        TKOBUTextEditor editor;
        QTextCursor c(editor.document());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("Start "));
        c.insertText(QStringLiteral("fett"), bold);
        // The empty format is passed explicitly because the cursor would otherwise go on in bold.
        c.insertText(QStringLiteral(" & mehr"), QTextCharFormat());
        // U+2028 is a line break inside a paragraph, so it becomes <br> and does not start a new
        // <p>.
        c.insertText(QString(QChar(0x2028)) + QStringLiteral("Zeile"));
        // createList turns the current block into the first item, so a new block is needed to keep
        // the paragraph above out of the list. The next insertBlock, made inside the list, adds a
        // second item.
        c.insertBlock();
        c.createList(QTextListFormat::ListDisc);
        c.insertText(QStringLiteral("eins"));
        c.insertBlock();
        c.insertText(QStringLiteral("zwei"));
        QCOMPARE(
            editor.ContentAsHTML(),
            QStringLiteral(
                "<p>Start <b>fett</b> &amp; mehr<br>Zeile</p><ul><li>eins</li><li>zwei</li></ul>"));
        // What the editor stores reads back to the same form.
        TKOBUTextEdit t;
        // Normalizing text that is already in the stored form must change nothing, or a text would
        // differ from its saved version after merely being opened.
        QCOMPARE(t.NormalizeHTML(editor.ContentAsHTML()), editor.ContentAsHTML());
    }

    // Stored texts are shown through the safe document: an image from a file stays out.
    void editorLoadsNothingFromOutside()
    {
        TKOBUTextEditor editor;
        QVERIFY(qobject_cast<TKOBUSafeTextDocument *>(editor.document()));
        editor.setHtml(QStringLiteral("<p>a<img src=\"/etc/hostname\"></p>"));
        const QImage image =
            editor.document()
                ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("/etc/hostname")))
                .value<QImage>();
        // The document answers the request with an image of one pixel instead of reading the path,
        // so the result is the same whether or not the file exists.
        QCOMPARE(image.size(), QSize(1, 1));
    }

    void pasteTakesPlainTextOrOurFormat()
    {
        TKOBUTextEditor editor;
        auto *foreign = new QMimeData;
        // The clipboard offers the same content as HTML and as plain text. The editor must take
        // the plain one, so the colour does not reach the stored text.
        foreign->setHtml(QStringLiteral("<span style=\"color:red\">rot</span>"));
        foreign->setText(QStringLiteral("rot"));
        QApplication::clipboard()->setMimeData(foreign);
        editor.paste();
        QCOMPARE(editor.ContentAsHTML(), QStringLiteral("<p>rot</p>"));

        auto *ours = new QMimeData;
        // Formatting survives only under the editor's own format name, which marks content that
        // already uses the small set of tags it can store.
        ours->setData(TKOBUTextEditor::RichFormat(), QByteArray("<p><b>fett</b></p>"));
        // The clipboard takes ownership of the data object, so the test must not delete it.
        QApplication::clipboard()->setMimeData(ours);
        editor.clear();
        editor.paste();
        QCOMPARE(editor.ContentAsHTML(), QStringLiteral("<p><b>fett</b></p>"));
    }
};

// Widgets, the clipboard and modal dialogs need a QApplication, which this macro creates before
// the tests run.
QTEST_MAIN(TestCompEdit)
#include "tst_compedit.moc"
