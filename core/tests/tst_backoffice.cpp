/*
 * Qt Test cases for the shared back-office windows: the list window with its toolbar, footers and
 * report, the finder, the record editor, the pick list, the display formats and the number-key
 * filter. Each test function gets a fresh WindowFixture wired to a ScriptedPrompter and a
 * FakeDesktop, a 样品 table created for the fixture's engine, and three sample rows. Tests drive a
 * window by clicking its tool buttons, found by object name or caption, then compare the rows
 * stored in the database, the rows the window shows, and the messages the prompter recorded.
 * listConfig and editorConfig build the base configurations that tests copy and change.
 */
#include "CommandBar.h"
#include "DisplayFormat.h"
#include "EditorWindow.h"
#include "FakeDesktop.h"
#include "FinderWindow.h"
#include "ListWindow.h"
#include "NumberKeyFilter.h"
#include "PdfText.h"
#include "PickList.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "ScriptedPrompter.h"
#include "SearchFilter.h"
#include "TestData.h"
#include "Transaction.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSqlField>
#include <QSqlRecord>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Used as an editor field's check: an empty value gives a warning with `text`, any other value
// gives no message. It tests isEmpty only, without trimming.
std::optional<Prompter::Message> requireText(const QString &value, const QString &text)
{
    if (!value.isEmpty())
        return std::nullopt;
    return Prompter::Message{Prompter::Icon::Warning, u"警告"_s, text, Prompter::Ok, Prompter::Ok};
}

// The enabled state of the four moves, as "第一条 上一条 下一条 last" flags ("1101").
QString moveState(const TListWindow &w)
{
    // Flags are read in the order First, Prior, Next, Last, so "1101" means every move is enabled
    // except Next.
    QString s;
    for (auto role :
         {ListCommand::Role::First, ListCommand::Role::Prior, ListCommand::Role::Next, ListCommand::Role::Last})
        s += w.command(role)->isEnabled() ? u'1' : u'0';
    return s;
}

} // namespace

// The shared back-office windows over a small table of samples.
class TestBackOffice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, cleanup after it, so every test starts on its own fixture
    // and table.
    void init();
    void cleanup();

    void moves_data();
    void moves();
    void movesOnEmptyList();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOnEmptyList();
    void deleteRefusedByTheWindow();
    void refreshBringsTheFullListBack();
    void gridShowsConfiguredColumns();
    void bandAndMoneyTotal();
    void moneyTotalCoversEveryRow();
    void columnFooters_data();
    void columnFooters();
    void recordsToolbar_data();
    void recordsToolbar();
    void search_data();
    void search();
    void emptySearchIsRefused();
    void emptyResult_data();
    void emptyResult();
    void searchValuesAreBound();
    void searchTextIsLiteral_data();
    void searchTextIsLiteral();
    void unsearchableTextIsRefused_data();
    void unsearchableTextIsRefused();
    void listCommandFailureIsShown();
    void editorCommandFailureIsShown();
    void excelExportsTheListShown();
    void printShowsTheReport();
    void maximisedWindowsFillTheScreen();
    void reportToPdf();
    void reportRowsCrossingAPageStayWhole();
    void displayFormats_data();
    void displayFormats();
    void exactDisplayFormats_data();
    void yuan_data();
    void yuan();
    void exactDisplayFormats();
    void reportTotalsAreExact_data();
    void reportTotalsAreExact();
    void editorLayouts();
    void editorChecksInOrder_data();
    void editorChecksInOrder();
    void editorAddsAndModifies();
    void editorDuplicate_data();
    void editorDuplicate();
    void editorCancelGivesUpTheRow();
    void editorOtherFailureIsShown();
    void editorDeleteQuestion();
    void editorModifyReadsTheStoredRow();
    void editorModifyOfARowGone();
    void editorSaveOfARowGone();
    void editorDeleteNeverWhileAdding_data();
    void editorDeleteNeverWhileAdding();
    void listEditorOpensTheStoredRow();
    void numberKeys_data();
    void numberKeys();
    void pickerNarrowsAsYouType();
    void pickerWithNothingToChoose();
    void pickerTextIsLiteral_data();
    void pickerTextIsLiteral();
    void lookOfTheWindows();

private:
    ListWindowConfig listConfig() const;
    EditorConfig editorConfig() const;
    void addSample(const QString &name, int count, double amount, const QDate &day, bool flag);
    // Samples whose names hold the characters that like would otherwise read as wildcards.
    void addLiteralSamples();
    // The fixture's connection, the same one the windows use.
    Database &db() { return m_win->context().ADOConnection1(); }
    // Counts the stored rows directly, apart from what any window shows.
    int samples() { return db().scalar(u"select count(*) from 样品"_s).toInt(); }

    // Held by pointer so cleanup can destroy it and init build a new one.
    std::unique_ptr<WindowFixture> m_win;
    ScriptedPrompter m_prompter;
    FakeDesktop m_desktop;
};

void TestBackOffice::init()
{
    // A new FakeDesktop, so files opened by an earlier test are not in `opened`.
    m_desktop = FakeDesktop();
    m_win = std::make_unique<WindowFixture>();
    // A fixture that fails to start fails the test here, before the table is created.
    QVERIFY(m_win->start(m_prompter));
    m_win->context().setDesktop(&m_desktop);
    // One table per engine: SQLite's integer, real and text against the server's serial,
    // numeric(19,4), date and boolean. The expectations below hold on both. 名称 is unique, which
    // the duplicate tests rely on.
    if (m_win->fx().engine() == Engine::SQLite)
        db().exec(u"create table 样品 (ID integer primary key autoincrement, 名称 text not null unique, 数量 integer "
                  u"not null "
                  "default 0, 金额 real not null default 0, 日期 text, 有效 integer not null default 0)"_s);
    else
        db().exec(
            u"create table 样品 (ID serial primary key, 名称 varchar(50) not null unique, 数量 integer not null "
            "default 0, 金额 numeric(19,4) not null default 0, 日期 date, 有效 boolean not null default false)"_s);
    // Counts 3 + 5 + 8 = 16 and amounts 28.5 + 22 + 12.25 = 62.75; these sums recur in the
    // expectations below. Only the first and third rows have 有效 set.
    addSample(u"宫保鸡丁"_s, 3, 28.5, QDate(2026, 3, 1), true);
    addSample(u"鱼香肉丝"_s, 5, 22, QDate(2026, 3, 5), false);
    addSample(u"麻婆豆腐"_s, 8, 12.25, QDate(2026, 3, 9), true);
}

void TestBackOffice::cleanup()
{
    // Destroys the fixture after each test; the next init builds a new one.
    m_win.reset();
}

void TestBackOffice::addSample(const QString &name, int count, double amount, const QDate &day, bool flag)
{
    // Values are bound by position to the five placeholders.
    db().exec(u"insert into 样品 (名称, 数量, 金额, 日期, 有效) values (?, ?, ?, ?, ?)"_s,
              {name, count, amount, day, flag});
}

// Each of the first three names holds one character that LIKE treats as special (%, _ or
// backslash); the fourth is an upper-case code for case-insensitive search.
void TestBackOffice::addLiteralSamples()
{
    addSample(u"100%牛肉"_s, 1, 1, QDate(2026, 3, 2), false);
    addSample(u"a_b凉菜"_s, 1, 1, QDate(2026, 3, 2), false);
    addSample(u"a\\b汤"_s, 1, 1, QDate(2026, 3, 2), false);
    addSample(u"GBJD套餐"_s, 1, 1, QDate(2026, 3, 2), false);
}

// ID is not among the grid columns, so the grid hides it. The finder entries carry the object
// names Edit1 to Edit5 and dxDateEdit1/2, which the tests look up; the finder has no table or
// order, so tests set both.
ListWindowConfig TestBackOffice::listConfig() const
{
    ListWindowConfig c;
    c.objectName = u"sampledlg"_s;
    c.caption = u"样品清单"_s;
    c.table = u"样品"_s;
    c.order = u"ID"_s;
    c.columns = {{u"名称"_s, u"样品名称"_s, 140},
                 {u"数量"_s, u"数量"_s, 60, GridColumn::Kind::Number},
                 {u"金额"_s, u"金额"_s, 80, GridColumn::Kind::Money, u"0.00"_s},
                 {u"日期"_s, u"日期"_s, 100, GridColumn::Kind::Date},
                 {u"有效"_s, u"有效"_s, 50, GridColumn::Kind::Check}};
    // The caption of the last-row move is passed in; moves() finds buttons by these captions.
    c.commands = TListWindow::standardCommands(u"最后一条"_s);
    c.keyColumns = {u"ID"_s};
    // Not maximised, so the tests can set sizes; maximisedWindowsFillTheScreen turns it on.
    c.maximised = false;
    FinderConfig f;
    f.objectName = u"samplefdlg"_s;
    f.caption = u"样品查询"_s;
    // A range field names two entries; the amount range adds the texts between and after them.
    f.fields = {{u"名称"_s, u"样品名称"_s, FinderField::Kind::Text, u"Edit1"_s},
                {u"数量"_s, u"数量"_s, FinderField::Kind::NumberRange, u"Edit2"_s, u"Edit3"_s},
                {u"金额"_s, u"金额"_s, FinderField::Kind::FractionRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
                {u"日期"_s, u"日期"_s, FinderField::Kind::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s}};
    c.finder = f;
    c.report.title = u"样品一览表"_s;
    c.report.columns = {{u"名称"_s, u"样品名称"_s},
                        {u"数量"_s, u"数量"_s, GridColumn::Kind::Number},
                        {u"金额"_s, u"金额"_s, GridColumn::Kind::Money, u"0.00"_s}};
    // A row count and a sum of 金额, each with a format whose text around the digits is kept: three
    // rows print "总计:3种", their amounts "合计:62.75元".
    c.report.totals
        = {{ReportTotal::Kind::Count, {}, 0, u"总计:0种"_s}, {ReportTotal::Kind::Sum, u"金额"_s, 2, u"合计:0.00元"_s}};
    return c;
}

EditorConfig TestBackOffice::editorConfig() const
{
    // Two bound fields, DBEdit1 for the name and DBEdit2 for the count, each refusing an empty
    // value; the checks run in field order.
    EditorConfig c;
    c.objectName = u"sampleeditdlg"_s;
    c.caption = u"样品设置"_s;
    c.table = u"样品"_s;
    c.columns = {{u"名称"_s, u"名称"_s, 120}, {u"数量"_s, u"数量"_s, 60}};
    EditorField name{u"DBEdit1"_s, u"名称"_s, u"名称"_s};
    name.check = [](const QString &v) { return requireText(v, u"名称不能为空！"_s); };
    EditorField count{u"DBEdit2"_s, u"数量"_s, u"数量"_s, EditorField::Kind::Number};
    count.check = [](const QString &v) { return requireText(v, u"数量不能为空！"_s); };
    c.fields = {name, count};
    // The message a save gets when the unique name is already taken.
    c.duplicateMessage
        = {Prompter::Icon::Warning, u"警告"_s, u"您录入的样品已经存在，请您重新输入！"_s, Prompter::Ok, Prompter::Ok};
    // Shown after each successful save, so tests see "操作完成！" after a good save.
    c.savedMessage
        = Prompter::Message{Prompter::Icon::Information, u"成功"_s, u"操作完成！"_s, Prompter::Ok, Prompter::Ok};
    return c;
}

// Each row gives the move rule, the captions clicked in order, the expected current row and the
// expected move flags.
void TestBackOffice::moves_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("state");
    // Under NeighbourButtons, a Next or Prior move that reaches an end disables that same button;
    // under EndButtons it disables the end button on that side (First or Last) instead. A First or
    // Last click enables all four again, even at an end.
    const int neighbour = int(ListWindowConfig::MoveRule::NeighbourButtons);
    const int ends = int(ListWindowConfig::MoveRule::EndButtons);
    QTest::newRow("next to the end") << neighbour << QStringList{u"下一条"_s, u"下一条"_s} << 2 << u"1101"_s;
    // A third Next at the end stays on row 2 with the same flags.
    QTest::newRow("next past the end") << neighbour << QStringList{u"下一条"_s, u"下一条"_s, u"下一条"_s} << 2
                                       << u"1101"_s;
    QTest::newRow("back to the beginning") << neighbour << QStringList{u"下一条"_s, u"上一条"_s} << 0 << u"1011"_s;
    QTest::newRow("last then prior") << neighbour << QStringList{u"最后一条"_s, u"上一条"_s} << 1 << u"1111"_s;
    QTest::newRow("first enables next") << neighbour << QStringList{u"最后一条"_s, u"下一条"_s, u"第一条"_s} << 0
                                        << u"1111"_s;
    QTest::newRow("last enables prior") << neighbour << QStringList{u"上一条"_s, u"最后一条"_s} << 2 << u"1111"_s;
    // Prior on row 0 under EndButtons disables First, not Prior: "0111".
    QTest::newRow("ends: prior at the beginning") << ends << QStringList{u"上一条"_s} << 0 << u"0111"_s;
    QTest::newRow("ends: next enables first") << ends << QStringList{u"上一条"_s, u"下一条"_s} << 1 << u"1111"_s;
    QTest::newRow("ends: next at the end") << ends << QStringList{u"下一条"_s, u"下一条"_s} << 2 << u"1110"_s;
    QTest::newRow("ends: first enables last")
        << ends << QStringList{u"下一条"_s, u"下一条"_s, u"第一条"_s} << 0 << u"1111"_s;
    QTest::newRow("ends: last at the end") << ends << QStringList{u"上一条"_s, u"最后一条"_s} << 2 << u"1111"_s;
}

void TestBackOffice::moves()
{
    QFETCH(int, rule);
    QFETCH(QStringList, clicks);
    QFETCH(int, row);
    QFETCH(QString, state);
    ListWindowConfig c = listConfig();
    c.moveRule = ListWindowConfig::MoveRule(rule);
    TListWindow w(m_win->context(), c);
    // The window opens on the first row with all four moves enabled.
    QCOMPARE(w.currentRow(), 0);
    QCOMPARE(moveState(w), u"1111"_s);
    for (const QString &caption : clicks) {
        QToolButton *button = nullptr;
        for (QToolButton *b : w.toolBar()->findChildren<QToolButton *>())
            if (b->text() == caption)
                button = b;
        // A caption not found among the tool buttons fails with that caption in the message.
        QVERIFY2(button, qPrintable(caption));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCOMPARE(w.currentRow(), row);
    QCOMPARE(moveState(w), state);
    // No move ever prompts.
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestBackOffice::movesOnEmptyList()
{
    db().exec(u"delete from 样品"_s);
    ListWindowConfig c = listConfig();
    // With navStateOnOpen, an empty list opens with every move disabled.
    c.navStateOnOpen = true;
    TListWindow w(m_win->context(), c);
    QCOMPARE(w.rowCount(), 0);
    QCOMPARE(moveState(w), u"0000"_s);
    // Moves on an empty list are silent, whatever their buttons say.
    w.moveFirst();
    // The calls go directly to the methods, bypassing the disabled buttons; -1 below means there
    // is no current row.
    w.moveNext();
    w.movePrior();
    w.moveLast();
    QCOMPARE(w.currentRow(), -1);
    QVERIFY(m_prompter.messages().isEmpty());
    addSample(u"炒青菜"_s, 1, 8, QDate(2026, 3, 2), false);
    // Refresh reloads the table, and one row enables all four moves.
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton); // " 刷新 "
    QCOMPARE(w.rowCount(), 1);
    QCOMPARE(moveState(w), u"1111"_s);
}

void TestBackOffice::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("current");
    QTest::newRow("OK deletes, the next row takes its place")
        << int(Prompter::Ok) << QStringList{u"宫保鸡丁"_s, u"麻婆豆腐"_s} << u"麻婆豆腐"_s;
    QTest::newRow("Cancel keeps the row")
        << int(Prompter::Cancel) << QStringList{u"宫保鸡丁"_s, u"鱼香肉丝"_s, u"麻婆豆腐"_s} << u"鱼香肉丝"_s;
}

void TestBackOffice::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, current);
    TListWindow w(m_win->context(), listConfig());
    // Makes the second row, 鱼香肉丝, the one deleted.
    w.moveNext();
    // Queues the reply for the next question the window asks.
    m_prompter.answer(Prompter::Button(answer));
    // Under the standard commands ToolButton15 deletes; under the Records toolbar the same name is
    // the last-row move.
    QTest::mouseClick(w.command(u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.messages().size(), 1);
    const Prompter::Message &q = m_prompter.messages().front();
    QCOMPARE(q.text, u"您确实要删除此条记录吗？"_s);
    QCOMPARE(q.caption, u"确认"_s);
    QCOMPARE(q.buttons, Prompter::Ok | Prompter::Cancel);
    QStringList names;
    for (const QSqlRecord &r : db().rows(u"select 名称 from 样品 order by ID"_s))
        names << r.value(0).toString();
    QCOMPARE(names, left);
    QCOMPARE(w.rowCount(), left.size());
    QCOMPARE(w.currentValue(u"名称"_s).toString(), current);
}

void TestBackOffice::deleteOnEmptyList()
{
    db().exec(u"delete from 样品"_s);
    TListWindow w(m_win->context(), listConfig());
    QTest::mouseClick(w.command(u"ToolButton15"_s), Qt::LeftButton);
    // An empty list gives a notice and no question.
    QCOMPARE(m_prompter.texts(), QStringList{u"记录已经为空！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
}

void TestBackOffice::deleteRefusedByTheWindow()
{
    ListWindowConfig c = listConfig();
    // Without a question, deleteCurrent goes straight to deleteRow.
    c.deleteQuestion = std::nullopt;
    // A window's own delete of several statements: a refusal after the first leaves nothing changed.
    c.deleteRow = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        db.exec(u"update 样品 set 数量 = 0"_s);
        if (row.value(u"有效"_s).toBool())
            return Prompter::Message{Prompter::Icon::Warning, u"警告"_s, u"此样品有效，无法删除！"_s, Prompter::Ok,
                                     Prompter::Ok};
        db.exec(u"delete from 样品 where ID = ?"_s, {row.value(u"ID"_s)});
        return std::nullopt;
    };
    TListWindow w(m_win->context(), c);
    w.deleteCurrent();
    QCOMPARE(m_prompter.texts(), QStringList{u"此样品有效，无法删除！"_s});
    QCOMPARE(samples(), 3);
    QCOMPARE(db().scalar(u"select sum(数量) from 样品"_s).toInt(), 16);
    w.moveNext();
    w.deleteCurrent();
    QCOMPARE(samples(), 2);
    QCOMPARE(db().scalar(u"select sum(数量) from 样品"_s).toInt(), 0);
}

void TestBackOffice::refreshBringsTheFullListBack()
{
    TListWindow w(m_win->context(), listConfig());
    // With no search, the statement is select * from the table ordered by the configured order.
    QCOMPARE(w.statement(), u"select * from 样品 order by ID"_s);
    // showStatement returns the rows shown: counts 5 and 8 are above 4.
    QCOMPARE(w.showStatement(u"select * from 样品 where 数量 > ? order by ID"_s, {4}), 2);
    addSample(u"炒青菜"_s, 1, 8, QDate(2026, 3, 2), false);
    // requery reruns the narrowed statement, so the new row with count 1 stays out; the refresh
    // button goes back to the full statement and shows all four.
    w.requery();
    QCOMPARE(w.rowCount(), 2);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(w.rowCount(), 4);
    QCOMPARE(w.statement(), u"select * from 样品 order by ID"_s);
}

void TestBackOffice::gridShowsConfiguredColumns()
{
    TListWindow w(m_win->context(), listConfig());
    RecordGrid *grid = w.findChild<RecordGrid *>(u"dxDBGrid1"_s);
    QVERIFY(grid);
    RecordListModel *m = w.model();
    // ID comes back from select * but is not configured, so its column is hidden. Headers use
    // configured captions; the configured first column, 名称, takes visual position 0.
    QVERIFY(grid->isColumnHidden(m->fieldIndex(u"ID"_s)));
    QVERIFY(!grid->isColumnHidden(m->fieldIndex(u"名称"_s)));
    QCOMPARE(m->headerData(m->fieldIndex(u"名称"_s), Qt::Horizontal).toString(), u"样品名称"_s);
    const int amount = m->fieldIndex(u"金额"_s);
    // The money mask gives two decimals: 22 shows "22.00", 12.25 stays "12.25"; dates show as
    // yyyy-MM-dd and the check column answers CheckStateRole.
    QCOMPARE(m->index(2, amount).data().toString(), u"12.25"_s);
    QCOMPARE(m->index(1, amount).data().toString(), u"22.00"_s);
    QCOMPARE(m->index(0, m->fieldIndex(u"日期"_s)).data().toString(), u"2026-03-01"_s);
    QCOMPARE(m->index(0, m->fieldIndex(u"有效"_s)).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m->index(1, m->fieldIndex(u"有效"_s)).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Shown in the configured order: the name first.
    QCOMPARE(grid->horizontalHeader()->logicalIndex(0), m->fieldIndex(u"名称"_s));
}

void TestBackOffice::bandAndMoneyTotal()
{
    ListWindowConfig plain = listConfig();
    TListWindow without(m_win->context(), plain);
    // Band and footer exist only when configured.
    QVERIFY(!without.band());
    QVERIFY(!without.footer());
    QVERIFY(!without.findChild<QLabel *>(u"Footer"_s));

    ListWindowConfig c = listConfig();
    c.band = u"样品明细"_s;
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"金额"_s, u" 总额:0.00元"_s};
    TListWindow w(m_win->context(), c);
    QCOMPARE(w.findChild<QLabel *>(u"Band"_s), w.band());
    QCOMPARE(w.band()->text(), u"样品明细"_s);
    QCOMPARE(w.findChild<QLabel *>(u"Footer"_s), w.footer());
    // Over the grid and under it.
    auto *box = qobject_cast<QBoxLayout *>(w.layout());
    // The band sits right above the grid in the window's box layout, the footer right below it.
    QCOMPARE(box->indexOf(w.band()) + 1, box->indexOf(w.grid()));
    QCOMPARE(box->indexOf(w.footer()), box->indexOf(w.grid()) + 1);
    // Exact sums that follow every reload: opening, a search, a delete, a refresh, an empty list.
    QCOMPARE(w.footer()->text(), u" 总额:62.75元"_s);
    addSample(u"炒青菜"_s, 1, 0.1, QDate(2026, 3, 2), false);
    addSample(u"拍黄瓜"_s, 1, 0.2, QDate(2026, 3, 2), false);
    w.refresh();
    QCOMPARE(w.footer()->text(), u" 总额:63.05元"_s);
    // Rows with a count above 4 leave 22 + 12.25 = 34.25.
    QCOMPARE(w.showRows(u"select * from 样品 where 数量 > ? order by ID"_s, {4}), 2);
    QCOMPARE(w.footer()->text(), u" 总额:34.25元"_s);
    // The current row after showRows is 鱼香肉丝; deleting it leaves 12.25.
    m_prompter.answer(Prompter::Ok);
    w.deleteCurrent();
    QCOMPARE(w.footer()->text(), u" 总额:12.25元"_s);
    // An empty list shows the format with its zero figure.
    w.closeRows();
    QCOMPARE(w.footer()->text(), u" 总额:0.00元"_s);
    // Refresh shows everything still stored: 63.05 - 22 = 41.05.
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(w.footer()->text(), u" 总额:41.05元"_s);
}

void TestBackOffice::moneyTotalCoversEveryRow()
{
    // More rows than the model fetches at once: the total follows the whole list, however it is reloaded.
    {
        // The 600 inserts are committed together before the window reads them.
        Transaction tx(db());
        for (int i = 1; i <= 600; ++i)
            addSample(u"样品%1"_s.arg(i), 1, 0.5, QDate(2026, 3, 2), false);
        tx.commit();
    }
    ListWindowConfig c = listConfig();
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"金额"_s, u" 总额:0.00元"_s};
    TListWindow w(m_win->context(), c);
    QList<int> seen;
    // Records each model reset with the row count it ends with; the reset on opening happened
    // before this connect.
    connect(w.model(), &QAbstractItemModel::modelReset, &w, [&] { seen << w.model()->rowCount(); });
    // 600 × 0.5 + 62.75 = 362.75 over 603 rows; one more row of 0.25 gives 363.00.
    QCOMPARE(w.rowCount(), 603);
    QCOMPARE(w.footer()->text(), u" 总额:362.75元"_s);
    addSample(u"样品601"_s, 1, 0.25, QDate(2026, 3, 2), false);
    w.refresh();
    QCOMPARE(w.footer()->text(), u" 总额:363.00元"_s);
    // Amounts below 1 are the 600 rows of 0.5 plus the new 0.25: 601 rows and 300.25.
    QCOMPARE(w.showRows(u"select * from 样品 where 金额 < ? order by ID"_s, {1}), 601);
    QCOMPARE(w.footer()->text(), u" 总额:300.25元"_s);
    // One reset a reload, after every row is in.
    QCOMPARE(seen, (QList<int>{604, 601}));
}

void TestBackOffice::columnFooters_data()
{
    QTest::addColumn<bool>("paged");
    // Both the whole-list and paged loading must give the same footers and positions.
    QTest::newRow("whole list") << false;
    QTest::newRow("paged") << true;
}

// The count and the sums each under its column, the money total with them, following every reload
// and every move of the columns.
void TestBackOffice::columnFooters()
{
    QFETCH(bool, paged);
    using Footer = ListWindowConfig::ColumnFooter;
    ListWindowConfig c = listConfig();
    c.moneyTotal = ListWindowConfig::MoneyTotal{u"金额"_s, u" 总额:0.00元"_s};
    // The count footer sits under 名称 and uses a format text; the quantity footer sits under 数量 and
    // uses a function: its sum 16, masked with "0", reads "共16份".
    c.columnFooters
        = {{u"FooterCount"_s, u"名称"_s, Footer::Value::Count, u"合计:0条"_s},
           {u"FooterQuantity"_s, u"数量"_s, Footer::Value::Sum, QString(),
            [](const QVariant &sum) -> QString { return u"共"_s + Money::fromVariant(sum).format(u"0"_s) + u"份"_s; }}};
    c.paged = paged;
    TListWindow w(m_win->context(), c);
    // A fixed size and a shown window, so header sections and labels have real geometry for the
    // edge checks.
    w.resize(700, 400);
    WindowTesting::showAndWait(&w);
    // The test continues only once settleTotals returns true.
    QVERIFY(w.settleTotals());
    QLabel *count = w.columnFooter(u"FooterCount"_s);
    QLabel *quantity = w.columnFooter(u"FooterQuantity"_s);
    QVERIFY(count && quantity);
    QVERIFY(!w.columnFooter(u"FooterOther"_s));
    QCOMPARE(w.findChild<QLabel *>(u"Footer"_s), w.footer());
    // The money footer shares one parent with the column footers.
    QCOMPARE(w.footer()->parentWidget(), count->parentWidget());
    QCOMPARE(count->text(), u"合计:3条"_s);
    QCOMPARE(quantity->text(), u"共16份"_s);
    QCOMPARE(w.footer()->text(), u" 总额:62.75元"_s);

    // A count starts where its column does, a sum ends where its column does; one wider than its
    // column reaches over the next.
    const QHeaderView *h = w.grid()->horizontalHeader();
    // Returns a column's left and right x in window coordinates, from its header section's
    // viewport position and width.
    const auto columnEdges = [&](const QString &field) {
        const int section = w.model()->fieldIndex(field);
        const int left = w.grid()->viewport()->mapTo(&w, QPoint(h->sectionViewportPosition(section), 0)).x();
        return std::pair{left, left + h->sectionSize(section)};
    };
    const auto check = [&] {
        // Each label is inset 3 pixels from its column's edge: a count from the left, a sum or the
        // money total from the right.
        QCOMPARE(count->mapTo(&w, QPoint(0, 0)).x(), columnEdges(u"名称"_s).first + 3);
        QCOMPARE(quantity->mapTo(&w, QPoint(quantity->width(), 0)).x(), columnEdges(u"数量"_s).second - 3);
        QCOMPARE(w.footer()->mapTo(&w, QPoint(w.footer()->width(), 0)).x(), columnEdges(u"金额"_s).second - 3);
        for (QLabel *l : {count, quantity, w.footer()}) {
            QVERIFY(l->isVisible());
            QVERIFY2(l->sizeHint().width() <= l->width(), qPrintable(l->text())); // not clipped
        }
    };
    check();
    // The money footer is wider than its column less the two insets, so it reaches over the column
    // to its left.
    QVERIFY(w.footer()->width() > h->sectionSize(w.model()->fieldIndex(u"金额"_s)) - 6);
    // Widening 名称 moves every column after it; the same checks must hold again.
    w.grid()->horizontalHeader()->resizeSection(w.model()->fieldIndex(u"名称"_s), 200);
    check();

    // One more row of count 2 and amount 0.1: 4 rows, 18 portions, 62.85 in all.
    addSample(u"炒青菜"_s, 2, 0.1, QDate(2026, 3, 2), false);
    w.refresh();
    QVERIFY(w.settleTotals());
    QCOMPARE(count->text(), u"合计:4条"_s);
    QCOMPARE(quantity->text(), u"共18份"_s);
    QCOMPARE(w.footer()->text(), u" 总额:62.85元"_s);
    check();
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestBackOffice::recordsToolbar_data()
{
    QTest::addColumn<bool>("withDelete");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    // Records order: find, refresh, delete when asked for, clean-up, then the moves, export, print
    // and exit, with object names apart from the standard commands'.
    const QStringList moves{u"第一条"_s, u"上一条"_s, u"下一条"_s, u"最后一条"_s, u"Excel"_s, u"打印报表"_s, u"退出"_s};
    const QStringList moveNames{u"ToolButton12"_s, u"ToolButton14"_s, u"ToolButton13"_s, u"ToolButton15"_s,
                                u"ToolButton8"_s,  u"ToolButton9"_s,  u"ToolButton11"_s};
    QTest::newRow("the shift lists") << false
                                     << QStringList{u"ToolButton5"_s, u"ToolButton6"_s, u"ToolButton1"_s} + moveNames
                                     << QStringList{u"查找"_s, u"刷新"_s, u"数据清理"_s} + moves;
    QTest::newRow("with delete") << true
                                 << QStringList{u"ToolButton5"_s, u"ToolButton6"_s, u"ToolButton2"_s, u"ToolButton1"_s}
            + moveNames << QStringList{u"查找"_s, u"刷新"_s, u"删除"_s, u"数据清理"_s} + moves;
}

void TestBackOffice::recordsToolbar()
{
    QFETCH(bool, withDelete);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    ListWindowConfig c = listConfig();
    // Commands cleared, so the Records toolbar alone decides the buttons.
    c.commands.clear();
    c.toolbar = ListWindowConfig::Toolbar::Records;
    c.recordsDelete = withDelete;
    QStringList ran;
    // Both commands log to `ran`; clean-up receives the window, whose object name is sampledlg.
    c.findCommand = [&](TListWindow &) { ran << u"find"_s; };
    c.cleanUpCommand = [&](TListWindow &w) { ran << u"clean-up over "_s + w.objectName(); };
    TListWindow w(m_win->context(), c);
    QStringList shownNames, shownCaptions;
    // Only direct children are counted, and the toolbar's own qt_ buttons are skipped.
    for (QToolButton *b : w.toolBar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (b->objectName().startsWith(u"qt_"_s))
            continue; // the toolbar's own overflow button
        shownNames << b->objectName();
        shownCaptions << b->text();
    }
    QCOMPARE(shownNames, names);
    QCOMPARE(shownCaptions, captions);
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(ran, (QStringList{u"find"_s, u"clean-up over sampledlg"_s}));
    // The moves and refresh keep their standard work.
    QTest::mouseClick(w.command(u"ToolButton15"_s), Qt::LeftButton);
    // The last-row move reaches row 2.
    QCOMPARE(w.currentRow(), 2);
    w.showRows(u"select * from 样品 where 数量 > ? order by ID"_s, {4});
    // ToolButton6 refreshes, bringing back all 3 rows after showRows narrowed them to 2.
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(w.rowCount(), 3);
    if (withDelete) {
        m_prompter.answer(Prompter::Ok);
        QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
        QCOMPARE(samples(), 2);
    }
    // Only the delete asks anything.
    QCOMPARE(m_prompter.texts(), withDelete ? QStringList{u"您确实要删除此条记录吗？"_s} : QStringList());
}

void TestBackOffice::search_data()
{
    // The five texts go to Edit1 to Edit5 in that order; an invalid date leaves its date entry as
    // it was.
    QTest::addColumn<QStringList>("entries"); // name, count from, count to, amount from, amount to
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");
    const QDate none;
    QTest::newRow("text anywhere in the name")
        << QStringList{u"肉"_s, {}, {}, {}, {}} << none << none << QStringList{u"鱼香肉丝"_s};
    QTest::newRow("text trimmed") << QStringList{u"  豆腐 "_s, {}, {}, {}, {}} << none << none
                                  << QStringList{u"麻婆豆腐"_s};
    // Both ends count: 3 to 5 takes the rows with counts 3 and 5.
    QTest::newRow("number range includes both ends")
        << QStringList{{}, u"3"_s, u"5"_s, {}, {}} << none << none << QStringList{u"宫保鸡丁"_s, u"鱼香肉丝"_s};
    // Amounts 12.25 to 22 take both ends again.
    QTest::newRow("fraction range") << QStringList{{}, {}, {}, u"12.25"_s, u"22"_s} << none << none
                                    << QStringList{u"鱼香肉丝"_s, u"麻婆豆腐"_s};
    QTest::newRow("date range includes both ends") << QStringList{{}, {}, {}, {}, {}} << QDate(2026, 3, 5)
                                                   << QDate(2026, 3, 9) << QStringList{u"鱼香肉丝"_s, u"麻婆豆腐"_s};
    // Name with 丁, count 1 to 9 and date within one day must all hold: only 宫保鸡丁.
    QTest::newRow("conditions joined with and") << QStringList{u"丁"_s, u"1"_s, u"9"_s, {}, {}} << QDate(2026, 3, 1)
                                                << QDate(2026, 3, 1) << QStringList{u"宫保鸡丁"_s};
    // Count from 1 without an end, amount up to 5 without a start, and a date start alone add
    // nothing; only the text 腐 narrows.
    QTest::newRow("a range with one end adds nothing")
        << QStringList{u"腐"_s, u"1"_s, {}, {}, u"5"_s} << QDate(2026, 3, 1) << none << QStringList{u"麻婆豆腐"_s};
}

void TestBackOffice::search()
{
    QFETCH(QStringList, entries);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    TListWindow w(m_win->context(), listConfig());
    // Copies the finder and adds the table and order it lacks.
    FinderConfig f = *listConfig().finder;
    f.table = u"样品"_s;
    f.order = u"ID"_s;
    TFinderWindow finder(db(), m_prompter, f, w);
    const QStringList names{u"Edit1"_s, u"Edit2"_s, u"Edit3"_s, u"Edit4"_s, u"Edit5"_s};
    for (int i = 0; i < names.size(); ++i)
        finder.findChild<QLineEdit *>(names[i])->setText(entries[i]);
    if (from.isValid())
        finder.findChild<QDateEdit *>(u"dxDateEdit1"_s)->setDate(from);
    if (to.isValid())
        finder.findChild<QDateEdit *>(u"dxDateEdit2"_s)->setDate(to);
    // BitBtn1 searches; the rows found appear in the list window, not in the finder.
    QTest::mouseClick(finder.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'|')));
    QStringList shown;
    for (int r = 0; r < w.rowCount(); ++r)
        shown << w.model()->value(r, u"名称"_s).toString();
    QCOMPARE(shown, found);
    // A search that shows rows accepts the finder.
    QCOMPARE(finder.result(), int(QDialog::Accepted));
}

void TestBackOffice::emptySearchIsRefused()
{
    TListWindow w(m_win->context(), listConfig());
    FinderConfig f = *listConfig().finder;
    f.table = u"样品"_s;
    TFinderWindow finder(db(), m_prompter, f, w);
    // A text of blanks counts as empty and a one-ended range adds nothing, so nothing is left to
    // search on.
    finder.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"   "_s);
    finder.findChild<QLineEdit *>(u"Edit2"_s)->setText(u"3"_s); // a range needs both ends
    finder.find();
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // The test expects the list closed after the refusal; refresh opens it again with all three
    // rows.
    QCOMPARE(w.rowCount(), 0); // the list stays closed until " 刷新 "
    QVERIFY(!w.model()->isOpen());
    QCOMPARE(finder.result(), int(QDialog::Rejected));
    w.refresh();
    QCOMPARE(w.rowCount(), 3);
}

void TestBackOffice::emptyResult_data()
{
    QTest::addColumn<bool>("closeOnEmpty");
    QTest::newRow("finder stays open") << false;
    QTest::newRow("finder closes") << true;
}

void TestBackOffice::emptyResult()
{
    QFETCH(bool, closeOnEmpty);
    TListWindow w(m_win->context(), listConfig());
    FinderConfig f = *listConfig().finder;
    f.table = u"样品"_s;
    f.closeOnEmptyResult = closeOnEmpty;
    TFinderWindow finder(db(), m_prompter, f, w);
    // Opened, so the finder's visibility after an empty result means something.
    finder.open();
    finder.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"红烧"_s);
    QTest::mouseClick(finder.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    // 红烧 matches no name; the list is left empty either way.
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(w.rowCount(), 0);
    QCOMPARE(finder.isVisible(), !closeOnEmpty);
    // "清空" empties the entries.
    QTest::mouseClick(finder.findChild<QPushButton *>(u"BitBtn3"_s), Qt::LeftButton);
    // BitBtn3 empties the entries and the filter built from them.
    QVERIFY(finder.findChild<QLineEdit *>(u"Edit1"_s)->text().isEmpty());
    QVERIFY(finder.filter().isEmpty());
}

void TestBackOffice::searchValuesAreBound()
{
    SearchFilter f;
    // The text is trimmed, wrapped in % and its own % escaped with a backslash: " x'% " becomes
    // "%x'\%%". The quote is kept, as values are bound.
    f.contains(u"名称"_s, u" x'% "_s);
    f.between(u"数量"_s, 1, 2);
    f.dateRange(u"日期"_s, QDate(2026, 1, 1), QDate(2026, 1, 31));
    // A range without an upper end adds no condition, so 金额 is missing from the statement.
    f.between(u"金额"_s, 1.5, QVariant());
    QCOMPARE(
        f.statement(u"样品"_s, u"ID"_s),
        u"select * from 样品 where upper(名称) like upper(?) escape '\\' and 数量 >= ? and 数量 <= ? and 日期 >= ? "
        "and 日期 <= ? order by ID"_s);
    QCOMPARE(f.values(), (QVariantList{u"%x'\\%%"_s, 1, 2, QDate(2026, 1, 1), QDate(2026, 1, 31)}));
    // A quote in the text is looked for, never read as SQL.
    TListWindow w(m_win->context(), listConfig());
    // This row holds a quote; "'s" finds it as text, and the condition-like text finds nothing.
    addSample(u"老干妈's"_s, 1, 1, QDate(2026, 3, 3), false);
    SearchFilter g;
    g.contains(u"名称"_s, u"'s"_s);
    QCOMPARE(w.showRows(g.statement(u"样品"_s, u"ID"_s), g.values()), 1);
    SearchFilter h;
    h.contains(u"名称"_s, u"' or '1'='1"_s);
    // Without an order column the statement has no order by.
    QCOMPARE(w.showRows(h.statement(u"样品"_s), h.values()), 0);
}

void TestBackOffice::searchTextIsLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("percent is a percent") << u"%"_s << QStringList{u"100%牛肉"_s};
    // No name holds two percents in a row, so nothing is found.
    QTest::newRow("two percents") << u"%%"_s << QStringList();
    QTest::newRow("underscore is an underscore") << u"_"_s << QStringList{u"a_b凉菜"_s};
    QTest::newRow("underscore between letters") << u"a_b"_s << QStringList{u"a_b凉菜"_s};
    QTest::newRow("backslash is a backslash") << u"\\"_s << QStringList{u"a\\b汤"_s};
    QTest::newRow("backslash before a letter") << u"a\\b"_s << QStringList{u"a\\b汤"_s};
    // No name holds a backslash directly before a percent.
    QTest::newRow("backslash percent") << u"\\%"_s << QStringList();
    // Matching compares upper-cased text, so any case of the letters finds GBJD套餐.
    QTest::newRow("code in lower case") << u"gbjd"_s << QStringList{u"GBJD套餐"_s};
    QTest::newRow("code in mixed case") << u"gBjD"_s << QStringList{u"GBJD套餐"_s};
    QTest::newRow("letters in upper case") << u"A_B"_s << QStringList{u"a_b凉菜"_s};
    // No sample name holds a quote.
    QTest::newRow("quote") << u"'"_s << QStringList();
}

void TestBackOffice::searchTextIsLiteral()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    addLiteralSamples();
    TListWindow w(m_win->context(), listConfig());
    FinderConfig f = *listConfig().finder;
    f.table = u"样品"_s;
    f.order = u"ID"_s;
    TFinderWindow finder(db(), m_prompter, f, w);
    finder.findChild<QLineEdit *>(u"Edit1"_s)->setText(text);
    QTest::mouseClick(finder.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QStringList shown;
    for (int r = 0; r < w.rowCount(); ++r)
        shown << w.model()->value(r, u"名称"_s).toString();
    QCOMPARE(shown, found);
    // A search without rows always gets the not-found notice; one with rows gets no message.
    QCOMPARE(m_prompter.texts(), found.isEmpty() ? QStringList{u"库中不存在符合查询条件的信息！"_s} : QStringList());
}

void TestBackOffice::unsearchableTextIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A NUL character is refused anywhere in the text.
    QTest::newRow("NUL") << u"肉"_s + QChar(0) << u"查询内容中含有无效的字符，请您重新输入！"_s;
    QTest::newRow("NUL alone") << QString(QChar(0)) << u"查询内容中含有无效的字符，请您重新输入！"_s;
    // The limit is 200 characters: 201 are refused, 200 are searched and simply find nothing.
    QTest::newRow("201 characters") << QString(201, u'肉') << u"查询内容太长，最多200个字，请您重新输入！"_s;
    QTest::newRow("200 characters") << QString(200, u'肉') << u"库中不存在符合查询条件的信息！"_s;
    // Blanks around are trimmed before counting, so 204 characters with four blanks pass.
    QTest::newRow("200 characters with blanks around")
        << u"  "_s + QString(200, u'x') + u"  "_s << u"库中不存在符合查询条件的信息！"_s;
}

void TestBackOffice::unsearchableTextIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    TListWindow w(m_win->context(), listConfig());
    FinderConfig f = *listConfig().finder;
    f.table = u"样品"_s;
    TFinderWindow finder(db(), m_prompter, f, w);
    finder.open();
    auto *edit = finder.findChild<QLineEdit *>(u"Edit1"_s);
    edit->setText(text);
    QTest::mouseClick(finder.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QVERIFY(finder.isVisible()); // the finder stays for another try
    QCOMPARE(edit->text(), text);
    // A refused text leaves the list as it was.
    if (!message.startsWith(u"库中"_s)) {
        // Refusals carry the 错误 caption and keep the three rows; not-found results are excluded
        // here, as they empty the list.
        QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
        QCOMPARE(w.rowCount(), 3);
    }
    // The domain refuses it as well, with the same text.
    SearchFilter filter;
    // SearchFilter::contains throws AppError for the same texts the finder refuses and takes the
    // others.
    if (message.startsWith(u"库中"_s))
        filter.contains(u"名称"_s, text);
    else
        QVERIFY_THROWS_EXCEPTION(AppError, filter.contains(u"名称"_s, text));
}

void TestBackOffice::listCommandFailureIsShown()
{
    ListWindowConfig c = listConfig();
    // An AppError's own text is shown; any other std::exception is shown after "操作失败：", with its
    // what() text.
    c.commands.push_back({ListCommand::Role::Custom, u"ToolButton20"_s, u"失败"_s,
                          [](TListWindow &) { throw AppError(u"最后一个编号“A001”不是数字，无法生成新的编号！"_s); }});
    c.commands.push_back({ListCommand::Role::Custom, u"ToolButton21"_s, u"越界"_s,
                          [](TListWindow &) { throw std::out_of_range("index 7"); }});
    TListWindow w(m_win->context(), c);
    w.show();
    QTest::mouseClick(w.command(u"ToolButton20"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"最后一个编号“A001”不是数字，无法生成新的编号！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    m_prompter.clear();
    QTest::mouseClick(w.command(u"ToolButton21"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作失败：index 7"_s});
    // The window goes on.
    QVERIFY(w.isVisible());
    // After both failures the window still moves on a click.
    QTest::mouseClick(w.command(ListCommand::Role::Next), Qt::LeftButton);
    QCOMPARE(w.currentRow(), 1);
}

void TestBackOffice::editorCommandFailureIsShown()
{
    EditorConfig c = editorConfig();
    // The insert runs before the throw; samples() staying 3 below shows the failed save is rolled
    // back.
    c.post = [](Database &db, const EditorRow &row) {
        db.exec(u"insert into 样品 (名称, 数量) values (?, ?)"_s,
                {row.values.value(u"名称"_s), row.values.value(u"数量"_s)});
        throw AppError(u"数量超出范围！"_s);
    };
    TEditorWindow w(m_win->services(), c);
    w.show();
    int extraRuns = 0;
    // A command added at run time throws on its only run; its text is shown and the window goes
    // on.
    w.addCommand(u"ToolButton9"_s, u"批量"_s, [&extraRuns] {
        ++extraRuns;
        throw AppError(u"批量录入失败！"_s);
    });
    QTest::mouseClick(w.findChild<QToolButton *>(u"ToolButton9"_s), Qt::LeftButton);
    QCOMPARE(extraRuns, 1);
    QCOMPARE(m_prompter.texts(), QStringList{u"批量录入失败！"_s});
    m_prompter.clear();
    // ToolButton1 starts a new row, ToolButton5 saves; the failed save keeps the editor open and
    // editing.
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.setFieldText(u"DBEdit1"_s, u"炒青菜"_s);
    w.setFieldText(u"DBEdit2"_s, u"4"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数量超出范围！"_s});
    QCOMPARE(samples(), 3); // nothing of the failed save is kept
    QVERIFY(w.isVisible());
    QVERIFY(w.isEditing());
}

void TestBackOffice::excelExportsTheListShown()
{
    TListWindow w(m_win->context(), listConfig());
    w.showStatement(u"select * from 样品 where 数量 > ? order by ID"_s, {4});
    const QString path = m_win->home().path() + u"/样品.xlsx"_s;
    // The prompter answers the save dialog with this path; the export then opens it through the
    // FakeDesktop.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(w.command(u"ToolButton9"_s), Qt::LeftButton);
    QCOMPARE(m_desktop.opened, QStringList{path});
    // The proposed file name comes from the list's caption.
    QVERIFY(m_prompter.proposedSavePaths().front().contains(u"样品清单"_s));
    // Reads the sheet's XML from the written workbook, so cell texts can be searched.
    const QString xml = TestData::sheetXml(path);
    QVERIFY2(xml.contains(u"<t>样品名称</t>"_s), qPrintable(xml));
    QVERIFY(xml.contains(u"<t>鱼香肉丝</t>"_s));
    QVERIFY(xml.contains(u"<t>麻婆豆腐</t>"_s));
    // Only the rows shown are exported: 宫保鸡丁, with count 3, is outside the narrowed list.
    QVERIFY(!xml.contains(u"<t>宫保鸡丁</t>"_s));
    // Every column of the query goes, also those the grid does not show; numbers stay numbers.
    QVERIFY(xml.contains(u"<t>ID</t>"_s) || xml.contains(u"<t>id</t>"_s));
    // The ID header may come back in either case, as PostgreSQL folds unquoted names to lower
    // case; 12.25 must be a <v> number cell, not a text.
    QVERIFY2(xml.contains(u"<v>12.25</v>"_s), qPrintable(xml));
}

void TestBackOffice::printShowsTheReport()
{
    TListWindow w(m_win->context(), listConfig());
    QString text;
    std::vector<QStringList> cells;
    // The viewer hook gets the document instead of a preview, so its text and cells can be read.
    w.setReportViewer([&](ReportDocument &doc) {
        text = doc.toPlainText();
        for (const QSqlRecord &r : doc.rows())
            cells.push_back(doc.cells(r));
    });
    // ToolButton10 prints.
    QTest::mouseClick(w.command(u"ToolButton10"_s), Qt::LeftButton);
    QVERIFY2(text.contains(u"样品一览表"_s), qPrintable(text));
    QVERIFY(text.contains(u"样品名称"_s));
    QVERIFY(text.contains(u"总计:3种"_s));
    QVERIFY(text.contains(u"合计:62.75元"_s));
    QCOMPARE(cells.size(), size_t(3));
    // The third row's cells follow the report columns, with the amount through its "0.00" mask.
    QCOMPARE(cells[2], (QStringList{u"麻婆豆腐"_s, u"8"_s, u"12.25"_s}));
}

void TestBackOffice::maximisedWindowsFillTheScreen()
{
    // The size a window has without a window manager to maximise it is its normal geometry.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // Without a window manager, a maximised window's normal geometry has to equal the screen's
    // available area.
    ListWindowConfig c = listConfig();
    c.maximised = true;
    TListWindow w(m_win->context(), c);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.normalGeometry(), free);

    ReportDocument doc = w.report();
    QStringList seen;
    QRect previewed;
    qreal zoom = 0;
    // The callback runs on the next modal window, whose object name is recorded in `seen`.
    WindowTesting::onNextModal(this, seen, [&](QWidget *preview) {
        previewed = preview->normalGeometry();
        if (auto *pages = preview->findChild<ReportPageView *>())
            zoom = pages->zoomFactor();
    });
    ReportPreview::show(&w, doc, m_prompter);
    QCOMPARE(seen, QStringList{u"ReportPreview"_s});
    // The preview fills the same area and starts at a zoom above 0.25.
    QCOMPARE(previewed, free);
    QVERIFY2(zoom > 0.25, qPrintable(QString::number(zoom)));
}

void TestBackOffice::reportToPdf()
{
    // 120 more rows make 123, more than an A4 page holds.
    for (int i = 0; i < 120; ++i)
        addSample(u"菜品"_s + QString::number(i), i, i * 1.5, QDate(2026, 4, 1), false);
    TListWindow w(m_win->context(), listConfig());
    ReportDocument doc = w.report();
    const QString path = m_win->home().path() + u"/样品.pdf"_s;
    QVERIFY(doc.savePdf(path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // 123 rows do not fit on one A4 page; each page is a page object of its own.
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    // The pattern needs a character after /Page other than s, so the /Pages tree node is not
    // counted.
    QVERIFY(QString::fromLatin1(bytes).count(pageObject) > 1);
    QVERIFY(doc.document().toPlainText().contains(u"菜品119"_s));
    // Each page's footer text carries its number.
    QCOMPARE(doc.footerText(2), u"第2页"_s);
}

void TestBackOffice::reportRowsCrossingAPageStayWhole()
{
    // Cells that wrap over several lines in a narrow column: wherever a page ends, no line of a
    // row is lost between the two pages.
    ReportForm form;
    // Eight columns leave 说明 narrow, so its long text wraps over several lines in each of the 90
    // rows.
    form.title = u"样品"_s;
    form.columns = {{u"编号"_s, u"编号"_s}, {u"说明"_s, u"说明"_s}, {u"数量"_s, u"数量"_s}, {u"单价"_s, u"单价"_s},
                    {u"金额"_s, u"金额"_s}, {u"备注"_s, u"备注"_s}, {u"类别"_s, u"类别"_s}, {u"单位"_s, u"单位"_s}};
    std::vector<QSqlRecord> rows;
    QStringList notes;
    for (int i = 0; i < 90; ++i) {
        QSqlRecord r;
        for (const ReportColumn &c : form.columns) {
            QSqlField f(c.field, QMetaType(QMetaType::QString));
            // %1 appears twice and both take i, so each note's start and end are unique.
            f.setValue(c.field == u"说明"_s ? u"第%1行开头的说明文字很长很长需要折成好几行才能放下这里是结尾%1"_s.arg(i)
                                            : c.field + QString::number(i));
            r.append(f);
        }
        notes << r.value(u"说明"_s).toString();
        rows.push_back(r);
    }
    // A fixed print time, so the document does not depend on the clock.
    ReportDocument doc(form, rows, QDateTime(QDate(2026, 12, 16), QTime(21, 0)));
    const QString path = m_win->home().path() + u"/折行.pdf"_s;
    QVERIFY(doc.savePdf(path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    QVERIFY(QString::fromLatin1(pdf.readAll()).count(pageObject) > 2); // several page ends to cross
    QString text = Pdf::fileText(path);
    // All whitespace is removed from the extracted text, so line breaks inside a wrapped cell do
    // not split a note.
    text.remove(QRegularExpression(u"\\s"_s));
    for (const QString &note : notes)
        QVERIFY2(text.contains(note), qPrintable(note));
}

void TestBackOffice::displayFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // In a mask, 0 is a required digit, # an optional one, a comma groups thousands, and other
    // characters are kept as text.
    QTest::newRow("sum with text around") << 12.5 << u"合计:0.00元"_s << u"合计:12.50元"_s;
    QTest::newRow("count") << 3.0 << u"总计:0"_s << u"总计:3"_s;
    // 2.675 is stored a little below itself as a double, yet it must round half away from zero to
    // 2.68.
    QTest::newRow("half away from zero") << 2.675 << u"0.00"_s << u"2.68"_s;
    QTest::newRow("negative half") << -0.05 << u"0.0"_s << u"-0.1"_s;
    // A value rounding to zero shows without a minus sign.
    QTest::newRow("no minus zero") << -0.001 << u"0.00"_s << u"0.00"_s;
    QTest::newRow("thousands") << 1234567.891 << u"￥,0.00"_s << u"￥1,234,567.89"_s;
    QTest::newRow("plain text only") << 7.0 << u"合计菜品:0种"_s << u"合计菜品:7种"_s;
    QTest::newRow("optional places, a half") << 2.5 << u"0.##"_s << u"2.5"_s;
    QTest::newRow("optional places, a whole number") << 3.0 << u"0.##"_s << u"3"_s;
    // 0.125 rounds up at its second optional place: 0.13.
    QTest::newRow("optional places round") << 0.125 << u"0.##"_s << u"0.13"_s;
    QTest::newRow("a fixed place before optional ones") << 2.0 << u"0.0#"_s << u"2.0"_s;
    QTest::newRow("optional places with text") << 1.25 << u"共0.####份"_s << u"共1.25份"_s;
    // Near a million the rounding still tells 1234567.0045, which goes down, from 1234567.005,
    // which goes up.
    QTest::newRow("large value below half") << 1234567.0045 << u"0.00"_s << u"1234567.00"_s;
    QTest::newRow("large value at half") << 1234567.005 << u"0.00"_s << u"1234567.01"_s;
    QTest::newRow("large negative below half") << -9876543.2149 << u"合计:0.00元"_s << u"合计:-9876543.21元"_s;
}

void TestBackOffice::displayFormats()
{
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::apply(value, format), text);
}

void TestBackOffice::exactDisplayFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    using K = GridColumn::Kind;
    // Numeric text and doubles go through the same exact rounding: 1234567.0045 shows .00 in both
    // forms.
    QTest::newRow("numeric text below half")
        << QVariant(u"1234567.0045"_s) << int(K::Number) << u"0.00"_s << u"1234567.00"_s;
    QTest::newRow("double below half") << QVariant(1234567.0045) << int(K::Number) << u"0.00"_s << u"1234567.00"_s;
    // -0.0050 is at half and rounds away from zero to -0.01.
    QTest::newRow("numeric text at half") << QVariant(u"-0.0050"_s) << int(K::Number) << u"0.00"_s << u"-0.01"_s;
    QTest::newRow("grouped") << QVariant(u"9876543.2150"_s) << int(K::Number) << u",0.00"_s << u"9,876,543.22"_s;
    QTest::newRow("more decimals than kept") << QVariant(1.5) << int(K::Number) << u"0.000000"_s << u"1.500000"_s;
    // Money columns round the same way.
    QTest::newRow("money below half") << QVariant(u"1234567.0045"_s) << int(K::Money) << u"0.00"_s << u"1234567.00"_s;
    // A stored value beyond any amount is shown as stored, never as a wrapped or zero figure.
    QTest::newRow("money beyond any amount")
        << QVariant(u"1000000000000000.0000"_s) << int(K::Money) << u"0.00"_s << u"1000000000000000.0000"_s;
    // 1e15 is beyond any amount, yet shows in full with the mask's two decimals.
    QTest::newRow("number beyond any amount")
        << QVariant(1e15) << int(K::Number) << u"0.00"_s << u"1000000000000000.00"_s;
    // A stored double with no mask shows at four decimals, without its binary noise.
    QTest::newRow("double, no mask") << QVariant(9.799999999999998) << int(K::Number) << QString() << u"9.8"_s;
    // At four decimals 1.879e-14 rounds to 0, and trailing zeros are dropped.
    QTest::newRow("noise near zero, no mask") << QVariant(1.879e-14) << int(K::Number) << QString() << u"0"_s;
    QTest::newRow("negative, no mask") << QVariant(-0.30000000000000004) << int(K::Number) << QString() << u"-0.3"_s;
    QTest::newRow("whole, no mask") << QVariant(9.000000000000004) << int(K::Number) << QString() << u"9"_s;
    QTest::newRow("integer, no mask") << QVariant(qlonglong(12)) << int(K::Number) << QString() << u"12"_s;
    // Numeric text without a mask is shown exactly as stored, trailing zeros included.
    QTest::newRow("numeric text, no mask") << QVariant(u"12.5000"_s) << int(K::Number) << QString() << u"12.5000"_s;
    // The quantity mask keeps four decimals: 12.34567 shows 12.3457.
    QTest::newRow("quantity mask") << QVariant(12.34567) << int(K::Number) << DisplayFormat::QuantityMask
                                   << u"12.3457"_s;
    QTest::newRow("optional decimals") << QVariant(2.5) << int(K::Number) << u"0.0#"_s << u"2.5"_s;
    // A required decimal stays even when it is 0.
    QTest::newRow("required decimal kept") << QVariant(2.0) << int(K::Number) << u"0.0#"_s << u"2.0"_s;
}

void TestBackOffice::exactDisplayFormats()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::text(value, GridColumn::Kind(kind), mask), text);
}

void TestBackOffice::yuan_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");
    // Always two decimals followed by 元; 0.0050 rounds away from zero to 0.01.
    QTest::newRow("numeric text") << QVariant(u"1580.0000"_s) << u"1580.00元"_s;
    QTest::newRow("half rounds away") << QVariant(u"0.0050"_s) << u"0.01元"_s;
    QTest::newRow("below half") << QVariant(u"1234567.0049"_s) << u"1234567.00元"_s;
    QTest::newRow("sqlite real") << QVariant(1504.32) << u"1504.32元"_s;
    QTest::newRow("negative") << QVariant(-40) << u"-40.00元"_s;
    // A null value shows as 0.00元.
    QTest::newRow("null") << QVariant() << u"0.00元"_s;
}

void TestBackOffice::yuan()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    QCOMPARE(DisplayFormat::yuan(stored), text);
}

void TestBackOffice::reportTotalsAreExact_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("large value") << QVariantList{1234567.0045} << u"合计:0.00元"_s << u"合计:1234567.00元"_s;
    QTest::newRow("large numeric text") << QVariantList{u"1234567.0045"_s} << u"合计:0.00元"_s
                                        << u"合计:1234567.00元"_s;
    // As doubles these add up to 0.0044999999954598.
    QTest::newRow("sum without drift") << QVariantList{100000.1, 0.0045, -100000.1} << u"0.000"_s << u"0.005"_s;
    // Summed exactly, "0.0025", 0.0025 and 3 make 3.005, which rounds half away from zero to 3.01.
    QTest::newRow("mixed engines' values") << QVariantList{u"0.0025"_s, 0.0025, 3} << u"0.00"_s << u"3.01"_s;
}

void TestBackOffice::reportTotalsAreExact()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, format);
    QFETCH(QString, text);
    std::vector<QSqlRecord> rows;
    for (const QVariant &v : values) {
        QSqlRecord r;
        // The field takes the value's own type, so numeric text stays text as a server engine
        // returns it.
        r.append(QSqlField(u"金额"_s, v.metaType()));
        r.setValue(0, v);
        rows.push_back(r);
    }
    ReportForm report;
    report.title = u"合计"_s;
    report.columns = {ReportColumn(u"金额"_s, u"金额"_s, GridColumn::Kind::Money, u"0.00"_s)};
    // The total's text follows its format; the sum of the column's values is formed before any
    // rounding.
    const ReportTotal total(ReportTotal::Kind::Sum, u"金额"_s, 0, format);
    report.totals = {total};
    const ReportDocument doc(report, rows);
    QCOMPARE(doc.totalText(total), text);
}

// Button roles: 1 adds, 2 modifies, 3 deletes, 5 saves, 6 cancels, 8 closes.
void TestBackOffice::editorLayouts()
{
    TEditorWindow w(m_win->services(), editorConfig());
    // One flag each for the six buttons, the grid and the two fields: browsing is "111001100",
    // editing "000111011", where the grid locks and the fields open.
    auto state = [&w] {
        QString s;
        for (QWidget *x :
             std::initializer_list<QWidget *>{w.ToolButton1, w.ToolButton2, w.ToolButton3, w.ToolButton5, w.ToolButton6,
                                              w.ToolButton8, w.grid(), w.field(u"DBEdit1"_s), w.field(u"DBEdit2"_s)})
            s += x->isEnabled() ? u'1' : u'0';
        return s;
    };
    QCOMPARE(w.findChild<RecordGrid *>(u"DBGrid1"_s), w.grid());
    QCOMPARE(state(), u"111001100"_s);
    // Browsing shows the current row in the bound fields.
    QCOMPARE(w.fieldText(u"DBEdit1"_s), u"宫保鸡丁"_s);
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QCOMPARE(state(), u"000111011"_s);
    // A new row starts with empty fields; Cancel shows the current row again, and Modify fills the
    // fields from it.
    QVERIFY(w.fieldText(u"DBEdit1"_s).isEmpty());
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QCOMPARE(state(), u"111001100"_s);
    QCOMPARE(w.fieldText(u"DBEdit1"_s), u"宫保鸡丁"_s);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(state(), u"000111011"_s);
    QCOMPARE(w.fieldText(u"DBEdit2"_s), u"3"_s);
    QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
    // Closing from ToolButton8 gives Rejected.
    QCOMPARE(w.result(), int(QDialog::Rejected));
}

void TestBackOffice::editorChecksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // With both fields empty, only the first check's message is shown and focus goes to its field.
    QTest::newRow("both empty: the first field") << QString() << QString() << u"名称不能为空！"_s << u"DBEdit1"_s;
    // requireText tests isEmpty only, so a name of blanks is refused here only if the editor trims
    // text before the check.
    QTest::newRow("blank name is empty") << u"   "_s << u"2"_s << u"名称不能为空！"_s << u"DBEdit1"_s;
    QTest::newRow("second field") << u"炒青菜"_s << QString() << u"数量不能为空！"_s << u"DBEdit2"_s;
}

void TestBackOffice::editorChecksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TEditorWindow w(m_win->services(), editorConfig());
    w.show();
    // The window must be active for the focus comparison below to work.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.setFieldText(u"DBEdit1"_s, name);
    w.setFieldText(u"DBEdit2"_s, count);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    // QTRY retries until focus reaches the field, as it can arrive through later events.
    QTRY_COMPARE(QApplication::focusWidget(), w.field(focus));
    QVERIFY(w.isEditing());
    // A refused save stores nothing and keeps the editor open.
    QCOMPARE(samples(), 3);
}

void TestBackOffice::editorAddsAndModifies()
{
    TEditorWindow w(m_win->services(), editorConfig());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    // The name is stored trimmed: the lookup of exactly "炒青菜" below finds count 4.
    w.setFieldText(u"DBEdit1"_s, u"  炒青菜 "_s);
    w.setFieldText(u"DBEdit2"_s, u"4"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    QVERIFY(!w.isEditing());
    QCOMPARE(samples(), 4);
    QCOMPARE(db().scalar(u"select 数量 from 样品 where 名称 = ?"_s, {u"炒青菜"_s}).toInt(), 4);
    // The saved row becomes current.
    QCOMPARE(w.currentRecord().value(u"名称"_s).toString(), u"炒青菜"_s);
    // Modify the second row; it stays current and keeps its key.
    w.grid()->moveTo(1);
    // The key of the second row, to check that the same row is updated and its name left as it
    // was.
    const QVariant key = w.currentRecord().value(u"ID"_s);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    w.setFieldText(u"DBEdit2"_s, u"6"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(db().scalar(u"select 数量 from 样品 where ID = ?"_s, {key}).toInt(), 6);
    QCOMPARE(db().scalar(u"select 名称 from 样品 where ID = ?"_s, {key}).toString(), u"鱼香肉丝"_s);
    QCOMPARE(w.currentRow(), 1);
    QCOMPARE(samples(), 4);
}

void TestBackOffice::editorDuplicate_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<int>("after");
    // Saving an existing name gets the duplicate message; afterFailedSave decides between staying
    // in editing and going back to browsing, with Save enabled only in the first case.
    QTest::newRow("new row, stays editing") << true << int(EditorConfig::AfterFailedSave::StayEditing);
    QTest::newRow("new row, back to browsing") << true << int(EditorConfig::AfterFailedSave::Browse);
    // Modifying the first row to another row's name: the name 宫保鸡丁 stays stored once.
    QTest::newRow("rename onto another name") << false << int(EditorConfig::AfterFailedSave::StayEditing);
}

void TestBackOffice::editorDuplicate()
{
    QFETCH(bool, adding);
    QFETCH(int, after);
    EditorConfig c = editorConfig();
    c.afterFailedSave = EditorConfig::AfterFailedSave(after);
    TEditorWindow w(m_win->services(), c);
    QTest::mouseClick(adding ? w.ToolButton1 : w.ToolButton2, Qt::LeftButton);
    w.setFieldText(u"DBEdit1"_s, u"麻婆豆腐"_s);
    w.setFieldText(u"DBEdit2"_s, u"1"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您录入的样品已经存在，请您重新输入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QCOMPARE(samples(), 3);
    QCOMPARE(db().scalar(u"select count(*) from 样品 where 名称 = ?"_s, {u"宫保鸡丁"_s}).toInt(), 1);
    QCOMPARE(w.rowCount(), 3);
    const bool stays = c.afterFailedSave == EditorConfig::AfterFailedSave::StayEditing;
    QCOMPARE(w.isEditing(), stays);
    QCOMPARE(w.ToolButton5->isEnabled(), stays);
    if (stays) {
        // Corrected, the same command saves.
        m_prompter.clear();
        w.setFieldText(u"DBEdit1"_s, u"回锅肉"_s);
        QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
        // A corrected new row adds a fourth; a corrected rename keeps three.
        QCOMPARE(samples(), adding ? 4 : 3);
    }
}

void TestBackOffice::editorCancelGivesUpTheRow()
{
    TEditorWindow w(m_win->services(), editorConfig());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.setFieldText(u"DBEdit1"_s, u"炒青菜"_s);
    w.setFieldText(u"DBEdit2"_s, u"4"_s);
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(!w.isEditing());
    QCOMPARE(samples(), 3);
    // Cancel drops the new row and shows the current stored row again.
    QCOMPARE(w.fieldText(u"DBEdit1"_s), u"宫保鸡丁"_s);
    QVERIFY(!w.ToolButton5->isEnabled());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestBackOffice::editorOtherFailureIsShown()
{
    TEditorWindow w(m_win->services(), editorConfig());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.setFieldText(u"DBEdit1"_s, u"炒青菜"_s);
    w.setFieldText(u"DBEdit2"_s, u"4"_s);
    // Statement 2 of the save fails; after the click, 0 is passed so the following queries run.
    db().failAtStatement(2); // the transaction begins, the insert fails
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    db().failAtStatement(0);
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    // A general failure must not be reported with the duplicate message.
    QVERIFY(m_prompter.lastText() != u"您录入的样品已经存在，请您重新输入！"_s);
    QCOMPARE(samples(), 3);
}

void TestBackOffice::editorDeleteQuestion()
{
    EditorConfig c = editorConfig();
    // No is the default button; with no queued answer the first click keeps the row.
    c.deleteQuestion = Prompter::Message{Prompter::Icon::Question, u"确认"_s, u"是否确定删除该数据！"_s,
                                         Prompter::Yes | Prompter::No, Prompter::No};
    TEditorWindow w(m_win->services(), c);
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton); // the default answer No keeps it
    QCOMPARE(samples(), 3);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"是否确定删除该数据！"_s, u"是否确定删除该数据！"_s}));
    QCOMPARE(samples(), 2);
    // After the first row is deleted the next one, 鱼香肉丝, shows in the fields.
    QCOMPARE(w.fieldText(u"DBEdit1"_s), u"鱼香肉丝"_s);
}

void TestBackOffice::editorModifyReadsTheStoredRow()
{
    TEditorWindow w(m_win->services(), editorConfig());
    QCOMPARE(w.fieldText(u"DBEdit2"_s), u"3"_s);
    // Another workstation changes the row after this list was read.
    m_win->fx().openAnother()->exec(u"update 样品 set 数量 = 7 where 名称 = ?"_s, {u"宫保鸡丁"_s});
    // Modify rereads the row from the database, so the fields show 7 from the second connection,
    // not the 3 read earlier.
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QVERIFY(w.isEditing());
    QCOMPARE(w.fieldText(u"DBEdit1"_s), u"宫保鸡丁"_s);
    QCOMPARE(w.fieldText(u"DBEdit2"_s), u"7"_s);
    QCOMPARE(w.editedRecord().value(u"数量"_s).toInt(), 7);
    // Saved unchanged, the other workstation's change stays.
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    // Saving the reread row unchanged keeps the other connection's 7.
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(db().scalar(u"select 数量 from 样品 where 名称 = ?"_s, {u"宫保鸡丁"_s}).toInt(), 7);
}

void TestBackOffice::editorModifyOfARowGone()
{
    TEditorWindow w(m_win->services(), editorConfig());
    m_win->fx().openAnother()->exec(u"delete from 样品 where 名称 = ?"_s, {u"宫保鸡丁"_s});
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    // Modifying a row deleted elsewhere is refused, the editor stays in browsing, and the list is
    // reloaded to the two stored rows.
    QCOMPARE(m_prompter.texts(), QStringList{u"该记录已被删除，无法修改！"_s});
    QVERIFY(!w.isEditing());
    QVERIFY(w.ToolButton2->isEnabled());
    QVERIFY(!w.ToolButton5->isEnabled());
    // The list shows the rows as stored.
    QCOMPARE(w.rowCount(), 2);
    QCOMPARE(w.fieldText(u"DBEdit1"_s), u"鱼香肉丝"_s);
    QCOMPARE(samples(), 2);
}

void TestBackOffice::editorSaveOfARowGone()
{
    TEditorWindow w(m_win->services(), editorConfig());
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    w.setFieldText(u"DBEdit2"_s, u"9"_s);
    m_win->fx().openAnother()->exec(u"delete from 样品 where 名称 = ?"_s, {u"宫保鸡丁"_s});
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    // A row deleted after editing began gets the same refusal on save and is not stored again.
    QCOMPARE(m_prompter.texts(), QStringList{u"该记录已被删除，无法修改！"_s});
    QVERIFY(!w.isEditing());
    QCOMPARE(samples(), 2);
    QCOMPARE(db().scalar(u"select count(*) from 样品 where 名称 = ?"_s, {u"宫保鸡丁"_s}).toInt(), 0);
    QCOMPARE(w.rowCount(), 2);
}

void TestBackOffice::editorDeleteNeverWhileAdding_data()
{
    QTest::addColumn<bool>("bothLayouts");
    QTest::newRow("browse layout only") << false;
    QTest::newRow("also while modifying") << true;
}

void TestBackOffice::editorDeleteNeverWhileAdding()
{
    QFETCH(bool, bothLayouts);
    EditorConfig c = editorConfig();
    c.deleteInBothLayouts = bothLayouts;
    TEditorWindow w(m_win->services(), c);
    QVERIFY(w.ToolButton3->isEnabled());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QVERIFY(!w.ToolButton3->isEnabled());
    // The highlighted stored row is not the one being added.
    w.ToolButton3Click();
    // Called directly despite the disabled button, delete still removes nothing while adding;
    // while modifying, delete is enabled only with deleteInBothLayouts.
    QCOMPARE(samples(), 3);
    QVERIFY(w.isEditing());
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(w.ToolButton3->isEnabled());
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(w.ToolButton3->isEnabled(), bothLayouts);
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(w.ToolButton3->isEnabled());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestBackOffice::listEditorOpensTheStoredRow()
{
    TListWindow w(m_win->context(), listConfig());
    w.grid()->moveTo(1);
    // storedCurrentRecord rereads the current row from the database, while currentRecord keeps
    // what the list read; a row gone gives an empty record.
    QCOMPARE(w.storedCurrentRecord().value(u"数量"_s).toInt(), 5);
    m_win->fx().openAnother()->exec(u"update 样品 set 数量 = 6 where 名称 = ?"_s, {u"鱼香肉丝"_s});
    QCOMPARE(w.currentRecord().value(u"数量"_s).toInt(), 5);
    QCOMPARE(w.storedCurrentRecord().value(u"数量"_s).toInt(), 6);
    QCOMPARE(w.storedCurrentRecord().value(u"名称"_s).toString(), u"鱼香肉丝"_s);
    m_win->fx().openAnother()->exec(u"delete from 样品 where 名称 = ?"_s, {u"鱼香肉丝"_s});
    QVERIFY(w.storedCurrentRecord().isEmpty());
}

void TestBackOffice::numberKeys_data()
{
    QTest::addColumn<bool>("fraction");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // Without fraction and minus only digits pass: "1a2.3-4 " leaves "1234". With fraction, the
    // point passes but the minus does not.
    QTest::newRow("digits only") << false << false << u"1a2.3-4 "_s << u"1234"_s;
    QTest::newRow("fraction") << true << false << u"12.5x-"_s << u"12.5"_s;
    QTest::newRow("minus where allowed") << true << true << u"-3.5"_s << u"-3.5"_s;
}

void TestBackOffice::numberKeys()
{
    QFETCH(bool, fraction);
    QFETCH(bool, minus);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QLineEdit edit;
    NumberKeyFilter::install(&edit, {fraction, minus});
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), text);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Backspace still works: it removes the last character.
    QCOMPARE(edit.text(), text.chopped(1));
    // Pasted letters are refused too.
    edit.clear();
    // insert stands for a paste; either the whole text is refused or the letters are dropped.
    edit.insert(u"12ab"_s);
    QVERIFY(edit.text().isEmpty() || !edit.text().contains(u'a'));
}

void TestBackOffice::pickerNarrowsAsYouType()
{
    PickListConfig p;
    p.objectName = u"samplepick"_s;
    p.statement = u"select * from 样品 order by ID"_s;
    p.columns = {{u"名称"_s, u"名称"_s, 160}, {u"数量"_s, u"数量"_s, 60, GridColumn::Kind::Number}};
    p.filterFields = {u"名称"_s};
    TPickList picker(db(), m_prompter, p);
    QCOMPARE(picker.visibleRows(), 3);
    QLineEdit *filter = picker.findChild<QLineEdit *>(u"Edit1"_s);
    // Typing narrows the list at once: 肉 appears only in 鱼香肉丝, 腐 only in 麻婆豆腐; clearing brings
    // back all three.
    WindowTesting::typeText(filter, u"肉"_s);
    QCOMPARE(picker.visibleRows(), 1);
    filter->clear();
    WindowTesting::typeText(filter, u"腐"_s);
    QCOMPARE(picker.visibleRows(), 1);
    filter->clear();
    QCOMPARE(picker.visibleRows(), 3);
    // Two Down keys in the filter make the third row current, and Return chooses it and accepts
    // the picker.
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::keyClick(filter, Qt::Key_Return);
    QVERIFY(picker.chosen());
    QCOMPARE(picker.chosen()->value(u"名称"_s).toString(), u"麻婆豆腐"_s);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

void TestBackOffice::pickerWithNothingToChoose()
{
    PickListConfig p;
    p.statement = u"select * from 样品 order by ID"_s;
    p.columns = {{u"名称"_s, u"名称"_s, 160}};
    TPickList picker(db(), m_prompter, p);
    WindowTesting::typeText(picker.filterEdit(), u"红烧"_s);
    QCOMPARE(picker.visibleRows(), 0);
    // With no row visible, OK gets a notice and nothing is chosen.
    QTest::mouseClick(picker.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以选择的对象！"_s});
    QVERIFY(!picker.chosen());
}

void TestBackOffice::pickerTextIsLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("percent") << u"%"_s << QStringList{u"100%牛肉"_s};
    QTest::newRow("underscore") << u"_"_s << QStringList{u"a_b凉菜"_s};
    QTest::newRow("backslash") << u"\\"_s << QStringList{u"a\\b汤"_s};
    QTest::newRow("mixed case") << u"gBjD"_s << QStringList{u"GBJD套餐"_s};
    // A NUL character or an overlong text shows no rows in the picker, and no message.
    QTest::newRow("NUL") << u"肉"_s + QChar(0) << QStringList();
    QTest::newRow("long text") << QString(201, u'肉') << QStringList();
}

void TestBackOffice::pickerTextIsLiteral()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    addLiteralSamples();
    PickListConfig p;
    p.statement = u"select * from 样品 order by ID"_s;
    p.columns = {{u"名称"_s, u"名称"_s, 160}};
    TPickList picker(db(), m_prompter, p);
    picker.filterEdit()->setText(text);
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(picker.grid()->model());
    QVERIFY(proxy);
    // The grid shows a proxy over the RecordListModel; the name column is looked up there by field
    // name.
    const int name = static_cast<const RecordListModel *>(proxy->sourceModel())->fieldIndex(u"名称"_s);
    QStringList names;
    for (int r = 0; r < picker.visibleRows(); ++r)
        names << proxy->index(r, name).data().toString();
    QCOMPARE(names, shown);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestBackOffice::lookOfTheWindows()
{
    // Saves images of each window, the report page and the preview into the folder the macro
    // gives.
    LUNET_SCREENSHOT_FOLDER(folder);
    ListWindowConfig c = listConfig();
    TListWindow list(m_win->context(), c);
    list.resize(1000, 420);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.grab().save(folder + u"/backoffice-list.png"_s));
    FinderConfig f = *c.finder;
    f.table = u"样品"_s;
    TFinderWindow finder(db(), m_prompter, f, list);
    finder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finder));
    QVERIFY(finder.grab().save(folder + u"/backoffice-finder.png"_s));
    TEditorWindow editor(m_win->services(), editorConfig());
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.grab().save(folder + u"/backoffice-editor.png"_s));
    PickListConfig p;
    p.caption = u"选择样品"_s;
    p.statement = u"select * from 样品 order by ID"_s;
    p.columns = {{u"名称"_s, u"名称"_s, 160}, {u"数量"_s, u"数量"_s, 60, GridColumn::Kind::Number}};
    TPickList picker(db(), m_prompter, p);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QVERIFY(picker.grab().save(folder + u"/backoffice-picker.png"_s));
    ReportDocument doc = list.report();
    QVERIFY(doc.savePdf(folder + u"/backoffice-report.pdf"_s));
    QImage page(700, 360, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The report is drawn 700 pixels wide onto a white image.
    doc.document().setTextWidth(page.width());
    doc.document().drawContents(&painter);
    painter.end();
    QVERIFY(page.save(folder + u"/backoffice-report.png"_s));
    QStringList seen;
    bool saved = false;
    WindowTesting::onNextModal(
        this, seen, [&](QWidget *preview) { saved = preview->grab().save(folder + u"/backoffice-preview.png"_s); });
    ReportPreview::show(&list, doc, m_prompter);
    QCOMPARE(seen, QStringList{u"ReportPreview"_s});
    QVERIFY(saved);
}

LUNET_DB_TEST_MAIN(TestBackOffice)
#include "tst_backoffice.moc"
