/*
 * Tests TIniIo, which reads and writes one GBK settings file; each test builds a fresh file
 * through TempHome. Reads fall back to fixed defaults and parse values by type, while every write
 * goes to disk at once with CRLF line ends and keeps all other lines and bytes as they were.
 * Section and key names match without regard to case, sections can be read as key lists or
 * rewritten whole, and names or values that would not stay on one line are refused with an
 * IniError before anything is written. The other tests cover a write that fails half-way, two
 * processes writing at once, leftover temporary files, owner-only permissions and a size limit
 * above which the file is refused unread.
 */
#include "Errors.h"
#include "Gbk.h"
#include "IniIo.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestIniIo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingKeysReadDefaults();
    void valuesAsStored_data();
    void valuesAsStored();
    void writesGoToDiskInGbkAtOnce();
    void writeKeepsKeyOrderAndOtherLines();
    void writesIntoNewAndExistingSections();
    void severalKeysInOneWrite();
    void typedWrites();
    void sectionsAndKeysIgnoreCase();
    void readSectionInFileOrder();
    void rewriteSection();
    void rewriteSectionEmptyErases();
    void missingFileFails_data();
    void missingFileFails();
    void pathToMissingFileFailsAfterGoodOne();
    void readStringFrom();
    void bytesThatAreNotGbkSurviveAWrite();
    void failedWriteLeavesFileIntact();
    void createEmpty();
    void writeThatIsNotOneLineIsRefused_data();
    void writeThatIsNotOneLineIsRefused();
    void rewriteSectionRefusesKeysThatAreNotOneKey_data();
    void rewriteSectionRefusesKeysThatAreNotOneKey();
    void twoProcessesWritingAtOnceLoseNothing();
    void leftoversOfBrokenWritesAreRemoved();
    void newFileIsReadableByItsOwnerOnly();
    void aFileOverTheLimitIsRefusedUnread_data();
    void aFileOverTheLimitIsRefusedUnread();

private:
    // The bytes the file should hold on disk for `s`.
    static QByteArray gbk(const QString &s) { return Gbk::encode(s); }
};

void TestIniIo::missingKeysReadDefaults()
{
    TempHome home;
    home.writeSettings(u"[TAVRO]\nOTHER=1\n"_s);
    TIniIo ini(home.settingsPath());
    // A missing key reads as the string "NULL", -1 as an integer or float, and false as a bool; a
    // missing section reads the same way.
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"NONE"_s), u"NULL"_s);
    QCOMPARE(ini.ReadInteger(u"TAVRO"_s, u"NONE"_s), -1);
    QCOMPARE(ini.ReadFloat(u"TAVRO"_s, u"NONE"_s), -1.0);
    QCOMPARE(ini.ReadBool(u"TAVRO"_s, u"NONE"_s), false);
    QCOMPARE(ini.ReadString(u"NOSECTION"_s, u"OTHER"_s), u"NULL"_s);
}

void TestIniIo::valuesAsStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<int>("asInteger");
    QTest::addColumn<double>("asFloat");
    QTest::addColumn<QString>("asString");
    // A table of how one stored text reads through each typed reader; the string column shows the
    // trimmed, unquoted form.
    QTest::newRow("one") << u"1"_s << true << 1 << 1.0 << u"1"_s;
    QTest::newRow("zero") << u"0"_s << false << 0 << 0.0 << u"0"_s;
    QTest::newRow("two is true") << u"2"_s << true << 2 << 2.0 << u"2"_s;
    QTest::newRow("negative is true") << u"-3"_s << true << -3 << -3.0 << u"-3"_s;
    QTest::newRow("word is false") << u"yes"_s << false << -1 << -1.0 << u"yes"_s;
    QTest::newRow("float") << u"2.5"_s << false << -1 << 2.5 << u"2.5"_s;
    // Hex counts as an integer (16) but not as a float, which falls back to -1.
    QTest::newRow("hex") << u"0x10"_s << true << 16 << -1.0 << u"0x10"_s;
    QTest::newRow("empty") << u""_s << false << -1 << -1.0 << u""_s;
    QTest::newRow("blanks around") << u"  7  "_s << true << 7 << 7.0 << u"7"_s;
    QTest::newRow("chinese text") << u"龙门酒家"_s << false << -1 << -1.0 << u"龙门酒家"_s;
    QTest::newRow("quoted") << u"\"a b\""_s << false << -1 << -1.0 << u"a b"_s;
    // Too large for int, so the integer read gives -1, yet the bool read is true: the bool is not
    // the integer read compared with zero.
    QTest::newRow("too large for an integer") << u"99999999999"_s << true << -1 << 99999999999.0 << u"99999999999"_s;
}

void TestIniIo::valuesAsStored()
{
    QFETCH(QString, stored);
    QFETCH(bool, asBool);
    QFETCH(int, asInteger);
    QFETCH(double, asFloat);
    QFETCH(QString, asString);
    TempHome home;
    home.writeSettings(u"[S]\nK="_s + stored + u'\n');
    TIniIo ini(home.settingsPath());
    QCOMPARE(ini.ReadBool(u"S"_s, u"K"_s), asBool);
    QCOMPARE(ini.ReadInteger(u"S"_s, u"K"_s), asInteger);
    QCOMPARE(ini.ReadFloat(u"S"_s, u"K"_s), asFloat);
    QCOMPARE(ini.ReadString(u"S"_s, u"K"_s), asString);
}

void TestIniIo::writesGoToDiskInGbkAtOnce()
{
    TempHome home;
    home.writeSettings(u""_s);
    TIniIo ini(home.settingsPath());
    ini.WriteString(u"INFO"_s, u"NAME"_s, u"龙门酒家"_s);
    // Another reader (the other program) sees it at once, in GBK.
    QVERIFY(home.settingsBytes().contains(gbk(u"NAME=龙门酒家"_s)));
    QVERIFY(!home.settingsBytes().contains(u"龙门酒家"_s.toUtf8()));
    QCOMPARE(TIniIo(home.settingsPath()).ReadString(u"INFO"_s, u"NAME"_s), u"龙门酒家"_s);
}

void TestIniIo::writeKeepsKeyOrderAndOtherLines()
{
    TempHome home;
    home.writeSettings(u"; shop settings\n[TAVRO]\nA=1\nB=2\nC=3\n\n[POS]\nPORT=COM1\n"_s);
    TIniIo ini(home.settingsPath());
    ini.WriteString(u"TAVRO"_s, u"B"_s, u"二"_s);
    ini.WriteString(u"TAVRO"_s, u"D"_s, u"4"_s);
    QCOMPARE(QString::fromUtf8(home.settingsBytes()).isEmpty(), false);
    // Line ends become CRLF, B is changed where it stands, the new D follows the last key of its
    // section before the blank line, and the comment and [POS] stay as they were.
    QCOMPARE(Gbk::decodeLossy(home.settingsBytes()),
             u"; shop settings\r\n[TAVRO]\r\nA=1\r\nB=二\r\nC=3\r\nD=4\r\n\r\n[POS]\r\nPORT=COM1\r\n"_s);
    QCOMPARE(ini.ReadSection(u"TAVRO"_s), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
}

void TestIniIo::writesIntoNewAndExistingSections()
{
    TempHome home;
    home.writeSettings(u"[TAVRO]\nA=1\n"_s);
    TIniIo ini(home.settingsPath());
    ini.WriteString(u"GRADE"_s, u"BRIM"_s, u"10"_s);
    ini.WriteString(u"GRADE"_s, u"STANDARD"_s, u"1"_s);
    // A new section is added at the end after a blank line, and its keys follow in the order they
    // were written.
    QCOMPARE(Gbk::decodeLossy(home.settingsBytes()), u"[TAVRO]\r\nA=1\r\n\r\n[GRADE]\r\nBRIM=10\r\nSTANDARD=1\r\n"_s);
}

void TestIniIo::severalKeysInOneWrite()
{
    TempHome home;
    home.writeSettings(u"[tavro]\nDATAOBJECT=ACCESS\nport=CLIENT\n\n[POS]\nPORT=COM1\n"_s);
    TIniIo ini(home.settingsPath());
    // The section matches "[tavro]" and keeps that header; existing keys keep their places under
    // the written spelling ("port" becomes "PORT"), and SERVER is added after them.
    ini.WriteStrings(u"TAVRO"_s, {{u"PORT"_s, u"SINGLE"_s}, {u"SERVER"_s, u"服务器"_s}, {u"DATAOBJECT"_s, u"MSSQL"_s}});
    QCOMPARE(Gbk::decodeLossy(home.settingsBytes()),
             u"[tavro]\r\nDATAOBJECT=MSSQL\r\nPORT=SINGLE\r\nSERVER=服务器\r\n\r\n[POS]\r\nPORT=COM1\r\n"_s);
    ini.WriteStrings(u"GRADE"_s, {{u"BRIM"_s, u"10"_s}, {u"STANDARD"_s, u"1"_s}});
    QVERIFY(
        Gbk::decodeLossy(home.settingsBytes()).endsWith(u"PORT=COM1\r\n\r\n[GRADE]\r\nBRIM=10\r\nSTANDARD=1\r\n"_s));
    // One entry that cannot be written: none of them is.
    const QByteArray before = home.settingsBytes();
    // The second pair holds a line break, so the call throws and the file keeps its bytes,
    // including the PORT change asked for in the same call.
    QVERIFY_THROWS_EXCEPTION(IniError,
                             ini.WriteStrings(u"TAVRO"_s, {{u"PORT"_s, u"CLIENT"_s}, {u"SERVER"_s, u"a\nb"_s}}));
    QCOMPARE(home.settingsBytes(), before);
}

void TestIniIo::typedWrites()
{
    TempHome home;
    home.writeSettings(u""_s);
    TIniIo ini(home.settingsPath());
    ini.WriteBool(u"T"_s, u"ON"_s, true);
    ini.WriteBool(u"T"_s, u"OFF"_s, false);
    ini.WriteInteger(u"T"_s, u"N"_s, -12);
    ini.WriteFloat(u"T"_s, u"F"_s, 0.1);
    ini.WriteFloat(u"T"_s, u"W"_s, 5.0);
    const QString text = Gbk::decodeLossy(home.settingsBytes());
    // Bools are written as 1 and 0, and floats in their shortest form: 0.1 stays "0.1" and 5.0
    // becomes "5".
    QVERIFY2(text.contains(u"ON=1\r\nOFF=0\r\nN=-12\r\nF=0.1\r\nW=5\r\n"_s), qPrintable(text));
    QCOMPARE(ini.ReadBool(u"T"_s, u"ON"_s), true);
    QCOMPARE(ini.ReadFloat(u"T"_s, u"F"_s), 0.1);
}

void TestIniIo::sectionsAndKeysIgnoreCase()
{
    TempHome home;
    home.writeSettings(u"[tavro]\ndataobject=ACCESS\n"_s);
    TIniIo ini(home.settingsPath());
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
    ini.WriteString(u"TAVRO"_s, u"DATAOBJECT"_s, u"MSSQL"_s);
    // The write finds the lower-case key and replaces the whole line with the spelling given.
    QCOMPARE(Gbk::decodeLossy(home.settingsBytes()), u"[tavro]\r\nDATAOBJECT=MSSQL\r\n"_s);
}

void TestIniIo::readSectionInFileOrder()
{
    TempHome home;
    home.writeSettings(u"[SPENDMEMO]\n水电费=\n买菜=\n; note\n煤气费=\n[OTHER]\nX=1\n"_s);
    TIniIo ini(home.settingsPath());
    // Keys come back in file order, and comment lines are skipped; a missing section gives an
    // empty list.
    QCOMPARE(ini.ReadSection(u"SPENDMEMO"_s), QStringList({u"水电费"_s, u"买菜"_s, u"煤气费"_s}));
    QCOMPARE(ini.ReadSection(u"MISSING"_s), QStringList());
}

void TestIniIo::rewriteSection()
{
    TempHome home;
    home.writeSettings(u"[A]\nX=1\n\n[SPENDMEMO]\n旧=\n\n[B]\nY=2\n"_s);
    TIniIo ini(home.settingsPath());
    // Replaces the keys of the section with the names given, each with an empty value, and leaves
    // the other sections alone.
    ini.RewriteSection(u"SPENDMEMO"_s, {u"买菜"_s, u"房租"_s});
    QCOMPARE(ini.ReadSection(u"SPENDMEMO"_s), QStringList({u"买菜"_s, u"房租"_s}));
    // Empty and not "NULL": the key exists with no value.
    QCOMPARE(ini.ReadString(u"SPENDMEMO"_s, u"买菜"_s), QString());
    QCOMPARE(ini.ReadString(u"B"_s, u"Y"_s), u"2"_s);
    QCOMPARE(ini.ReadString(u"A"_s, u"X"_s), u"1"_s);
    // A section that does not exist yet is created.
    ini.RewriteSection(u"NEW"_s, {u"k"_s});
    QCOMPARE(ini.ReadSection(u"NEW"_s), QStringList({u"k"_s}));
}

void TestIniIo::rewriteSectionEmptyErases()
{
    TempHome home;
    home.writeSettings(u"[A]\nX=1\n\n[SPENDMEMO]\n旧=\n\n[B]\nY=2\n"_s);
    TIniIo ini(home.settingsPath());
    // An empty list removes the section's header as well as its keys.
    ini.RewriteSection(u"SPENDMEMO"_s, {});
    QCOMPARE(ini.ReadSection(u"SPENDMEMO"_s), QStringList());
    QVERIFY(!Gbk::decodeLossy(home.settingsBytes()).contains(u"SPENDMEMO"_s));
    QCOMPARE(ini.ReadString(u"B"_s, u"Y"_s), u"2"_s);
}

void TestIniIo::missingFileFails_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("blank") << u"   "_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("no such file") << u"/nonexistent/database/collocate.ini"_s;
}

void TestIniIo::missingFileFails()
{
    QFETCH(QString, path);
    TIniIo ini(path);
    // Every operation on a blank, empty or missing path throws this one message.
    const QString expected = u"INI文件不存在,请先指定要访问的INI文件"_s;
    auto check = [&](auto &&operation) {
        try {
            operation();
            QFAIL("no error");
        } catch (const IniError &e) {
            QCOMPARE(e.text(), expected);
        }
    };
    check([&] { ini.ReadString(u"A"_s, u"B"_s); });
    check([&] { ini.ReadBool(u"A"_s, u"B"_s); });
    check([&] { ini.WriteString(u"A"_s, u"B"_s, u"C"_s); });
    check([&] { ini.ReadSection(u"A"_s); });
    check([&] { ini.RewriteSection(u"A"_s, {}); });
    // No file is created at the path by any of the failed calls.
    QVERIFY(path.trimmed().isEmpty() || !QFileInfo::exists(path));
}

void TestIniIo::pathToMissingFileFailsAfterGoodOne()
{
    TempHome home;
    home.writeSettings(u"[A]\nB=1\n"_s);
    TIniIo ini(home.settingsPath());
    QCOMPARE(ini.ReadInteger(u"A"_s, u"B"_s), 1);
    // After switching paths the missing file fails even though the old file was read, so nothing
    // read earlier stands in for it.
    ini.setIniFilePath(home.path() + u"/missing.ini"_s);
    QVERIFY_THROWS_EXCEPTION(IniError, ini.ReadInteger(u"A"_s, u"B"_s));
}

void TestIniIo::readStringFrom()
{
    TempHome home;
    home.writeSettings(u"[INFO]\nNAME=小馆\n"_s);
    TIniIo ini;
    QCOMPARE(ini.ReadStringFrom(home.settingsPath(), u"INFO"_s, u"NAME"_s), u"小馆"_s);
    // Reading from a given path also makes it the object's path.
    QCOMPARE(ini.IniFilePath(), home.settingsPath());
}

void TestIniIo::bytesThatAreNotGbkSurviveAWrite()
{
    TempHome home;
    // MEMO holds bytes that do not decode as GBK.
    QByteArray original = "[INFO]\r\nMEMO=\x81\x20\xff\r\nNAME=x\r\n";
    {
        QFile f(home.settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    TIniIo ini(home.settingsPath());
    QCOMPARE(ini.ReadString(u"INFO"_s, u"NAME"_s), u"x"_s);
    QVERIFY(!ini.ReadString(u"INFO"_s, u"MEMO"_s).isEmpty());
    ini.WriteString(u"INFO"_s, u"NAME"_s, u"y"_s);
    // A write to NAME leaves MEMO byte for byte as it was, so untouched lines are written back as
    // read and not decoded and re-encoded.
    QCOMPARE(home.settingsBytes(), QByteArray("[INFO]\r\nMEMO=\x81\x20\xff\r\nNAME=y\r\n"));
}

void TestIniIo::failedWriteLeavesFileIntact()
{
    // A write that breaks off half-way (disk full, a crash) must leave the old file as it was. A
    // file-size limit makes the write fail after a few bytes, even for root.
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\nSERVER=somewhere\n"_s);
    const QByteArray before = home.settingsBytes();
    TIniIo ini(home.settingsPath());
    // Ignored so that going over the file-size limit makes the write fail with an error instead of
    // ending the process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 16 bytes is far less than the new file needs, so the write breaks off part-way.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed = false;
    try {
        ini.WriteString(u"TAVRO"_s, u"SERVER"_s, u"elsewhere"_s);
    } catch (const IniError &e) {
        failed = e.text().startsWith(u"设置文件无法写入"_s);
    }
    // Restored before any check, so a failed check cannot leave the limit on the rest of the run.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(failed);
    QCOMPARE(home.settingsBytes(), before);
    // Only the settings file and its lock file remain: no partial or temporary file is left
    // behind.
    QCOMPARE(QDir(home.databaseFolder()).entryList(QDir::Files),
             QStringList({u"collocate.ini"_s, u"collocate.ini.lock"_s}));
}

void TestIniIo::createEmpty()
{
    TempHome home;
    const QString path = home.path() + u"/new/database/collocate.ini"_s;
    // Builds the missing folders as well as the file.
    TIniIo::createEmpty(path);
    QVERIFY(QFileInfo(path).isFile());
    TIniIo ini(path);
    ini.WriteBool(u"TAVRO"_s, u"ISFIRSTRUN"_s, false);
    TIniIo::createEmpty(path); // never empties an existing file
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"ISFIRSTRUN"_s), u"0"_s);
}

void TestIniIo::writeThatIsNotOneLineIsRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // The value message names SECTION.KEY; in the key and section messages a line break in the
    // name is shown as a space, as in "X DATAOBJECT".
    const QString valueMessage = u"设置 TAVRO.SERVER 的值含有换行，无法写入设置文件。"_s;
    QTest::newRow("line feed in a value") << u"TAVRO"_s << u"SERVER"_s << u"b\nDATAOBJECT=MSSQL"_s << valueMessage;
    QTest::newRow("carriage return in a value")
        << u"TAVRO"_s << u"SERVER"_s << u"b\rDATAOBJECT=MSSQL"_s << valueMessage;
    QTest::newRow("both in a value") << u"TAVRO"_s << u"SERVER"_s << u"b\r\nDATAOBJECT=MSSQL"_s << valueMessage;
    QTest::newRow("new section in a value")
        << u"TAVRO"_s << u"SERVER"_s << u"b\n[TAVRO]\nDATAOBJECT=MSSQL"_s << valueMessage;
    QTest::newRow("equals sign in a key")
        << u"TAVRO"_s << u"DATAOBJECT=MSSQL"_s << u""_s
        << u"设置项名“DATAOBJECT=MSSQL”不能为空，不能含有等号或换行，也不能以“[”或“;”开头，无法写入设置文件。"_s;
    QTest::newRow("line break in a key")
        << u"TAVRO"_s << u"X\nDATAOBJECT"_s << u"MSSQL"_s
        << u"设置项名“X DATAOBJECT”不能为空，不能含有等号或换行，也不能以“[”或“;”开头，无法写入设置文件。"_s;
    QTest::newRow("key that is a header")
        << u"TAVRO"_s << u"[TAVRO]"_s << u""_s
        << u"设置项名“[TAVRO]”不能为空，不能含有等号或换行，也不能以“[”或“;”开头，无法写入设置文件。"_s;
    QTest::newRow("key that is a comment")
        << u"TAVRO"_s << u";DATAOBJECT"_s << u"x"_s
        << u"设置项名“;DATAOBJECT”不能为空，不能含有等号或换行，也不能以“[”或“;”开头，无法写入设置文件。"_s;
    QTest::newRow("blank key")
        << u"TAVRO"_s << u"  "_s << u"x"_s
        << u"设置项名“  ”不能为空，不能含有等号或换行，也不能以“[”或“;”开头，无法写入设置文件。"_s;
    // A section name with a bracket could close the header early and start another section, so
    // brackets are refused.
    QTest::newRow("section that closes early")
        << u"POS]\n[TAVRO"_s << u"DATAOBJECT"_s << u"MSSQL"_s
        << u"设置节名“POS] [TAVRO”不能为空，也不能含有方括号或换行，无法写入设置文件。"_s;
    QTest::newRow("blank section") << u""_s << u"DATAOBJECT"_s << u"MSSQL"_s
                                   << u"设置节名“”不能为空，也不能含有方括号或换行，无法写入设置文件。"_s;
}

void TestIniIo::writeThatIsNotOneLineIsRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TempHome home;
    home.writeSettings(u"[TAVRO]\nSERVER=a\nDATAOBJECT=ACCESS\n"_s);
    const QByteArray before = home.settingsBytes();
    TIniIo ini(home.settingsPath());
    try {
        ini.WriteString(section, key, value);
        QFAIL("the write was accepted");
    } catch (const IniError &e) {
        QCOMPARE(e.text(), message);
    }
    // After any refusal the file is unchanged and its old value still reads back.
    QCOMPARE(home.settingsBytes(), before);
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
}

void TestIniIo::rewriteSectionRefusesKeysThatAreNotOneKey_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("line break") << QStringList({u"买菜"_s, u"x\n[TAVRO]\nDATAOBJECT=MSSQL"_s});
    QTest::newRow("equals sign") << QStringList({u"DATAOBJECT=MSSQL"_s});
    QTest::newRow("header") << QStringList({u"[TAVRO]"_s});
    // An empty key is refused like the others, and the file keeps its bytes.
    QTest::newRow("empty") << QStringList({QString()});
}

void TestIniIo::rewriteSectionRefusesKeysThatAreNotOneKey()
{
    QFETCH(QStringList, keys);
    TempHome home;
    home.writeSettings(u"[SPENDMEMO]\n旧=\n\n[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    const QByteArray before = home.settingsBytes();
    TIniIo ini(home.settingsPath());
    QVERIFY_THROWS_EXCEPTION(IniError, ini.RewriteSection(u"SPENDMEMO"_s, keys));
    QCOMPARE(home.settingsBytes(), before);
}

void TestIniIo::twoProcessesWritingAtOnceLoseNothing()
{
    // velmar writes the same file as hotel: each write must keep what the other wrote meanwhile.
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    // Each process writes 150 keys of its own into the same file at the same time.
    constexpr int Writes = 150;
    const pid_t child = fork();
    QVERIFY(child >= 0);
    const auto writeAll = [&](const QString &prefix) {
        TIniIo ini(home.settingsPath());
        for (int i = 0; i < Writes; ++i)
            ini.WriteInteger(u"RACE"_s, prefix + QString::number(i), i);
    };
    if (child == 0) {
        try {
            writeAll(u"A"_s);
        } catch (...) {
            // The child leaves with _exit, so it never runs the rest of the test; any exception
            // becomes exit status 2, which the parent checks.
            _exit(2);
        }
        _exit(0);
    }
    writeAll(u"B"_s);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    TIniIo ini(home.settingsPath());
    // All 300 keys must be there: each write has to keep what the other process wrote meanwhile.
    QCOMPARE(ini.ReadSection(u"RACE"_s).size(), 2 * Writes);
    for (int i = 0; i < Writes; ++i) {
        QCOMPARE(ini.ReadInteger(u"RACE"_s, u"A"_s + QString::number(i)), i);
        QCOMPARE(ini.ReadInteger(u"RACE"_s, u"B"_s + QString::number(i)), i);
    }
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
}

void TestIniIo::leftoversOfBrokenWritesAreRemoved()
{
    TempHome home;
    home.writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    const QDir folder(home.databaseFolder());
    // Only the settings file name with a six-character suffix of letters and digits counts as a
    // leftover; .bak, .backup1 and other files' names stay.
    for (const QString &name : {u"collocate.ini.a1B2c3"_s, u"collocate.ini.ZZZZZZ"_s, u"collocate.ini.bak"_s,
                                u"collocate.ini.backup1"_s, u"food.db.x1y2z3"_s, u"other.txt"_s}) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    TIniIo ini(home.settingsPath());
    ini.removeLeftovers();
    // The lock file is now in the folder too, and the settings still read as before.
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
             QStringList({u"collocate.ini"_s, u"collocate.ini.backup1"_s, u"collocate.ini.bak"_s,
                          u"collocate.ini.lock"_s, u"food.db.x1y2z3"_s, u"other.txt"_s}));
    QCOMPARE(ini.ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
    // Nothing to do without a settings file, and nothing is created.
    TIniIo missing(home.path() + u"/nowhere/collocate.ini"_s);
    missing.removeLeftovers();
    // No folder is created for a settings file that does not exist.
    QVERIFY(!QFileInfo::exists(home.path() + u"/nowhere"_s));
}

void TestIniIo::newFileIsReadableByItsOwnerOnly()
{
    TempHome home;
    // With umask 022 a new file would usually be readable by group and others; the created file
    // must still be owner-only.
    const mode_t savedMask = umask(022);
    const QString path = home.path() + u"/fresh/database/collocate.ini"_s;
    TIniIo::createEmpty(path);
    umask(savedMask);
    // The user bits depend on who runs the test, so they are masked out and only the owner bits
    // are compared: read and write, nothing else.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Writes keep it so.
    TIniIo ini(path);
    ini.WriteString(u"TAVRO"_s, u"PWD"_s, u"x"_s);
    // After a write the file is still owner-only.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestIniIo::aFileOverTheLimitIsRefusedUnread_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("refused");
    // A file of exactly MaxFileBytes is still read; one byte more is refused.
    QTest::newRow("exactly the limit") << TIniIo::MaxFileBytes << false;
    QTest::newRow("one byte over") << TIniIo::MaxFileBytes + 1 << true;
    QTest::newRow("200 MB") << qint64(200) * 1000 * 1000 << true;
}

void TestIniIo::aFileOverTheLimitIsRefusedUnread()
{
    QFETCH(qint64, size);
    QFETCH(bool, refused);
    TempHome home;
    const QString path = home.settingsPath();
    // Real settings first, then a comment that makes up the size; the large file is sparse.
    const QByteArray head = "[TAVRO]\r\nDATAOBJECT=ACCESS\r\n;";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(head);
        // Up to 16 MiB is written out; larger sizes are set with resize(), which leaves a sparse
        // file.
        if (size <= 16 * 1024 * 1024)
            f.write(QByteArray(size - head.size(), 'x'));
        else
            QVERIFY(f.resize(size));
    }
    QCOMPARE(QFileInfo(path).size(), size);
    TIniIo ini(path);
    // The message shows the path with the platform's native separators.
    const QString damaged = u"设置文件已损坏，大小超过1 MiB："_s + QDir::toNativeSeparators(path)
        + u"。请从备份中恢复设置文件，或重新配置数据库。"_s;
    // Under the limit all four work as usual; over it each one, the write included, throws the
    // damaged-file message.
    const std::function<void()> operations[] = {
        [&] { QCOMPARE(ini.ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s); },
        [&] { QCOMPARE(ini.ReadSection(u"TAVRO"_s), QStringList{u"DATAOBJECT"_s}); },
        [&] { QVERIFY(ini.snapshot().startsWith(head)); },
        [&] { ini.WriteString(u"TAVRO"_s, u"SIZE"_s, u"9"_s); },
    };
    for (const auto &operation : operations) {
        if (!refused) {
            operation();
            continue;
        }
        try {
            operation();
            QFAIL("a settings file over the limit was read");
        } catch (const IniError &e) {
            QCOMPARE(e.text(), damaged);
        }
    }
    // The refused write neither shortens nor rewrites the file.
    if (refused)
        QCOMPARE(QFileInfo(path).size(), size);
}

// Runs without an application object.
QTEST_APPLESS_MAIN(TestIniIo)
#include "tst_iniio.moc"
