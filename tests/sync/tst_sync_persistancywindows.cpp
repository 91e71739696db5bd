/*
 * Runs the persistency handler against real files in a temporary folder. init() makes a new folder
 * for each run and names it in KOBU_APPDATA, so a handler has to be built after it; that handler
 * then works in the KOBU folder below, with one subfolder per user. The tests save and load models
 * through the handler and check the bytes on disk, the model's status and the log that the save
 * hooks leave in TPerson. Because saving and loading both depend on the status, a test sets it
 * before SaveModel() and takes an untouched model for LoadModel().
 */
#include "KOBUPersistancyWindows.h"

#include "KOBUError.h"
#include "KOBUModelLogin.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Smallest model that can be saved: one JSON property, a key chosen by the test, and a log of the
// save hooks. The key and the log are not listed as JSON properties.
class TPerson : public TKOBUModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    KOBU_JSON_PROPERTIES(TPerson, TKOBUModelBase, {"Name", "Name"})
    KOBU_MODEL_TYP("VPERSON")

public:
    // The default key is why the tests look for p1.json: the handler names the file after the key.
    explicit TPerson(QString aKey = QStringLiteral("p1"))
        : key(std::move(aKey))
    {}
    QString GetKey() const override { return key; }
    // Logs the name as it stands when the hook runs, so a test can check the order of the hooks as
    // well as the value they saw.
    void BeforeLocalSave() override { hooks << QStringLiteral("before:") + Name; }
    void AfterLocalSave() override { hooks << QStringLiteral("after"); }

    QString key;
    QString Name;
    QStringList hooks;
};

// A file that can't be opened gives "<missing>" instead of empty bytes, so a failed comparison
// tells a missing file from an empty one.
QByteArray readAll(const QString &aFileName)
{
    QFile f(aFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces whatever the file held. A failed check returns from this helper, not from the calling
// test, which is marked as failed but may run on. The file is closed on return, so the handler can
// read the bytes straight away.
void writeAll(const QString &aFileName, const QByteArray &aBytes)
{
    QFile f(aFileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(aBytes), aBytes.size());
}

} // namespace

class TestPersistancyWindows : public QObject
{
    Q_OBJECT

private:
    // Assigning a new folder in init() destroys the previous one, and QTemporaryDir then deletes
    // it with its contents. No test sees files of an earlier one.
    std::unique_ptr<QTemporaryDir> fDir;
    // Ends in a slash because file and user names are appended directly and AppDataPath() is
    // compared with it as text.
    QString kobu() const { return fDir->path() + QStringLiteral("/KOBU/"); }

private slots:
    // QtTest calls this before each test function and again before each data row, so rows of one
    // test don't share files either.
    void init()
    {
        fDir = std::make_unique<QTemporaryDir>();
        QVERIFY(fDir->isValid());
        qputenv("KOBU_APPDATA", fDir->path().toUtf8());
    }

    void userFolder_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("folder");
        QTest::newRow("slash and colon") << "ab/cd:ef"
                                         << "ab_cd_ef";
        // Each character is replaced by one underscore, so sixteen characters give sixteen
        // underscores and the length stays the same.
        QTest::newRow("all sixteen") << "\"'*+,/:;<=>?[\\]|"
                                     << "________________";
        QTest::newRow("umlauts stay") << "Jörg Ölmann"
                                      << "Jörg Ölmann";
        // Left as it is, this name would lead from the KOBU folder up to its parent.
        QTest::newRow("dot dot") << ".."
                                 << "__";
        // Windows drops dots and blanks at the end of a name, so "anna. " would otherwise end up
        // in the folder of "anna".
        QTest::newRow("trailing dot and blank") << "anna. "
                                                << "anna__";
        // CON is a reserved device name on Windows, also in lower case. All its characters are
        // allowed, so a prefix is added instead of a replacement.
        QTest::newRow("device name") << "con"
                                     << "_con";
        QTest::newRow("control character") << "a\tb"
                                           << "a_b";
        // Without a user there is no subfolder: BasePath() is then the KOBU folder itself.
        QTest::newRow("empty user") << ""
                                    << "";
    }

    void userFolder()
    {
        QFETCH(QString, user);
        QFETCH(QString, folder);
        TKOBUModelPersistancyHandlerwindows handler(user);
        QCOMPARE(handler.AppDataPath(), kobu());
        const QString expected = folder.isEmpty() ? kobu() : kobu() + folder + QLatin1Char('/');
        QCOMPARE(handler.BasePath(), expected);
        // The folder has to be there before anything is saved; fileWithoutJSONObjectDoesNotLoad()
        // relies on this when it writes its file without creating a folder.
        QVERIFY(QDir(expected).exists());

        TPerson person;
        // A model whose status was left untouched is not written, see
        // modelNeverLoadedIsNotWritten().
        person.SetStatus(TKOBUModelStatus::vmsNew);
        QVERIFY(handler.SaveModel(&person, {}));
        QVERIFY(QFile::exists(expected + QStringLiteral("p1.json")));
    }

    // User names with forbidden characters are rewritten, but keys with a path in them are
    // refused. "../p1" for user anna would otherwise resolve to KOBU/p1.json, outside the user's
    // folder.
    void unusableNamesAreRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("key");
        // 300 characters are more than the 255 that common file systems allow for one name.
        QTest::newRow("user too long") << QString(300, QLatin1Char('x')) << "p1";
        QTest::newRow("key climbs out") << "anna"
                                        << "../p1";
        QTest::newRow("key with folder") << "anna"
                                         << "sub/p1";
        // A backslash is an ordinary character in a Unix file name but separates folders on
        // Windows, so it is refused on both.
        QTest::newRow("key with backslash") << "anna"
                                            << "..\\p1";
        QTest::newRow("empty key") << "anna"
                                   << "";
    }

    void unusableNamesAreRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, key);
        // Building the handler must not throw, even for the name that is too long; the error comes
        // with the first access to a model.
        TKOBUModelPersistancyHandlerwindows handler(user);
        TPerson person(key);
        person.SetStatus(TKOBUModelStatus::vmsNew);
        QVERIFY_THROWS_EXCEPTION(EKOBUError, handler.SaveModel(&person, {}));
        // A second model with untouched status, because loading into person, already set to
        // vmsNew, could end before the key is looked at.
        TPerson fresh(key);
        QVERIFY_THROWS_EXCEPTION(EKOBUError, handler.LoadModel(&fresh, key, {}, -1, {}));
        TDateTime changed = 0;
        QVERIFY_THROWS_EXCEPTION(EKOBUError, handler.ModelExists(key, {}, changed));
        // The refusal has to come before the save starts, so not even the first hook has run.
        QVERIFY(person.hooks.isEmpty());
        // Nothing was written anywhere below the temporary folder but the KOBU folder.
        QCOMPARE(QDir(fDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("KOBU")});
    }

    void savedFileIsAsciiWithCrLfAndReadsBack()
    {
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        TPerson person;
        person.Name = QStringLiteral("Jörg Ölmann – ß");
        person.SetStatus(TKOBUModelStatus::vmsLoaded);
        QVERIFY(handler.SaveModel(&person, {}));
        QCOMPARE(person.hooks,
                 (QStringList{QStringLiteral("before:Jörg Ölmann – ß"), QStringLiteral("after")}));
        QCOMPARE(person.Status(), TKOBUModelStatus::vmsLoaded);

        const QByteArray bytes = readAll(handler.BasePath() + QStringLiteral("p1.json"));
        for (const char c : bytes)
            QVERIFY2(uchar(c) < 128, bytes.constData());
        QVERIFY(bytes.endsWith("\r\n"));
        // One line feed in total, the one in the closing CR LF: the JSON stands on a single line.
        QCOMPARE(bytes.count('\n'), 1);
        QVERIFY(bytes.contains("J\\u00f6rg \\u00d6lmann \\u2013 \\u00df"));

        TPerson fresh;
        QVERIFY(handler.LoadModel(&fresh, QStringLiteral("p1"), QStringLiteral("VPERSON"), -1, {}));
        QCOMPARE(fresh.Name, person.Name);
        QCOMPARE(fresh.Status(), TKOBUModelStatus::vmsLoaded);

        // Saving again replaces the file.
        person.Name = QStringLiteral("Anna");
        QVERIFY(handler.SaveModel(&person, {}));
        // Needs another new model, since fresh now counts as loaded and LoadModel() would leave it
        // alone.
        TPerson again;
        QVERIFY(handler.LoadModel(&again, QStringLiteral("p1"), {}, -1, {}));
        QCOMPARE(again.Name, QStringLiteral("Anna"));
    }

    void modelNeverLoadedIsNotWritten()
    {
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        TPerson person;
        person.Name = QStringLiteral("leer");
        QVERIFY(!handler.SaveModel(&person, {}));
        // SaveSettings() gives no result to check, so the test looks for the file in both places,
        // the user's folder and the KOBU folder.
        handler.SaveSettings(&person);
        QVERIFY(person.hooks.isEmpty());
        QVERIFY(!QFile::exists(handler.BasePath() + QStringLiteral("p1.json")));
        QVERIFY(!QFile::exists(handler.AppDataPath() + QStringLiteral("p1.json")));
    }

    // A write that fails is told in German, leaves the old file as it was, and still
    // closes the save hooks.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("readOnlyFolder"); // else a folder stands where the file goes
        QTest::newRow("read-only folder") << true;
        QTest::newRow("folder in the file's place") << false;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, readOnlyFolder);
        // The superuser is not bound by folder permissions, so the write would succeed. The other
        // row still runs.
        if (readOnlyFolder && ::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        const QString file = handler.BasePath() + QStringLiteral("p1.json");
        QVERIFY(QDir().mkpath(handler.BasePath()));
        QFile::Permissions permissions;
        if (readOnlyFolder) {
            // The order matters: the old file must be written and the permissions noted before the
            // folder loses its write permission.
            writeAll(file, "alt");
            permissions = QFile::permissions(handler.BasePath());
            // The folder can still be entered and read, but no entry can be created or renamed in
            // it. The old file itself stays writable, so this row expects a save that needs a new
            // entry in the folder and doesn't overwrite p1.json in place.
            QVERIFY(QFile::setPermissions(handler.BasePath(), QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(QDir().mkpath(file));
        }
        // Runs on every way out, also when a check fails and returns early. Without write
        // permission the temporary folder could not be emptied and removed.
        const auto restore = qScopeGuard([&] {
            if (readOnlyFolder)
                QFile::setPermissions(handler.BasePath(), permissions);
        });
        TPerson person;
        person.Name = QStringLiteral("neu");
        person.SetStatus(TKOBUModelStatus::vmsLoaded);
        try {
            handler.SaveModel(&person, {});
            QFAIL("the write did not fail");
        } catch (const EKOBUError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("konnte nicht gespeichert werden")),
                     qPrintable(e.Message()));
        }
        // The closing hook runs although the write failed, so whatever the first hook prepared can
        // be undone.
        QCOMPARE(person.hooks,
                 (QStringList{QStringLiteral("before:neu"), QStringLiteral("after")}));
        if (readOnlyFolder)
            QCOMPARE(readAll(file), QByteArray("alt"));
        else
            QVERIFY(QFileInfo(file).isDir());
    }

    void loadingIntoALoadedModelChangesNothing()
    {
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        TPerson stored;
        stored.Name = QStringLiteral("aus der Datei");
        stored.SetStatus(TKOBUModelStatus::vmsNew);
        QVERIFY(handler.SaveModel(&stored, {}));

        TPerson loaded;
        loaded.Name = QStringLiteral("geändert");
        loaded.SetStatus(TKOBUModelStatus::vmsSaved);
        // The file exists and is readable; the status alone makes this return false, so unsaved
        // changes are not overwritten.
        QVERIFY(!handler.LoadModel(&loaded, QStringLiteral("p1"), {}, -1, {}));
        QCOMPARE(loaded.Name, QStringLiteral("geändert"));
        QCOMPARE(loaded.Status(), TKOBUModelStatus::vmsSaved);

        // A missing file is no error: the result is false and the status stays vmsUnknown, without
        // an exception.
        TPerson missing;
        QVERIFY(!handler.LoadModel(&missing, QStringLiteral("p2"), {}, -1, {}));
        QCOMPARE(missing.Status(), TKOBUModelStatus::vmsUnknown);
    }

    void fileWithoutJSONObjectDoesNotLoad_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut off") << QByteArray("{\"Name\":\"An");
        QTest::newRow("not JSON") << QByteArray("Hallo\r\n");
        QTest::newRow("empty") << QByteArray();
        // Valid JSON, but the outermost value is an array and not an object, so it is turned down
        // like the broken files.
        QTest::newRow("array") << QByteArray("[{\"Name\":\"Anna\"}]\r\n");
    }

    void fileWithoutJSONObjectDoesNotLoad()
    {
        QFETCH(QByteArray, content);
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        writeAll(handler.BasePath() + QStringLiteral("p1.json"), content);
        TPerson person;
        // A value set beforehand shows that a failed load doesn't clear or half fill the model.
        person.Name = QStringLiteral("vorher");
        QVERIFY(!handler.LoadModel(&person, QStringLiteral("p1"), {}, -1, {}));
        QCOMPARE(person.Name, QStringLiteral("vorher"));
        QCOMPARE(person.Status(), TKOBUModelStatus::vmsUnknown);
    }

    void readingHonoursByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("content");
        const QString json = QStringLiteral("{\"Name\":\"Jörg\"}\r\n");
        // Both start with their byte order mark, then take two bytes per character. For ö, U+00F6,
        // little endian appends F6 00 and big endian 00 F6.
        QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
        for (const QChar c : json) {
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        }
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + json.toUtf8();
        QTest::newRow("UTF-16 LE") << le;
        QTest::newRow("UTF-16 BE") << be;
        // The single byte F6 followed by "r" is not valid UTF-8, so this row loads correctly only
        // if a file without a mark is read in the Windows code page.
        QTest::newRow("no mark: Windows-1252") << QByteArray("{\"Name\":\"J\xF6rg\"}\r\n");
        QTest::newRow("escaped") << QByteArray("{\"Name\":\"J\\u00f6rg\"}\r\n");
    }

    void readingHonoursByteOrderMark()
    {
        QFETCH(QByteArray, content);
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        writeAll(handler.BasePath() + QStringLiteral("p1.json"), content);
        TPerson person;
        QVERIFY(handler.LoadModel(&person, QStringLiteral("p1"), {}, -1, {}));
        QCOMPARE(person.Name, QStringLiteral("Jörg"));
    }

    void settingsLiveInTheKobuFolder()
    {
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        TKOBUModelLogin login;
        login.User = QStringLiteral("anna");
        login.Scaling = 1.25;
        login.SetStatus(TKOBUModelStatus::vmsNew);
        // Settings go to the KOBU folder although the handler has a user, because they are read
        // before the user is known.
        handler.SaveSettings(&login);
        QVERIFY(QFile::exists(kobu() + QStringLiteral("settings.json")));
        QVERIFY(!QFile::exists(handler.BasePath() + QStringLiteral("settings.json")));
        QVERIFY(readAll(kobu() + QStringLiteral("settings.json")).endsWith("\r\n"));

        // At start the user is still empty: the shared file is read.
        TKOBUModelPersistancyHandlerwindows atStart{QString()};
        TKOBUModelLogin read;
        QVERIFY(atStart.LoadModel(&read, read.GetKey(), read.Typ(), -1, {}));
        QCOMPARE(read.User, QStringLiteral("anna"));
        QCOMPARE(read.Scaling, 1.25);
    }

    void modelExistsGivesTheFileTimeInTwoSecondSteps()
    {
        TKOBUModelPersistancyHandlerwindows handler(QStringLiteral("anna"));
        // An arbitrary value that must survive the call: for a missing file the time is left
        // untouched.
        TDateTime changed = 42;
        QVERIFY(!handler.ModelExists(QStringLiteral("p1"), {}, changed));
        QCOMPARE(changed, 42.0);

        TPerson person;
        person.SetStatus(TKOBUModelStatus::vmsNew);
        QVERIFY(handler.SaveModel(&person, {}));
        QFile file(handler.BasePath() + QStringLiteral("p1.json"));
        // setFileTime() needs an open file; ReadWrite keeps the content.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // 13.5 seconds tells rounding down from rounding to the nearest step: down gives 12, the
        // nearest even second would be 14.
        const QDateTime written(QDate(2024, 5, 17), QTime(10, 11, 13, 500));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();

        QVERIFY(handler.ModelExists(QStringLiteral("p1"), QStringLiteral("VPERSON"), changed));
        QCOMPARE(changed, QDateToDateTime(QDate(2024, 5, 17), QTime(10, 11, 12)));
    }
};

QTEST_GUILESS_MAIN(TestPersistancyWindows)
#include "tst_sync_persistancywindows.moc"
