/*
 * Exercises ShopInfo and StockDeduction against a real settings file and database, both built
 * fresh for each test. init makes a temporary home, a fixture database with its schema, a settings
 * file holding only a TAVRO section, and a TIniIo on that file. It then seeds two warehouses and
 * three areas. The ShopInfo tests write and read the INFO section and check that other sections
 * survive. The StockDeduction tests check the area-to-warehouse table through assignments() and
 * the TAVRO AUTODEC key.
 */
#include "DbFixture.h"
#include "IniIo.h"
#include "SchemaUpgrade.h"
#include "ShopInfo.h"
#include "StockDeduction.h"
#include "TempHome.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The shop's information in the settings file, and where the stock deduction takes goods from.
class TestShopSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shopInfoIsWrittenTrimmed();
    void missingKeysReadAsDefaults();
    void establishedDateForms_data();
    void establishedDateForms();
    void lineBreaksStayInTheirKey();
    void assignedWarehouseReplacesItsAreas();
    void noAreaTickedEmptiesTheWarehouse();
    void anyWarehouseKeepsTheAssignments();
    void failedReplacementChangesNothing();

private:
    Database &db() { return m_fx->db(); }
    QStringList assignments();

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
    // Fixed day passed to ShopInfo::read, so a missing or unparsable established date has a known
    // value to compare against, whatever the clock says.
    const QDate m_today{2026, 12, 16};
};

void TestShopSettings::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(u"[TAVRO]\nDATAOBJECT=ACCESS\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    for (const QString &w : {u"一号库"_s, u"二号库"_s})
        db().exec(u"insert into 库房 (库房名) values (?)"_s, {w});
    // The trailing space on the first area is deliberate: the StockDeduction tests expect areas()
    // and saved rows to come back trimmed.
    for (const QString &a : {u"大厅 "_s, u"包间"_s, u"雅座"_s})
        db().exec(u"insert into 台位区域设置 (区域名) values (?)"_s, {a});
}

void TestShopSettings::cleanup()
{
    // Torn down in reverse of init: the fixture was handed a raw pointer to the home, so the home
    // must outlive it.
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

QStringList TestShopSettings::assignments()
{
    QStringList out;
    // Ordered by warehouse then area and joined as warehouse:area, so a test can compare the whole
    // table with one list literal.
    QSqlQuery q = db().exec(u"select 库房, 区域 from 区域与库房 order by 库房, 区域"_s);
    while (q.next())
        out << q.value(0).toString() + u':' + q.value(1).toString();
    return out;
}

void TestShopSettings::shopInfoIsWrittenTrimmed()
{
    ShopInfo info{u"  龙门酒家 "_s, u" 张三"_s,        u"010-1234 "_s, u" a@b.cn"_s,
                  u" 北京路1号 "_s, QDate(2007, 5, 5), u" 百年老店 "_s};
    ShopInfo::write(*m_ini, info);
    QCOMPARE(m_ini->ReadString(u"INFO"_s, u"NAME"_s), u"龙门酒家"_s);
    QCOMPARE(m_ini->ReadString(u"INFO"_s, u"BT"_s), u"2007-05-05"_s);
    const ShopInfo back = ShopInfo::read(*m_ini, m_today);
    QCOMPARE(back.name, u"龙门酒家"_s);
    QCOMPARE(back.boss, u"张三"_s);
    QCOMPARE(back.telephone, u"010-1234"_s);
    QCOMPARE(back.mail, u"a@b.cn"_s);
    QCOMPARE(back.address, u"北京路1号"_s);
    QCOMPARE(back.established, QDate(2007, 5, 5));
    QCOMPARE(back.description, u"百年老店"_s);
    // The other sections are left as they were.
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
}

void TestShopSettings::missingKeysReadAsDefaults()
{
    // Replaces the whole file, dropping the TAVRO section, while m_ini stays on the same path;
    // only NAME is present, so every other INFO key is missing.
    m_home->writeSettings(u"[INFO]\nNAME=小馆\n"_s);
    const ShopInfo info = ShopInfo::read(*m_ini, m_today);
    QCOMPARE(info.name, u"小馆"_s);
    QCOMPARE(info.boss, QString()); // not the "NULL" of a missing key
    QCOMPARE(info.description, QString());
    QCOMPARE(info.established, m_today);
}

void TestShopSettings::establishedDateForms_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("date");
    QTest::newRow("ours") << u"2007-05-05"_s << QDate(2007, 5, 5);
    QTest::newRow("short date of older files") << u"2007-5-5"_s << QDate(2007, 5, 5);
    QTest::newRow("slashes") << u"2007/5/15"_s << QDate(2007, 5, 15);
    // A text that is no date in any of the accepted forms falls back to the day passed to read,
    // here m_today.
    QTest::newRow("no date") << u"去年"_s << QDate(2026, 12, 16);
}

void TestShopSettings::establishedDateForms()
{
    QFETCH(QString, stored);
    QFETCH(QDate, date);
    // The INFO section holds only BT, so the parsed date is the only thing under test.
    m_home->writeSettings(u"[INFO]\nBT="_s + stored + u'\n');
    QCOMPARE(ShopInfo::read(*m_ini, m_today).established, date);
}

void TestShopSettings::lineBreaksStayInTheirKey()
{
    ShopInfo info;
    info.name = u"龙门酒家"_s;
    info.established = m_today;
    // The description carries CR LF, a section header and a key line; written raw into the file,
    // these would open a TAVRO section with an AUTODEC key of their own.
    info.description = u"第一行\r\n[TAVRO]\nAUTODEC=1"_s;
    ShopInfo::write(*m_ini, info);
    // Each line break becomes one space: the CR LF pair gives a single space, and so does the lone
    // LF.
    QCOMPARE(ShopInfo::read(*m_ini, m_today).description, u"第一行 [TAVRO] AUTODEC=1"_s);
    // TAVRO still holds only DATAOBJECT, so no key leaked out of the description; the next line
    // confirms this through StockDeduction.
    QCOMPARE(m_ini->ReadSection(u"TAVRO"_s), QStringList({u"DATAOBJECT"_s}));
    QVERIFY(!StockDeduction(db(), *m_ini).fromAnyWarehouse());
}

void TestShopSettings::assignedWarehouseReplacesItsAreas()
{
    StockDeduction s(db(), *m_ini);
    QCOMPARE(s.warehouses(), QStringList({u"一号库"_s, u"二号库"_s}));
    QCOMPARE(s.areas(), QStringList({u"大厅"_s, u"包间"_s, u"雅座"_s}));
    s.saveAssigned(u"二号库"_s, {u"雅座"_s});
    // Names with surrounding spaces must still match the trimmed stored names.
    s.saveAssigned(u" 一号库 "_s, {u" 大厅 "_s, u"包间"_s});
    QVERIFY(!s.fromAnyWarehouse());
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"AUTODEC"_s), u"0"_s);
    QCOMPARE(s.areasOf(u"一号库"_s), QStringList({u"大厅"_s, u"包间"_s}));
    // Saving one warehouse replaces only its own rows: warehouse one's two areas become one,
    // warehouse two's row stays, and one area may now belong to two warehouses.
    s.saveAssigned(u"一号库"_s, {u"雅座"_s});
    QCOMPARE(assignments(), QStringList({u"一号库:雅座"_s, u"二号库:雅座"_s}));
    // An unknown warehouse gives an empty list, not an error.
    QVERIFY(s.areasOf(u"三号库"_s).isEmpty());
}

void TestShopSettings::noAreaTickedEmptiesTheWarehouse()
{
    StockDeduction s(db(), *m_ini);
    s.saveAssigned(u"一号库"_s, {u"大厅"_s, u"包间"_s});
    s.saveAssigned(u"二号库"_s, {u"雅座"_s});
    // An empty tick list deletes the warehouse's rows and adds none.
    s.saveAssigned(u"一号库"_s, {});
    QCOMPARE(assignments(), QStringList({u"二号库:雅座"_s}));
}

void TestShopSettings::anyWarehouseKeepsTheAssignments()
{
    StockDeduction s(db(), *m_ini);
    s.saveAssigned(u"一号库"_s, {u"大厅"_s});
    // Switching to any warehouse writes AUTODEC=1 but leaves the table as it was, so a later
    // per-area save starts from the old assignments.
    s.saveAnyWarehouse();
    QVERIFY(s.fromAnyWarehouse());
    QCOMPARE(m_ini->ReadString(u"TAVRO"_s, u"AUTODEC"_s), u"1"_s);
    QCOMPARE(assignments(), QStringList({u"一号库:大厅"_s}));
}

void TestShopSettings::failedReplacementChangesNothing()
{
    StockDeduction s(db(), *m_ini);
    s.saveAssigned(u"一号库"_s, {u"大厅"_s});
    s.saveAnyWarehouse();
    const QStringList before = assignments();
    bool completed = false;
    // Fails the nth statement for growing n until saveAssigned gets through, so each statement it
    // runs gets one failing run. The cap of 29 bounds the loop, and QVERIFY(completed) catches a
    // save that needs more statements than that.
    for (qint64 n = 1; n < 30 && !completed; ++n) {
        db().failAtStatement(n);
        try {
            s.saveAssigned(u"一号库"_s, {u"包间"_s, u"雅座"_s});
            completed = true;
        } catch (const DbError &) {
            // Cleared before reading back, since assignments() itself runs a statement.
            db().failAtStatement(0);
            QCOMPARE(assignments(), before);
            // Not switching AUTODEC on failure is what keeps the file and the table in step.
            QVERIFY(s.fromAnyWarehouse()); // the setting is not switched without its table
        }
        // Cleared after a successful run as well, so later calls are not failed.
        db().failAtStatement(0);
    }
    QVERIFY(completed);
    // The run that went through replaced warehouse one's area and turned AUTODEC off.
    QCOMPARE(assignments(), QStringList({u"一号库:包间"_s, u"一号库:雅座"_s}));
    QVERIFY(!s.fromAnyWarehouse());
}

LUNET_DB_CORE_TEST_MAIN(TestShopSettings)
#include "tst_shopsettings.moc"
