/*
 * Drives the supplier windows the way a storekeeper would, by clicking widgets found by object
 * name: the list, the editor it opens, the finder, and the picker with its own add button. Each
 * test function gets a new WindowFixture started with m_prompter. The prompter records every
 * message a window shows and, for questions, gives back the answer the test scripted. Modal
 * editors are handled by an onModal callback registered before the click that opens them; the
 * callback sets a flag that the test then checks. Results are compared against the table, read
 * through names(), and against what the list's model shows.
 */
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "SupplierStore.h"
#include "Supplyerdlg.h"
#include "Supplyerfdlg.h"
#include "Supplyerlistadlg.h"
#include "Supplyerlistdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using WindowTesting::onModal;

// The supplier list, its editor and finder, and the purchase editor's supplier picker, driven by
// object name as a storekeeper would.
class TestSupplierWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listShowsTheSuppliers();
    void editorChecks_data();
    void editorChecks();
    void addFromTheListLocksUntilNext();
    void aFailedSaveIsShown_data();
    void aFailedSaveIsShown();
    void modifyEmptyAndDeleteEmpty();
    void modifyShowsTheStoredRow();
    void modifyOfASupplierDeletedMeanwhile();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOfASupplierDeletedMeanwhile();
    void finderConditions_data();
    void finderConditions();
    void finderWithoutCondition();
    void pickerListsAndFilters_data();
    void pickerListsAndFilters();
    void pickerReturnsTheChosenSupplier();
    void pickerOnAnEmptyListChoosesNothing();
    void pickerCancelChoosesNothing();
    void pickerSortsByAColumnTitle();
    void pickerAddsANewSupplier();

    void lookOfTheWindows();

private:
    // The same connection the windows use, so rows written or deleted through it are exactly what
    // the windows read.
    Database &db() { return m_win->context().ADOConnection1(); }
    qint64 add(const QString &name, const QString &contact, const QString &kind);
    QStringList names();
    static QStringList namesOf(const RecordListModel &model, int rows);
    static void fill(Tsupplyerlistadlg &e, const QStringList &six);
    static QStringList shownCaptions(QTableView &grid);
    // Where a click lands on the title of a field's column.
    static QPoint titleOf(Tsupplyerdlg &picker, const QString &field);
    static QToolButton *tool(QWidget &w, const QString &name) { return w.findChild<QToolButton *>(name); }

    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
};

void TestSupplierWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter));
}

void TestSupplierWindows::cleanup()
{
    m_win.reset();
}

qint64 TestSupplierWindows::add(const QString &name, const QString &contact, const QString &kind)
{
    // Name, contact and remark change per call. Email and phone 1 are fixed, and phone 2 is left
    // empty, so every card passes the two-field rule. Returns the new ID.
    return SupplierStore(db()).insert({name, contact, u"x@y.cn"_s, u"13900000000"_s, QString(), kind});
}

QStringList TestSupplierWindows::names()
{
    QStringList out;
    // Names in ID order, which here is the order of insertion.
    for (const QSqlRecord &r : db().rows(u"select 单位名 from 供货商 order by ID"_s))
        out << r.value(0).toString();
    return out;
}

QStringList TestSupplierWindows::namesOf(const RecordListModel &model, int rows)
{
    QStringList out;
    // Reads only the first rows entries of the model; callers pass the window's rowCount.
    for (int r = 0; r < rows; ++r)
        out << model.value(r, u"单位名"_s).toString();
    return out;
}

QStringList TestSupplierWindows::shownCaptions(QTableView &grid)
{
    QStringList out;
    QHeaderView *h = grid.horizontalHeader();
    // Walks the header in visual order and skips hidden sections, so the captions come out left to
    // right as they are shown on screen.
    for (int v = 0; v < h->count(); ++v)
        if (const int l = h->logicalIndex(v); !h->isSectionHidden(l))
            out << grid.model()->headerData(l, Qt::Horizontal).toString();
    return out;
}

QPoint TestSupplierWindows::titleOf(Tsupplyerdlg &picker, const QString &field)
{
    QHeaderView *h = picker.DBGridEh1->horizontalHeader();
    // Goes 5 pixels into the section, both across and down, so the click lands inside the title
    // and not on its border. The query's field index is used as the grid column.
    return {h->sectionViewportPosition(picker.ADOQuery1->fieldIndex(field)) + 5, 5};
}

void TestSupplierWindows::fill(Tsupplyerlistadlg &e, const QStringList &six)
{
    // QStringList::value gives an empty string past the end, so a two-entry list fills name and
    // contact and clears the other four. The sixth entry goes to Memo1.
    QLineEdit *edits[] = {e.Edit1, e.Edit2, e.Edit3, e.Edit4, e.Edit5};
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(six.value(i));
    e.Memo1->setPlainText(six.value(5));
}

void TestSupplierWindows::listShowsTheSuppliers()
{
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    add(u"蔬菜行"_s, u"王"_s, u"蔬菜"_s);
    Tsupplyerlistdlg list(m_win->context());
    QCOMPARE(list.windowTitle(), u"供货商明细"_s);
    QVERIFY(list.config().maximised);
    QCOMPARE(list.grid()->objectName(), u"dxDBGrid1"_s);
    // The remark column is not among the shown captions; the heading 供货类型 stands in its place.
    QCOMPARE(
        shownCaptions(*list.grid()),
        (QStringList{u"ID"_s, u"单位名"_s, u"联系人"_s, u"联系电话1"_s, u"联系电话2"_s, u"电子邮箱"_s, u"供货类型"_s}));
    QCOMPARE(namesOf(*list.model(), list.rowCount()), (QStringList{u"海鲜行"_s, u"蔬菜行"_s}));
    QCOMPARE(list.Footer->text(), u"总记: 2条"_s);
    QCOMPARE(tool(list, u"ToolButton13"_s)->text().trimmed(), u"添加"_s);
    QCOMPARE(tool(list, u"ToolButton14"_s)->text().trimmed(), u"修改"_s);
    QCOMPARE(tool(list, u"ToolButton15"_s)->text().trimmed(), u"删除"_s);

    // The report: its title, the columns' headings and the count of the rows.
    const ReportDocument report = list.report();
    QCOMPARE(report.definition().title, u"供货商明细"_s);
    QStringList headings;
    for (const ReportColumn &c : report.definition().columns)
        headings << c.caption;
    QCOMPARE(headings,
             (QStringList{u"ID"_s, u"单位名称"_s, u"联系人"_s, u"联系电话1"_s, u"联系电话2"_s, u"供货类型"_s}));
    QCOMPARE(report.totalText(report.definition().totals.front()), u"人数:2"_s);
}

void TestSupplierWindows::editorChecks_data()
{
    // The six fields in the order of the editor's entries; what the save says, whether the fields were
    // emptied, and the stored cards after it.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QStringList>("stored");
    const QString few = u"您所填写的供货商信息不够详细，您至少得填写两项信息！"_s;
    QTest::newRow("all empty") << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u""_s} << QStringList{few} << true
                               << QStringList();
    QTest::newRow("blanks") << QStringList{u" "_s, u"  "_s, u""_s, u""_s, u""_s, u" "_s} << QStringList{few} << true
                            << QStringList();
    QTest::newRow("name only") << QStringList{u"海鲜行"_s, u""_s, u""_s, u""_s, u""_s, u""_s} << QStringList{few}
                               << false << QStringList();
    QTest::newRow("name and phone") << QStringList{u" 海鲜行 "_s, u""_s, u""_s, u"123"_s, u""_s, u""_s} << QStringList()
                                    << false << QStringList{u"海鲜行|暂缺|暂缺|123|暂缺|暂缺"_s};
    QTest::newRow("all six") << QStringList{u"海鲜行"_s, u"李"_s, u"a@b.c"_s, u"1"_s, u"2"_s, u"海鲜"_s}
                             << QStringList() << false << QStringList{u"海鲜行|李|a@b.c|1|2|海鲜"_s};
}

void TestSupplierWindows::editorChecks()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, told);
    QFETCH(bool, emptied);
    QFETCH(QStringList, stored);
    Tsupplyerlistadlg e(m_win->services(), nullptr);
    QCOMPARE(e.windowTitle(), u"添加供货商"_s);
    e.ClearFields();
    fill(e, fields);
    e.BitBtn2Click();
    QCOMPARE(m_prompter.texts(), told);
    // Only Edit1 and Memo1 are checked. After a refusal that does not reset, and after a
    // successful save, the name stays in Edit1, so they are empty only when the fields were reset
    // or the name was blank to begin with.
    QCOMPARE(e.Edit1->text().isEmpty() && e.Memo1->toPlainText().isEmpty(), emptied || fields.at(0).isEmpty());
    QStringList cards;
    for (const QSqlRecord &r : db().rows(u"select * from 供货商 order by ID"_s)) {
        // draftOf turns a stored record back into a Draft, so these strings follow Draft order
        // (email third), not column order. In the "name and phone" row, the fourth field 123 lands
        // in phone 1.
        const SupplierStore::Draft d = SupplierStore::draftOf(r);
        cards << QStringList{d.name, d.contact, d.email, d.phone1, d.phone2, d.remark}.join(u'|');
    }
    QCOMPARE(cards, stored);
    // A refused save leaves the editor open for more; a stored one locks it until "下一条".
    QCOMPARE(e.BitBtn2->isEnabled(), stored.isEmpty());
    QCOMPARE(e.Edit1->isEnabled(), stored.isEmpty());
    QCOMPARE(e.BitBtn1->isEnabled(), !stored.isEmpty());
}

void TestSupplierWindows::addFromTheListLocksUntilNext()
{
    Tsupplyerlistdlg list(m_win->context());
    bool seen = false;
    // The callback must be registered before the click at the end, because the editor runs modally
    // and the click does not return until the editor closes.
    onModal(
        this,
        [&](QWidget *w) {
            auto *e = qobject_cast<Tsupplyerlistadlg *>(w);
            QVERIFY(e);
            // An empty Mode and an empty Opener mean adding from the list. In that case "下一条"
            // (BitBtn1) is visible but stays disabled until something has been saved.
            QVERIFY(e->Mode.isEmpty());
            QVERIFY(e->Opener.isEmpty());
            QVERIFY(e->BitBtn1->isVisible());
            QCOMPARE(e->BitBtn3->text(), u"退出"_s);
            QVERIFY(!e->BitBtn1->isEnabled());
            QCOMPARE(QApplication::focusWidget(), e->Edit1);
            // Name and contact are enough to pass the two-field rule.
            fill(*e, {u"海鲜行"_s, u"李"_s});
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
            QCOMPARE(list.Footer->text(), u"总记: 1条"_s); // the list reloaded behind the editor
            QVERIFY(e->isVisible());
            QVERIFY(!e->Edit1->isEnabled() && !e->Memo1->isEnabled() && !e->BitBtn2->isEnabled());
            QVERIFY(e->BitBtn1->isEnabled());
            QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
            QVERIFY(e->Edit1->isEnabled() && e->Edit1->text().isEmpty() && e->BitBtn2->isEnabled());
            QVERIFY(!e->BitBtn1->isEnabled());
            // The second card uses name and phone 1; the empty entries in between leave the other
            // fields blank.
            fill(*e, {u"蔬菜行"_s, QString(), QString(), u"123"_s});
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
            QTest::mouseClick(e->BitBtn3, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(tool(list, u"ToolButton13"_s), Qt::LeftButton);
    QVERIFY(seen);
    // A successful add shows no message at all.
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(names(), (QStringList{u"海鲜行"_s, u"蔬菜行"_s}));
    QCOMPARE(list.rowCount(), 2);
}

void TestSupplierWindows::aFailedSaveIsShown_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("adding") << false;
    QTest::newRow("editing") << true;
}

void TestSupplierWindows::aFailedSaveIsShown()
{
    QFETCH(bool, editing);
    const qint64 id = add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    Tsupplyerlistadlg e(m_win->services(), nullptr);
    e.ClearFields();
    if (editing)
        e.load(SupplierStore(db()).find(id));
    fill(e, {u"蔬菜行"_s, u"王"_s});
    // Makes a statement inside the save fail. It is set back to 0 right after, and the retry below
    // shows that saving then works again.
    db().failAtStatement(1);
    e.BitBtn2Click();
    db().failAtStatement(0);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据哭发生异常，造成存储失败！请您检查数据库！"_s});
    QCOMPARE(names(), QStringList{u"海鲜行"_s});
    // Nothing else happens: the editor stays as it was, ready to try again.
    QVERIFY(e.Edit1->isEnabled() && e.BitBtn2->isEnabled());
    QCOMPARE(e.Edit1->text(), u"蔬菜行"_s);
    m_prompter.clear();
    e.BitBtn2Click();
    // In edit mode the retry renames the loaded card. When adding, it stores a second card.
    QCOMPARE(names(), editing ? QStringList{u"蔬菜行"_s} : (QStringList{u"海鲜行"_s, u"蔬菜行"_s}));
}

void TestSupplierWindows::modifyEmptyAndDeleteEmpty()
{
    Tsupplyerlistdlg list(m_win->context());
    QTest::mouseClick(tool(list, u"ToolButton14"_s), Qt::LeftButton);
    QTest::mouseClick(tool(list, u"ToolButton15"_s), Qt::LeftButton);
    // With no rows, both buttons only inform the user: no question is asked and no editor opens.
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"数据为空，没有可以修改的数据！"_s, u"数据为空，没有可以删除的数据！"_s}));
    for (const Prompter::Message &m : m_prompter.messages())
        QCOMPARE(m.icon, Prompter::Icon::Information);
}

void TestSupplierWindows::modifyShowsTheStoredRow()
{
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    const qint64 id = add(u"蔬菜行"_s, u"王"_s, u"蔬菜"_s);
    Tsupplyerlistdlg list(m_win->context());
    // Selects the second row, which is the card whose contact is changed below.
    list.grid()->moveTo(1);
    // Another workstation changed the contact after the list was read: the editor shows it.
    db().exec(u"update 供货商 set 联系人 = '赵' where ID = ?"_s, {id});
    bool seen = false;
    onModal(
        this,
        [&](QWidget *w) {
            auto *e = qobject_cast<Tsupplyerlistadlg *>(w);
            QVERIFY(e);
            QCOMPARE(e->Mode, u"edit"_s);
            QVERIFY(e->BitBtn1->isHidden());
            QCOMPARE(e->BitBtn3->text(), u"取消"_s);
            QCOMPARE(e->Edit1->text(), u"蔬菜行"_s);
            // 赵 rather than 王 shows that the editor reads the card again by ID instead of taking
            // the list's copy.
            QCOMPARE(e->Edit2->text(), u"赵"_s);
            QCOMPARE(e->Memo1->toPlainText(), u"蔬菜"_s);
            e->Edit1->setText(u" 菜篮子 "_s);
            // Emptying phone 2 must store 暂缺, as checked in the list's model below; this also
            // shows that the list reloaded after the save.
            e->Edit5->clear();
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(tool(list, u"ToolButton14"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据修改成功！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"成功"_s);
    QCOMPARE(names(), (QStringList{u"海鲜行"_s, u"菜篮子"_s}));
    QCOMPARE(list.model()->value(1, u"单位名"_s).toString(), u"菜篮子"_s);
    QCOMPARE(list.model()->value(1, u"联系电话2"_s).toString(), u"暂缺"_s);
}

void TestSupplierWindows::modifyOfASupplierDeletedMeanwhile()
{
    const qint64 id = add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    Tsupplyerlistdlg list(m_win->context());
    db().exec(u"delete from 供货商 where ID = ?"_s, {id});
    // The card is deleted before the click, so the window reports it gone, reloads to an empty
    // list, and opens no editor (no onModal callback is registered for it).
    QTest::mouseClick(tool(list, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"该供货商已被其他工作站删除！"_s});
    QCOMPARE(list.rowCount(), 0);

    // Deleted while the editor is open: the save stores nothing and says so.
    const qint64 again = add(u"蔬菜行"_s, u"王"_s, u"蔬菜"_s);
    // Reloads so that the new card is the current row for the second modify.
    list.refresh();
    m_prompter.clear();
    bool seen = false;
    onModal(
        this,
        [&](QWidget *w) {
            auto *e = qobject_cast<Tsupplyerlistadlg *>(w);
            QVERIFY(e);
            // Deleted only after the editor is showing, so the save itself is what finds the card
            // gone and must not insert it again.
            db().exec(u"delete from 供货商 where ID = ?"_s, {again});
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(tool(list, u"ToolButton14"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{u"该供货商已被其他工作站删除！"_s});
    QCOMPARE(names(), QStringList());
    QCOMPARE(list.rowCount(), 0);
}

void TestSupplierWindows::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << int(Prompter::Yes) << QStringList{u"蔬菜行"_s};
    // Declining and closing the question both keep every card.
    QTest::newRow("no") << int(Prompter::No) << QStringList{u"海鲜行"_s, u"蔬菜行"_s};
    QTest::newRow("closed") << int(Prompter::Cancel) << QStringList{u"海鲜行"_s, u"蔬菜行"_s};
}

void TestSupplierWindows::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    add(u"蔬菜行"_s, u"王"_s, u"蔬菜"_s);
    Tsupplyerlistdlg list(m_win->context());
    // The answer has to be scripted before the click, because the question is asked during it.
    m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(tool(list, u"ToolButton15"_s), Qt::LeftButton);
    // The current row is the first one, so a Yes removes 海鲜行.
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除次条记录吗？"_s});
    const Prompter::Message &q = m_prompter.messages().front();
    QCOMPARE(q.buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(q.defaultButton, Prompter::No);
    QCOMPARE(names(), left);
    QCOMPARE(namesOf(*list.model(), list.rowCount()), left);
    // The footer is updated to the new count as well.
    QCOMPARE(list.Footer->text(), u"总记: %1条"_s.arg(left.size()));
}

void TestSupplierWindows::deleteOfASupplierDeletedMeanwhile()
{
    const qint64 id = add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    Tsupplyerlistdlg list(m_win->context());
    db().exec(u"delete from 供货商 where ID = ?"_s, {id});
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(tool(list, u"ToolButton15"_s), Qt::LeftButton);
    // The question is asked first; only after the Yes does the delete find the card gone.
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要删除次条记录吗？"_s, u"该供货商已被其他工作站删除！"_s}));
}

void TestSupplierWindows::finderConditions_data()
{
    QTest::addColumn<QString>("name"); // Edit4 单位名称
    QTest::addColumn<QString>("contact"); // Edit5 联 系 人
    QTest::addColumn<QString>("kind"); // Edit1 供货类型
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("told");
    // The name is trimmed and matched anywhere in the field, so " 鲜 " finds both names that
    // contain 鲜.
    QTest::newRow("name contains") << u" 鲜 "_s << QString() << QString() << QStringList{u"海鲜行"_s, u"鲜果店"_s}
                                   << QString();
    QTest::newRow("contact") << QString() << u"王"_s << QString() << QStringList{u"蔬菜行"_s} << QString();
    QTest::newRow("kind") << QString() << QString() << u"水果"_s << QStringList{u"鲜果店"_s} << QString();
    // All three conditions must hold: 鲜果店 has 鲜 and 李 but its kind is 水果, so only 海鲜行 is left.
    QTest::newRow("all three joined by and") << u"鲜"_s << u"李"_s << u"海"_s << QStringList{u"海鲜行"_s} << QString();
    // "%" is matched as a literal character, so it finds nothing.
    QTest::newRow("literal percent") << u"%"_s << QString() << QString() << QStringList()
                                     << u"库中不存在符合查询条件的信息！"_s;
    QTest::newRow("nothing found") << u"肉"_s << QString() << QString() << QStringList()
                                   << u"库中不存在符合查询条件的信息！"_s;
}

void TestSupplierWindows::finderConditions()
{
    QFETCH(QString, name);
    QFETCH(QString, contact);
    QFETCH(QString, kind);
    QFETCH(QStringList, found);
    QFETCH(QString, told);
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    add(u"蔬菜行"_s, u"王"_s, u"蔬菜"_s);
    add(u"鲜果店"_s, u"李"_s, u"水果"_s);
    Tsupplyerlistdlg list(m_win->context());
    Tsupplyerfdlg finder(list);
    QCOMPARE(finder.windowTitle(), u"供货商查询"_s);
    finder.show();
    finder.findChild<QLineEdit *>(u"Edit4"_s)->setText(name);
    finder.findChild<QLineEdit *>(u"Edit5"_s)->setText(contact);
    finder.findChild<QLineEdit *>(u"Edit1"_s)->setText(kind);
    finder.find();
    QCOMPARE(m_prompter.texts(), told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(namesOf(*list.model(), list.rowCount()), found);
    // A search that finds something closes the finder; a search that finds nothing keeps it open.
    QCOMPARE(finder.isVisible(), found.isEmpty()); // stays open for another try
    // " 刷新 " brings every supplier back.
    QTest::mouseClick(tool(list, u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(list.rowCount(), 3);
}

void TestSupplierWindows::finderWithoutCondition()
{
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    Tsupplyerlistdlg list(m_win->context());
    Tsupplyerfdlg finder(list);
    finder.show();
    finder.findChild<QLineEdit *>(u"Edit4"_s)->setText(u"海"_s);
    QTest::mouseClick(finder.clearButton, Qt::LeftButton);
    QCOMPARE(finder.clearButton->text(), u"清空"_s);
    for (const QString &n : {u"Edit4"_s, u"Edit5"_s, u"Edit1"_s})
        QVERIFY(finder.findChild<QLineEdit *>(n)->text().isEmpty());
    finder.find();
    // The clear button empties all three conditions, and a search without any condition asks for
    // one instead of listing every supplier.
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(list.rowCount(), 0);
}

void TestSupplierWindows::pickerListsAndFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << QString() << QStringList{u"海鲜行"_s, u"蔬菜行"_s, u"鲜果店"_s};
    QTest::newRow("name") << u"蔬菜行"_s << QStringList{u"蔬菜行"_s};
    // Surrounding spaces are trimmed, and the filter matches the kind as well as the name and the
    // contact.
    QTest::newRow("kind only") << u" 水果 "_s << QStringList{u"鲜果店"_s};
    QTest::newRow("contact") << u"王"_s << QStringList{u"蔬菜行"_s};
    // "_" is matched literally, so it does not work as a single-character wildcard.
    QTest::newRow("literal underscore") << u"_"_s << QStringList();
    // A filter of blanks only counts as no filter.
    QTest::newRow("blanks") << u"  "_s << QStringList{u"海鲜行"_s, u"蔬菜行"_s, u"鲜果店"_s};
}

void TestSupplierWindows::pickerListsAndFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    add(u"蔬菜行"_s, u"王"_s, u"蔬菜"_s);
    add(u"鲜果店"_s, u"李"_s, u"水果"_s);
    Tsupplyerdlg picker(m_win->services());
    QCOMPARE(picker.windowTitle(), u"供货商"_s);
    QCOMPARE(shownCaptions(*picker.DBGridEh1), (QStringList{u"单位名"_s, u"供货类型"_s, u"联系人"_s}));
    WindowTesting::typeText(picker.Edit1, filter);
    QStringList names;
    for (int r = 0; r < picker.rowCount(); ++r)
        names << picker.record(r).value(u"单位名"_s).toString();
    // Both lists are sorted, because only which rows are shown matters here, not their order.
    names.sort();
    shown.sort();
    QCOMPARE(names, shown);
}

void TestSupplierWindows::pickerReturnsTheChosenSupplier()
{
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    const qint64 id = add(u"蔬菜行"_s, u"王"_s, u"蔬菜"_s);
    {
        Tsupplyerdlg picker(m_win->services());
        // The filter leaves one row, so "确定" takes it without the row having to be chosen.
        WindowTesting::typeText(picker.Edit1, u"蔬菜"_s);
        QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(picker.chosen());
        QCOMPARE(*picker.chosen(), (Tsupplyerdlg::Chosen{id, u"蔬菜行"_s}));
    }
    Tsupplyerdlg picker(m_win->services());
    // The picker must be on screen so that visualRect returns the cell's real position for the
    // double click.
    WindowTesting::showAndWait(&picker);
    picker.DBGridEh1->moveTo(1);
    const QRect cell
        = picker.DBGridEh1->visualRect(picker.DBGridEh1->model()->index(1, picker.ADOQuery1->fieldIndex(u"单位名"_s)));
    // A double click on a row chooses it and closes the picker, the same as accepting.
    WindowTesting::doubleClick(picker.DBGridEh1->viewport(), cell.center());
    QVERIFY(picker.chosen());
    QCOMPARE(picker.chosen()->id, id);
    QVERIFY(!picker.isVisible());
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestSupplierWindows::pickerOnAnEmptyListChoosesNothing()
{
    Tsupplyerdlg picker(m_win->services());
    QCOMPARE(picker.rowCount(), 0);
    QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
    QVERIFY(!picker.chosen());
    QCOMPARE(picker.result(), int(QDialog::Accepted)); // it closes all the same, without a word
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestSupplierWindows::pickerCancelChoosesNothing()
{
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    Tsupplyerdlg picker(m_win->services());
    QTest::mouseClick(picker.BitBtn2, Qt::LeftButton);
    QVERIFY(!picker.chosen());
    QCOMPARE(picker.result(), int(QDialog::Rejected));
}

void TestSupplierWindows::pickerSortsByAColumnTitle()
{
    // The kinds are chosen so that sorting by name and sorting by kind each give an order
    // different from insertion order (b, c, a).
    add(u"b"_s, u"李"_s, u"2"_s);
    add(u"c"_s, u"王"_s, u"1"_s);
    add(u"a"_s, u"张"_s, u"3"_s);
    Tsupplyerdlg picker(m_win->services());
    WindowTesting::showAndWait(&picker);
    auto shown = [&] {
        QStringList out;
        for (int r = 0; r < picker.rowCount(); ++r)
            out << picker.record(r).value(u"单位名"_s).toString();
        return out;
    };
    QHeaderView *header = picker.DBGridEh1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleOf(picker, u"单位名"_s));
    QCOMPARE(shown(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // A second click, far enough from the first not to count as a double click, turns the order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleOf(picker, u"单位名"_s) + QPoint(30, 0));
    QCOMPARE(shown(), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    // The field 备注 holds the kind. Sorting by it gives c (1), b (2), a (3), ascending again for a
    // new column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, titleOf(picker, u"备注"_s));
    QCOMPARE(shown(), (QStringList{u"c"_s, u"b"_s, u"a"_s})); // 供货类型 1, 2, 3
    // The row chosen is the one shown, not the one stored at that place.
    picker.DBGridEh1->moveTo(0);
    QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
    QCOMPARE(picker.chosen()->name, u"c"_s);
}

void TestSupplierWindows::pickerAddsANewSupplier()
{
    add(u"海鲜行"_s, u"李"_s, u"海鲜"_s);
    Tsupplyerdlg picker(m_win->services());
    // A filter is typed first so the test can check it is cleared after the add.
    WindowTesting::typeText(picker.Edit1, u"海鲜"_s);
    QCOMPARE(picker.BitBtn3->text(), u"新添供货商"_s);
    bool seen = false;
    onModal(
        this,
        [&](QWidget *w) {
            auto *e = qobject_cast<Tsupplyerlistadlg *>(w);
            QVERIFY(e);
            // Opened from the picker, the editor has no "下一条", offers "取消", and closes once a save
            // succeeds.
            QCOMPARE(e->Opener, u"supplyer"_s);
            QVERIFY(e->Mode.isEmpty());
            QVERIFY(e->BitBtn1->isHidden());
            QCOMPARE(e->BitBtn3->text(), u"取消"_s);
            QVERIFY(e->Edit1->text().isEmpty());
            fill(*e, {u"蔬菜行"_s, u"王"_s});
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
            QVERIFY(!e->isVisible()); // saved: back to the picker
        },
        &seen);
    // The picker's own add button opens the editor modally.
    QTest::mouseClick(picker.BitBtn3, Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList());
    // Every supplier again, the new one current, so that "确定" takes it.
    QVERIFY(picker.Edit1->text().isEmpty());
    QCOMPARE(picker.rowCount(), 2);
    QTest::mouseClick(picker.BitBtn1, Qt::LeftButton);
    QCOMPARE(picker.chosen()->name, u"蔬菜行"_s);
    QCOMPARE(names(), (QStringList{u"海鲜行"_s, u"蔬菜行"_s}));
}

void TestSupplierWindows::lookOfTheWindows()
{
    // Each window is built in its own block, so it is destroyed before the next window is shown.
    LUNET_SCREENSHOT_FOLDER(folder);
    SupplierStore store(db());
    store.insert(
        {u"大连海鲜批发行"_s, u"李经理"_s, u"li@haixian.cn"_s, u"0411-88886666"_s, u"13800138000"_s, u"海鲜"_s});
    store.insert({u"城南蔬菜合作社"_s, u"王师傅"_s, QString(), u"13912345678"_s, QString(), u"蔬菜"_s});
    store.insert({u"青岛啤酒经销部"_s, u"张"_s, QString(), u"0532-5555"_s, QString(), u"酒水"_s});
    {
        Tsupplyerlistdlg list(m_win->context());
        // A fixed size, so the grid's columns are laid out the same on every run.
        list.resize(1100, 600);
        list.show();
        // Waits until the window is on screen before grabbing it, so the saved image shows the
        // painted window.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.grab().save(folder + u"/supplyerlistdlg.png"_s));
        // The finder is built on the list, so it is shown and grabbed while the list still exists.
        Tsupplyerfdlg finder(list);
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        QVERIFY(finder.grab().save(folder + u"/supplyerfdlg.png"_s));
    }
    {
        Tsupplyerlistadlg e(m_win->services(), nullptr);
        // Cleared first and then filled, so the image shows the add form with one card typed in
        // and its phone 2 left blank.
        e.ClearFields();
        fill(e, {u"大连海鲜批发行"_s, u"李经理"_s, u"li@haixian.cn"_s, u"0411-88886666"_s, QString(), u"海鲜"_s});
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QVERIFY(e.grab().save(folder + u"/supplyerlistadlg.png"_s));
    }
    Tsupplyerdlg picker(m_win->services());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QVERIFY(picker.grab().save(folder + u"/supplyerdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestSupplierWindows)
#include "tst_supplierwindows.moc"
