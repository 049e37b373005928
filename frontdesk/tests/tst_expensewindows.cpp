/*
 * Drives the expense dialog Tdrawingdlg and its phrase editor TfrmEditItem the way a cashier
 * would, through widgets, clicks and typed keys. Each test starts a window fixture whose database
 * holds two staff records and one open shift 0001 on 前台一 with 20 already withdrawn, and whose
 * settings list the phrases 水电费 and a=b. Messages the dialog would show are recorded by the
 * scripted prompter and compared as text lists, and results are read back from the 支出入帐 and 交班表
 * tables. The phrase editor is answered from inside its modal loop with WindowTesting::onModal.
 */
#include "Drawingdlg.h"
#include "FakeClock.h"
#include "FrmEditItem.h"
#include "IniIo.h"
#include "Phrases.h"
#include "ScriptedPrompter.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The expense entry and its phrase editor as the cashier drives them.
class TestExpenseWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensFilledIn();
    void emptyPhraseListHoldsOnlyEdit();
    void refusals_data();
    void refusals();
    void drawerWithdrawal();
    void financeExpenseOpensTheDrawerToo();
    void amountTakesOnlyNumbers();
    void phraseEditorSavesTheList();
    void phraseEditorCancelKeepsTheList();
    void screenshots();

private:
    Database &db() { return m_win->db(); }
    void start(const QString &pos = QString());
    ScriptedPrompter m_prompter;
    // The clock is fixed, so the dialog's date is always the same day.
    FakeClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(19, 5, 30))};
    std::unique_ptr<WindowFixture> m_win;
};

void TestExpenseWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // 小李 is inserted before 老王, yet opensFilledIn expects 老王 first.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0002', '小李', ''), ('0001', '老王', '')"_s);
    db().exec(u"insert into 交班表 (编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, 提款金额, "
              u"是否交班, 是否结款) "
              u"values ('0001', '老王', '前台一', ?, '08:00:00', 200, 20, ?, ?)"_s,
              {QDate(2026, 12, 16), false, false});
}

void TestExpenseWindows::cleanup()
{
    m_win.reset();
    // QtTest runs every test function on the same object, so the recorded prompts are cleared to
    // keep them from carrying over.
    m_prompter.clear();
}

void TestExpenseWindows::start(const QString &pos)
{
    // Extra settings in pos are appended after the phrase section, and the session is begun as 老王.
    QVERIFY(m_win->start(m_prompter, u"COMPUTERNAME=前台一\n[SPENDMEMO]\n1=\"水电费\"\n2=\"a=b\"\n"_s + pos, m_clock));
    QVERIFY(m_win->beginSession(u"老王"_s));
}

void TestExpenseWindows::opensFilledIn()
{
    start();
    Tdrawingdlg w(m_win->context());
    QCOMPARE(w.windowTitle(), u"额外支出"_s);
    // The dialog opens as a finance expense under the proposed number 0001, which cannot be
    // edited.
    QVERIFY(w.RadioButton1->isChecked());
    QCOMPARE(w.RadioButton1->text(), u"财务提款"_s);
    QCOMPARE(w.RadioButton2->text(), u"钱箱提款"_s);
    QCOMPARE(w.Edit1->text(), u"0001"_s);
    QVERIFY(w.Edit1->isReadOnly());
    QCOMPARE(w.ComboBox1->count(), 2);
    QCOMPARE(w.ComboBox1->itemText(0), u"老王"_s);
    QCOMPARE(w.ComboBox1->currentText(), u"老王"_s);
    QStringList items;
    for (int i = 0; i < w.ComboBox2->count(); ++i)
        items << w.ComboBox2->itemText(i);
    // The phrases come first in settings order and 编辑 is always the last item; nothing is selected
    // at first.
    QCOMPARE(items, (QStringList{u"水电费"_s, u"a=b"_s, u"编辑"_s}));
    QCOMPARE(w.ComboBox2->currentText(), QString());
    QCOMPARE(w.DateTimePicker1->date(), QDate(2026, 12, 16));
    QCOMPARE(w.BitBtn1->text(), u"确定"_s);
    QCOMPARE(w.BitBtn2->text(), u"取消"_s);
    WindowTesting::showAndWait(&w);
    // Once shown, the amount field has the focus and no message has been shown.
    QCOMPARE(QApplication::focusWidget(), w.Edit2);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestExpenseWindows::emptyPhraseListHoldsOnlyEdit()
{
    // No SPENDMEMO section is given, so the phrase list holds only the 编辑 item.
    QVERIFY(m_win->start(m_prompter, u"COMPUTERNAME=前台一\n"_s, m_clock));
    Tdrawingdlg w(m_win->context());
    QCOMPARE(w.ComboBox2->count(), 1);
    QCOMPARE(w.ComboBox2->itemText(0), u"编辑"_s);
}

void TestExpenseWindows::refusals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("taker");
    QTest::addColumn<QString>("cashier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("amount") << u""_s << u""_s << u""_s << u"请您支出金额！"_s << u"Edit2"_s;
    QTest::newRow("taker") << u"30"_s << u""_s << u""_s << u"请您填写提款人！"_s << u"Edit3"_s;
    QTest::newRow("cashier") << u"30"_s << u"小李"_s << u""_s << u"请您填写当班收银员！"_s << u"ComboBox1"_s;
}

// Each missing field gives one message, keeps the dialog open, moves the focus to that field,
// found by its object name, and writes nothing.
void TestExpenseWindows::refusals()
{
    QFETCH(QString, amount);
    QFETCH(QString, taker);
    QFETCH(QString, cashier);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    start();
    Tdrawingdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    w.Edit2->setText(amount);
    w.Edit3->setText(taker);
    w.ComboBox1->setEditText(cashier);
    w.BitBtn1->click();
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QVERIFY(w.isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(db().scalar(u"select count(*) from 支出入帐"_s).toInt(), 0);
}

// A drawer withdrawal of 30 with the second phrase and taker 小李 is stored under 0001 for 前台一 and
// cashier 老王, and raises the open shift from 20 to 50.
void TestExpenseWindows::drawerWithdrawal()
{
    start();
    Tdrawingdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    w.RadioButton2->click();
    QTest::keyClicks(w.Edit2, u"30"_s);
    w.ComboBox2->setCurrentIndex(1);
    WindowTesting::typeText(w.Edit3, u"小李"_s);
    w.BitBtn1->click();
    QCOMPARE(m_prompter.texts(), QStringList{u"支出成功入帐！"_s});
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const auto r = db().rows(u"select 入帐编号, 支出说明, 提款出处, 提款人, 提款机号, 当班收银员 from 支出入帐"_s);
    QCOMPARE(r.size(), size_t(1));
    QStringList cells;
    for (int i = 0; i < r[0].count(); ++i)
        cells << r[0].value(i).toString();
    QCOMPARE(cells, (QStringList{u"0001"_s, u"a=b"_s, u"钱箱提款"_s, u"小李"_s, u"前台一"_s, u"老王"_s}));
    QCOMPARE(Money::fromVariant(db().scalar(u"select 提款金额 from 交班表"_s)).format(u"0.00"_s), u"50.00"_s);
}

void TestExpenseWindows::financeExpenseOpensTheDrawerToo()
{
    // No device behind the port: the drawer's failure is reported, and the expense stays booked.
    qputenv("HOTEL_DEVICE_COM2", QFile::encodeName(m_win->home().path() + u"/missing/com2"_s));
    start(u"[POS]\nCASHBOX=1\nPORT=COM2\n"_s);
    Tdrawingdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    w.Edit2->setText(u"12.5"_s);
    w.Edit3->setText(u"财务"_s);
    w.BitBtn1->click();
    // The drawer message can come after the success message, so the comparison is retried until
    // both are there.
    QTRY_COMPARE(m_prompter.texts(),
                 (QStringList{u"支出成功入帐！"_s, u"没有找到钱箱，或者POS机电源没有打开，请您检查设备！"_s}));
    qunsetenv("HOTEL_DEVICE_COM2");
    QCOMPARE(db().scalar(u"select count(*) from 支出入帐 where 提款出处 = '财务提款'"_s).toInt(), 1);
    // A finance expense does not count on the shift, which stays at 20.
    QCOMPARE(Money::fromVariant(db().scalar(u"select 提款金额 from 交班表"_s)).format(u"0.00"_s), u"20.00"_s);
}

void TestExpenseWindows::amountTakesOnlyNumbers()
{
    start();
    Tdrawingdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // Letters and the minus sign are dropped from typed keys, and so is 元 typed as text, leaving
    // "12.5".
    QTest::keyClicks(w.Edit2, u"1a2.-5"_s);
    WindowTesting::typeText(w.Edit2, u"元"_s);
    QCOMPARE(w.Edit2->text(), u"12.5"_s);
}

void TestExpenseWindows::phraseEditorSavesTheList()
{
    start();
    Tdrawingdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    bool seen = false;
    QString memo;
    // The handler records the memo the editor opened with, then replaces it and confirms.
    WindowTesting::onModal(
        this,
        [&](QWidget *m) {
            auto *editor = qobject_cast<TfrmEditItem *>(m);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), u"编辑"_s);
            memo = editor->ItemList->toPlainText();
            editor->ItemList->setPlainText(u"[房租];\n 买菜 \n买菜\n"_s);
            editor->B_ok->click();
        },
        &seen);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to open the
    // editor.
    w.ComboBox2->setCurrentIndex(2);
    Q_EMIT w.ComboBox2->activated(2);
    QVERIFY(seen);
    QCOMPARE(memo, u"水电费\na=b"_s);
    QStringList items;
    for (int i = 0; i < w.ComboBox2->count(); ++i)
        items << w.ComboBox2->itemText(i);
    // The new memo gives three phrases, padding and duplicate kept and the final line break
    // dropped; 编辑 stays last, the first phrase is selected and the list is saved to the settings.
    QCOMPARE(items, (QStringList{u"[房租];"_s, u" 买菜 "_s, u"买菜"_s, u"编辑"_s}));
    QCOMPARE(w.ComboBox2->currentIndex(), 0);
    QCOMPARE(Phrases::read(m_win->context().IniIo1(), u"SPENDMEMO"_s),
             (QStringList{u"[房租];"_s, u" 买菜 "_s, u"买菜"_s}));
}

void TestExpenseWindows::phraseEditorCancelKeepsTheList()
{
    start();
    Tdrawingdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *m) {
            auto *editor = qobject_cast<TfrmEditItem *>(m);
            QVERIFY(editor);
            editor->ItemList->setPlainText(u"别的"_s);
            editor->B_cancel->click();
        },
        &seen);
    w.ComboBox2->setCurrentIndex(2);
    Q_EMIT w.ComboBox2->activated(2);
    QVERIFY(seen);
    // Cancel keeps the two phrases plus 编辑, selects the first phrase instead of 编辑, and leaves the
    // settings unchanged.
    QCOMPARE(w.ComboBox2->count(), 3);
    QCOMPARE(w.ComboBox2->currentText(), u"水电费"_s);
    QCOMPARE(Phrases::read(m_win->context().IniIo1(), u"SPENDMEMO"_s), (QStringList{u"水电费"_s, u"a=b"_s}));
}

void TestExpenseWindows::screenshots()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    start();
    Tdrawingdlg w(m_win->context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(folder + u"/drawingdlg.png"_s));
    // The editor is built straight from the settings, the prompter and the SPENDMEMO section name,
    // without going through the dialog.
    TfrmEditItem e(m_win->context().IniIo1(), m_prompter, u"SPENDMEMO"_s, u"drawing"_s);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    QVERIFY(e.grab().save(folder + u"/frmedititem.png"_s));
}

QTEST_MAIN(TestExpenseWindows)
#include "tst_expensewindows.moc"
