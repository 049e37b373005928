/*
 * Drives the main window's maintenance entries against the demo restaurant and checks what each
 * leaves in the database, the settings and the backup folder. init fills the demo data for
 * 2026-12-16 and writes the settings, and cleanup tears the fixture down again. The single test
 * runs the steps in order, each building on the state the previous one left. The helpers share the
 * fixture's database through db(), the scripted prompter (which supplies answers and records every
 * message) and the fake clock. The clock must be set before each step that stamps a time, because
 * bills, purchases and copy names take their moment from it.
 */
#include "Bast.h"
#include "BillStore.h"
#include "BoardTestSupport.h"
#include "CheckoutBill.h"
#include "DateEntry.h"
#include "Deletedatadlg.h"
#include "DemoData.h"
#include "DishStore.h"
#include "FakeClock.h"
#include "IniIo.h"
#include "LoginFixture.h"
#include "Maindlg.h"
#include "OrderStore.h"
#include "Payment.h"
#include "PurchaseStore.h"
#include "RecipeStore.h"
#include "RestoreCommand.h"
#include "ScriptedPrompter.h"
#include "TestData.h"
#include "Texitdlg.h"
#include "WindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QtTest>

using namespace Qt::StringLiterals;

// The manager's maintenance of the demo restaurant through the main window's menus: a backup, a
// day's business after it undone by the restore, last month purged around a table still open, the
// initialisation refused while a table has guests and done once it is free, and the backup on exit.
class TestMaintenanceDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void managerMaintainsTheDemoRestaurant();

private:
    Database &db() { return m_win->db(); }
    // True only on the PostgreSQL engine; this picks the pMSSQL database object over pAccess and
    // decides whether kept server databases are dropped.
    bool server() const { return m_win->fx().engine() == Engine::PostgreSQL; }
    QString backupFolder() const { return m_win->home().path() + u"/backup"_s; }
    // The exit backup at the end is expected at this same path, so the name is tied to the clock's
    // day of 2026-12-16.
    QString backupPath() const { return backupFolder() + u"/2026-12-16备份文件"_s; }
    QString settingsCopyPath() const { return backupFolder() + u"/2026-12-16备份文件.collocate"_s; }
    // Every row of every table, compared before and after the restore to show the data came back
    // whole.
    QStringList everything() { return TestData::tableSnapshot(db(), db().tableNames()); }
    // Each key of the fixture's settings (those that reach the database) with its value now.
    QStringList connectionSettings(const TIniIo &ini) const;
    // Logs the manager in through the login window, as after a start of the program, and shows the
    // main window on that login's context.
    std::unique_ptr<TMaindlg> logInAsManager();
    // Yields the action only if it exists, is enabled and carries the expected caption; otherwise
    // it warns and returns null, so the caller's QVERIFY fails.
    QAction *entry(TMaindlg &m, const QString &name, const QString &caption);
    // Opens `table` at `when` and orders a 宫保鸡丁 and a 米饭 on it; the bill's number.
    QString openAndOrder(const QString &table, const QDateTime &when);
    // Pays the bill of `table` at `when` in cash, as the checkout window holds it.
    void pay(const QString &table, const QDateTime &when);
    // The state is trimmed before it is compared with 空闲 or 占用.
    QString tableState(const QString &table)
    {
        return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
    }
    int billCount(const QString &billNo)
    {
        return db().scalar(u"select count(*) from 消费单 where 单号 = ?"_s, {billNo}).toInt();
    }
    void dropKeptDatabases();

    // The demo operator who logs in for every step.
    static inline const QString Manager = QString::fromUtf8(DemoData::OperatorName);

    std::unique_ptr<WindowFixture> m_win;
    // Kept so the login context stays alive while the main window and the helpers use its settings
    // and query.
    std::unique_ptr<TLogin> m_login;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    // Names of the modal windows seen by WindowTesting::onNextModal; the purge and exit steps
    // check them.
    QStringList m_modals;
    // Parent of the modal-watching timers; cleanup drops it first so no handler runs during
    // teardown.
    std::unique_ptr<QObject> m_timers;
};

// Runs before the test: it builds a fresh fixture, fills the demo data, writes the fixture's
// settings text and then overrides single keys on top of it.
void TestMaintenanceDemo::init()
{
    m_win = std::make_unique<WindowFixture>();
    {
        // Scoped so this TBast, on the system clock, is gone before the settings are written.
        TBast bast(db(), m_prompter, Clock::system());
        bast.setDBObject(m_win->fx().engine() == Engine::SQLite ? pAccess : pMSSQL);
        DemoData::fill(db(), bast, QDate(2026, 12, 16));
    }
    // Written first, because the TIniIo writes below change keys in this file and would be lost if
    // it were written after them.
    m_win->home().writeSettings(m_win->fx().settingsText());
    TIniIo ini(m_win->home().settingsPath());
    ini.WriteString(u"TAVRO"_s, u"PORT"_s, u"SINGLE"_s);
    ini.WriteString(u"TAVRO"_s, u"COMPUTERNAME"_s, u"stand-alone"_s);
    ini.WriteString(u"TAVRO"_s, u"VIRTUAL"_s, u"0.00"_s);
    ini.WriteBool(u"TAVRO"_s, u"OPENSHIFT"_s, false);
    ini.WriteBool(u"TAVRO"_s, u"SHIFT"_s, true);
    ini.WriteInteger(u"TAVRO"_s, u"BLOTOUT"_s, 1);
    ini.WriteBool(u"SKIN"_s, u"FLAG"_s, false);
    ini.WriteString(u"INFO"_s, u"NAME"_s, u"悦来酒家"_s);
    m_prompter.clear();
    m_modals.clear();
    m_timers = std::make_unique<QObject>();
    // 11:30 on the demo day, before the first bill at 11:40.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(11, 30)));
}

// Order matters: timers go first, then any modal left open is closed, and the login is released
// before kept databases are dropped, because both use the fixture that is reset last.
void TestMaintenanceDemo::cleanup()
{
    m_timers.reset();
    if (QWidget *w = QApplication::activeModalWidget())
        w->close();
    m_login.reset();
    dropKeptDatabases();
    m_win.reset();
}

// Walks the fixture's own settings text. A "[name]" line sets the section, and each "key=value"
// line with '=' past its first character yields "section/key=" plus the value `ini` holds now, not
// the value in the text. For example, a line "[DB]" followed by "Host=x" yields "DB/Host=" plus
// the current value of DB/Host.
QStringList TestMaintenanceDemo::connectionSettings(const TIniIo &ini) const
{
    QStringList out;
    QString section;
    for (const QString &line : m_win->fx().settingsText().split(u'\n', Qt::SkipEmptyParts)) {
        const QString l = line.trimmed();
        if (l.startsWith(u'[')) {
            section = l.mid(1, l.size() - 2);
        } else if (const qsizetype eq = l.indexOf(u'='); eq > 0) {
            const QString key = l.left(eq);
            out << section + u'/' + key + u'=' + ini.ReadString(section, key);
        }
    }
    return out;
}

// Returns null if the login window does not open or the logged-in operator is not the manager.
std::unique_ptr<TMaindlg> TestMaintenanceDemo::logInAsManager()
{
    m_login = openLogin(*m_win, m_prompter, m_clock);
    if (!m_login)
        return nullptr;
    // No-op so that showMain below builds the main window on this context instead of the login
    // doing it.
    m_login->openMainWindow = [](TLogin &) {};
    logInThroughWindow(*m_login, Manager, QString::fromUtf8(DemoData::OperatorPassword));
    if (m_login->context().operatorName() != Manager)
        return nullptr;
    return BoardTestSupport::showMain(m_login->context(), m_prompter, m_login->ADOQuery2());
}

QAction *TestMaintenanceDemo::entry(TMaindlg &m, const QString &name, const QString &caption)
{
    QAction *a = m.findChild<QAction *>(name);
    if (!a || !a->isEnabled() || a->text() != caption) {
        qWarning("entry %s: %s", qPrintable(name), a ? qPrintable(a->text()) : "missing");
        return nullptr;
    }
    return a;
}

QString TestMaintenanceDemo::openAndOrder(const QString &table, const QDateTime &when)
{
    // Set first so the opened bill and the order carry `when`.
    m_clock.set(when);
    TBast bast(db(), m_prompter, m_clock);
    bast.setDBObject(server() ? pMSSQL : pAccess);
    const auto opened = BillStore::openBill(db(), bast, table);
    // Returns an empty number on either refusal; callers check for that with isEmpty.
    if (opened.refusal)
        return {};
    OrderStore::OrderList list;
    // Dereferenced without a check, so the demo data must hold both dishes; 米饭 is ordered twice.
    list.add(*OrderStore::dishByName(db(), u"宫保鸡丁"_s), 1);
    list.add(*OrderStore::dishByName(db(), u"米饭"_s), 2);
    const OrderStore::OrderHeader header{opened.billNo,
                                         table,
                                         opened.area,
                                         u"2"_s,
                                         u"王芳"_s,
                                         u"stand-alone"_s,
                                         when.time().toString(u"hh:mm:ss"_s),
                                         when.date(),
                                         opened.token};
    if (OrderStore::placeOrder(db(), header, list.lines()).refusal)
        return {};
    return opened.billNo.trimmed();
}

// Loads the bill as the checkout window would at `when`, pays exactly the total formatted to two
// decimals, and requires no refusal and the table back to 空闲.
void TestMaintenanceDemo::pay(const QString &table, const QDateTime &when)
{
    m_clock.set(when);
    TIniIo &ini = m_login->context().IniIo1();
    const CheckoutBill bill = CheckoutBill::load(db(), ini, table, when.time());
    Payment::Request r;
    r.bill = {bill.billNo, bill.token};
    r.tableName = table;
    r.area = bill.area;
    r.cashier = Manager;
    r.time = when.time();
    r.model = bill.model;
    r.model.setPaid(r.model.figures().total.format(u"0.00"_s));
    const Payment::Outcome paid = Payment::pay(db(), ini, r, when);
    QVERIFY2(!paid.refusal, paid.refusal ? qPrintable(paid.refusal->message.text) : "");
    QCOMPARE(tableState(table), u"空闲"_s);
}

void TestMaintenanceDemo::dropKeptDatabases()
{
    // Only the server keeps extra databases; on SQLite nothing is done.
    if (!m_win || !server())
        return;
    Database admin;
    admin.open(TestEngine::serverParams());
    // Every server database whose name starts with the fixture's database name plus an underscore
    // is dropped.
    for (const QSqlRecord &r : admin.rows(u"select datname from pg_database where strpos(datname, ?) = 1"_s,
                                          {QString(m_win->fx().databaseName() + u'_')}))
        ServerDatabaseDrop::drop(admin, r.value(0).toString());
}

void TestMaintenanceDemo::managerMaintainsTheDemoRestaurant()
{
    auto m = logInAsManager();
    QVERIFY(m);

    // ---- "数据备份" into the backup folder.
    QAction *backup = entry(*m, u"N28"_s, u"数据备份"_s);
    QVERIFY(backup);
    // The save dialog is answered with backupPath, and the next line checks that this is the only
    // path proposed.
    m_prompter.answerSaveFile(backupPath());
    backup->trigger();
    QCOMPARE(m_prompter.proposedSavePaths(), QStringList{backupPath()});
    // A successful backup shows no message.
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(QFileInfo(backupPath()).size() > 0);
    QVERIFY(QFileInfo::exists(settingsCopyPath()));
    const QStringList backedUp = everything();
    // The database-facing settings as they stand after the backup, to be compared once the restore
    // is done.
    const QStringList connection = connectionSettings(m_login->context().IniIo1());

    // ---- A bill paid and stock bought after the backup.
    const QString bill = openAndOrder(u"A01"_s, QDateTime(QDate(2026, 12, 16), QTime(11, 40)));
    QVERIFY(!bill.isEmpty());
    pay(u"A01"_s, QDateTime(QDate(2026, 12, 16), QTime(12, 30)));
    QCOMPARE(billCount(bill), 1);
    // front() needs at least one stock row in 主库房; the first by name is bought.
    const QSqlRecord goods
        = db().rows(u"select 货名, 存货单位 from 库存表 where 存货库房 = ? order by 货名"_s, {u"主库房"_s}).front();
    const QString goodsName = goods.value(0).toString().trimmed();
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(14, 0)));
    const PurchaseStore::BuyResult bought
        = PurchaseStore(db()).buy({goodsName, u"原料"_s, u"主库房"_s, goods.value(1).toString().trimmed(), Manager,
                                   u"3"_s, u"10"_s, u"30"_s, u"30"_s, QDate(2026, 12, 16), 0});
    QVERIFY(!bought.refusal);
    QCOMPARE(db().scalar(u"select count(*) from 物品入库 where ID = ?"_s, {bought.bought.purchaseId}).toInt(), 1);
    // The bill and the purchase must have changed the data, or the restore would prove nothing.
    QVERIFY(everything() != backedUp);

    // ---- "数据还原" of that backup: the command the entry runs, with the restart seen here (the
    // entry itself starts this program again).
    QVERIFY(entry(*m, u"N29"_s, u"数据还原"_s));
    // Closes the test's own connection, standing in for another workstation's session on the
    // server, so the restore runs without it.
    db().close(); // another workstation's session on the server
    QSignalSpy closed(m.get(), &TMaindlg::closed);
    QStringList steps;
    m_prompter.clear();
    m_prompter.answerOpenFile(backupPath());
    TMaindlg *main = m.get();
    // The restart callback records its step and reports success. The end callback lets the window
    // close, and the order of the two steps is checked below.
    RestoreCommand::restoreFromMenu(
        m_login->context(), main,
        [&steps] {
            steps << u"restart"_s;
            return true;
        },
        // As the entry's end of the program: the main window closes without a handover.
        [&steps, main] {
            steps << u"end"_s;
            // Without this flag the main window's close would not go through.
            main->MayClose = true;
            main->close();
        });
    QCOMPARE(m_prompter.openFolders(), QStringList{backupFolder()});
    QCOMPARE(m_prompter.texts(), QStringList{u"数据还原完成,请您重新登录"_s});
    QCOMPARE(steps, (QStringList{u"restart"_s, u"end"_s}));
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m->isVisible());
    // The window and the login are released before the database is reopened on the fixture's
    // parameters.
    m.reset();
    m_login.reset();
    db().open(m_win->fx().params());
    QCOMPARE(everything(), backedUp);
    QCOMPARE(billCount(bill), 0);
    QCOMPARE(db().scalar(u"select count(*) from 物品入库 where ID = ?"_s, {bought.bought.purchaseId}).toInt(), 0);
    {
        TIniIo ini(m_win->home().settingsPath());
        // The restore must leave the settings that reach the database as they were at backup time.
        QCOMPARE(connectionSettings(ini), connection);
    }
    // The backup's own files are done with: the exit's backup makes them again.
    QVERIFY(QFile::remove(backupPath()));
    QVERIFY(QFile::remove(settingsCopyPath()));

    // ---- The new instance: the manager logs in again.
    m = logInAsManager();
    QVERIFY(m);

    // ---- "数据清理" of last month while a table opened on its last evening still has its guests.
    const QString late = openAndOrder(u"A02"_s, QDateTime(QDate(2026, 11, 30), QTime(21, 30)));
    QVERIFY(!late.isEmpty());
    // Back to the demo day, so the purge runs in December.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));
    const int novemberBills = db().scalar(u"select count(*) from 消费单 where 营业日期 >= ? and 营业日期 <= ?"_s,
                                          {QDate(2026, 11, 1), QDate(2026, 11, 30)})
                                  .toInt();
    // More than one November bill, so the purge has something to remove besides the open one.
    QVERIFY(novemberBills > 1);
    QAction *purge = entry(*m, u"N74"_s, u"数据清理"_s);
    QVERIFY(purge);
    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    m_modals.clear();
    // Clicks every box in GroupBox1. A click toggles, so the question below lists every kind of
    // record only if all boxes start unchecked.
    WindowTesting::onNextModal(m_timers.get(), m_modals, [](QWidget *w) {
        auto *d = qobject_cast<Tdeletedatadlg *>(w);
        QVERIFY(d);
        for (QCheckBox *box : d->GroupBox1->findChildren<QCheckBox *>())
            box->click();
        DateEntry::setDate(d->dxDateEdit1, QDate(2026, 11, 1));
        DateEntry::setDate(d->dxDateEdit2, QDate(2026, 11, 30));
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
    purge->trigger();
    // The handler runs from a timer once the dialog is shown, so the test waits until it has been
    // seen.
    QTRY_COMPARE(m_modals.size(), 1);
    QCOMPARE(m_prompter.texts(),
             QStringList({u"您确信要清理2026-11-01至2026-11-30期间的开单数据、交班记录、预定记录、入库记录、结款记录、"
                          u"前台销售、调拨记录、支出记录、挂帐记录、考勤记录吗？清理后的数据将无法恢复！"_s,
                          u"数据清理成功！\n以下数据仍在使用，未清理：台位仍占用的开单1张。"_s}));
    // Only the open table's bill is left of the month.
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 营业日期 >= ? and 营业日期 <= ?"_s,
                         {QDate(2026, 11, 1), QDate(2026, 11, 30)})
                 .toInt(),
             1);
    QCOMPARE(billCount(late), 1);
    QCOMPARE(tableState(u"A02"_s), u"占用"_s);
    // Paying after the purge must keep the bill that was spared.
    pay(u"A02"_s, QDateTime(QDate(2026, 12, 16), QTime(15, 10)));
    QCOMPARE(billCount(late), 1);

    // ---- "系统初始化": refused while a table has guests, done once they have paid.
    const QString occupied = openAndOrder(u"A03"_s, QDateTime(QDate(2026, 12, 16), QTime(16, 0)));
    QVERIFY(!occupied.isEmpty());
    // The first dish number that comes with a recipe.
    QString withRecipe;
    // Scans dish numbers in ascending order and keeps the first one whose recipe has components.
    for (const QSqlRecord &r : db().rows(u"select 菜品编号 from 菜品 order by 菜品编号"_s)) {
        if (!RecipeStore(db()).components(r.value(0).toString().trimmed()).empty()) {
            withRecipe = r.value(0).toString().trimmed();
            break;
        }
    }
    QVERIFY(!withRecipe.isEmpty());
    const int dishes = db().scalar(u"select count(*) from 菜品"_s).toInt();
    QAction *initialise = entry(*m, u"N014"_s, u"系统初始化"_s);
    QVERIFY(initialise);
    const QString question = u"您确信要进行系统初始化操作吗？这样数据库中的数据将会被一次清空！"_s;
    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    // The question is answered Yes, but the occupied A03 blocks the initialisation.
    initialise->trigger();
    QCOMPARE(m_prompter.texts(),
             QStringList({question, u"尚有台位正在使用（A03），不能进行系统初始化！请先为这些台位结帐或退单。"_s}));
    // The refusal removes nothing.
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), dishes);
    pay(u"A03"_s, QDateTime(QDate(2026, 12, 16), QTime(16, 40)));
    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    initialise->trigger();
    // The data before it is kept beside the database, named after the moment.
    const QString copy = m_win->home().databaseFolder() + u'/'
        + (m_win->fx().engine() == Engine::PostgreSQL ? m_win->fx().databaseName() : u"food"_s) + u"-初始化前-"_s
        + m_clock.now().toString(u"yyyyMMddHHmmss"_s)
        + (m_win->fx().engine() == Engine::PostgreSQL ? u".backup"_s : u".db"_s);
    QCOMPARE(m_prompter.texts(),
             QStringList({question,
                          u"系统初始化完毕！为了系统安全，管理员表仍为默认值，您可以在[管理员设置]中进行添加、"
                          u"修改和删除！其他数据已经被清空！\n初始化前的数据保存在：\n"_s
                              + copy + u"\n需要时可以用“数据还原”把它还原。"_s}));
    QVERIFY(QFileInfo(copy).isFile());
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 消费单"_s).toInt(), 0);
    // The main window's list holds nothing after the data is cleared.
    QCOMPARE(m->ListView1->count(), 0);
    // Both demo operators still log in.
    for (const auto &[name, password] :
         {std::pair{QString::fromUtf8(DemoData::CashierName), QString::fromUtf8(DemoData::CashierPassword)},
          std::pair{Manager, QString::fromUtf8(DemoData::OperatorPassword)}}) {
        const std::unique_ptr<TLogin> login = openLogin(*m_win, m_prompter, m_clock);
        QVERIFY(login);
        login->openMainWindow = [](TLogin &) {};
        logInThroughWindow(*login, name, password);
        QCOMPARE(login->context().operatorName(), name);
        QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    }
    // New dishes take the old dishes' numbers, up to the one that had a recipe, and come without it.
    {
        TBast bast(db(), m_prompter, m_clock);
        bast.setDBObject(server() ? pMSSQL : pAccess);
        DishStore store(db(), bast);
        QString number;
        // Each new dish takes store.nextNumber(), and the loop stops once that number reaches the
        // old recipe dish. It is capped at 100 rounds so it ends if that number never comes.
        for (int i = 0; number != withRecipe && i < 100; ++i) {
            number = store.nextNumber();
            DishStore::Draft draft;
            draft.number = number;
            draft.fullName = u"新菜"_s + QString::number(i);
            draft.unit = u"份"_s;
            draft.bigCategory = u"热菜"_s;
            draft.price = u"22"_s;
            // save's result must be false; the dish must then be found and have no recipe, since
            // the initialisation cleared the recipes with the dishes.
            QVERIFY(!store.save(draft));
            QVERIFY(store.find(number));
            QVERIFY2(RecipeStore(db()).components(number).empty(), qPrintable(number));
        }
        QCOMPARE(number, withRecipe);
    }

    // ---- "退出", "备份退出": the day's backup is written as the program leaves.
    QSignalSpy left(m.get(), &TMaindlg::closed);
    QStringList restarts;
    // Must stay empty: leaving through the exit dialog does not start the program again.
    m->exitEffects.restart = [&restarts] {
        restarts << u"restart"_s;
        return true;
    };
    m_prompter.clear();
    m_modals.clear();
    // Clicks BitBtn1 of the dialog titled 退出对话 once it is shown.
    WindowTesting::onNextModal(m_timers.get(), m_modals, [](QWidget *w) {
        QCOMPARE(w->windowTitle(), u"退出对话"_s);
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    });
    QAction *leave = entry(*m, u"N1_退出"_s, u"退出"_s);
    QVERIFY(leave);
    leave->trigger();
    QTRY_COMPARE(m_modals, QStringList{u"exitdlg"_s});
    QTRY_COMPARE(left.count(), 1);
    QVERIFY(!m->isVisible());
    QVERIFY(restarts.isEmpty());
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    // Both files exist again only because the exit wrote them, since they were removed after the
    // restore.
    QVERIFY(QFileInfo(backupPath()).size() > 0);
    QVERIFY(QFileInfo::exists(settingsCopyPath()));
}

LUNET_DB_TEST_MAIN(TestMaintenanceDemo)
#include "tst_maintenancedemo.moc"
