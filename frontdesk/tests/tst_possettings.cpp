/*
 * Drives four settings windows (checkout settings, receipt printer, receipt texts and font size)
 * through the PrinterWindowTesting fixture and checks what each one shows, refuses, writes and
 * prints. Each test opens the windows on the Printers list plus an optional settings text, then
 * drives the controls by clicking and typing. Yes/no questions are answered through m_prompter,
 * whose recorded messages are then compared with the expected texts, icons and captions. Stored
 * values are read back with setting and hasSetting under the Tavro and Pos sections, and printer
 * rows are read from db(). Port test prints land in files named by HOTEL_DEVICE_* variables, and
 * printer test prints land on the recording printer m_rec. cleanup closes the windows and clears
 * those variables between rows.
 */
#include "Blotoutdlg.h"
#include "CashDrawer.h"
#include "CustPrinter.h"
#include "Gbk.h"
#include "IniIo.h"
#include "Maindlg.h"
#include "Possetdlg.h"
#include "Postextdlg.h"
#include "PrinterWindowTesting.h"
#include "Receipt.h"
#include "ReceiptSettings.h"
#include "RecordingPrinter.h"
#include "Sizedlg.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"
#include "Workstation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The checkout settings and the three receipt printer settings windows: what they show from the
// settings file and the printer rows, their checks and messages, what they write, the test prints
// on a file-backed port and on a recording printer, and the menu entries that open them.
class TestPosSettings : public QObject, protected PrinterWindowTesting {
    Q_OBJECT
private Q_SLOTS:
    // Every test begins with the windows open on the default Printers and no extra settings. A
    // failure here fails the test before its body runs.
    void init();
    // Closes the windows and unsets all three device variables, so that a port file chosen by one
    // row is not opened by a later row.
    void cleanup();

    void checkoutShows_data();
    void checkoutShows();
    void checkoutRefusals_data();
    void checkoutRefusals();
    void checkoutSaves_data();
    void checkoutSaves();
    void checkoutHandsTheMasksToTheMainWindow();
    void serviceChargeClicks();
    void resetAndCancelWriteNothing();
    void entriesTakeOnlyNumbers();

    void receiptWindowShows_data();
    void receiptWindowShows();
    void withoutPrintersTheListHoldsTheHint();
    void savingPrintersReplacesThisWorkstationsReceiptRows();
    void savingPrintersThatFailsIsShown();
    void savingThePort_data();
    void savingThePort();
    void portTestPrint_data();
    void portTestPrint();
    void portNotReady();
    void printerTestPrint_data();
    void printerTestPrint();
    void printerTestPrintStopsAtAFailure();

    void receiptTextsShow_data();
    void receiptTextsShow();
    void receiptTextsSave();

    void fontSizeShows_data();
    void fontSizeShows();
    void fontSizeSavesAndAppliesAtOnce();
    void fontSizeRefusesAnEmptyEntry();

    void failedSettingsWriteIsShown_data();
    void failedSettingsWriteIsShown();

    void menuEntriesOpenTheWindows_data();
    void menuEntriesOpenTheWindows();

    void windowsRender();

private:
    // Returns false rather than asserting, so that callers can wrap the call in QVERIFY.
    // extraSettings is INI-style text, and the receipt keys sit under a [POS] header. Tests that
    // need stored values call this again with their own text.
    bool open(const QString &extraSettings = QString());
    // Gives (printer name, 序号) pairs for one print type and one workstation, ordered by 序号, so
    // that expected lists can be written in number order.
    QList<QPair<QString, int>> rowsOf(const QString &kind, const QString &workstation);
    static void click(QWidget *w, const QString &button)
    {
        QTest::mouseClick(w->findChild<QPushButton *>(button), Qt::LeftButton);
    }
};

// The recording printer's printers, which the receipt window lists in this order. Indices passed
// to tickPrinters and the 序号 values that get saved refer to positions in this list.
const QStringList Printers = {u"收银台热敏"_s, u"HP LaserJet 前台"_s, u"吧台打印机"_s};
const QString Hint = u"提示"_s;
// A second workstation whose receipt rows must survive a save made from this workstation.
const QString OtherStation = u"二楼吧台"_s;
// Section names for setting and hasSetting: checkout keys, MPRINTKIND and SIZE are read under
// Tavro, while the port, paper, drawer, subtotal and receipt-text keys are read under Pos.
const QString Tavro = u"TAVRO"_s;
const QString Pos = u"POS"_s;

void TestPosSettings::init()
{
    QVERIFY(open());
}

bool TestPosSettings::open(const QString &extraSettings)
{
    if (!startWindows(Printers, extraSettings))
        return false;
    return true;
}

void TestPosSettings::cleanup()
{
    closeWindows();
    for (const char *v : {"HOTEL_DEVICE_COM1", "HOTEL_DEVICE_COM2", "HOTEL_DEVICE_LPT1"})
        qunsetenv(v);
}

QList<QPair<QString, int>> TestPosSettings::rowsOf(const QString &kind, const QString &workstation)
{
    QList<QPair<QString, int>> out;
    // The workstation is matched through the 菜品类型 column, and the print type separates receipt
    // rows (结帐) from ticket rows (下单).
    for (const QSqlRecord &r : db().rows(u"select 打印机名称, 序号 from 打印机 where 打印类型 = ? and 菜品类型 = ? "
                                         u"order by 序号"_s,
                                         {kind, workstation}))
        out.append({r.value(0).toString(), r.value(1).toInt()});
    return out;
}

// ---- Checkout settings ----------------------------------------------------------------------

void TestPosSettings::checkoutShows_data()
{
    // Each row gives the settings text, then what the window must show: the limit text, the
    // checked money and quantity buttons, the service charge tick, the checked service kind, and
    // the amount and percent entries.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("money"); // the checked money choice
    QTest::addColumn<QString>("quantity"); // the checked quantity choice
    QTest::addColumn<bool>("charge");
    QTest::addColumn<QString>("fixed"); // the checked service choice
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("percent");
    // With no saved limit the entry shows -1. The defaults are RadioButton1 for money and
    // RadioButton6 for quantity, with the percentage button (RadioButton5) checked for the service
    // kind.
    QTest::newRow("nothing saved") << QString() << u"-1"_s << u"RadioButton1"_s << u"RadioButton6"_s << false
                                   << u"RadioButton5"_s << QString() << QString();
    // VIRTUAL=0.0 checks RadioButton2 and POINT_COUNT=0.00 checks RadioButton8. S_FLAG=1 picks the
    // fixed amount (RadioButton4), and S_VALUE=20 is shown under the one-decimal money mask as
    // 20.0.
    QTest::newRow("fixed charge, 角, two decimals")
        << u"BLOTOUT=5\nVIRTUAL=0.0\nPOINT_COUNT=0.00\nSERVER_F=1\nS_FLAG=1\nS_VALUE=20\n"_s << u"5"_s
        << u"RadioButton2"_s << u"RadioButton8"_s << true << u"RadioButton4"_s << u"20.0"_s << QString();
    // S_FLAG=0 picks the percentage, and 10 is shown with two decimals (10.00) because
    // VIRTUAL=0.00. POINT_COUNT=0.0 checks RadioButton7.
    QTest::newRow("percentage 10 to the 分")
        << u"BLOTOUT=0\nVIRTUAL=0.00\nPOINT_COUNT=0.0\nSERVER_F=1\nS_FLAG=0\nS_VALUE=10\n"_s << u"0"_s
        << u"RadioButton3"_s << u"RadioButton7"_s << true << u"RadioButton5"_s << QString() << u"10.00"_s;
    // With SERVER_F=0 the service kind falls back to the percentage button and both entries stay
    // empty, even though S_FLAG=1 is saved. The limit text 2.5 is shown as stored, because whole
    // numbers are only enforced when saving.
    QTest::newRow("charge off") << u"BLOTOUT=2.5\nVIRTUAL=0\nSERVER_F=0\nS_FLAG=1\nS_VALUE=0\n"_s << u"2.5"_s
                                << u"RadioButton1"_s << u"RadioButton6"_s << false << u"RadioButton5"_s << QString()
                                << QString();
    // A value no amount can be reads as never saved, never as a wrapped figure.
    QTest::newRow("limit beyond any amount")
        << u"BLOTOUT=1e308\nSERVER_F=1\nS_FLAG=1\nS_VALUE=1e308\n"_s << u"-1"_s << u"RadioButton1"_s
        << u"RadioButton6"_s << true << u"RadioButton4"_s << u"0.00"_s << QString();
    // Masks other than 0, 0.0 and 0.00 match no button, so the defaults stay checked.
    QTest::newRow("unknown masks keep the defaults")
        << u"VIRTUAL=0.000\nPOINT_COUNT=#\n"_s << u"-1"_s << u"RadioButton1"_s << u"RadioButton6"_s << false
        << u"RadioButton5"_s << QString() << QString();
}

void TestPosSettings::checkoutShows()
{
    QFETCH(QString, settings);
    QFETCH(QString, limit);
    QFETCH(QString, money);
    QFETCH(QString, quantity);
    QFETCH(bool, charge);
    QFETCH(QString, fixed);
    QFETCH(QString, amount);
    QFETCH(QString, percent);
    QVERIFY(open(settings));
    // The limit is shown selected and focused, so typing replaces it. The four service controls
    // are enabled only while the charge tick is on.
    auto *w = show<Tblotoutdlg>();
    QCOMPARE(w->windowTitle(), u"结帐设置"_s);
    QCOMPARE(w->Edit1->text(), limit);
    QCOMPARE(w->Edit1->selectedText(), limit);
    QCOMPARE(w->focusWidget(), w->Edit1);
    QVERIFY(w->findChild<QRadioButton *>(money)->isChecked());
    QVERIFY(w->findChild<QRadioButton *>(quantity)->isChecked());
    QVERIFY(w->findChild<QRadioButton *>(fixed)->isChecked());
    QCOMPARE(w->CheckBox1->isChecked(), charge);
    for (QWidget *c : std::initializer_list<QWidget *>{w->Edit2, w->Edit3, w->RadioButton4, w->RadioButton5})
        QCOMPARE(c->isEnabled(), charge);
    QCOMPARE(w->Edit2->text(), amount);
    QCOMPARE(w->Edit3->text(), percent);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPosSettings::checkoutRefusals_data()
{
    // confirm is the answer queued for any yes/no question. texts is the full message list in
    // order, and an empty focus means the save stopped at a question answered No.
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("charge"); // 0 off, 1 fixed amount, 2 percentage
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("focus");
    // The limit is checked first, then this confirmation is asked, and only after a Yes are the
    // service values checked. That order is why the charge rows expect two messages.
    const QString sure5 = u"您确信抹零范围设置为小于5元吗？"_s;
    const QString amountText = u"若启用并指定服务费金额,则服务费金额不能为0或者空值!"_s;
    const QString percentText = u"若启用并指定服务费比率,则服务费百分比不能为0或者空值,其范围为1-100!"_s;
    // A limit of only spaces counts as empty.
    QTest::newRow("no limit") << u"  "_s << 0 << QString() << true << QStringList{u"请您输入抹零值的范围！"_s}
                              << u"Edit1"_s;
    QTest::newRow("limit not whole") << u"1.5"_s << 0 << QString() << true
                                     << QStringList{u"'1.5' is not a valid integer value"_s} << u"Edit1"_s;
    QTest::newRow("limit not confirmed") << u"5"_s << 0 << QString() << false << QStringList{sure5} << QString();
    // A limit of 0 asks a different question, because it turns rounding off altogether.
    QTest::newRow("zero not confirmed") << u"0"_s << 0 << QString() << false
                                        << QStringList{u"范围值设置为零，将不能执行抹零功能，您确信要放弃此功能！"_s}
                                        << QString();
    // A blank amount and 0 both give the same message. For the percentage, " 0 " is trimmed to 0
    // and refused too.
    QTest::newRow("amount empty") << u"5"_s << 1 << u" "_s << true << QStringList{sure5, amountText} << u"Edit2"_s;
    QTest::newRow("amount 0") << u"5"_s << 1 << u"0"_s << true << QStringList{sure5, amountText} << u"Edit2"_s;
    QTest::newRow("percent empty") << u"5"_s << 2 << QString() << true << QStringList{sure5, percentText} << u"Edit3"_s;
    QTest::newRow("percent 0") << u"5"_s << 2 << u" 0 "_s << true << QStringList{sure5, percentText} << u"Edit3"_s;
    // The range is 0 up to, but not including, 10000000000. -1 is refused before any question,
    // while 99999999999 (eleven digits) passes the limit question and is refused at the amount.
    QTest::newRow("limit below 0")
        << u"-1"_s << 0 << QString() << true
        << QStringList{u"您输入的抹零范围有误！抹零范围应不小于0且小于10000000000，请您重新输入！"_s} << u"Edit1"_s;
    QTest::newRow("amount beyond any amount")
        << u"5"_s << 1 << u"99999999999"_s << true
        << QStringList{sure5, u"您输入的服务费金额有误！服务费金额应不小于0且小于10000000000，请您重新输入！"_s}
        << u"Edit2"_s;
    QTest::newRow("percent not a number")
        << u"5"_s << 2 << u"1.2.3"_s << true << QStringList{sure5, u"'1.2.3' is not a valid floating point value"_s}
        << u"Edit3"_s;
}

void TestPosSettings::checkoutRefusals()
{
    QFETCH(QString, limit);
    QFETCH(int, charge);
    QFETCH(QString, value);
    QFETCH(bool, confirm);
    QFETCH(QStringList, texts);
    QFETCH(QString, focus);
    auto *w = show<Tblotoutdlg>();
    w->Edit1->setText(limit);
    // Ticking the box enables the kind buttons, so the tick must come before the kind and the
    // value.
    if (charge > 0) {
        w->CheckBox1->click();
        (charge == 1 ? w->RadioButton4 : w->RadioButton5)->click();
        (charge == 1 ? w->Edit2 : w->Edit3)->setText(value);
    }
    // The answer is queued before the click because the question is asked inside the OK handler.
    m_prompter.answer(confirm ? Prompter::Yes : Prompter::No);
    click(w, u"BitBtn1"_s);

    QCOMPARE(m_prompter.texts(), texts);
    const Prompter::Message &last = m_prompter.messages().back();
    // A refusal at a question is recognised by its Yes|No buttons. Any other refusal is an Error
    // message when it quotes a value that failed to parse, and Information for empty or
    // out-of-range values.
    if (focus.isEmpty()) // refused by answering the question
        QCOMPARE(last.buttons, Prompter::Buttons(Prompter::Yes | Prompter::No));
    else
        QCOMPARE(last.icon, last.text.contains(u"valid"_s) ? Prompter::Icon::Error : Prompter::Icon::Information);
    if (!focus.isEmpty())
        QCOMPARE(w->focusWidget()->objectName(), focus);
    QVERIFY(w->isVisible());
    // No key may be written on any refusal, even one that comes after the limit was accepted.
    for (const QString &key : {u"BLOTOUT"_s, u"VIRTUAL"_s, u"POINT_COUNT"_s, u"SERVER_F"_s, u"S_FLAG"_s, u"S_VALUE"_s})
        QVERIFY2(!hasSetting(Tavro, key), qPrintable(key));
}

void TestPosSettings::checkoutSaves_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("charge"); // 0 off, 1 fixed amount, 2 percentage
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("question");
    // The six stored values, in the order of the keys compared in checkoutSaves.
    QTest::addColumn<QStringList>("stored"); // BLOTOUT VIRTUAL POINT_COUNT SERVER_F S_FLAG S_VALUE
    // With the charge off, SERVER_F is 0 but S_FLAG is still written as 1 and S_VALUE as 0. The
    // masks for RadioButton1 and RadioButton6 are both "0".
    QTest::newRow("zero, defaults") << QString() << u"0"_s << u"RadioButton1"_s << u"RadioButton6"_s << 0 << QString()
                                    << u"范围值设置为零，将不能执行抹零功能，您确信要放弃此功能！"_s
                                    << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"0"_s};
    // The limit " 5 " is trimmed to 5, and the question names that 5. The fixed amount stores
    // S_FLAG 1 and the value 8.5 as typed.
    QTest::newRow("fixed amount") << QString() << u" 5 "_s << u"RadioButton2"_s << u"RadioButton8"_s << 1 << u"8.5"_s
                                  << u"您确信抹零范围设置为小于5元吗？"_s
                                  << QStringList{u"5"_s, u"0.0"_s, u"0.00"_s, u"1"_s, u"1"_s, u"8.5"_s};
    // The percentage stores S_FLAG 0. RadioButton3 stores VIRTUAL 0.00 and RadioButton7 stores
    // POINT_COUNT 0.0.
    QTest::newRow("percentage") << QString() << u"10"_s << u"RadioButton3"_s << u"RadioButton7"_s << 2 << u"10"_s
                                << u"您确信抹零范围设置为小于10元吗？"_s
                                << QStringList{u"10"_s, u"0.00"_s, u"0.0"_s, u"1"_s, u"0"_s, u"10"_s};
    // The saved charge was a 15 percentage. Unticking it overwrites all three charge keys with the
    // charge-off values.
    QTest::newRow("charge switched off") << u"SERVER_F=1\nS_FLAG=0\nS_VALUE=15\n"_s << u"3"_s << u"RadioButton1"_s
                                         << u"RadioButton6"_s << 0 << QString() << u"您确信抹零范围设置为小于3元吗？"_s
                                         << QStringList{u"3"_s, u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"0"_s};
}

void TestPosSettings::checkoutSaves()
{
    QFETCH(QString, before);
    QFETCH(QString, limit);
    QFETCH(QString, money);
    QFETCH(QString, quantity);
    QFETCH(int, charge);
    QFETCH(QString, value);
    QFETCH(QString, question);
    QFETCH(QStringList, stored);
    QVERIFY(open(before));
    auto *w = show<Tblotoutdlg>();
    // Watches the window so the test can tell it was deleted, not only hidden, after a successful
    // save.
    QPointer<Tblotoutdlg> alive(w);
    w->Edit1->setText(limit);
    w->findChild<QRadioButton *>(money)->click();
    w->findChild<QRadioButton *>(quantity)->click();
    // Clicks the box only when its state differs, because the before text may already have the
    // charge on.
    if (w->CheckBox1->isChecked() != (charge > 0))
        w->CheckBox1->click();
    if (charge > 0) {
        (charge == 1 ? w->RadioButton4 : w->RadioButton5)->click();
        (charge == 1 ? w->Edit2 : w->Edit3)->setText(value);
    }
    m_prompter.answer(Prompter::Yes);
    click(w, u"BitBtn1"_s);

    // The question comes first, then a success message captioned 成功.
    QCOMPARE(m_prompter.texts(), (QStringList{question, u"设置成功！"_s}));
    QCOMPARE(m_prompter.messages().back().caption, u"成功"_s);
    const QStringList keys = {u"BLOTOUT"_s, u"VIRTUAL"_s, u"POINT_COUNT"_s, u"SERVER_F"_s, u"S_FLAG"_s, u"S_VALUE"_s};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(setting(Tavro, keys[i]), stored[i]);
    QVERIFY(!w->isVisible());
    // Deferred deletes have to run before the QPointer can become null.
    flushDeletes();
    QVERIFY(alive.isNull());

    // The next show reads back what was saved.
    auto *again = show<Tblotoutdlg>();
    // Reading back shows the limit trimmed. When the charge is off, both service entries come back
    // empty.
    QCOMPARE(again->Edit1->text(), limit.trimmed());
    QVERIFY(again->findChild<QRadioButton *>(money)->isChecked());
    QCOMPARE(again->CheckBox1->isChecked(), charge > 0);
    if (charge == 0) {
        QCOMPARE(again->Edit2->text(), QString());
        QCOMPARE(again->Edit3->text(), QString());
    }
}

void TestPosSettings::checkoutHandsTheMasksToTheMainWindow()
{
    // Masks of "0" are saved here so that the change made by the later save is visible on the main
    // window.
    QVERIFY(open(u"VIRTUAL=0\nPOINT_COUNT=0\nPORT=SINGLE\n"_s));
    auto main = std::make_unique<TMaindlg>(m_win->context());
    main->applyRights(TestData::rightsWithout());
    // The main window registers itself in the global Maindlg, which the checkout window uses to
    // reach it.
    QCOMPARE(Maindlg, main.get());
    main->MoneyFormat = u"0"_s;
    main->QuantityFormat = u"0"_s;
    // Built directly on the main window instead of through show<>, so that the main window is the
    // one passed in.
    auto *w = new Tblotoutdlg(m_win->context(), main.get(), main.get());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->Edit1->setText(u"1"_s);
    w->RadioButton3->click();
    w->RadioButton7->click();
    m_prompter.answer(Prompter::Yes);
    click(w, u"BitBtn1"_s);
    // Saving RadioButton3 and RadioButton7 copies the new masks onto the main window at once,
    // without a restart.
    QCOMPARE(main->MoneyFormat, u"0.00"_s);
    QCOMPARE(main->QuantityFormat, u"0.0"_s);
    flushDeletes();
    // Destroying the main window clears Maindlg. The second half of the test therefore runs with
    // no main window at all.
    main.reset();
    QVERIFY(!Maindlg);

    // Without a main window the settings are still saved.
    auto *alone = show<Tblotoutdlg>();
    alone->Edit1->setText(u"2"_s);
    alone->RadioButton2->click();
    m_prompter.answer(Prompter::Yes);
    click(alone, u"BitBtn1"_s);
    QCOMPARE(m_prompter.lastText(), u"设置成功！"_s);
    // RadioButton2 stores the one-decimal mask.
    QCOMPARE(setting(Tavro, u"VIRTUAL"_s), u"0.0"_s);
}

void TestPosSettings::serviceChargeClicks()
{
    auto *w = show<Tblotoutdlg>();
    // Ticking enables all four service controls and moves focus to the amount entry.
    w->CheckBox1->click();
    for (QWidget *c : std::initializer_list<QWidget *>{w->Edit2, w->Edit3, w->RadioButton4, w->RadioButton5})
        QVERIFY(c->isEnabled());
    QCOMPARE(w->focusWidget(), w->Edit2);
    w->Edit2->setText(u"12"_s);
    w->Edit3->setText(u"5"_s);
    // Choosing a kind focuses its entry and selects the text already there, so typing replaces it.
    w->RadioButton4->click();
    QCOMPARE(w->focusWidget(), w->Edit2);
    QCOMPARE(w->Edit2->selectedText(), u"12"_s);
    w->RadioButton5->click();
    QCOMPARE(w->focusWidget(), w->Edit3);
    QCOMPARE(w->Edit3->selectedText(), u"5"_s);

    // Unticking disables the controls and clears both entries. Values typed before are not kept
    // for a later tick.
    w->CheckBox1->click();
    for (QWidget *c : std::initializer_list<QWidget *>{w->Edit2, w->Edit3, w->RadioButton4, w->RadioButton5})
        QVERIFY(!c->isEnabled());
    QCOMPARE(w->Edit2->text(), QString());
    QCOMPARE(w->Edit3->text(), QString());
}

void TestPosSettings::resetAndCancelWriteNothing()
{
    QVERIFY(open(u"BLOTOUT=5\nVIRTUAL=0.00\nPOINT_COUNT=0.0\nSERVER_F=1\nS_FLAG=1\nS_VALUE=20\n"_s));
    auto *w = show<Tblotoutdlg>();
    // BitBtn2 resets the form: the limit is emptied and focused, money goes back to RadioButton1,
    // and the charge is switched off and cleared. Nothing is written and no message appears.
    click(w, u"BitBtn2"_s);
    QCOMPARE(w->Edit1->text(), QString());
    QCOMPARE(w->focusWidget(), w->Edit1);
    QVERIFY(w->RadioButton1->isChecked());
    QVERIFY(w->RadioButton7->isChecked()); // the quantity choice stays
    QVERIFY(!w->CheckBox1->isChecked());
    QCOMPARE(w->Edit2->text(), QString());
    QVERIFY(!w->Edit2->isEnabled());
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(setting(Tavro, u"VIRTUAL"_s), u"0.00"_s);

    w->Edit1->setText(u"9"_s);
    // BitBtn3 closes the window without asking anything, so the 9 typed into the limit is never
    // stored.
    click(w, u"BitBtn3"_s);
    QVERIFY(!w->isVisible());
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(setting(Tavro, u"BLOTOUT"_s), u"5"_s);
    QCOMPARE(setting(Tavro, u"SERVER_F"_s), u"1"_s);
}

void TestPosSettings::entriesTakeOnlyNumbers()
{
    auto *w = show<Tblotoutdlg>();
    w->CheckBox1->click();
    // Each entry drops letters, 元 and the minus sign, and keeps digits and the point. The refusal
    // tests use setText, which this filtering does not stop, to reach values such as -1 and 1.2.3.
    for (QLineEdit *e : {w->Edit1, w->Edit2, w->Edit3}) {
        e->clear();
        e->setFocus();
        WindowTesting::typeText(e, u"1a.5元-"_s);
        QCOMPARE(e->text(), u"1.5"_s);
    }
}

// ---- Receipt printer window -----------------------------------------------------------------

void TestPosSettings::receiptWindowShows_data()
{
    // port is the checked port button. wide means 76 mm paper, and rawPort means receipts go
    // straight to a port (RadioButton8) instead of to printers.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("rawPort");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<bool>("subtotal");
    // The paper shown is the one receipts print on: 58 mm only when saved so, 76 mm otherwise.
    QTest::newRow("nothing saved") << QString() << u"COM1"_s << true << false << false << false;
    // JPOS is trimmed, so " 76 " reads as 76. MPRINTKIND=1 selects port mode, and CASHBOX=1 ticks
    // the drawer.
    QTest::newRow("port LPT2, 76 mm, drawer")
        << u"MPRINTKIND=1\n[POS]\nPORT=LPT2\nJPOS= 76 \nCASHBOX=1\n"_s << u"LPT2"_s << true << true << true << false;
    // A port outside COM1 to COM4, LPT1 and LPT2 falls back to COM1. JPOS=80 is not 58, so it
    // counts as wide.
    QTest::newRow("unknown port, subtotals")
        << u"MPRINTKIND=1\n[POS]\nPORT=USB1\nJPOS=80\nSUBTOTAL=1\n"_s << u"COM1"_s << true << true << false << true;
    // A saved port stays checked in printer mode, even though the port buttons are disabled there.
    QTest::newRow("COM3 on printers") << u"MPRINTKIND=0\n[POS]\nPORT=COM3\nJPOS=58\n"_s << u"COM3"_s << false << false
                                      << false << false;
}

void TestPosSettings::receiptWindowShows()
{
    QFETCH(QString, settings);
    QFETCH(QString, port);
    QFETCH(bool, wide);
    QFETCH(bool, rawPort);
    QFETCH(bool, drawer);
    QFETCH(bool, subtotal);
    QVERIFY(open(settings));
    // Three rows: this workstation's receipt printer (Printers[2]), another workstation's receipt
    // printer, and a ticket printer of this workstation. Only the first may show as ticked.
    addPrinter(Printers[2], u"结帐"_s, m_station, 2);
    addPrinter(Printers[0], u"结帐"_s, OtherStation, 0);
    addPrinter(Printers[1], u"下单"_s, m_station, 1);

    auto *w = show<Tpossetdlg>();
    QCOMPARE(w->windowTitle(), u"结帐小票打印设置"_s);
    QCOMPARE(w->checkedPort(), port);
    const QStringList ports = {u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s, u"LPT1"_s, u"LPT2"_s};
    // RadioButton1 to RadioButton6 carry the six port names in this order, and they are enabled
    // only in port mode.
    for (int i = 0; i < ports.size(); ++i) {
        auto *b = w->findChild<QRadioButton *>(u"RadioButton"_s + QString::number(i + 1));
        QCOMPARE(b->text(), ports[i]);
        QCOMPARE(b->isChecked(), ports[i] == port);
        QCOMPARE(b->isEnabled(), rawPort);
    }
    QCOMPARE(w->RadioButton10->isChecked(), wide);
    QCOMPARE(w->RadioButton9->isChecked(), !wide);
    // The receipt layout read from the same settings agrees with the window on the paper width.
    QCOMPARE(Receipt::Layout::read(m_win->context().IniIo1()).narrow, !wide);
    QCOMPARE(w->RadioButton8->isChecked(), rawPort);
    QCOMPARE(w->RadioButton7->isChecked(), !rawPort);
    QCOMPARE(w->findChild<QCheckBox *>(u"CheckBox1"_s)->isChecked(), drawer);
    QCOMPARE(w->findChild<QCheckBox *>(u"CheckBox2"_s)->isChecked(), subtotal);
    auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
    QCOMPARE(list->headerItem()->text(0), u"打印机名称"_s);
    // In port mode the printer list is disabled and empty. In printer mode it lists every
    // installed printer in Printers order.
    QCOMPARE(list->isEnabled(), !rawPort);
    if (rawPort) {
        QCOMPARE(list->topLevelItemCount(), 0);
    } else {
        QCOMPARE(list->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list->topLevelItem(i)->text(0), Printers[i]);
            // Only this workstation's receipt printer is ticked.
            QCOMPARE(list->topLevelItem(i)->checkState(0), i == 2 ? Qt::Checked : Qt::Unchecked);
        }
    }
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPosSettings::withoutPrintersTheListHoldsTheHint()
{
    QVERIFY(open(u"MPRINTKIND=1\n"_s));
    // No installed printers, while the table still holds a receipt row for a printer that is not
    // installed.
    m_rec->setPrinters({});
    addPrinter(u"旧打印机"_s, u"结帐"_s, m_station, 0);
    auto *w = show<Tpossetdlg>();
    w->RadioButton7->click();
    auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
    QVERIFY(list->isEnabled());
    QVERIFY(!w->RadioButton1->isEnabled());
    // The list shows two hint lines that carry no check state, so neither can be ticked.
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), u"尚未发现打印机！"_s);
    QCOMPARE(list->topLevelItem(1)->text(0), u"或者网络内打印机没有共享！"_s);
    for (int i = 0; i < 2; ++i)
        QVERIFY(!list->topLevelItem(i)->data(0, Qt::CheckStateRole).isValid());

    w->RadioButton10->click();
    w->CheckBox1->click();
    // Saving with nothing ticked is refused with Information, and the window stays open.
    click(w, u"BitBtn1"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您选择打印机！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    QVERIFY(w->isVisible());
    // The paper is already written; the rest waits for a printer.
    QCOMPARE(setting(Pos, u"JPOS"_s), u"76"_s);
    // MPRINTKIND stays 1 and CASHBOX stays unwritten, so the switch to printers waits for a valid
    // choice.
    QCOMPARE(setting(Tavro, u"MPRINTKIND"_s), u"1"_s);
    QVERIFY(!hasSetting(Pos, u"CASHBOX"_s));
    QCOMPARE(rowsOf(u"结帐"_s, m_station), (QList<QPair<QString, int>>{{u"旧打印机"_s, 0}}));

    // Back on the POS printer the list empties.
    w->RadioButton8->click();
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!list->isEnabled());
    QVERIFY(w->findChild<QRadioButton *>(u"RadioButton6"_s)->isEnabled());
}

void TestPosSettings::savingPrintersReplacesThisWorkstationsReceiptRows()
{
    QVERIFY(open(u"MPRINTKIND=1\n[POS]\nPORT=COM2\n"_s));
    addPrinter(u"旧打印机"_s, u"结帐"_s, m_station, 0);
    addPrinter(Printers[1], u"结帐"_s, OtherStation, 1);
    addPrinter(Printers[0], u"下单"_s, m_station, 0);

    auto *w = show<Tpossetdlg>();
    QPointer<Tpossetdlg> alive(w);
    // Printer mode is chosen on screen, although the saved MPRINTKIND=1 opened the window in port
    // mode.
    w->RadioButton7->click();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0, 2});
    w->CheckBox2->click();
    click(w, u"BitBtn1"_s);

    QCOMPARE(m_prompter.texts(), QStringList{u"普通打印机设置成功！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    QVERIFY(!w->isVisible());
    flushDeletes();
    QVERIFY(alive.isNull());
    // The old row is deleted, and each ticked printer is stored with its list index as 序号. Ticking
    // 0 and 2 therefore gives (Printers[0], 0) and (Printers[2], 2).
    QCOMPARE(rowsOf(u"结帐"_s, m_station), (QList<QPair<QString, int>>{{Printers[0], 0}, {Printers[2], 2}}));
    // Other workstations and the ticket printers are untouched.
    QCOMPARE(rowsOf(u"结帐"_s, OtherStation), (QList<QPair<QString, int>>{{Printers[1], 1}}));
    QCOMPARE(rowsOf(u"下单"_s, m_station), (QList<QPair<QString, int>>{{Printers[0], 0}}));
    // The receipt printer reader sees the same two rows. The second is Printers[2], with the
    // receipt kind and this workstation.
    const QList<Tickets::PrinterRow> rows = ReceiptSettings::receiptPrinters(db(), m_station);
    QCOMPARE(rows.size(), qsizetype(2));
    QCOMPARE(rows[1].name, Printers[2]);
    QCOMPARE(rows[1].kind, u"结帐"_s);
    QCOMPARE(rows[1].workstation, m_station);
    // Printer mode is written as MPRINTKIND 0. The saved port COM2 is kept, the unticked drawer is
    // written as 0 and the subtotal as 1.
    QCOMPARE(setting(Tavro, u"MPRINTKIND"_s), u"0"_s);
    // No paper saved before: the window showed, and so saved, the 76 mm that receipts used.
    QCOMPARE(setting(Pos, u"JPOS"_s), u"76"_s);
    QCOMPARE(setting(Pos, u"PORT"_s), u"COM2"_s);
    QCOMPARE(setting(Pos, u"CASHBOX"_s), u"0"_s);
    QCOMPARE(setting(Pos, u"SUBTOTAL"_s), u"1"_s);
}

void TestPosSettings::savingPrintersThatFailsIsShown()
{
    QVERIFY(open(u"MPRINTKIND=1\n"_s));
    addPrinter(Printers[1], u"结帐"_s, m_station, 1);
    auto *w = show<Tpossetdlg>();
    w->RadioButton7->click();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0});
    // Makes a database statement inside the save fail. The call with 0 right after the click
    // resets it before the checks read the table.
    m_win->context().ADOConnection1().failAtStatement(2);
    click(w, u"BitBtn1"_s);
    m_win->context().ADOConnection1().failAtStatement(0);

    // Exactly one message, an Error, so no success message came before it.
    QCOMPARE(m_prompter.messages().size(), qsizetype(1));
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Error);
    QVERIFY(w->isVisible());
    // Nothing half done: the old printer stays, and receipts still go to the port.
    QCOMPARE(rowsOf(u"结帐"_s, m_station), (QList<QPair<QString, int>>{{Printers[1], 1}}));
    QCOMPARE(setting(Tavro, u"MPRINTKIND"_s), u"1"_s);
    QVERIFY(!hasSetting(Pos, u"CASHBOX"_s));
}

void TestPosSettings::savingThePort_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestPosSettings::savingThePort()
{
    QFETCH(bool, confirmed);
    // Starts in printer mode with COM2 and 58 mm, then switches to port mode with LPT1, 76 mm, the
    // drawer and subtotals.
    QVERIFY(open(u"MPRINTKIND=0\n[POS]\nPORT=COM2\nJPOS=58\n"_s));
    addPrinter(Printers[0], u"结帐"_s, m_station, 0);
    auto *w = show<Tpossetdlg>();
    w->RadioButton8->click();
    w->findChild<QRadioButton *>(u"RadioButton5"_s)->click();
    w->RadioButton10->click();
    w->CheckBox1->click();
    w->CheckBox2->click();
    m_prompter.answer(confirmed ? Prompter::Yes : Prompter::No);
    click(w, u"BitBtn1"_s);

    // The first message is the port question with Yes and No buttons.
    const Prompter::Message &question = m_prompter.messages().front();
    QCOMPARE(question.text, u"是否已经确定好端口？"_s);
    QCOMPARE(question.buttons, Prompter::Buttons(Prompter::Yes | Prompter::No));
    if (confirmed) {
        // After Yes the success message names the chosen port. After No there is no further
        // message.
        QCOMPARE(m_prompter.texts(), (QStringList{u"是否已经确定好端口？"_s, u"POS机端口已经成功设置为LPT1端口"_s}));
        QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    } else {
        QCOMPARE(m_prompter.texts(), QStringList{u"是否已经确定好端口？"_s});
    }
    QCOMPARE(setting(Pos, u"PORT"_s), confirmed ? u"LPT1"_s : u"COM2"_s);
    // Either answer switches receipts to the port and saves the other choices.
    QCOMPARE(setting(Tavro, u"MPRINTKIND"_s), u"1"_s);
    QCOMPARE(setting(Pos, u"JPOS"_s), u"76"_s);
    QCOMPARE(setting(Pos, u"CASHBOX"_s), u"1"_s);
    QCOMPARE(setting(Pos, u"SUBTOTAL"_s), u"1"_s);
    QVERIFY(!w->isVisible());
    // Saving in port mode leaves this workstation's receipt printer rows in place.
    QCOMPARE(rowsOf(u"结帐"_s, m_station), (QList<QPair<QString, int>>{{Printers[0], 0}}));
}

void TestPosSettings::portTestPrint_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QStringList>("lines");
    // The narrow lines are 32 characters wide and centred with leading spaces. The wide ones use
    // 42 dashes and more indentation.
    const QStringList narrow
        = {u"          小票打印测试"_s,        u"          ************"_s, QString(32, u'-'),
           u"  ***结帐POS机端口测试通过***"_s, QString(32, u'-'),           u"      通过测试,请保存退出"_s};
    QTest::newRow("58 mm") << false << false << narrow;
    // The drawer does not change the printed lines; it only appends the pulse bytes after them.
    QTest::newRow("58 mm with the drawer") << false << true << narrow;
    QTest::newRow("76 mm") << true << false
                           << QStringList{u"              小票打印测试"_s,
                                          u"              ************"_s,
                                          QString(42, u'-'),
                                          u"       ***结帐POS机端口测试通过***"_s,
                                          QString(42, u'-'),
                                          u"        通过测试,请保存退出"_s};
}

void TestPosSettings::portTestPrint()
{
    QFETCH(bool, wide);
    QFETCH(bool, drawer);
    QFETCH(QStringList, lines);
    const QString device = m_devices.filePath(u"com2.bin"_s);
    // The device variable below points COM2 at this file, so the bytes written by the test print
    // can be read back.
    QFile::remove(device); // the file keeps every job; this row's starts empty
    qputenv("HOTEL_DEVICE_COM2", QFile::encodeName(device));
    // The saved port is COM1 and the paper width comes from the row.
    QVERIFY(open(u"MPRINTKIND=1\n[POS]\nPORT=COM1\n"_s + (wide ? u"JPOS=76\n"_s : u"JPOS=58\n"_s)));
    auto *w = show<Tpossetdlg>();
    // The test uses the port chosen on screen, not the saved one.
    w->findChild<QRadioButton *>(u"RadioButton2"_s)->click();
    if (drawer)
        w->CheckBox1->click();
    // Button1 prints the test page and shows no message on success.
    click(w, u"Button1"_s);
    QVERIFY(m_prompter.texts().isEmpty());

    QByteArray expected;
    // Each line is encoded as GBK and ended with CR LF. For example, 58 mm gives six lines, two of
    // them 32 dashes.
    for (const QString &l : lines)
        expected += Gbk::encode(l) + "\r\n";
    if (drawer)
        expected += CashDrawer::pulseBytes();
    QFile f(device);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
    // A port test print uses no installed printer, and ticking the drawer for the test does not
    // save CASHBOX.
    QVERIFY(m_rec->jobs().isEmpty());
    QVERIFY(!hasSetting(Pos, u"CASHBOX"_s));
}

void TestPosSettings::portNotReady()
{
    // Points COM1 at a path inside a folder that does not exist, so the port cannot be opened.
    qputenv("HOTEL_DEVICE_COM1", QFile::encodeName(m_devices.filePath(u"missing/com1"_s)));
    QVERIFY(open(u"MPRINTKIND=1\n"_s));
    auto *w = show<Tpossetdlg>();
    QCOMPARE(w->checkedPort(), u"COM1"_s);
    w->CheckBox1->click();
    click(w, u"Button1"_s);
    // No drawer pulse after a port that cannot be opened.
    QCOMPARE(m_prompter.texts(), QStringList{u"小票打印设置未准备好！"_s});
    // The failure is a Warning, and the missing folder is not created by the attempt.
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);
    QVERIFY(!QFile::exists(m_devices.filePath(u"missing/com1"_s)));
}

void TestPosSettings::printerTestPrint_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QStringList>("lines");
    // In printer mode the lines read 打印机 instead of POS机, and the 58 mm indentation differs from
    // the port version.
    QTest::newRow("58 mm") << false << QStringList{u"        小票打印测试"_s, u"        ************"_s,
                                                   QString(32, u'-'),         u"  ***结帐打印机端口测试通过***"_s,
                                                   QString(32, u'-'),         u"     通过测试,请保存退出"_s};
    QTest::newRow("76 mm") << true
                           << QStringList{u"              小票打印测试"_s,
                                          u"              ************"_s,
                                          QString(42, u'-'),
                                          u"       ***结帐打印机端口测试通过***"_s,
                                          QString(42, u'-'),
                                          u"        通过测试,请保存退出"_s};
}

void TestPosSettings::printerTestPrint()
{
    QFETCH(bool, wide);
    QFETCH(QStringList, lines);
    // Runs on the default settings, where the window is in printer mode.
    auto *w = show<Tpossetdlg>();
    (wide ? w->RadioButton10 : w->RadioButton9)->click();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0, 2});
    click(w, u"Button1"_s);

    QVERIFY(m_prompter.texts().isEmpty());
    // One job per ticked printer, in list order, each ended normally with the lines for the chosen
    // paper.
    QCOMPARE(m_rec->jobs().size(), qsizetype(2));
    QCOMPARE(m_rec->jobs()[0].printer, Printers[0]);
    QCOMPARE(m_rec->jobs()[1].printer, Printers[2]);
    for (const RecordingPrinter::Job &job : m_rec->jobs()) {
        QCOMPARE(job.state, RecordingPrinter::Job::Ended);
        QCOMPARE(drawnTexts(job), lines);
    }
}

void TestPosSettings::printerTestPrintStopsAtAFailure()
{
    auto *w = show<Tpossetdlg>();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0, 1, 2});
    // Each job draws six lines, so draw 7 is the first line of the second job. The third printer
    // is therefore never reached.
    m_rec->failAtDraw(7, u"打印机脱机"_s); // the second printer's first line
    click(w, u"Button1"_s);

    // The failure is reported with the Hint caption. The first job has ended, the second is
    // aborted, and the window stays open.
    QCOMPARE(m_prompter.texts(), QStringList{u"尚未发现安装打印机！"_s});
    QCOMPARE(m_prompter.messages().back().caption, Hint);
    QCOMPARE(m_rec->jobs().size(), qsizetype(2));
    QCOMPARE(m_rec->jobs()[0].state, RecordingPrinter::Job::Ended);
    QCOMPARE(m_rec->jobs()[1].state, RecordingPrinter::Job::Aborted);
    QVERIFY(w->isVisible());
}

// ---- Receipt texts --------------------------------------------------------------------------

void TestPosSettings::receiptTextsShow_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("texts");
    // Each of the three entries falls back to its own default while its key is missing.
    QTest::newRow("never saved") << QString()
                                 << QStringList{u"欢迎光临"_s, u"谢谢惠顾，欢迎再次光临！"_s, u"Lunet餐饮管理专家"_s};
    // A key present but empty (PRINTEND2=) shows empty, not its default.
    QTest::newRow("saved") << u"[POS]\nPRINTTITLE=龙门酒家\nPRINTEND1=电话 8888\nPRINTEND2=\n"_s
                           << QStringList{u"龙门酒家"_s, u"电话 8888"_s, QString()};
    QTest::newRow("one saved") << u"[POS]\nPRINTEND2=欢迎再来\n"_s
                               << QStringList{u"欢迎光临"_s, u"谢谢惠顾，欢迎再次光临！"_s, u"欢迎再来"_s};
}

void TestPosSettings::receiptTextsShow()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, texts);
    QVERIFY(open(settings));
    auto *w = show<Tpostextdlg>();
    QCOMPARE(w->windowTitle(), u"小票标题内容设置"_s);
    // The title, first end line and second end line fill Edit1 to Edit3. Edit1 is focused with its
    // text selected.
    QCOMPARE((QStringList{w->Edit1->text(), w->Edit2->text(), w->Edit3->text()}), texts);
    QCOMPARE(w->focusWidget(), w->Edit1);
    QCOMPARE(w->Edit1->selectedText(), texts[0]);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPosSettings::receiptTextsSave()
{
    auto *w = show<Tpostextdlg>();
    // Surrounding spaces are trimmed before writing.
    w->Edit1->setText(u"  龙门酒家 "_s);
    w->Edit2->setText(u"地址：人民路 8 号 "_s);
    w->Edit3->setText(u" "_s);
    click(w, u"BitBtn1"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"小票票头设置成功！"_s});
    QCOMPARE(m_prompter.messages().back().caption, Hint);
    QVERIFY(!w->isVisible());
    QCOMPARE(setting(Pos, u"PRINTTITLE"_s), u"龙门酒家"_s);
    QCOMPARE(setting(Pos, u"PRINTEND1"_s), u"地址：人民路 8 号"_s);
    // A blank third entry is still written, as an empty key, so reading back gives an empty end2
    // rather than the default.
    QVERIFY(hasSetting(Pos, u"PRINTEND2"_s));
    QCOMPARE(ReceiptSettings::Texts::read(m_win->context().IniIo1()).end2, QString());

    m_prompter.clear();
    auto *cancelled = show<Tpostextdlg>();
    cancelled->Edit1->setText(u"别家"_s);
    // BitBtn2 closes without writing or showing anything.
    click(cancelled, u"BitBtn2"_s);
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(setting(Pos, u"PRINTTITLE"_s), u"龙门酒家"_s);
}

// ---- Font size ------------------------------------------------------------------------------

void TestPosSettings::fontSizeShows_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("text");
    // With no SIZE saved, the entry shows the text NULL.
    QTest::newRow("never saved") << QString() << u"NULL"_s;
    QTest::newRow("saved") << u"SIZE=12\n"_s << u"12"_s;
}

void TestPosSettings::fontSizeShows()
{
    QFETCH(QString, settings);
    QFETCH(QString, text);
    QVERIFY(open(settings));
    auto *w = show<Tsizedlg>();
    QCOMPARE(w->windowTitle(), u"字体大小设置"_s);
    QCOMPARE(w->Edit1->text(), text);
    QCOMPARE(w->focusWidget(), w->Edit1);
}

void TestPosSettings::fontSizeSavesAndAppliesAtOnce()
{
    auto *w = show<Tsizedlg>();
    w->Edit1->clear();
    // Typing keeps digits only; unlike the checkout entries, the point is also dropped.
    WindowTesting::typeText(w->Edit1, u"1x4.5"_s);
    QCOMPARE(w->Edit1->text(), u"145"_s); // digits only
    w->Edit1->setText(u" 14 "_s);
    // " 14 " is trimmed and saved as SIZE 14. The printer font changes at once, without reopening.
    click(w, u"BitBtn1"_s);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据保存成功！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    QCOMPARE(setting(Tavro, u"SIZE"_s), u"14"_s);
    QCOMPARE(m_win->context().CustPrinter1().PrinterFontSize(), 14);
    // After saving, BitBtn2 is what closes the window.
    QVERIFY(w->isVisible()); // the window stays open
    click(w, u"BitBtn2"_s);
    QVERIFY(!w->isVisible());
}

void TestPosSettings::fontSizeRefusesAnEmptyEntry()
{
    QVERIFY(open(u"SIZE=12\n"_s));
    // Matches the printer font to the saved 12, so that an unchanged 12 after the refusal proves
    // nothing was applied.
    m_win->context().CustPrinter1().setPrinterFontSize(12);
    auto *w = show<Tsizedlg>();
    w->Edit1->setText(u"  "_s);
    click(w, u"BitBtn1"_s);
    // A blank entry trims to empty and fails to parse as a whole number. An Error message quotes
    // the empty value and focus returns to the entry.
    QCOMPARE(m_prompter.texts(), QStringList{u"'' is not a valid integer value"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Error);
    QCOMPARE(w->focusWidget(), w->Edit1);
    QCOMPARE(setting(Tavro, u"SIZE"_s), u"12"_s);
    QCOMPARE(m_win->context().CustPrinter1().PrinterFontSize(), 12);
}

// ---- Shared -----------------------------------------------------------------------------------

void TestPosSettings::failedSettingsWriteIsShown_data()
{
    // window picks the checkout window (0), the receipt window saving a port (1) or printers (2),
    // receipt texts (3) or font size (4). success is the message that must not appear.
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("success");
    QTest::newRow("checkout") << 0 << u"设置成功！"_s;
    // The port message names COM1 because no port is saved.
    QTest::newRow("receipt printer, port") << 1 << u"POS机端口已经成功设置为COM1端口"_s;
    QTest::newRow("receipt printer, printers") << 2 << u"普通打印机设置成功！"_s;
    QTest::newRow("receipt texts") << 3 << u"小票票头设置成功！"_s;
    QTest::newRow("font size") << 4 << u"数据保存成功！"_s;
}

void TestPosSettings::failedSettingsWriteIsShown()
{
    QFETCH(int, window);
    QFETCH(QString, success);
    // MPRINTKIND=1 puts window 1 in port mode, so its save goes through the port question. Windows
    // 0, 2, 3 and 4 use printer mode. SIZE=9 makes the later 16 distinguishable.
    QVERIFY(open(window == 1 ? u"MPRINTKIND=1\nSIZE=9\n"_s : u"SIZE=9\n"_s));
    QWidget *w = nullptr;
    if (window == 0) {
        auto *b = show<Tblotoutdlg>();
        b->Edit1->setText(u"1"_s);
        w = b;
    } else if (window <= 2) {
        auto *p = show<Tpossetdlg>();
        if (window == 2)
            tickPrinters(*p->findChild<QTreeWidget *>(u"ListView1"_s), {0});
        w = p;
    } else if (window == 3) {
        w = show<Tpostextdlg>();
    } else {
        auto *s = show<Tsizedlg>();
        s->Edit1->setText(u"16"_s);
        w = s;
    }
    // Drops any messages raised while the windows were shown, so only those from the save are
    // checked.
    m_prompter.clear();
    // The settings file goes away while the window is open.
    QVERIFY(QFile::remove(m_win->home().settingsPath()));
    // A Yes is queued for the limit question of window 0 and the port question of window 1.
    m_prompter.answer(Prompter::Yes);
    click(w, u"BitBtn1"_s);

    QVERIFY(!m_prompter.texts().contains(success));
    // The save ends with the missing-file text as an Error, and the window stays open.
    QCOMPARE(m_prompter.lastText(), TIniIo::MissingFileText);
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Error);
    QVERIFY(w->isVisible());
    // A failed settings write also leaves no receipt printer row for window 2, and font size 16 is
    // not applied for window 4.
    QVERIFY(ReceiptSettings::receiptPrinters(db(), m_station).isEmpty());
    QVERIFY(m_win->context().CustPrinter1().PrinterFontSize() != 16);
}

void TestPosSettings::menuEntriesOpenTheWindows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    // Menu actions are found by object name, and each must open the window whose title is given.
    QTest::newRow("checkout") << u"N1_结帐设置"_s << u"结帐设置"_s;
    QTest::newRow("receipt printer") << u"POS1_结帐打印机端口设置"_s << u"结帐小票打印设置"_s;
    QTest::newRow("font size") << u"POS1_小票字体大小设置"_s << u"字体大小设置"_s;
    QTest::newRow("receipt texts") << u"POS1_票头打印内容设置"_s << u"小票标题内容设置"_s;
}

void TestPosSettings::menuEntriesOpenTheWindows()
{
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QVERIFY(open(u"PORT=SINGLE\n"_s));
    auto main = std::make_unique<TMaindlg>(m_win->context());
    // With these rights every listed action is enabled on the main window.
    main->applyRights(TestData::rightsWithout());
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QAction *a = main->findChild<QAction *>(item);
    QVERIFY(a);
    QVERIFY(a->isEnabled());
    QString seen;
    QWidget *owner = nullptr;
    // Closes each dialog as soon as it is shown modally, after recording its title and parent, so
    // that trigger returns.
    WindowTesting::onModal(main.get(), [&](QWidget *w) {
        if (auto *d = qobject_cast<QDialog *>(w)) {
            seen = d->windowTitle();
            owner = d->parentWidget();
            d->done(QDialog::Rejected);
        }
    });
    a->trigger();
    QCOMPARE(seen, caption);
    // Each window is opened with the main window as its parent.
    QCOMPARE(owner, main.get());
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPosSettings::windowsRender()
{
    // An environment variable that, when set, names a folder for the screenshots; when empty
    // nothing is saved.
    const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS");
    // Saved values and a receipt printer row make the windows show filled-in state.
    QVERIFY(open(u"SERVER_F=1\nS_FLAG=0\nS_VALUE=10\nVIRTUAL=0.00\nBLOTOUT=5\nSIZE=10\n"_s));
    addPrinter(Printers[1], u"结帐"_s, m_station, 1);
    QList<QPair<QString, QWidget *>> windows;
    windows.append({u"blotoutdlg"_s, show<Tblotoutdlg>()});
    windows.append({u"possetdlg"_s, show<Tpossetdlg>()});
    windows.append({u"postextdlg"_s, show<Tpostextdlg>()});
    windows.append({u"sizedlg"_s, show<Tsizedlg>()});
    for (const auto &[name, w] : windows) {
        const QPixmap shot = w->grab();
        QVERIFY(!shot.isNull());
        // Every control fits: the window is at least as large as its layout asks.
        QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                 qPrintable(name));
        // mkpath creates the folder if it is missing before each image is saved as name.png.
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(shot.save(folder + u'/' + name + u".png"_s));
        }
    }
}

LUNET_DB_TEST_MAIN(TestPosSettings)

#include "tst_possettings.moc"
