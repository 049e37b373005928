/*
 * Tests the reminder settings window by building it on a test fixture that is started with a given
 * settings text and a scripted prompter. Each test reads back the window's widgets, the keys in
 * the settings file and the messages the prompter recorded. Each test calls open to rebuild the
 * fixture and showWindow to create a window. Every window is tracked in m_windows, so cleanup can
 * delete it before the fixture goes away. The last tests save through the window, hand the saved
 * keys to a fresh main window, and count which first-activation reminders it starts.
 */
#include "Awakedlg.h"
#include "IniIo.h"
#include "Maindlg.h"
#include "ReminderSettings.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The reminder settings window: what it shows from the settings file, what each tab's "确定"
// writes and says, the refusals of the two number entries, that only the showing tab is saved, and
// that the main window's first-activation reminders follow what it saved.
class TestAwakedlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and data row, and also from open. It deletes the windows
    // still alive, runs deferred deletions, and only then drops the fixture the windows were built
    // from.
    void cleanup();

    void wholeNumber_data();
    void wholeNumber();

    void shows_data();
    void shows();
    void reservationSwitchResetsTheGrace();
    void saves_data();
    void saves();
    void refusals_data();
    void refusals();
    void savesOnlyTheVisibleTab_data();
    void savesOnlyTheVisibleTab();
    void entriesTakeOnlyNumbers();
    void exitClosesAndFreesTheWindow();
    void failedWriteIsShown_data();
    void failedWriteIsShown();
    void menuEntryOpensTheWindow();
    void mainWindowRemindsFromTheSavedKeys_data();
    void mainWindowRemindsFromTheSavedKeys();
    void windowRenders();

private:
    // Returns whether the fixture started. The settings text is passed straight to the fixture's
    // start along with the shared prompter.
    bool open(const QString &settings = QString());
    // The window is registered in m_windows before it is shown. The prompter is cleared
    // afterwards, so any message a test checks comes from the action under test and not from
    // opening the window.
    Tawakedlg *showWindow();
    // The seven keys as stored, "<none>" for a missing one.
    QMap<QString, QString> stored() const;
    // Raw file contents, used to prove that a refused or cancelled save left the file
    // byte-identical. A file that cannot be opened gives an empty array.
    QByteArray settingsBytes() const;
    // Uses click rather than setChecked so the box reacts as it would for a user. It clicks only
    // when the state differs, so repeating a call with the same value changes nothing.
    static void setChecked(QCheckBox *box, bool on)
    {
        if (box->isChecked() != on)
            box->click();
    }

    // Recreated by open. Windows take their context from it, so it is reset only after they are
    // deleted.
    std::unique_ptr<WindowFixture> m_win;
    // Lives across fixtures and records every message a window would show. Tests clear it before
    // the step they check.
    ScriptedPrompter m_prompter;
    // Guarded pointers, so a window that has already deleted itself reads null here and deleting
    // it does nothing.
    QList<QPointer<QWidget>> m_windows;
};

// Each entry is section.key, split at the first dot by stored. The settings texts in these tests
// write the TAVRO keys without a section header and the PREARRANGE keys under one.
const QStringList Keys = {u"PREARRANGE.AWAKE"_s, u"PREARRANGE.TIME"_s, u"TAVRO.STORE"_s, u"TAVRO.STORENUM"_s,
                          u"TAVRO.BIRTHWARN"_s,  u"TAVRO.WARNDATE"_s,  u"TAVRO.UPTYPE"_s};

bool TestAwakedlg::open(const QString &settings)
{
    // Drops the previous fixture and its windows first, so a single test may call open more than
    // once.
    cleanup();
    m_win = std::make_unique<WindowFixture>();
    return m_win->start(m_prompter, settings);
}

void TestAwakedlg::cleanup()
{
    for (const QPointer<QWidget> &w : m_windows)
        delete w.data();
    m_windows.clear();
    // Pending deferred deletions run while the fixture still exists, so no window object outlives
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_win.reset();
}

Tawakedlg *TestAwakedlg::showWindow()
{
    auto *w = new Tawakedlg(m_win->context());
    m_windows.append(w);
    w->show();
    // A window that is never exposed only logs a warning, and the test continues.
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("window not exposed");
    m_prompter.clear();
    return w;
}

QMap<QString, QString> TestAwakedlg::stored() const
{
    // A fresh reader on each call, so every comparison sees what is on disk at that moment.
    const TIniIo ini(m_win->home().settingsPath());
    QMap<QString, QString> out;
    for (const QString &k : Keys) {
        // For PREARRANGE.TIME this gives section PREARRANGE and key TIME.
        const QString section = k.section(u'.', 0, 0);
        const QString key = k.section(u'.', 1);
        out[k]
            = ini.ReadSection(section).contains(key, Qt::CaseInsensitive) ? ini.ReadString(section, key) : u"<none>"_s;
    }
    return out;
}

QByteArray TestAwakedlg::settingsBytes() const
{
    QFile f(m_win->home().settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- Whole numbers ------------------------------------------------------------------------------

void TestAwakedlg::wholeNumber_data()
{
    QTest::addColumn<QString>("text");
    // No accepted text can produce -1, because negatives are refused, so -1 safely marks an empty
    // optional.
    QTest::addColumn<int>("value"); // -1: refused
    QTest::newRow("zero") << u"0"_s << 0;
    // Blanks around the digits are ignored, and so are leading zeros in the next row.
    QTest::newRow("padded") << u" 15 "_s << 15;
    QTest::newRow("leading zeros") << u"007"_s << 7;
    // The upper bound of int is accepted, while one past it in the "past int" row is refused. The
    // conversion has to notice overflow rather than wrap.
    QTest::newRow("largest int") << u"2147483647"_s << 2147483647;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("fraction") << u"1.5"_s << -1;
    QTest::newRow("trailing point") << u"5."_s << -1;
    QTest::newRow("point alone") << u"."_s << -1;
    // Any sign is refused, including the plus sign that usual integer parsers accept.
    QTest::newRow("negative") << u"-1"_s << -1;
    QTest::newRow("plus sign") << u"+3"_s << -1;
    QTest::newRow("exponent") << u"1e3"_s << -1;
    QTest::newRow("past int") << u"2147483648"_s << -1;
    // Only ASCII digits count.
    QTest::newRow("full-width digits") << u"１２"_s << -1;
}

void TestAwakedlg::wholeNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const std::optional<int> n = ReminderSettings::wholeNumber(text);
    // value_or(-1) folds the empty optional into the table's -1.
    QCOMPARE(n.value_or(-1), value);
}

// ---- Showing ------------------------------------------------------------------------------------

void TestAwakedlg::shows_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("reservation");
    // Runs 0 to 5, matching RadioButton1 to RadioButton6.
    QTest::addColumn<int>("grace"); // the checked choice
    QTest::addColumn<bool>("stock");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("birthday");
    QTest::addColumn<QString>("days");
    QTest::addColumn<bool>("upgrade");
    // With no saved settings, both number entries show -1 and every switch is off.
    QTest::newRow("nothing saved") << QString() << false << 0 << false << u"-1"_s << false << u"-1"_s << false;
    QTest::newRow("reservation on, 20 minutes")
        << u"[PREARRANGE]\nAWAKE=1\nTIME=4\n"_s << true << 4 << false << u"-1"_s << false << u"-1"_s << false;
    QTest::newRow("reservation on, 30 minutes")
        << u"[PREARRANGE]\nAWAKE=1\nTIME=5\n"_s << true << 5 << false << u"-1"_s << false << u"-1"_s << false;
    // A saved grace is shown only while the reservation reminder is on. With it off, the first
    // choice is checked instead of TIME=3.
    QTest::newRow("reservation off shows on the hour")
        << u"[PREARRANGE]\nAWAKE=0\nTIME=3\n"_s << false << 0 << false << u"-1"_s << false << u"-1"_s << false;
    QTest::newRow("reservation on, grace never saved")
        << u"[PREARRANGE]\nAWAKE=1\n"_s << true << 0 << false << u"-1"_s << false << u"-1"_s << false;
    // A TIME outside 0 to 5, here 9, falls back to the first choice.
    QTest::newRow("grace out of range") << u"[PREARRANGE]\nAWAKE=1\nTIME=9\n"_s << true << 0 << false << u"-1"_s
                                        << false << u"-1"_s << false;
    QTest::newRow("the three start-up reminders on") << u"STORE=1\nSTORENUM=12\nBIRTHWARN=1\nWARNDATE=3\nUPTYPE=1\n"_s
                                                     << false << 0 << true << u"12"_s << true << u"3"_s << true;
    QTest::newRow("off with values kept") << u"STORE=0\nSTORENUM=0\nBIRTHWARN=0\nWARNDATE=7\nUPTYPE=0\n"_s << false << 0
                                          << false << u"0"_s << false << u"7"_s << false;
    // A value that does not parse, STORENUM=abc, shows as -1. So does the WARNDATE that is missing
    // from the text.
    QTest::newRow("unreadable numbers show -1")
        << u"STORE=1\nSTORENUM=abc\nBIRTHWARN=1\n"_s << false << 0 << true << u"-1"_s << true << u"-1"_s << false;
}

void TestAwakedlg::shows()
{
    QFETCH(QString, settings);
    QFETCH(bool, reservation);
    QFETCH(int, grace);
    QVERIFY(open(settings));
    Tawakedlg *w = showWindow();
    QCOMPARE(w->windowTitle(), u"提示设置"_s);
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    const QStringList tabs = {u"预定提示"_s, u"库存报警"_s, u"会员生日提醒"_s, u"顾客升级提醒"_s};
    QCOMPARE(w->PageControl1->count(), 4);
    for (int i = 0; i < tabs.size(); ++i)
        QCOMPARE(w->PageControl1->tabText(i), tabs[i]);
    QCOMPARE(w->CheckBox1->isChecked(), reservation);
    // The choices are looked up by object name rather than through graceChoices, so this also pins
    // their names. Each must be checked only at the expected index and enabled only while the
    // reservation box is on.
    for (int i = 0; i < 6; ++i) {
        auto *choice = w->findChild<QRadioButton *>(u"RadioButton"_s + QString::number(i + 1));
        QVERIFY(choice);
        QCOMPARE(choice->isChecked(), i == grace);
        QCOMPARE(choice->isEnabled(), reservation);
    }
    // QTEST reads the remaining expectations straight from the current data row, by column name.
    QTEST(w->CheckBox2->isChecked(), "stock");
    QTEST(w->findChild<QLineEdit *>(u"Edit2"_s)->text(), "count");
    QTEST(w->CheckBox3->isChecked(), "birthday");
    QTEST(w->findChild<QLineEdit *>(u"Edit1"_s)->text(), "days");
    QTEST(w->CheckBox4->isChecked(), "upgrade");
    QVERIFY(w->BitBtn1->isDefault());
    // Opening the window must not show any message.
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestAwakedlg::reservationSwitchResetsTheGrace()
{
    QVERIFY(open(u"[PREARRANGE]\nAWAKE=1\nTIME=2\n"_s));
    Tawakedlg *w = showWindow();
    // TIME=2 checks the third choice.
    QVERIFY(w->graceChoices[2]->isChecked());
    // Switching the reservation off moves the check back to the first choice and disables all six.
    w->CheckBox1->click();
    QVERIFY(w->graceChoices[0]->isChecked());
    for (QRadioButton *b : w->graceChoices)
        QVERIFY(!b->isEnabled());
    // Switching it on again does not bring back the earlier choice: the first stays checked, now
    // enabled.
    w->CheckBox1->click();
    QVERIFY(w->graceChoices[0]->isChecked());
    for (QRadioButton *b : w->graceChoices)
        QVERIFY(b->isEnabled());
    // The choices still act as one exclusive group after the switching.
    w->graceChoices[4]->click();
    QVERIFY(w->graceChoices[4]->isChecked());
    QVERIFY(!w->graceChoices[0]->isChecked());
    QVERIFY(m_prompter.texts().isEmpty());
}

// ---- Saving -------------------------------------------------------------------------------------

void TestAwakedlg::saves_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("value"); // the grace index or the entry's text; null: as shown
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    const QString opened = u"提醒设置已经开启！"_s;
    const QString closed = u"提醒设置已经关闭！"_s;
    const QString stock = u"库存预警设置已经保存！"_s;
    const QString birthday = u"生日提醒设置已经保存！"_s;
    const QString upgrade = u"顾客升级提醒设置经保存！"_s;
    QTest::newRow("reservation on the hour")
        << QString() << 0 << true << u"0"_s << QStringList{u"PREARRANGE.AWAKE=1"_s, u"PREARRANGE.TIME=0"_s} << u"提示"_s
        << opened;
    QTest::newRow("reservation 15 minutes")
        << QString() << 0 << true << u"3"_s << QStringList{u"PREARRANGE.AWAKE=1"_s, u"PREARRANGE.TIME=3"_s} << u"提示"_s
        << opened;
    QTest::newRow("reservation 30 minutes")
        << u"[PREARRANGE]\nAWAKE=1\nTIME=1\n"_s << 0 << true << u"5"_s
        << QStringList{u"PREARRANGE.AWAKE=1"_s, u"PREARRANGE.TIME=5"_s} << u"提示"_s << opened;
    // With the reservation off, TIME is written as 0 whatever choice was shown, here 4 from the
    // file.
    QTest::newRow("reservation off stores the grace as 0")
        << u"[PREARRANGE]\nAWAKE=1\nTIME=4\n"_s << 0 << false << QString()
        << QStringList{u"PREARRANGE.AWAKE=0"_s, u"PREARRANGE.TIME=0"_s} << u"提示"_s << closed;
    QTest::newRow("reservation off, never saved")
        << QString() << 0 << false << QString() << QStringList{u"PREARRANGE.AWAKE=0"_s, u"PREARRANGE.TIME=0"_s}
        << u"提示"_s << closed;
    QTest::newRow("stock on") << QString() << 1 << true << u"5"_s
                              << QStringList{u"TAVRO.STORE=1"_s, u"TAVRO.STORENUM=5"_s} << u"成功"_s << stock;
    // The saved text is trimmed, so " 0 " stores 0. Zero is a valid count, and it replaces the 9
    // from the file.
    QTest::newRow("stock on at 0, padded")
        << u"STORENUM=9\n"_s << 1 << true << u" 0 "_s << QStringList{u"TAVRO.STORE=1"_s, u"TAVRO.STORENUM=0"_s}
        << u"成功"_s << stock;
    // Switching a reminder off writes only its switch. STORENUM stays 7 although 20 was typed.
    QTest::newRow("stock off keeps the count")
        << u"STORE=1\nSTORENUM=7\n"_s << 1 << false << u"20"_s << QStringList{u"TAVRO.STORE=0"_s} << u"成功"_s << stock;
    // The count is not checked while the stock reminder is off, so 1.5 neither blocks the save nor
    // reaches the file.
    QTest::newRow("stock off ignores a bad count") << u"STORE=1\nSTORENUM=7\n"_s << 1 << false << u"1.5"_s
                                                   << QStringList{u"TAVRO.STORE=0"_s} << u"成功"_s << stock;
    QTest::newRow("birthday on") << QString() << 2 << true << u"3"_s
                                 << QStringList{u"TAVRO.BIRTHWARN=1"_s, u"TAVRO.WARNDATE=3"_s} << u"成功"_s << birthday;
    QTest::newRow("birthday on today") << u"WARNDATE=5\n"_s << 2 << true << u"0"_s
                                       << QStringList{u"TAVRO.BIRTHWARN=1"_s, u"TAVRO.WARNDATE=0"_s} << u"成功"_s
                                       << birthday;
    QTest::newRow("birthday off keeps the days") << u"BIRTHWARN=1\nWARNDATE=5\n"_s << 2 << false << QString()
                                                 << QStringList{u"TAVRO.BIRTHWARN=0"_s} << u"成功"_s << birthday;
    // The -1 shown for a days count that was never saved does not block saving with the reminder
    // off.
    QTest::newRow("birthday off with -1 shown")
        << QString() << 2 << false << QString() << QStringList{u"TAVRO.BIRTHWARN=0"_s} << u"成功"_s << birthday;
    // The upgrade tab has only its switch, so value stays null.
    QTest::newRow("upgrade on") << QString() << 3 << true << QString() << QStringList{u"TAVRO.UPTYPE=1"_s} << u"成功"_s
                                << upgrade;
    QTest::newRow("upgrade off") << u"UPTYPE=1\n"_s << 3 << false << QString() << QStringList{u"TAVRO.UPTYPE=0"_s}
                                 << u"成功"_s << upgrade;
}

void TestAwakedlg::saves()
{
    QFETCH(QString, settings);
    QFETCH(int, tab);
    QFETCH(bool, on);
    QFETCH(QString, value);
    QFETCH(QStringList, written);
    QVERIFY(open(settings));
    // expected starts from the file as it was opened, and only the listed keys are replaced. A
    // write to any other key makes the comparison fail.
    QMap<QString, QString> expected = stored();
    for (const QString &w : written)
        expected[w.section(u'=', 0, 0)] = w.section(u'=', 1);

    Tawakedlg *w = showWindow();
    // The tab is chosen first, because the current tab decides what BitBtn1 saves.
    w->PageControl1->setCurrentIndex(tab);
    switch (tab) {
    case 0:
        setChecked(w->CheckBox1, on);
        // A null value leaves the control as shown, so the saved grace comes from the file or the
        // window's own default.
        if (!value.isNull())
            w->graceChoices[value.toInt()]->click();
        break;
    case 1:
        setChecked(w->CheckBox2, on);
        if (!value.isNull())
            w->Edit2->setText(value);
        break;
    case 2:
        setChecked(w->CheckBox3, on);
        if (!value.isNull())
            w->Edit1->setText(value);
        break;
    default:
        setChecked(w->CheckBox4, on);
        break;
    }
    // A real mouse click, so the button's own handling runs as it would for a user.
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);

    QCOMPARE(stored(), expected);
    // Each successful save shows exactly one information message.
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    QTEST(m_prompter.messages().front().caption, "caption");
    QTEST(m_prompter.messages().front().text, "text");
    // The window stays open for the next tab.
    QVERIFY(w->isVisible());
    QCOMPARE(w->PageControl1->currentIndex(), tab);
}

void TestAwakedlg::refusals_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("entry"); // null: as shown
    QTest::addColumn<QString>("text");
    const QString noCount = u"请您填写库存预警数量！"_s;
    const QString badCount = u"库存预警数量必须是不小于0的整数！"_s;
    const QString noDays = u"请您填写提前提醒的天数！"_s;
    const QString badDays = u"提前提醒的天数必须是不小于0的整数！"_s;
    // An empty or blank-only entry gets noCount or noDays. Any other text that wholeNumber refuses
    // gets badCount or badDays.
    QTest::newRow("count empty") << 1 << QString(u""_s) << noCount;
    QTest::newRow("count blanks") << 1 << u"   "_s << noCount;
    // The -1 left in place is refused as a bad number, not as an empty entry.
    QTest::newRow("count -1 as shown when never saved") << 1 << QString() << badCount;
    QTest::newRow("count negative") << 1 << u"-3"_s << badCount;
    QTest::newRow("count with a fraction") << 1 << u"2.5"_s << badCount;
    QTest::newRow("count with a trailing point") << 1 << u"5."_s << badCount;
    QTest::newRow("count a point alone") << 1 << u"."_s << badCount;
    QTest::newRow("count past int") << 1 << u"99999999999"_s << badCount;
    QTest::newRow("days empty") << 2 << QString(u""_s) << noDays;
    QTest::newRow("days -1 as shown when never saved") << 2 << QString() << badDays;
    QTest::newRow("days with a fraction") << 2 << u"1.5"_s << badDays;
    QTest::newRow("days two points") << 2 << u"1..2"_s << badDays;
}

void TestAwakedlg::refusals()
{
    QFETCH(int, tab);
    QFETCH(QString, entry);
    // No settings, so both entries start at -1.
    QVERIFY(open());
    const QByteArray before = settingsBytes();
    Tawakedlg *w = showWindow();
    w->PageControl1->setCurrentIndex(tab);
    QLineEdit *edit = tab == 1 ? w->Edit2 : w->Edit1;
    // The reminder is switched on, since a switched-off reminder's entry is not checked.
    setChecked(tab == 1 ? w->CheckBox2 : w->CheckBox3, true);
    if (!entry.isNull())
        edit->setText(entry);
    // The text is captured before the click so the test can confirm that the refusal selects all
    // of it.
    const QString typed = edit->text();
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);

    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QTEST(m_prompter.messages().front().text, "text");
    // After a refusal, the offending entry holds focus with its whole text selected. The file is
    // unchanged and the window stays open.
    QCOMPARE(w->focusWidget(), edit);
    QCOMPARE(edit->selectedText(), typed);
    QCOMPARE(settingsBytes(), before);
    QVERIFY(w->isVisible());
}

void TestAwakedlg::savesOnlyTheVisibleTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("预定提示") << 0 << QStringList{u"PREARRANGE.AWAKE=1"_s, u"PREARRANGE.TIME=2"_s};
    QTest::newRow("库存报警") << 1 << QStringList{u"TAVRO.STORE=1"_s, u"TAVRO.STORENUM=8"_s};
    QTest::newRow("会员生日提醒") << 2 << QStringList{u"TAVRO.BIRTHWARN=1"_s, u"TAVRO.WARNDATE=2"_s};
    QTest::newRow("顾客升级提醒") << 3 << QStringList{u"TAVRO.UPTYPE=1"_s};
}

void TestAwakedlg::savesOnlyTheVisibleTab()
{
    QFETCH(int, tab);
    QFETCH(QStringList, written);
    // Every reminder starts off, with STORENUM=4 and WARNDATE=6 kept, so a write from any tab
    // shows up.
    QVERIFY(open(u"STORE=0\nSTORENUM=4\nBIRTHWARN=0\nWARNDATE=6\nUPTYPE=0\n[PREARRANGE]\nAWAKE=0\nTIME=0\n"_s));
    QMap<QString, QString> expected = stored();
    for (const QString &w : written)
        expected[w.section(u'=', 0, 0)] = w.section(u'=', 1);

    Tawakedlg *w = showWindow();
    // Every tab changed, one shown.
    w->CheckBox1->click();
    // The third choice, which the save on tab 0 stores as TIME=2.
    w->graceChoices[2]->click();
    w->CheckBox2->click();
    w->Edit2->setText(u"8"_s);
    w->CheckBox3->click();
    w->Edit1->setText(u"2"_s);
    w->CheckBox4->click();
    // The visible tab is chosen last, after every tab has been edited, so only the page current at
    // the click may be written.
    w->PageControl1->setCurrentIndex(tab);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(stored(), expected);
    QCOMPARE(m_prompter.messages().size(), 1);

    // The other tabs' changes are gone with the window.
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    // A new window is read fresh from the file, so edits that were never saved on the other tabs
    // must not reappear.
    QTRY_VERIFY(!w->isVisible());
    Tawakedlg *again = showWindow();
    QCOMPARE(again->CheckBox1->isChecked(), tab == 0);
    QCOMPARE(again->graceChoices[2]->isChecked(), tab == 0);
    QCOMPARE(again->CheckBox2->isChecked(), tab == 1);
    // 4 and 6 are the STORENUM and WARNDATE from the file opened above.
    QCOMPARE(again->Edit2->text(), tab == 1 ? u"8"_s : u"4"_s);
    QCOMPARE(again->CheckBox3->isChecked(), tab == 2);
    QCOMPARE(again->Edit1->text(), tab == 2 ? u"2"_s : u"6"_s);
    QCOMPARE(again->CheckBox4->isChecked(), tab == 3);
}

void TestAwakedlg::entriesTakeOnlyNumbers()
{
    QVERIFY(open());
    Tawakedlg *w = showWindow();
    // Edit2 is the stock count on tab 1, and Edit1 is the days count on tab 2.
    const QList<QPair<int, QLineEdit *>> entries = {{1, w->Edit2}, {2, w->Edit1}};
    for (const auto &[tab, e] : entries) {
        w->PageControl1->setCurrentIndex(tab);
        e->clear();
        e->setFocus();
        // Keys are typed one at a time. The entry drops the letter, the minus sign and the
        // non-ASCII character, while digits and the point pass. Because the point gets through,
        // refusals still has to cover fractions.
        WindowTesting::typeText(e, u"1a.5天-"_s);
        QCOMPARE(e->text(), u"1.5"_s);
    }
}

void TestAwakedlg::exitClosesAndFreesTheWindow()
{
    QVERIFY(open());
    QPointer<Tawakedlg> w = showWindow();
    const QByteArray before = settingsBytes();
    // A change made but not saved before leaving must not reach the file.
    w->CheckBox4->click();
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    // The window frees itself through a deferred deletion, which runs only once posted events are
    // sent. After that the guarded pointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
    QCOMPARE(settingsBytes(), before);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestAwakedlg::failedWriteIsShown_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("预定提示") << 0;
    QTest::newRow("库存报警") << 1;
    QTest::newRow("会员生日提醒") << 2;
    QTest::newRow("顾客升级提醒") << 3;
}

void TestAwakedlg::failedWriteIsShown()
{
    QFETCH(int, tab);
    // Both counts are valid, so once every box is switched on each tab passes its checks and only
    // the write can fail.
    QVERIFY(open(u"STORENUM=3\nWARNDATE=3\n"_s));
    Tawakedlg *w = showWindow();
    for (QCheckBox *b : {w->CheckBox1, w->CheckBox2, w->CheckBox3, w->CheckBox4})
        b->click();
    w->PageControl1->setCurrentIndex(tab);
    // The settings file goes away while the window is open.
    QVERIFY(QFile::remove(m_win->home().settingsPath()));
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    // The error text is the one TIniIo defines for a missing file, and the window stays open for
    // another try.
    QCOMPARE(m_prompter.lastText(), TIniIo::MissingFileText);
    QVERIFY(w->isVisible());
}

void TestAwakedlg::menuEntryOpensTheWindow()
{
    QVERIFY(open(u"PORT=SINGLE\n"_s));
    auto main = std::make_unique<TMaindlg>(m_win->context());
    main->applyRights(TestData::rightsWithout());
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    // The menu action is found by object name, and its text must match the window's title.
    QAction *a = main->findChild<QAction *>(u"N1_提示设置"_s);
    QVERIFY(a);
    QCOMPARE(a->text(), u"提示设置"_s);
    QVERIFY(a->isEnabled());
    m_prompter.clear();
    QString seen;
    QWidget *owner = nullptr;
    bool modal = false;
    // The callback runs for each modal window that appears. For the settings window it records the
    // title, parent and modality, then closes the window with BitBtn2 so the trigger can return.
    WindowTesting::onModal(main.get(), [&](QWidget *w) {
        if (auto *d = qobject_cast<Tawakedlg *>(w)) {
            seen = d->windowTitle();
            owner = d->parentWidget();
            modal = d->isModal();
            d->BitBtn2->click();
        }
    });
    a->trigger();
    // These checks rely on the callback having run by the time trigger returns.
    QCOMPARE(seen, u"提示设置"_s);
    QCOMPARE(owner, main.get());
    QVERIFY(modal);
    QVERIFY(m_prompter.texts().isEmpty());
}

// ---- The main window reads what was saved -------------------------------------------------------

void TestAwakedlg::mainWindowRemindsFromTheSavedKeys_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("switched on") << true;
    QTest::newRow("switched off") << false;
}

void TestAwakedlg::mainWindowRemindsFromTheSavedKeys()
{
    QFETCH(bool, on);
    QVERIFY(open(u"PORT=SINGLE\nSTORE=1\nSTORENUM=1\nBIRTHWARN=1\nWARNDATE=9\nUPTYPE=1\n"_s));
    // The birthday is placed three days ahead of the fixture clock's today, not the system date,
    // in a fixed year.
    const QDate due = m_win->services().clock.today().addDays(3);
    m_win->db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 生日) values ('00001', '李四', ?)"_s,
                     {QDate(2000, due.month(), due.day())});
    m_win->db().exec(u"insert into 库存表 (货名, 存货数量) values ('鸡肉', 2)"_s);

    Tawakedlg *w = showWindow();
    // Below 5 the chicken is low; the birthday is 3 days ahead.
    w->Edit2->setText(u"5"_s);
    w->Edit1->setText(u"3"_s);
    const QList<QPair<QCheckBox *, int>> tabs = {{w->CheckBox2, 1}, {w->CheckBox3, 2}, {w->CheckBox4, 3}};
    // Each of the three tabs is saved in turn, with the shared entries already typed, because only
    // the visible tab is written.
    for (const auto &[box, tab] : tabs) {
        setChecked(box, on);
        w->PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    }
    // One message for each of the three saves.
    QCOMPARE(m_prompter.messages().size(), 3);
    // The window is closed before the main window starts, so only the saved keys carry over.
    w->close();

    int birthdays = 0, stock = 0, upgrades = 0;
    auto m = std::make_unique<TMaindlg>(m_win->context());
    m->applyRights(TestData::rightsWithout());
    // The reminders are replaced by counters, so the test sees which ones the main window starts
    // without opening them.
    m->openBirthdayReminder = [&] { ++birthdays; };
    m->openLowStockReminder = [&] { ++stock; };
    m->checkCustomerUpgrades = [&](bool) { ++upgrades; };
    m->show();
    QApplication::setActiveWindow(m.get());
    // The counts are read only after FirstActivation turns false.
    QTRY_VERIFY(!m->FirstActivation);
    QCOMPARE(birthdays, on ? 1 : 0);
    QCOMPARE(stock, on ? 1 : 0);
    QCOMPARE(upgrades, on ? 1 : 0);
}

void TestAwakedlg::windowRenders()
{
    // An empty variable means the screenshots are only checked, not saved.
    const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS");
    QVERIFY(open(u"STORE=1\nSTORENUM=10\nBIRTHWARN=1\nWARNDATE=3\n[PREARRANGE]\nAWAKE=1\nTIME=3\n"_s));
    Tawakedlg *w = showWindow();
    for (int tab = 0; tab < w->PageControl1->count(); ++tab) {
        w->PageControl1->setCurrentIndex(tab);
        const QPixmap shot = w->grab();
        QVERIFY(!shot.isNull());
        // The window and its current page must each be at least their minimum size hint on every
        // tab.
        QVERIFY(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height());
        QWidget *page = w->PageControl1->currentWidget();
        QVERIFY(page->width() >= page->minimumSizeHint().width());
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // Files are numbered by tab, starting from 1.
            QVERIFY(shot.save(folder + u"/awakedlg-"_s + QString::number(tab + 1) + u".png"_s));
        }
    }
}

LUNET_DB_TEST_MAIN(TestAwakedlg)

#include "tst_awakedlg.moc"
