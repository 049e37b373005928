/*
 * Drives the editors for big dish categories, small categories and units through their tool
 * buttons and entry field, then checks what reaches the database and which prompts appear. Each
 * test function, and each data row, gets a fresh WindowFixture from init(), started with the
 * scripted prompter so that message boxes are recorded rather than shown. Rows are seeded straight
 * through DishNameList, the editor comes from open(), and stored() reads the result back on the
 * same connection. Where the unit editor behaves differently from the two category editors, the
 * data tables record it as an extra column rather than as separate tests.
 */
#include "DishNameList.h"
#include "MBsetdlg.h"
#include "MSsetdlg.h"
#include "Race.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Transaction.h"
#include "Unitesetdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Needed so that Kind can be a QTest data column and a QFETCH target;
// addColumn<DishNameList::Kind> does not compile without it.
Q_DECLARE_METATYPE(DishNameList::Kind)

// The editors of big categories, small categories and units, driven as a manager would.
class TestCategories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void windowsAndNames_data();
    void windowsAndNames();
    void listInCreationOrder_data();
    void listInCreationOrder();
    void savedNames_data();
    void savedNames();
    void blankNames_data();
    void blankNames();
    void duplicateName_data();
    void duplicateName();
    void renameKeepsItsRow_data();
    void renameKeepsItsRow();
    void renameOfANameDeletedElsewhere_data();
    void renameOfANameDeletedElsewhere();
    void renameRacesADelete_data();
    void renameRacesADelete();
    void deleteWithoutQuestion_data();
    void deleteWithoutQuestion();
    void emptyList_data();
    void emptyList();
    void cancelGivesUp_data();
    void cancelGivesUp();
    void enterSavesCategories_data();
    void enterSavesCategories();
    void smallCategoryKeepsTheLastName();
    void bigCategoryStartsEmpty();
    void namesAreNotCarriedAlong();
    void lookOfTheWindows();

private:
    // Builds the editor window for a kind from the fixture's services; the trailing empty return
    // is reached only for a value outside the three enumerators.
    std::unique_ptr<TEditorWindow> open(DishNameList::Kind kind);
    QStringList stored(DishNameList::Kind kind);
    // The two category editors name their entry Edit1 and the unit editor names it DBEdit1, as the
    // windowsAndNames data states, so the lookup falls back from the first to the second.
    QLineEdit *entry(TEditorWindow &w) const;
    void addName(DishNameList::Kind kind, const QString &name);
    void addKinds();
    // The connection held by the fixture's context, so seeding, stored() and the editors all see
    // the same rows.
    Database &db() { return m_win->context().ADOConnection1(); }

    // Declared before m_win, so it is destroyed after it; the fixture is started with a reference
    // to it.
    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
};

void TestCategories::init()
{
    // A new fixture per test function and per data row, so rows added by one row never reach the
    // next.
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter));
}

void TestCategories::cleanup()
{
    m_win.reset();
}

std::unique_ptr<TEditorWindow> TestCategories::open(DishNameList::Kind kind)
{
    Services &s = m_win->services();
    switch (kind) {
    case DishNameList::Kind::BigCategory:
        return std::make_unique<TMBsetdlg>(s);
    case DishNameList::Kind::SmallCategory:
        return std::make_unique<TMSsetdlg>(s);
    case DishNameList::Kind::Unit:
        return std::make_unique<TUnitesetdlg>(s);
    }
    return {};
}

QLineEdit *TestCategories::entry(TEditorWindow &w) const
{
    auto *e = w.findChild<QLineEdit *>(u"Edit1"_s);
    return e ? e : w.findChild<QLineEdit *>(u"DBEdit1"_s);
}

QStringList TestCategories::stored(DishNameList::Kind kind)
{
    // A fresh DishNameList on the editors' connection; the expectations rely on names coming back
    // in insertion order, e.g. after a rename of the middle row the list stays in its old order.
    return DishNameList(db(), kind).names();
}

void TestCategories::addName(DishNameList::Kind kind, const QString &name)
{
    // Inserts directly, bypassing the editor, so seeding records no prompt and needs no window.
    DishNameList(db(), kind).add(name);
}

// The data table shared by the tests that only vary the kind: one row per kind.
void TestCategories::addKinds()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::newRow("big categories") << DishNameList::Kind::BigCategory;
    QTest::newRow("small categories") << DishNameList::Kind::SmallCategory;
    QTest::newRow("units") << DishNameList::Kind::Unit;
}

void TestCategories::windowsAndNames_data()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("column");
    QTest::newRow("big") << DishNameList::Kind::BigCategory << u"MBsetdlg"_s << u"菜品大类设置"_s << u"Edit1"_s
                         << u"类型"_s;
    QTest::newRow("small") << DishNameList::Kind::SmallCategory << u"MSsetdlg"_s << u"菜品小类设置"_s << u"Edit1"_s
                           << u"小类"_s;
    QTest::newRow("unit") << DishNameList::Kind::Unit << u"Unitesetdlg"_s << u"单位设置"_s << u"DBEdit1"_s << u"单位"_s;
}

// Checks the static shape of each editor: object name, caption, modality, the six buttons with
// their captions, a disabled entry, a grid with one visible column, and disabled save and cancel
// buttons while browsing.
void TestCategories::windowsAndNames()
{
    QFETCH(DishNameList::Kind, kind);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QString, entryName);
    QFETCH(QString, column);
    // Seeded so that row 0 exists for the value check against the kind's column.
    addName(kind, u"热菜"_s);
    auto w = open(kind);
    QCOMPARE(w->objectName(), objectName);
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(w->isModal());
    const QStringList buttons{u"ToolButton1"_s, u"ToolButton2"_s, u"ToolButton3"_s,
                              u"ToolButton5"_s, u"ToolButton6"_s, u"ToolButton8"_s};
    const QStringList captions{u"添加"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"退出"_s};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = w->findChild<QToolButton *>(buttons[i]);
        QVERIFY2(b, qPrintable(buttons[i]));
        QCOMPARE(b->text(), captions[i]);
    }
    QLineEdit *e = w->findChild<QLineEdit *>(entryName);
    QVERIFY(e);
    QVERIFY(!e->isEnabled());
    auto *grid = w->findChild<RecordGrid *>(u"DBGrid1"_s);
    QVERIFY(grid);
    // One column shown: the name.
    int shown = 0;
    // The model may hold more columns than the name; only the hidden flags are counted.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        shown += grid->isColumnHidden(c) ? 0 : 1;
    QCOMPARE(shown, 1);
    QCOMPARE(w->model()->value(0, column).toString(), u"热菜"_s);
    QVERIFY(!w->ToolButton5->isEnabled());
    QVERIFY(!w->ToolButton6->isEnabled());
}

void TestCategories::listInCreationOrder_data()
{
    addKinds();
}

// The window must list names in the order they were added, not re-sorted.
void TestCategories::listInCreationOrder()
{
    QFETCH(DishNameList::Kind, kind);
    const QStringList names{u"凉菜"_s, u"热菜"_s, u"主食"_s, u"酒水"_s};
    for (const QString &n : names)
        addName(kind, n);
    auto w = open(kind);
    QStringList shown;
    for (int r = 0; r < w->rowCount(); ++r)
        shown << w->model()->value(r, DishNameList::column(kind)).toString();
    QCOMPARE(shown, names);
}

void TestCategories::savedNames_data()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("big category trimmed") << DishNameList::Kind::BigCategory << u"  海鲜 "_s << u"海鲜"_s;
    QTest::newRow("small category trimmed") << DishNameList::Kind::SmallCategory << u" 川菜  "_s << u"川菜"_s;
    QTest::newRow("unit as typed") << DishNameList::Kind::Unit << u" 份 "_s << u" 份 "_s;
}

// ToolButton1 starts a new entry (entry enabled, grid disabled) and ToolButton5 saves. The
// category editors trim, so "  海鲜 " is stored as "海鲜", while the unit editor stores " 份 " with its
// spaces. Afterwards the window is back to browsing with one row.
void TestCategories::savedNames()
{
    QFETCH(DishNameList::Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    auto w = open(kind);
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    QLineEdit *e = entry(*w);
    QVERIFY(e->isEnabled());
    QVERIFY(!w->grid()->isEnabled());
    WindowTesting::typeText(e, typed);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    // On failure this prints every recorded prompt text joined by '|', so an unexpected refusal
    // shows its wording.
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'|')));
    QCOMPARE(stored(kind), QStringList{saved});
    QVERIFY(!w->isEditing());
    QVERIFY(!e->isEnabled());
    QVERIFY(w->ToolButton1->isEnabled());
    QCOMPARE(w->rowCount(), 1);
}

void TestCategories::blankNames_data()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: saved as typed
    // Both category editors refuse with the same text; only the unit editor has its own.
    const QString category = u"菜品类型不能为空！请您填写或者取消操作！"_s;
    QTest::newRow("big: empty") << DishNameList::Kind::BigCategory << QString() << category;
    QTest::newRow("big: spaces") << DishNameList::Kind::BigCategory << u"   "_s << category;
    QTest::newRow("small: spaces") << DishNameList::Kind::SmallCategory << u"  "_s << category;
    QTest::newRow("unit: empty") << DishNameList::Kind::Unit << QString()
                                 << u"菜品单位不能为空！请您填写或者取消操作！"_s;
    // For units only the empty string is refused; two spaces pass the check and are stored as
    // typed.
    QTest::newRow("unit: spaces accepted") << DishNameList::Kind::Unit << u"  "_s << QString();
}

void TestCategories::blankNames()
{
    QFETCH(DishNameList::Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    auto w = open(kind);
    // The window must be active for focus checks; focus does not move within an inactive window.
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    QLineEdit *e = entry(*w);
    WindowTesting::typeText(e, typed);
    // Focus is placed on the save button first, so the later focus check proves that the editor
    // moved focus back to the entry after refusing.
    w->ToolButton5->setFocus();
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    if (refusal.isEmpty()) {
        QVERIFY(m_prompter.messages().isEmpty());
        QCOMPARE(stored(kind), QStringList{typed});
        return;
    }
    QCOMPARE(m_prompter.texts(), QStringList{refusal});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // QTRY_COMPARE because the focus change may only land after further events are processed.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e));
    QVERIFY(w->isEditing());
    QVERIFY(stored(kind).isEmpty());
}

void TestCategories::duplicateName_data()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("staysEditing");
    // The spaces around the big-category name show that the duplicate check compares the trimmed
    // name.
    QTest::newRow("big") << DishNameList::Kind::BigCategory << u" 热菜 "_s << u"您输入的类型已经存在，请您重新输入！"_s
                         << true;
    QTest::newRow("small") << DishNameList::Kind::SmallCategory << u"热菜"_s
                           << u"您输入的类型已经存在，请您重新输入！"_s << true;
    QTest::newRow("unit") << DishNameList::Kind::Unit << u"热菜"_s << u"您输入的信息已经存在，请您重新输入！"_s
                          << false;
}

// A duplicate is refused with a prompt and stores nothing. The category editors stay in editing
// mode with the whole entry selected so that typing replaces it, while the unit editor drops back
// to browsing, as the staysEditing column shows.
void TestCategories::duplicateName()
{
    QFETCH(DishNameList::Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, staysEditing);
    addName(kind, u"凉菜"_s);
    addName(kind, u"热菜"_s);
    auto w = open(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(entry(*w), typed);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(stored(kind), (QStringList{u"凉菜"_s, u"热菜"_s}));
    QCOMPARE(w->rowCount(), 2);
    QCOMPARE(w->isEditing(), staysEditing);
    QCOMPARE(w->ToolButton5->isEnabled(), staysEditing);
    QCOMPARE(w->ToolButton1->isEnabled(), !staysEditing);
    if (staysEditing) {
        QLineEdit *e = entry(*w);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e));
        QCOMPARE(e->selectedText(), e->text());
        QVERIFY(!e->text().isEmpty());
        // "取消" returns to browsing.
        QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
        QVERIFY(!w->isEditing());
        QVERIFY(e->text().isEmpty());
    }
}

void TestCategories::renameKeepsItsRow_data()
{
    addKinds();
}

// Renaming the middle of three rows keeps the name in place in the stored order and leaves that
// row current. Whole-text selection is checked only for the category editors.
void TestCategories::renameKeepsItsRow()
{
    QFETCH(DishNameList::Kind, kind);
    addName(kind, u"凉菜"_s);
    addName(kind, u"热菜"_s);
    addName(kind, u"主食"_s);
    auto w = open(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Row 1 is "热菜", the second name added.
    w->grid()->moveTo(1);
    QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
    QLineEdit *e = entry(*w);
    QCOMPARE(e->text(), u"热菜"_s);
    QVERIFY(e->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e));
    if (kind != DishNameList::Kind::Unit)
        QCOMPARE(e->selectedText(), u"热菜"_s);
    e->setText(u"炒菜"_s);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(stored(kind), (QStringList{u"凉菜"_s, u"炒菜"_s, u"主食"_s}));
    QCOMPARE(w->currentRow(), 1);
}

void TestCategories::renameOfANameDeletedElsewhere_data()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("big categories") << DishNameList::Kind::BigCategory << u"该类型已被删除，无法保存！"_s;
    QTest::newRow("small categories") << DishNameList::Kind::SmallCategory << u"该类型已被删除，无法保存！"_s;
    QTest::newRow("units") << DishNameList::Kind::Unit << u"该单位已被删除，无法保存！"_s;
}

// Between starting the rename and saving it, a second connection deletes the row. The save must
// report the deletion, return to browsing, and not bring the row back; the window then shows the
// one remaining row.
void TestCategories::renameOfANameDeletedElsewhere()
{
    QFETCH(DishNameList::Kind, kind);
    QFETCH(QString, message);
    addName(kind, u"凉菜"_s);
    addName(kind, u"热菜"_s);
    auto w = open(kind);
    w->grid()->moveTo(1);
    QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
    entry(*w)->setText(u"炒菜"_s);
    // openAnother() gives a separate connection, standing in for another workstation.
    m_win->fx().openAnother()->exec(u"delete from "_s + DishNameList::table(kind) + u" where "_s
                                    + DishNameList::column(kind) + u" = '热菜'"_s);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(!w->isEditing());
    QVERIFY(!entry(*w)->isEnabled());
    QCOMPARE(stored(kind), QStringList{u"凉菜"_s});
    QCOMPARE(w->rowCount(), 1);
}

void TestCategories::renameRacesADelete_data()
{
    addKinds();
}

// The editor's rename, as it posts it, while another workstation deletes the row: the rename never
// brings the row back, and says so when it found nothing.
void TestCategories::renameRacesADelete()
{
    QFETCH(DishNameList::Kind, kind);
    Database &d = m_win->db();
    bool renamed = false;
    QVariant id;
    raceAtEveryStatement(
        m_win->fx(),
        [&] {
            // Reset for each interleaving: empty the table, add one name and capture its ID, so
            // that both sides act on the same row.
            d.exec(u"delete from "_s + DishNameList::table(kind));
            DishNameList(d, kind).add(u"热菜"_s);
            id = d.scalar(u"select ID from "_s + DishNameList::table(kind));
        },
        [&](Database &db) {
            // renamed holds what rename reports: whether it found the row to change.
            renamed = runCommand(db, [&](Transaction &tx) {
                const bool found = DishNameList(db, kind).rename(id, u"炒菜"_s);
                tx.commit();
                return found;
            });
        },
        [&, kind](Database &db) {
            runCommand(db, [&](Transaction &tx) {
                DishNameList(db, kind).remove(id);
                tx.commit();
            });
        },
        [&](qint64 at) {
            // Whatever the interleaving, the table ends empty: the rename never recreates a
            // deleted row.
            QCOMPARE(DishNameList(d, kind).names(), QStringList());
            // Let in before the first statement, the other workstation deleted the row first.
            if (at == 1)
                QVERIFY(!renamed);
        });
}

void TestCategories::deleteWithoutQuestion_data()
{
    addKinds();
}

// Delete removes the current row, row 0 ("凉菜"), with no confirmation prompt. A rename is started
// and cancelled first, so the delete runs from a window that has already been through an edit.
void TestCategories::deleteWithoutQuestion()
{
    QFETCH(DishNameList::Kind, kind);
    addName(kind, u"凉菜"_s);
    addName(kind, u"热菜"_s);
    auto w = open(kind);
    QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
    QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
    QTest::mouseClick(w->ToolButton3, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(stored(kind), QStringList{u"热菜"_s});
    QCOMPARE(w->rowCount(), 1);
    // The category editors empty their entry; the unit's entry shows the row now current.
    QCOMPARE(entry(*w)->text(), kind == DishNameList::Kind::Unit ? u"热菜"_s : QString());
}

void TestCategories::emptyList_data()
{
    addKinds();
}

// With no rows, starting a rename is refused with a warning and stays in browsing, and delete is
// refused with a second prompt; both are recorded in click order.
void TestCategories::emptyList()
{
    QFETCH(DishNameList::Kind, kind);
    auto w = open(kind);
    QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
    QVERIFY(!w->isEditing());
    QTest::mouseClick(w->ToolButton3, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"数据库为空,没有可以修改的数据!"_s, u"记录已经为空！"_s}));
    QCOMPARE(m_prompter.messages().at(0).icon, Prompter::Icon::Warning);
    QCOMPARE(m_prompter.messages().at(1).caption, u"提示"_s);
}

void TestCategories::cancelGivesUp_data()
{
    addKinds();
}

// Cancel throws away the typed name and writes nothing. The unit entry falls back to the current
// row's name, while the category entries are left empty.
void TestCategories::cancelGivesUp()
{
    QFETCH(DishNameList::Kind, kind);
    addName(kind, u"凉菜"_s);
    auto w = open(kind);
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(entry(*w), u"海鲜"_s);
    QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
    QCOMPARE(stored(kind), QStringList{u"凉菜"_s});
    QVERIFY(!w->isEditing());
    QVERIFY(!entry(*w)->isEnabled());
    QCOMPARE(entry(*w)->text(), kind == DishNameList::Kind::Unit ? u"凉菜"_s : QString());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestCategories::enterSavesCategories_data()
{
    QTest::addColumn<DishNameList::Kind>("kind");
    QTest::addColumn<bool>("saves");
    QTest::newRow("big") << DishNameList::Kind::BigCategory << true;
    QTest::newRow("small") << DishNameList::Kind::SmallCategory << true;
    QTest::newRow("unit") << DishNameList::Kind::Unit << false;
}

// Return in the entry saves for the category editors; in the unit editor it stores nothing and
// editing continues.
void TestCategories::enterSavesCategories()
{
    QFETCH(DishNameList::Kind, kind);
    QFETCH(bool, saves);
    auto w = open(kind);
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(entry(*w), u"汤"_s);
    QTest::keyClick(entry(*w), Qt::Key_Return);
    QCOMPARE(stored(kind), saves ? QStringList{u"汤"_s} : QStringList());
    QCOMPARE(w->isEditing(), !saves);
}

// After a save the small-category entry keeps the saved name, and the next add starts from it, so
// the second name is set over it rather than typed after it.
void TestCategories::smallCategoryKeepsTheLastName()
{
    auto w = open(DishNameList::Kind::SmallCategory);
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(entry(*w), u"粤菜"_s);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QCOMPARE(entry(*w)->text(), u"粤菜"_s);
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    QCOMPARE(entry(*w)->text(), u"粤菜"_s);
    entry(*w)->setText(u"湘菜"_s);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QCOMPARE(stored(DishNameList::Kind::SmallCategory), (QStringList{u"粤菜"_s, u"湘菜"_s}));
}

// The big-category entry is empty after a save and at every new add, even when text was placed in
// it while browsing.
void TestCategories::bigCategoryStartsEmpty()
{
    auto w = open(DishNameList::Kind::BigCategory);
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(entry(*w), u"粤菜"_s);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QVERIFY(entry(*w)->text().isEmpty());
    QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
    QCOMPARE(entry(*w)->text(), u"粤菜"_s);
    QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
    // Text set while browsing must not carry into the next add.
    entry(*w)->setText(u"残留"_s);
    QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
    QVERIFY(entry(*w)->text().isEmpty());
}

// Renaming and deleting names must not touch other tables that hold the same text: a dish row with
// its category and unit, a voucher permission row, and a print category row all keep the old
// values.
void TestCategories::namesAreNotCarriedAlong()
{
    addName(DishNameList::Kind::BigCategory, u"热菜"_s);
    addName(DishNameList::Kind::BigCategory, u"凉菜"_s);
    addName(DishNameList::Kind::Unit, u"份"_s);
    db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 菜品简称, 单价, 单位, 大类, 小类) values (?, ?, ?, ?, ?, ?, ?)"_s,
              {u"000001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s});
    db().exec(u"insert into 代金券权限 (获准类型) values (?)"_s, {u"热菜"_s});
    db().exec(u"insert into 打印类别 (打印机, 类型) values (?, ?)"_s, {1, u"热菜"_s});
    {
        auto w = open(DishNameList::Kind::BigCategory);
        // Without moveTo the current row is row 0, "热菜", the first name added.
        QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
        entry(*w)->setText(u"炒菜"_s);
        QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
        // After the rename, row 1 is "凉菜", which the delete then removes.
        w->grid()->moveTo(1);
        QTest::mouseClick(w->ToolButton3, Qt::LeftButton);
    }
    {
        auto w = open(DishNameList::Kind::Unit);
        QTest::mouseClick(w->ToolButton3, Qt::LeftButton);
    }
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(stored(DishNameList::Kind::BigCategory), QStringList{u"炒菜"_s});
    QVERIFY(stored(DishNameList::Kind::Unit).isEmpty());
    const QSqlRecord dish = db().rows(u"select 大类, 单位 from 菜品"_s).front();
    QCOMPARE(dish.value(0).toString(), u"热菜"_s);
    QCOMPARE(dish.value(1).toString(), u"份"_s);
    QCOMPARE(db().scalar(u"select 获准类型 from 代金券权限"_s).toString(), u"热菜"_s);
    QCOMPARE(db().scalar(u"select 类型 from 打印类别"_s).toString(), u"热菜"_s);
}

void TestCategories::lookOfTheWindows()
{
    // Declares folder, which is used below as the directory for the images.
    LUNET_SCREENSHOT_FOLDER(folder);
    for (const QString &n : {u"凉菜"_s, u"热菜"_s, u"主食"_s, u"酒水饮料"_s})
        addName(DishNameList::Kind::BigCategory, n);
    for (const QString &n : {u"川菜"_s, u"粤菜"_s})
        addName(DishNameList::Kind::SmallCategory, n);
    for (const QString &n : {u"份"_s, u"盘"_s, u"瓶"_s})
        addName(DishNameList::Kind::Unit, n);
    const std::pair<DishNameList::Kind, QString> windows[] = {{DishNameList::Kind::BigCategory, u"MBsetdlg"_s},
                                                              {DishNameList::Kind::SmallCategory, u"MSsetdlg"_s},
                                                              {DishNameList::Kind::Unit, u"Unitesetdlg"_s}};
    for (const auto &[kind, name] : windows) {
        auto w = open(kind);
        w->show();
        // Waits for exposure only; grab() needs a painted window, not an active one.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->grab().save(folder + u'/' + name + u".png"_s));
        // A second image in editing mode, taken after ToolButton2 loads the current row into the
        // entry.
        QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
        QVERIFY(w->grab().save(folder + u'/' + name + u"-edit.png"_s));
    }
}

LUNET_DB_TEST_MAIN(TestCategories)
#include "tst_categories.moc"
