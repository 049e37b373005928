#include "DateRangeDialog.h"
#include "ScriptedPrompter.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QDate Today(2024, 6, 2);

Prompter::Message box(Prompter::Icon icon, const QString &caption, const QString &text)
{
    return {icon, caption, text, Prompter::Ok, Prompter::Ok};
}

// The three shapes the dialog takes: the lists' clean-up, the bill review's clean-up and the period
// chooser of the statistics.
DateRangeConfig variant(const QString &name)
{
    DateRangeConfig c;
    if (name == u"shift clean-up"_s) {
        c.objectName = u"shiftcleardlg"_s;
        c.caption = u"交班数据清理"_s;
        c.groupTitle = u"选择所要清理数据的时间范围"_s;
        c.fromLabel = u"从"_s;
        c.toLabel = u"到"_s;
        c.runButton = {u"SpeedButton1"_s, u"清理"_s};
        c.cancelButton = {u"SpeedButton2"_s, u"取消"_s};
    } else if (name == u"bill clean-up"_s) {
        c.objectName = u"selectdatedlg"_s;
        c.caption = u"数据清理"_s;
        c.groupTitle = u"选择时间区间"_s;
        c.toLabel = u"至"_s;
        c.fromName = u"dxDateEdit1"_s;
        c.toName = u"dxDateEdit2"_s;
        c.emptyDates = true;
        c.runButton = {u"BitBtn1"_s, u"清理"_s};
        c.missingDate = box(Prompter::Icon::Warning, u"警告"_s, u"请您输入要日期！"_s);
        c.wrongOrder = box(Prompter::Icon::Error, u"错误"_s, u"您输入的起始日期和结束日期有误！请您重新输入"_s);
    } else {
        c.objectName = u"datechoosedlg"_s;
        c.caption = u"时间区间选择"_s;
        c.groupTitle = u"区间选择"_s;
        c.fromLabel = u"从"_s;
        c.toLabel = u"到"_s;
        c.runIsDefault = true;
    }
    return c;
}

QStringList labelsOf(const QGroupBox *g)
{
    QStringList texts;
    for (const QLabel *l : g->findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

} // namespace

// The back-office kit's own windows: the date-range dialog.
class TestKitWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void dateRangeLooks_data();
    void dateRangeLooks();
    void dateRangeChecksFirst_data();
    void dateRangeChecksFirst();
    void dateRangeCommandDecidesTheClose_data();
    void dateRangeCommandDecidesTheClose();
    void dateRangeCancelRunsNothing();
    void dateRangeEnterRunsTheDefault();
    void shots();

private:
    ScriptedPrompter m_prompter;
};

void TestKitWindows::cleanup()
{
    m_prompter.clear();
}

void TestKitWindows::dateRangeLooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("objects"); // dates, run, cancel
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("runIsDefault");
    QTest::newRow("shift clean-up") << u"shift clean-up"_s << u"交班数据清理"_s << u"选择所要清理数据的时间范围"_s
                                    << QStringList{u"从"_s, u"到"_s}
                                    << QStringList{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"SpeedButton1"_s, u"SpeedButton2"_s}
                                    << QStringList{u"清理"_s, u"取消"_s} << false << false;
    QTest::newRow("bill clean-up") << u"bill clean-up"_s << u"数据清理"_s << u"选择时间区间"_s << QStringList{u"至"_s}
                                   << QStringList{u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"BitBtn1"_s, u"BitBtn2"_s}
                                   << QStringList{u"清理"_s, u"取消"_s} << true << false;
    QTest::newRow("period chooser") << u"period chooser"_s << u"时间区间选择"_s << u"区间选择"_s << QStringList{u"从"_s, u"到"_s}
                                    << QStringList{u"DateTimePicker1"_s, u"DateTimePicker2"_s, u"BitBtn1"_s, u"BitBtn2"_s}
                                    << QStringList{u"确定"_s, u"取消"_s} << false << true;
}

void TestKitWindows::dateRangeLooks()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, group);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, objects);
    QFETCH(QStringList, buttons);
    QFETCH(bool, empty);
    QFETCH(bool, runIsDefault);
    TDateRangeDialog d(variant(name), Today, m_prompter);
    QCOMPARE(d.windowTitle(), caption);
    QVERIFY(d.isModal());
    QCOMPARE(d.group()->title(), group);
    QCOMPARE(labelsOf(d.group()), labels);
    QCOMPARE(d.findChild<QDateEdit *>(objects[0]), d.fromEdit());
    QCOMPARE(d.findChild<QDateEdit *>(objects[1]), d.toEdit());
    QCOMPARE(d.findChild<QPushButton *>(objects[2]), d.runButton());
    QCOMPARE(d.findChild<QPushButton *>(objects[3]), d.cancelButton());
    QCOMPARE((QStringList{d.runButton()->text(), d.cancelButton()->text()}), buttons);
    QCOMPARE(d.runButton()->isDefault(), runIsDefault);
    if (empty) {
        QVERIFY(d.from().isNull());
        QVERIFY(d.to().isNull());
        QCOMPARE(d.fromText(), QString());
    } else {
        QCOMPARE(d.from(), Today);
        QCOMPARE(d.to(), Today);
        QCOMPARE(d.fromText(), u"2024-06-02"_s);
    }
}

void TestKitWindows::dateRangeChecksFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("refusal"); // empty: the command runs
    const QString missing = u"请您输入要日期！"_s, wrong = u"您输入的起始日期和结束日期有误！请您重新输入"_s;
    QTest::newRow("both empty") << u"bill clean-up"_s << QDate() << QDate() << missing;
    QTest::newRow("first empty") << u"bill clean-up"_s << QDate() << Today << missing;
    QTest::newRow("second empty") << u"bill clean-up"_s << Today << QDate() << missing;
    QTest::newRow("second before the first") << u"bill clean-up"_s << Today << Today.addDays(-1) << wrong;
    QTest::newRow("one day") << u"bill clean-up"_s << Today << Today << QString();
    QTest::newRow("a month") << u"bill clean-up"_s << QDate(2024, 5, 1) << QDate(2024, 5, 31) << QString();
    // Without the checks configured, any order runs (the period chooser does not check it).
    QTest::newRow("unchecked order") << u"period chooser"_s << Today << Today.addDays(-3) << QString();
}

void TestKitWindows::dateRangeChecksFirst()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, refusal);
    DateRangeConfig c = variant(name);
    QList<QDate> ran;
    c.command = [&](TDateRangeDialog &, const QDate &a, const QDate &b) {
        ran << a << b;
        return true;
    };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    d.setDates(from, to);
    d.cancelButton()->setFocus();
    QTest::mouseClick(d.runButton(), Qt::LeftButton);
    if (refusal.isEmpty()) {
        QCOMPARE(ran, (QList<QDate>{from, to}));
        QVERIFY(m_prompter.messages().isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    } else {
        QVERIFY(ran.isEmpty());
        QCOMPARE(m_prompter.texts(), QStringList{refusal});
        QCOMPARE(QApplication::focusWidget(), d.fromEdit());
        QVERIFY(d.isVisible());
    }
}

void TestKitWindows::dateRangeCommandDecidesTheClose_data()
{
    QTest::addColumn<int>("outcome"); // 0 closes, 1 stays, 2 fails
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("done") << 0 << true << QStringList{u"您确信要删除2024-05-01至2024-06-02期间的数据吗？"_s};
    QTest::newRow("not confirmed") << 1 << false << QStringList{u"您确信要删除2024-05-01至2024-06-02期间的数据吗？"_s};
    QTest::newRow("failed") << 2 << false
                            << QStringList{u"您确信要删除2024-05-01至2024-06-02期间的数据吗？"_s, u"操作失败：disk full"_s};
}

void TestKitWindows::dateRangeCommandDecidesTheClose()
{
    QFETCH(int, outcome);
    QFETCH(bool, closes);
    QFETCH(QStringList, texts);
    DateRangeConfig c = variant(u"bill clean-up"_s);
    // The command asks its own question with the dates as the dialog shows them.
    c.command = [outcome](TDateRangeDialog &d, const QDate &, const QDate &) {
        const bool yes = d.prompter().yesNo(Prompter::Icon::Warning, u"警告"_s,
                                            u"您确信要删除"_s + d.fromText() + u"至"_s + d.toText() + u"期间的数据吗？"_s);
        if (outcome == 2)
            throw std::runtime_error("disk full");
        return yes && outcome == 0;
    };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    d.setDates(QDate(2024, 5, 1), Today);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(d.runButton(), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(d.isVisible(), !closes);
    QCOMPARE(d.result(), closes ? int(QDialog::Accepted) : 0);
}

void TestKitWindows::dateRangeCancelRunsNothing()
{
    DateRangeConfig c = variant(u"shift clean-up"_s);
    bool ran = false;
    c.command = [&](TDateRangeDialog &, const QDate &, const QDate &) { return ran = true; };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
    QVERIFY(!ran);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestKitWindows::dateRangeEnterRunsTheDefault()
{
    DateRangeConfig c = variant(u"period chooser"_s);
    QList<QDate> ran;
    c.command = [&](TDateRangeDialog &, const QDate &a, const QDate &b) {
        ran << a << b;
        return true;
    };
    TDateRangeDialog d(c, Today, m_prompter);
    WindowTesting::showAndWait(&d);
    d.fromEdit()->setFocus();
    QTest::keyClick(d.fromEdit(), Qt::Key_Return);
    QCOMPARE(ran, (QList<QDate>{Today, Today}));
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestKitWindows::shots()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    QDir().mkpath(folder);
    for (const QString &name : {u"shift clean-up"_s, u"bill clean-up"_s, u"period chooser"_s}) {
        TDateRangeDialog d(variant(name), Today, m_prompter);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(folder + u"/daterange-"_s + QString(name).replace(u' ', u'-') + u".png"_s));
    }
}

QTEST_MAIN(TestKitWindows)
#include "tst_kitwindows.moc"
