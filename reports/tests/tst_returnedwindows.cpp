/*
 * Drives the returned-dish list Ttlistdlg and its finder Ttlistfdlg as widgets. Each test function
 * gets a new WindowFixture whose returned-dish table holds exactly the five rows of Rows and whose
 * reason table holds two reasons. Each function builds the list on context(), builds the finder on
 * the list when it searches, and presses buttons found by object name or exposed by the window.
 * Results are read back through the list's model by field name, the texts ScriptedPrompter
 * recorded, plain queries on the database, the paths FakeDesktop was asked to open and the files
 * written. Answers to questions and save dialogs are scripted on the prompter before the click
 * that asks them.
 */
#include "DateEntry.h"
#include "FakeDesktop.h"
#include "MenuRegistry.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ReportMenus.h"
#include "ScriptedPrompter.h"
#include "TestData.h"
#include "Tlistdlg.h"
#include "Tlistfdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One returned-dish record as init inserts it into 退菜记录. at is text in yyyy-MM-dd hh:mm:ss form,
// so the date search's bounds can be tested to the second.
struct Returned {
    QString bill;
    QString dish;
    double quantity;
    QString at;
    QString reason;
};

// Five returns on the edges of 2024-05-01 and 2024-05-02. A search from the first to the second
// date must take the three from 00:00:00 of the first to 23:59:59 of the second, and leave out
// 202404300001 and 202405030001. Three rows share 宫保鸡丁 for the dish search. 菜品有问题 is not in the
// reason table filled in init. The 0.5 checks a fractional quantity.
const Returned Rows[] = {
    {u"202404300001"_s, u"宫保鸡丁"_s, 1, u"2024-04-30 23:59:59"_s, u"上菜太慢"_s},
    {u"202405010001"_s, u"鱼香肉丝"_s, 1, u"2024-05-01 00:00:00"_s, u"客人不要了"_s},
    {u"202405010002"_s, u"宫保鸡丁"_s, 2, u"2024-05-01 12:30:00"_s, u"菜品有问题"_s},
    {u"202405020001"_s, u"麻婆豆腐"_s, 0.5, u"2024-05-02 23:59:59"_s, u"上菜太慢"_s},
    {u"202405030001"_s, u"宫保鸡丁"_s, 1, u"2024-05-03 00:00:00"_s, u"客人不要了"_s},
};

// The five visible columns in the order shown() joins them; id is left out because the list hides
// it.
const QStringList Fields{u"所属单号"_s, u"菜品名称"_s, u"退菜数量"_s, u"退菜时间"_s, u"退菜原因"_s};

// The list as it shows: one line per row, its visible cells joined.
QStringList shown(const TListWindow &w)
{
    QStringList out;
    // Cells are looked up by field name through fieldIndex, so the joined text does not depend on
    // the model's column order.
    const RecordListModel *m = w.model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : Fields)
            cells << m->index(r, m->fieldIndex(f)).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// The bill numbers from top to bottom, the form in which the search and deletion checks compare
// the list's order.
QStringList bills(const TListWindow &w)
{
    QStringList out;
    for (int r = 0; r < w.rowCount(); ++r)
        out << w.model()->value(r, u"所属单号"_s).toString();
    return out;
}

} // namespace

// The returned-dish list and its search driven as a manager would: the rows, the search with the
// second date's day included, deletion, report, export, and the menu entries that open these windows.
class TestReturnedWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listShowsEveryRowNewestBillFirst();
    void searchIncludesTheSecondDateWhole();
    void searchByPartOfTheBillNumber();
    void searchWithoutConditions();
    void searchWithoutMatches();
    void finderOffersTheReasonsAndClears();
    void deleteAsksAndReloadsTheWholeList_data();
    void deleteAsksAndReloadsTheWholeList();
    void deleteOnAnEmptyList();
    void report();
    void excelExport();
    void menuOpensTheStatistics();
    void lookOfTheWindows();

private:
    Database &db() { return m_win->db(); }
    AppContext &context() { return m_win->context(); }

    // Records every message shown and answers the next question or save dialog as scripted; it
    // lives as long as the test object.
    ScriptedPrompter m_prompter;
    // Collects the paths the program asks the desktop to open; replaced in init, so opened starts
    // empty in each function.
    FakeDesktop m_desktop;
    // Recreated in init and dropped in cleanup, so each function starts on the rows of Rows alone.
    std::unique_ptr<WindowFixture> m_win;
};

void TestReturnedWindows::init()
{
    m_desktop = FakeDesktop();
    m_win = std::make_unique<WindowFixture>();
    // The rows go in before start(). The list built in each function reads them on construction,
    // as listShowsEveryRowNewestBillFirst checks them right after building it.
    for (const Returned &r : Rows)
        db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量, 退菜时间, 退菜原因) values (?, ?, ?, ?, ?)"_s,
                  {r.bill, r.dish, r.quantity, r.at, r.reason});
    // Only two reasons are stored. The finder's combo must offer exactly these, not the 菜品有问题
    // found in a record.
    for (const QString &reason : {u"上菜太慢"_s, u"客人不要了"_s})
        db().exec(u"insert into 退菜原因 (退菜原因) values (?)"_s, {reason});
    QVERIFY(m_win->start(m_prompter));
    // The export asks this desktop to open the workbook; excelExport checks its opened list.
    context().setDesktop(&m_desktop);
}

void TestReturnedWindows::cleanup()
{
    // Dropping the fixture ends the database of this function before init builds the next.
    m_win.reset();
}

void TestReturnedWindows::listShowsEveryRowNewestBillFirst()
{
    Ttlistdlg w(context());
    QCOMPARE(w.objectName(), u"tlistdlg"_s);
    QCOMPARE(w.windowTitle(), u"退菜记录"_s);
    const QList<std::pair<QString, QString>> buttons
        = {{u"ToolButton1"_s, u"查询"_s},      {u"ToolButton2"_s, u"显示全部"_s}, {u"ToolButton8"_s, u"删除"_s},
           {u"ToolButton4"_s, u"Excel导出"_s}, {u"ToolButton5"_s, u"打印报表"_s}, {u"ToolButton7"_s, u"退出"_s}};
    for (const auto &[name, caption] : buttons) {
        QVERIFY2(w.command(name), qPrintable(name));
        QCOMPARE(w.command(name)->text(), caption);
    }
    // Newest bill first means bill numbers descending. Quantities show without trailing zeros: 1,
    // 2 and 0.5.
    QCOMPARE(shown(w),
             (QStringList{u"202405030001|宫保鸡丁|1|2024-05-03 00:00:00|客人不要了"_s,
                          u"202405020001|麻婆豆腐|0.5|2024-05-02 23:59:59|上菜太慢"_s,
                          u"202405010002|宫保鸡丁|2|2024-05-01 12:30:00|菜品有问题"_s,
                          u"202405010001|鱼香肉丝|1|2024-05-01 00:00:00|客人不要了"_s,
                          u"202404300001|宫保鸡丁|1|2024-04-30 23:59:59|上菜太慢"_s}));
    // The key is in the data set, not on screen.
    QVERIFY(w.grid()->isColumnHidden(w.model()->fieldIndex(u"id"_s)));
}

void TestReturnedWindows::searchIncludesTheSecondDateWhole()
{
    Ttlistdlg w(context());
    Ttlistfdlg f(w);
    QCOMPARE(f.windowTitle(), u"退菜查询"_s);
    DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit1"_s), QDate(2024, 5, 1));
    DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit2"_s), QDate(2024, 5, 2));
    f.show();
    // The click runs the search and closes the finder as accepted. No prompt means at least one
    // row matched.
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // Ascending; the return at 23:59:59 of the second date is found, the next midnight's is not.
    QCOMPARE(bills(w), (QStringList{u"202405010001"_s, u"202405010002"_s, u"202405020001"_s}));
    // "显示全部" brings every row back, newest bill first.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(
        bills(w),
        (QStringList{u"202405030001"_s, u"202405020001"_s, u"202405010002"_s, u"202405010001"_s, u"202404300001"_s}));
}

void TestReturnedWindows::searchByPartOfTheBillNumber()
{
    Ttlistdlg w(context());
    Ttlistfdlg f(w);
    // Three conditions at once: dish part 宫保, bill part 202405 and reason 不要 with blanks around
    // it. Only 202405030001 meets all three: 202404300001 lacks 202405, and 202405010002 has the
    // reason 菜品有问题. So the conditions combine, each matches a part, and the reason's blanks are
    // dropped.
    WindowTesting::typeText(f.findChild<QLineEdit *>(u"Edit1"_s), u"宫保"_s);
    QTest::keyClicks(f.findChild<QLineEdit *>(u"Edit2"_s), u"202405"_s);
    f.findChild<QComboBox *>(u"dxPickEdit1"_s)->setEditText(u" 不要 "_s);
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(bills(w), QStringList{u"202405030001"_s});
}

void TestReturnedWindows::searchWithoutConditions()
{
    Ttlistdlg w(context());
    Ttlistfdlg f(w);
    f.show();
    // Blanks alone count as no dish condition, and a single date makes no range. The search is
    // therefore refused with the prompt, the list keeps all five rows and the finder stays open
    // for another try.
    f.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"   "_s);
    DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit1"_s), QDate(2024, 5, 1)); // the pair needs both
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(w.rowCount(), 5);
    QVERIFY(f.isVisible());
}

void TestReturnedWindows::searchWithoutMatches()
{
    Ttlistdlg w(context());
    Ttlistfdlg f(w);
    f.show();
    DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit1"_s), QDate(2024, 6, 1));
    DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit2"_s), QDate(2024, 6, 30));
    // A range with no returns empties the list to zero rows and shows the message with caption 提示.
    // The finder stays open.
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(w.rowCount(), 0);
    QVERIFY(f.isVisible());
}

void TestReturnedWindows::finderOffersTheReasonsAndClears()
{
    Ttlistdlg w(context());
    Ttlistfdlg f(w);
    auto *reasons = f.findChild<QComboBox *>(u"dxPickEdit1"_s);
    // Editable, so a reason not in the list can be typed. The items come from 退菜原因 and are
    // compared as a set, whatever their order.
    QVERIFY(reasons && reasons->isEditable());
    QStringList items;
    for (int i = 0; i < reasons->count(); ++i)
        items << reasons->itemText(i);
    QCOMPARE(QSet<QString>(items.begin(), items.end()), (QSet<QString>{u"上菜太慢"_s, u"客人不要了"_s}));
    // Nothing is preselected, so an untouched reason box adds no condition.
    QCOMPARE(reasons->currentText(), QString());
    f.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"宫保"_s);
    f.findChild<QLineEdit *>(u"Edit2"_s)->setText(u"0501"_s);
    DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit1"_s), QDate(2024, 5, 1));
    DateEntry::setDate(f.findChild<QDateEdit *>(u"dxDateEdit2"_s), QDate(2024, 5, 2));
    reasons->setEditText(u"慢"_s);
    // 清空 empties all five conditions, the two date edits included.
    QTest::mouseClick(f.clearButton, Qt::LeftButton);
    QVERIFY(f.findChild<QLineEdit *>(u"Edit1"_s)->text().isEmpty());
    QVERIFY(f.findChild<QLineEdit *>(u"Edit2"_s)->text().isEmpty());
    QVERIFY(DateEntry::isEmpty(f.findChild<QDateEdit *>(u"dxDateEdit1"_s)));
    QVERIFY(DateEntry::isEmpty(f.findChild<QDateEdit *>(u"dxDateEdit2"_s)));
    QVERIFY(reasons->currentText().isEmpty());
    QCOMPARE(f.clearButton->text(), u"清空"_s);
    QCOMPARE(f.exitButton->text(), u"退出"_s);
    QCOMPARE(f.GroupBox1->title(), u"查询条件"_s);
}

void TestReturnedWindows::deleteAsksAndReloadsTheWholeList_data()
{
    // The deletion runs once answered Yes and once answered No.
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestReturnedWindows::deleteAsksAndReloadsTheWholeList()
{
    QFETCH(bool, yes);
    Ttlistdlg w(context());
    // A search's result: deleting one of its rows reloads the whole list.
    Ttlistfdlg f(w);
    f.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"宫保"_s);
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(bills(w), (QStringList{u"202404300001"_s, u"202405010002"_s, u"202405030001"_s}));
    // Row 1 of the ascending search result is 202405010002, the row deleted on Yes.
    w.grid()->moveTo(1);
    // The answer is scripted before the click because the question is asked during it.
    m_prompter.answer(yes ? Prompter::Yes : Prompter::No);
    QTest::mouseClick(w.command(u"ToolButton8"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除次条记录吗？"_s});
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    if (yes) {
        QCOMPARE(db().scalar(u"select count(*) from 退菜记录 where 所属单号 = '202405010002'"_s).toInt(), 0);
        // Yes: the record is gone, and the list reloads all four remaining rows newest first
        // instead of keeping the search result.
        QCOMPARE(bills(w), (QStringList{u"202405030001"_s, u"202405020001"_s, u"202405010001"_s, u"202404300001"_s}));
    } else {
        QCOMPARE(db().scalar(u"select count(*) from 退菜记录"_s).toInt(), 5);
        // No: nothing is deleted and the search result stays in its ascending order.
        QCOMPARE(bills(w), (QStringList{u"202404300001"_s, u"202405010002"_s, u"202405030001"_s}));
    }
}

void TestReturnedWindows::deleteOnAnEmptyList()
{
    // With the table empty the list opens with no rows. Deletion only reports that and asks
    // nothing: the prompter records one text.
    db().exec(u"delete from 退菜记录"_s);
    Ttlistdlg w(context());
    QTest::mouseClick(w.command(u"ToolButton8"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的对象！"_s});
}

void TestReturnedWindows::report()
{
    Ttlistdlg w(context());
    QString title, text;
    QStringList headings;
    QList<QStringList> cells;
    const QString pdf = m_win->home().path() + u"/退菜.pdf"_s;
    bool saved = false;
    // The viewer callback receives the report in place of a preview. During the click it reads the
    // definition, the rows and page 1's footer, and saves a PDF.
    w.setReportViewer([&](ReportDocument &doc) {
        title = doc.definition().title;
        for (const ReportColumn &c : doc.definition().columns)
            headings << c.caption;
        for (const QSqlRecord &r : doc.rows())
            cells << doc.cells(r);
        QCOMPARE(doc.footerText(1), u"第1页"_s);
        text = doc.toPlainText();
        saved = doc.savePdf(pdf);
    });
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(title, u"退菜统计"_s);
    QCOMPARE(headings, (QStringList{u"退菜时间"_s, u"所属单号"_s, u"菜品名称"_s, u"数量"_s, u"退菜原因"_s}));
    // cells[1] is the second row in list order, 202405020001. The report puts the time first and
    // heads the quantity 数量.
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells[1],
             (QStringList{u"2024-05-02 23:59:59"_s, u"202405020001"_s, u"麻婆豆腐"_s, u"0.5"_s, u"上菜太慢"_s}));
    QVERIFY(text.contains(u"打印时间："_s));
    QVERIFY(saved);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A file beginning %PDF and holding a /MediaBox has at least one page written.
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.contains("/MediaBox"));
}

void TestReturnedWindows::excelExport()
{
    Ttlistdlg w(context());
    const QString path = m_win->home().path() + u"/退菜.xlsx"_s;
    // The save dialog is answered with this path. The export then asks the desktop to open exactly
    // that path.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(w.command(u"ToolButton4"_s), Qt::LeftButton);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    QCOMPARE(m_desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    // The sheet holds the headings and cell texts as inline strings, with the time in its full
    // text.
    for (const QString &part :
         {u"<t>所属单号</t>"_s, u"<t>退菜原因</t>"_s, u"<t>麻婆豆腐</t>"_s, u"<t>2024-05-02 23:59:59</t>"_s})
        QVERIFY2(xml.contains(part), qPrintable(part));
}

void TestReturnedWindows::menuOpensTheStatistics()
{
    // registerReportMenus fills this registry; each of the four names needs an entry with an open
    // action.
    MenuRegistry r;
    registerReportMenus(r);
    for (const QString &name : {u"N17_退菜记录"_s, u"N17_翻台统计"_s, u"N17_员工业绩"_s, u"N17_会员消费"_s}) {
        const MenuEntry *found = nullptr;
        // When names repeat, the last matching entry is the one checked.
        for (const MenuEntry &e : r.entries())
            if (e.name == name)
                found = &e;
        QVERIFY2(found, qPrintable(name));
        QVERIFY2(bool(found->open), qPrintable(name));
        // The caption is the name without its first four characters, N17_.
        QCOMPARE(found->caption, name.mid(4));
    }
}

void TestReturnedWindows::lookOfTheWindows()
{
    // LUNET_SCREENSHOT_FOLDER defines folder, where the images are saved for looking at.
    LUNET_SCREENSHOT_FOLDER(folder);
    Ttlistdlg w(context());
    w.setWindowState(Qt::WindowNoState);
    w.resize(900, 480);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(folder + u"/tlistdlg.png"_s));
    {
        // The finder is built on the list inside this block and destroyed at its end, before the
        // report is taken.
        Ttlistfdlg f(w);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.grab().save(folder + u"/tlistfdlg.png"_s));
    }
    // The report's document is laid out to the image's width and painted on a white 1000×700 page;
    // anything below 700 pixels falls outside the image.
    ReportDocument doc = w.report();
    QImage page(1000, 700, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    doc.document().setTextWidth(page.width());
    doc.document().drawContents(&painter);
    painter.end();
    QVERIFY(page.save(folder + u"/tlistdlg-report.png"_s));
}

LUNET_DB_TEST_MAIN(TestReturnedWindows)
#include "tst_returnedwindows.moc"
