/*
 * Drives the shop-information dialog Tinfordlg and the stock-deduction dialog Tautodecdlg through
 * their widgets. A ScriptedPrompter records every message the dialogs show. init starts a
 * WindowFixture on written settings, then seeds three warehouses and three areas, one with a
 * trailing space. Each test may append INFO or TAVRO settings and insert area-to-warehouse rows
 * before building a dialog, because the dialogs read both in their constructors. Results are
 * checked in the widgets, the recorded messages, the raw settings bytes and the 区域与库房 table.
 */
#include "Autodecdlg.h"
#include "Gbk.h"
#include "Infordlg.h"
#include "IniIo.h"
#include "ScriptedPrompter.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// The shop-information and stock-deduction windows, driven as a manager would.
class TestShopWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shopWindowNames();
    void shopWindowShowsTheSettings();
    void missingShopKeysShowDefaults();
    void shopInfoIsSavedTrimmed();
    void savedShopInfoReadsBack();

    void deductionWindowNames();
    void deductionOpens_data();
    void deductionOpens();
    void radioButtonsLockTheChoice();
    void choosingAWarehouseTicksItsAreas_data();
    void choosingAWarehouseTicksItsAreas();
    void savePerAreaReplacesTheWarehouse();
    void savePerAreaWithNothingTicked();
    void saveAnyWarehouseKeepsTheAssignments();

    void lookOfTheWindows();

private:
    // The dialogs' own connection, so rows inserted here are the ones they read.
    Database &db() { return m_win->context().ADOConnection1(); }
    // A fresh TIniIo on each call, reading whatever the dialogs last wrote to the file.
    TIniIo ini() { return TIniIo(m_win->home().settingsPath()); }
    QStringList assignments();
    void assign(const QString &warehouse, const QString &area);
    QStringList ticked(Tautodecdlg &w);
    void writeSettings(const QString &extra);

    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
};

void TestShopWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // Written before the fixture starts; an empty extra leaves only the fixture's own text.
    writeSettings({});
    QVERIFY(m_win->startOnWrittenSettings(m_prompter));
    for (const QString &w : {u"一号库"_s, u"二号库"_s, u"酒水库"_s})
        db().exec(u"insert into 库房 (库房名) values (?)"_s, {w});
    for (const QString &a : {u"大厅 "_s, u"包间"_s, u"雅座"_s})
        db().exec(u"insert into 台位区域设置 (区域名) values (?)"_s, {a});
}

void TestShopWindows::cleanup()
{
    m_win.reset();
}

void TestShopWindows::writeSettings(const QString &extra)
{
    // Appends extra below the fixture's text, keeping the fixture's own sections and keys.
    m_win->home().writeSettings(m_win->fx().settingsText() + u"\n"_s + extra);
}

QStringList TestShopWindows::assignments()
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(u"select 库房, 区域 from 区域与库房 order by 库房, 区域"_s))
        out << r.value(0).toString() + u':' + r.value(1).toString();
    // Sorted again by QString order, so the expected lists follow that order whatever order the
    // database's ORDER BY gives.
    out.sort();
    return out;
}

void TestShopWindows::assign(const QString &warehouse, const QString &area)
{
    // Inserts straight into the table, bypassing StockDeduction, to set up rows before a dialog
    // opens.
    db().exec(u"insert into 区域与库房 (区域, 库房) values (?, ?)"_s, {area, warehouse});
}

QStringList TestShopWindows::ticked(Tautodecdlg &w)
{
    return w.tickedAreas();
}

void TestShopWindows::shopWindowNames()
{
    Tinfordlg w(m_win->services());
    QCOMPARE(w.objectName(), u"infordlg"_s);
    QCOMPARE(w.windowTitle(), u"店面信息"_s);
    QVERIFY(w.isModal());
    const std::pair<QString, QString> fields[] = {{u"Edit1"_s, u"店铺名称"_s}, {u"Edit2"_s, u"法人代表"_s},
                                                  {u"Edit4"_s, u"联系电话"_s}, {u"DateTimePicker1"_s, u"建立时间"_s},
                                                  {u"Edit5"_s, u"联系邮箱"_s}, {u"Edit6"_s, u"联系地址"_s},
                                                  {u"Memo1"_s, u"简介"_s}};
    // Each field must exist under its object name and have a QLabel buddy whose text starts with
    // the caption; startsWith allows for a trailing colon or similar on the label.
    for (const auto &[name, caption] : fields) {
        QWidget *field = w.findChild<QWidget *>(name);
        QVERIFY2(field, qPrintable(name));
        bool labelled = false;
        for (QLabel *l : w.findChildren<QLabel *>())
            labelled = labelled || (l->buddy() == field && l->text().startsWith(caption));
        QVERIFY2(labelled, qPrintable(name));
    }
    QCOMPARE(w.findChild<QPushButton *>(u"BitBtn1"_s)->text(), u"确定"_s);
    QVERIFY(w.BitBtn1->isDefault());
    QCOMPARE(w.findChild<QPushButton *>(u"BitBtn2"_s)->text(), u"退出"_s);
}

void TestShopWindows::shopWindowShowsTheSettings()
{
    writeSettings(
        u"[INFO]\nNAME=龙门酒家\nBOSS=张三\nTEL=010-1234\nMAIL=a@b.cn\nADD=北京路1号\nBT=2007-05-05\nMEMO=百年老店\n"_s);
    Tinfordlg w(m_win->services());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.Edit1->text(), u"龙门酒家"_s);
    QCOMPARE(w.Edit2->text(), u"张三"_s);
    QCOMPARE(w.Edit4->text(), u"010-1234"_s);
    QCOMPARE(w.DateTimePicker1->date(), QDate(2007, 5, 5));
    QCOMPARE(w.Edit5->text(), u"a@b.cn"_s);
    QCOMPARE(w.Edit6->text(), u"北京路1号"_s);
    QCOMPARE(w.Memo1->toPlainText(), u"百年老店"_s);
    // On show, the name field takes focus with its whole text selected.
    QVERIFY(w.Edit1->hasFocus());
    QCOMPARE(w.Edit1->selectedText(), u"龙门酒家"_s);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestShopWindows::missingShopKeysShowDefaults()
{
    Tinfordlg w(m_win->services());
    for (QLineEdit *e : {w.Edit1, w.Edit2, w.Edit4, w.Edit5, w.Edit6})
        QVERIFY(e->text().isEmpty()); // never the settings' "NULL" of a missing key
    QVERIFY(w.Memo1->toPlainText().isEmpty());
    // With no BT key the picker shows today's date, the dialog's counterpart of the day
    // ShopInfo::read is given.
    QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestShopWindows::shopInfoIsSavedTrimmed()
{
    Tinfordlg w(m_win->services());
    QSignalSpy saved(&w, &Tinfordlg::shopNameSaved);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Edit1->setText(u"  龙门酒家 "_s);
    w.Edit2->setText(u" 张三"_s);
    w.Edit4->setText(u"010-1234 "_s);
    w.DateTimePicker1->setDate(QDate(2007, 5, 5));
    w.Edit5->setText(u" a@b.cn"_s);
    w.Edit6->setText(u" 北京路1号 "_s);
    w.Memo1->setPlainText(u" 百年老店 "_s);
    // Kept so that, after the save, the test can check the TAVRO section was left alone; the
    // fixture may write either value.
    const QString dataObject = ini().ReadString(u"TAVRO"_s, u"DATAOBJECT"_s);
    QVERIFY(dataObject == u"ACCESS"_s || dataObject == u"MSSQL"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);

    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().caption, u"完成"_s);
    QCOMPARE(m_prompter.messages().front().text, u"操作完成！"_s);
    // The dialog stays open after a save, with focus moved to the exit button.
    QVERIFY(w.isVisible()); // stays open
    QVERIFY(w.BitBtn2->hasFocus());
    // The main window's title and heading show the name as typed.
    QCOMPARE(saved.size(), 1);
    // The signal carries the untrimmed name, and the title built from it keeps the spaces, while
    // the file gets the trimmed name.
    QCOMPARE(saved.front().front().toString(), u"  龙门酒家 "_s);
    QCOMPARE(Tinfordlg::mainWindowTitle(u"  龙门酒家 "_s, u"管理员"_s), u"  龙门酒家 ------管理员"_s);

    // The file speaks GBK; the keys hold the trimmed texts.
    const std::optional<QString> text = Gbk::decode(m_win->home().settingsBytes());
    QVERIFY(text.has_value());
    const std::pair<QString, QString> lines[]
        = {{u"NAME"_s, u"龙门酒家"_s}, {u"BOSS"_s, u"张三"_s},     {u"TEL"_s, u"010-1234"_s}, {u"MAIL"_s, u"a@b.cn"_s},
           {u"ADD"_s, u"北京路1号"_s}, {u"BT"_s, u"2007-05-05"_s}, {u"MEMO"_s, u"百年老店"_s}};
    for (const auto &[key, value] : lines) {
        QVERIFY2(text->contains(key + u'=' + value + u"\r\n"_s), qPrintable(key));
        QCOMPARE(ini().ReadString(u"INFO"_s, key), value);
    }
    // Other sections are left alone.
    QCOMPARE(ini().ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), dataObject);

    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void TestShopWindows::savedShopInfoReadsBack()
{
    {
        Tinfordlg w(m_win->services());
        w.Edit1->setText(u"新店 "_s);
        w.Edit6->setText(u"南京路"_s);
        w.DateTimePicker1->setDate(QDate(2010, 12, 31));
        w.Memo1->setPlainText(u"第一行\n第二行"_s);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    }
    Tinfordlg again(m_win->services());
    QCOMPARE(again.Edit1->text(), u"新店"_s);
    // The boss field was never typed into, so it is saved empty and reads back empty.
    QCOMPARE(again.Edit2->text(), QString());
    QCOMPARE(again.Edit6->text(), u"南京路"_s);
    QCOMPARE(again.DateTimePicker1->date(), QDate(2010, 12, 31));
    // A settings line ends at a line break: the description comes back on one line.
    QCOMPARE(again.Memo1->toPlainText(), u"第一行 第二行"_s);
}

void TestShopWindows::deductionWindowNames()
{
    Tautodecdlg w(m_win->services());
    QCOMPARE(w.objectName(), u"autodecdlg"_s);
    QCOMPARE(w.windowTitle(), u"库存扣除设置"_s);
    QVERIFY(w.isModal());
    QCOMPARE(w.findChild<QGroupBox *>(u"GroupBox1"_s)->title(), u"库存扣除选项"_s);
    QCOMPARE(w.findChild<QRadioButton *>(u"RadioButton1"_s)->text(), u"随机库房扣除"_s);
    QCOMPARE(w.findChild<QRadioButton *>(u"RadioButton2"_s)->text(), u"指定库房扣除"_s);
    QCOMPARE(w.findChild<QPushButton *>(u"BitBtn1"_s)->text(), u"保存"_s);
    QVERIFY(w.BitBtn1->isDefault());
    QCOMPARE(w.findChild<QPushButton *>(u"BitBtn2"_s)->text(), u"退出"_s);
    auto *combo = w.findChild<QComboBox *>(u"ComboBox1"_s);
    auto *list = w.findChild<QListWidget *>(u"ListView1"_s);
    QVERIFY(combo && list);
    QStringList labels;
    for (QLabel *l : w.findChildren<QLabel *>())
        if (l->buddy() == combo || l->buddy() == list)
            labels << l->text();
    labels.sort();
    QCOMPARE(labels, (QStringList{u"所属区域："_s, u"指定库房："_s}));

    QStringList warehouses;
    for (int i = 0; i < combo->count(); ++i)
        warehouses << combo->itemText(i);
    QCOMPARE(warehouses, (QStringList{u"一号库"_s, u"二号库"_s, u"酒水库"_s}));
    // No warehouse is chosen on open and every area starts unticked; the area stored with a
    // trailing space shows trimmed.
    QCOMPARE(combo->currentIndex(), -1);
    QStringList areas;
    for (int i = 0; i < list->count(); ++i) {
        areas << list->item(i)->text();
        QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    }
    QCOMPARE(areas, (QStringList{u"大厅"_s, u"包间"_s, u"雅座"_s}));
}

void TestShopWindows::deductionOpens_data()
{
    QTest::addColumn<QString>("setting"); // TAVRO.AUTODEC line, empty: none
    QTest::addColumn<bool>("any");
    // A null setting writes no key; a missing key and 0 both open in per-warehouse mode.
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("on") << u"1"_s << true;
    QTest::newRow("off") << u"0"_s << false;
}

void TestShopWindows::deductionOpens()
{
    QFETCH(QString, setting);
    QFETCH(bool, any);
    // isNull, not isEmpty, marks the row with no key.
    if (!setting.isNull())
        ini().WriteString(u"TAVRO"_s, u"AUTODEC"_s, setting);
    Tautodecdlg w(m_win->services());
    QCOMPARE(w.RadioButton1->isChecked(), any);
    QCOMPARE(w.RadioButton2->isChecked(), !any);
    QCOMPARE(w.ComboBox1->isEnabled(), !any);
    QCOMPARE(w.ListView1->isEnabled(), !any);
}

void TestShopWindows::radioButtonsLockTheChoice()
{
    Tautodecdlg w(m_win->services());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Real clicks, since the dialog listens to clicked, which setChecked does not emit.
    QTest::mouseClick(w.RadioButton1, Qt::LeftButton);
    QVERIFY(w.RadioButton1->isChecked());
    QVERIFY(!w.ComboBox1->isEnabled());
    QVERIFY(!w.ListView1->isEnabled());
    QTest::mouseClick(w.RadioButton2, Qt::LeftButton);
    QVERIFY(w.RadioButton2->isChecked());
    QVERIFY(w.ComboBox1->isEnabled());
    QVERIFY(w.ListView1->isEnabled());
}

void TestShopWindows::choosingAWarehouseTicksItsAreas_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QStringList>("areas");
    QTest::newRow("two areas") << u"一号库"_s << QStringList{u"大厅"_s, u"雅座"_s};
    QTest::newRow("one area") << u"二号库"_s << QStringList{u"包间"_s};
    QTest::newRow("no assignment") << u"酒水库"_s << QStringList{};
}

void TestShopWindows::choosingAWarehouseTicksItsAreas()
{
    QFETCH(QString, warehouse);
    QFETCH(QStringList, areas);
    assign(u"一号库"_s, u"大厅"_s);
    assign(u"一号库"_s, u"雅座"_s);
    assign(u"二号库"_s, u"包间"_s);
    Tautodecdlg w(m_win->services());
    // A tick left over from another warehouse goes.
    w.ListView1->item(1)->setCheckState(Qt::Checked);
    // Picks a different warehouse first, whose areas get ticked; the final choice must then untick
    // them too. The two names always differ, so both calls change the index and fire the slot.
    w.ComboBox1->setCurrentText(u"二号库"_s == warehouse ? u"一号库"_s : u"二号库"_s);
    w.ComboBox1->setCurrentText(warehouse);
    QCOMPARE(ticked(w), areas);
}

void TestShopWindows::savePerAreaReplacesTheWarehouse()
{
    assign(u"一号库"_s, u"大厅"_s);
    assign(u"二号库"_s, u"包间"_s);
    // AUTODEC starts on, so the test also sees the per-area save switch it off.
    ini().WriteBool(u"TAVRO"_s, u"AUTODEC"_s, true);
    Tautodecdlg w(m_win->services());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.RadioButton2, Qt::LeftButton);
    w.ComboBox1->setCurrentText(u"一号库"_s);
    QCOMPARE(ticked(w), QStringList{u"大厅"_s});
    // Items are in areas() order: 大厅, 包间, 雅座.
    w.ListView1->item(0)->setCheckState(Qt::Unchecked);
    w.ListView1->item(1)->setCheckState(Qt::Checked);
    w.ListView1->item(2)->setCheckState(Qt::Checked);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);

    QCOMPARE(m_prompter.texts(), QStringList{u"数据保存成功！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QVERIFY(w.isVisible());
    // Warehouse one's 大厅 row is replaced and warehouse two's row stays.
    QCOMPARE(assignments(), (QStringList{u"一号库:包间"_s, u"一号库:雅座"_s, u"二号库:包间"_s}));
    QCOMPARE(ini().ReadString(u"TAVRO"_s, u"AUTODEC"_s), u"0"_s);
}

void TestShopWindows::savePerAreaWithNothingTicked()
{
    assign(u"一号库"_s, u"大厅"_s);
    assign(u"一号库"_s, u"雅座"_s);
    assign(u"二号库"_s, u"包间"_s);
    Tautodecdlg w(m_win->services());
    // No show and no clicks: per-warehouse mode is already selected because AUTODEC is missing.
    w.ComboBox1->setCurrentText(u"一号库"_s);
    for (int i = 0; i < w.ListView1->count(); ++i)
        w.ListView1->item(i)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据保存成功！"_s});
    QCOMPARE(assignments(), QStringList{u"二号库:包间"_s});
    // A per-area save leaves AUTODEC reading false.
    QVERIFY(!ini().ReadBool(u"TAVRO"_s, u"AUTODEC"_s));
}

void TestShopWindows::saveAnyWarehouseKeepsTheAssignments()
{
    assign(u"一号库"_s, u"大厅"_s);
    assign(u"二号库"_s, u"包间"_s);
    Tautodecdlg w(m_win->services());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ComboBox1->setCurrentText(u"一号库"_s);
    // A tick made before switching to any warehouse is not saved, since the any-warehouse save
    // leaves the table untouched.
    w.ListView1->item(2)->setCheckState(Qt::Checked);
    QTest::mouseClick(w.RadioButton1, Qt::LeftButton);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据保存成功！"_s});
    QCOMPARE(assignments(), (QStringList{u"一号库:大厅"_s, u"二号库:包间"_s}));
    QCOMPARE(ini().ReadString(u"TAVRO"_s, u"AUTODEC"_s), u"1"_s);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void TestShopWindows::lookOfTheWindows()
{
    // folder names the directory the screenshots below are saved to.
    LUNET_SCREENSHOT_FOLDER(folder);
    writeSettings(u"[INFO]\nNAME=龙门酒家\nBOSS=张三\nTEL=010-12345678\nMAIL=longmen@example.cn\n"
                  "ADD=北京市朝阳区建国路88号\nBT=2007-05-05\nMEMO=百年老店，粤菜为主。\n"_s);
    assign(u"一号库"_s, u"大厅"_s);
    {
        Tinfordlg w(m_win->services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // grab renders the shown dialog, and the PNG must save successfully.
        QVERIFY(w.grab().save(folder + u"/infordlg.png"_s));
    }
    Tautodecdlg w(m_win->services());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ComboBox1->setCurrentText(u"一号库"_s);
    QVERIFY(w.grab().save(folder + u"/autodecdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestShopWindows)
#include "tst_shopwindows.moc"
