#include "Errors.h"
#include "IniIo.h"
#include "MoneyMask.h"
#include "TempHome.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The one reading of the money display mask that every window showing money goes through.
class TestMoneyMask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsTheSetting_data();
    void readsTheSetting();
    void unreadableFile();
    void heldMaskFollowsTheFile();
    void heldMaskAfterAnUnreadableFile();
};

void TestMoneyMask::readsTheSetting_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("orWholeYuan"); // the same setting where a window falls back on "0"
    QTest::newRow("never saved") << u"[TAVRO]\nBLOTOUT=5\n"_s << u"0.00"_s << u"0"_s;
    QTest::newRow("no section") << u"[INFO]\nNAME=龙门酒家\n"_s << u"0.00"_s << u"0"_s;
    QTest::newRow("empty") << u"[TAVRO]\nVIRTUAL=\n"_s << u"0.00"_s << u"0"_s;
    QTest::newRow("the word a missing key reads as") << u"[TAVRO]\nVIRTUAL=NULL\n"_s << u"0.00"_s << u"0"_s;
    QTest::newRow("unknown mask") << u"[TAVRO]\nVIRTUAL=0.000\n"_s << u"0.00"_s << u"0"_s;
    QTest::newRow("to the yuan") << u"[TAVRO]\nVIRTUAL=0\n"_s << u"0"_s << u"0"_s;
    QTest::newRow("to the jiao") << u"[TAVRO]\nVIRTUAL=0.0\n"_s << u"0.0"_s << u"0.0"_s;
    QTest::newRow("to the fen") << u"[TAVRO]\nVIRTUAL=0.00\n"_s << u"0.00"_s << u"0.00"_s;
    QTest::newRow("blanks around") << u"[TAVRO]\nVIRTUAL= 0.0 \n"_s << u"0.0"_s << u"0.0"_s;
    QTest::newRow("quoted") << u"[TAVRO]\nVIRTUAL=\"0\"\n"_s << u"0"_s << u"0"_s;
    QTest::newRow("blanks inside quotes") << u"[TAVRO]\nVIRTUAL=\" 0.0\"\n"_s << u"0.00"_s << u"0"_s;
}

void TestMoneyMask::readsTheSetting()
{
    QFETCH(QString, settings);
    QFETCH(QString, mask);
    QFETCH(QString, orWholeYuan);
    TempHome home;
    home.writeSettings(settings);
    const TIniIo ini(home.settingsPath());
    QCOMPARE(MoneyMask::read(ini), mask);
    QCOMPARE(MoneyMask::read(ini, u"0"_s), orWholeYuan);
    QCOMPARE(MoneyMask::of(ini.ReadString(u"TAVRO"_s, u"VIRTUAL"_s)), mask);
}

void TestMoneyMask::unreadableFile()
{
    TempHome home;
    const TIniIo ini(home.path() + u"/none.ini"_s);
    QVERIFY_THROWS_EXCEPTION(IniError, MoneyMask::read(ini));
}

void TestMoneyMask::heldMaskFollowsTheFile()
{
    TempHome home;
    home.writeSettings(u"[TAVRO]\nVIRTUAL=0\n"_s);
    const TIniIo ini(home.settingsPath());
    HeldMoneyMask held;
    QCOMPARE(held.current(ini), u"0"_s);
    QCOMPARE(held.current(ini), u"0"_s);

    // Written through another reader of the same file, as the settings window or the other program does.
    TIniIo writer(home.settingsPath());
    MoneyMask::write(writer, u"0.0"_s);
    QCOMPARE(held.current(ini), u"0.0"_s);
    // A value of the same length written at once after is still seen.
    MoneyMask::write(writer, u"abc"_s);
    QCOMPARE(held.current(ini), u"0.00"_s);
    // A hand edit in place, of the same length, on a file that has long been still.
    QFile file(home.settingsPath());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(held.current(ini), u"0.00"_s);
    home.writeSettings(u"[TAVRO]\r\nVIRTUAL=0.0\r\n"_s);
    QCOMPARE(held.current(ini), u"0.0"_s);
}

void TestMoneyMask::heldMaskAfterAnUnreadableFile()
{
    TempHome home;
    const TIniIo ini(home.settingsPath());
    QFile::remove(home.settingsPath());
    HeldMoneyMask held;
    QVERIFY_THROWS_EXCEPTION(IniError, held.current(ini));
    QVERIFY_THROWS_EXCEPTION(IniError, held.current(ini));
    home.writeSettings(u"[TAVRO]\nVIRTUAL=0.0\n"_s);
    QCOMPARE(held.current(ini), u"0.0"_s);
}

QTEST_APPLESS_MAIN(TestMoneyMask)
#include "tst_moneymask.moc"
