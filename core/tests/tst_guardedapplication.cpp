#include "Errors.h"
#include "GuardedApplication.h"
#include "ScriptedPrompter.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// An object whose own event handler throws. A window's handler never lets a failure out (it runs
// through the command guard); nor may one unwind through Qt's event code, which is not written for
// it, so the last line is proved on an event that goes from notify() straight to its handler.
class FailingReceiver : public QObject {
public:
    explicit FailingReceiver(std::function<void()> fail) : m_fail(std::move(fail)) { }

    bool deliver()
    {
        QEvent event(QEvent::User);
        return QCoreApplication::sendEvent(this, &event);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            m_fail();
        return QObject::event(event);
    }

private:
    std::function<void()> m_fail;
};

} // namespace

// The program's last line of defence: a failure that a window let through is shown and the program
// goes on. The test runs inside the guarded application itself.
class TestGuardedApplication : public QObject {
    Q_OBJECT
public:
    explicit TestGuardedApplication(GuardedApplication &app) : m_app(app) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void failureIsShownAndTheProgramGoesOn_data();
    void failureIsShownAndTheProgramGoesOn();
    void withoutAPrompterItIsLogged();
    void qtSpeaksChinese();

private:
    GuardedApplication &m_app;
    ScriptedPrompter m_prompter;
};

void TestGuardedApplication::init()
{
    m_prompter.clear();
    m_app.setPrompter(&m_prompter);
}

void TestGuardedApplication::cleanup()
{
    m_app.setPrompter(nullptr);
}

void TestGuardedApplication::failureIsShownAndTheProgramGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("user text") << 0 << u"最后一个编号“A001”不是数字，无法生成新的编号！"_s;
    QTest::newRow("database failure") << 1 << u"数据库操作失败"_s;
    QTest::newRow("standard exception") << 2 << u"操作失败：vector index"_s;
    QTest::newRow("anything else") << 3 << u"操作失败：未知的错误"_s;
}

void TestGuardedApplication::failureIsShownAndTheProgramGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    FailingReceiver failing([kind] {
        switch (kind) {
        case 0:
            throw AppError(u"最后一个编号“A001”不是数字，无法生成新的编号！"_s);
        case 1:
            throw DbError(u"数据库操作失败"_s, u"driver text"_s, u"select 1"_s);
        case 2:
            throw std::out_of_range("vector index");
        default:
            throw 42;
        }
    });
    QPushButton working(u"刷新"_s);
    int worked = 0;
    connect(&working, &QPushButton::clicked, this, [&worked] { ++worked; });
    working.show();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(u"^uncaught failure: "_s));
    const int before = m_app.failures();
    QCOMPARE(failing.deliver(), false);
    QCOMPARE(m_app.failures(), before + 1);
    // Shown once the failed event is over.
    QTRY_COMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QTest::mouseClick(&working, Qt::LeftButton);
    QCOMPARE(worked, 1);
}

void TestGuardedApplication::withoutAPrompterItIsLogged()
{
    m_app.setPrompter(nullptr);
    FailingReceiver failing([] { throw AppError(u"编号有误"_s); });
    QTest::ignoreMessage(QtCriticalMsg, "uncaught failure: 编号有误");
    failing.deliver();
    QCoreApplication::processEvents();
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestGuardedApplication::qtSpeaksChinese()
{
    QCOMPARE(QLocale().name(), u"zh_CN"_s);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), u"确定"_s);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
    QCOMPARE(box.button(QDialogButtonBox::Save)->text(), u"保存"_s);
    QCalendarWidget calendar;
    calendar.setCurrentPage(2026, 12);
    auto *month = calendar.findChild<QToolButton *>(u"qt_calendar_monthbutton"_s);
    QVERIFY(month);
    QCOMPARE(month->text(), u"十二月"_s);
}

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    TestGuardedApplication test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_guardedapplication.moc"
