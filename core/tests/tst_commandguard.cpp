/*
 * Tests runGuarded, runGuardedFor and showRefusal with a recording prompter and real widgets. A
 * guarded command that throws returns false or an empty optional and shows one error captioned 错误:
 * DbError and IniError show their own text, other exceptions show 操作失败： with their message and are
 * logged, and a context is put in front of the text. When a window supplies its own message, that
 * message is shown and the cause goes to the warning log. A restore step runs before the failure
 * is shown. The guards set a wait cursor while the command runs, drop it while a message is shown,
 * and leave the cursor alone under UnattendedWork.
 */
#include "CommandGuard.h"
#include "Errors.h"
#include "ScriptedPrompter.h"
#include "WidgetPrompter.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

// How windows run a command: a failure is shown under "错误" and the window goes on; a refusal is
// shown and its field gets the focus.
class TestCommandGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void failureIsShownUnderError_data();
    void failureIsShownUnderError();
    void resultOrNothing();
    void failureInTheWindowsOwnWords_data();
    void failureInTheWindowsOwnWords();
    void restoreComesBeforeTheFailure();
    void refusalFocusesItsField_data();
    void refusalFocusesItsField();
    void refusalWithMoreThanAFieldGivesTheWholeRefusal();
    void theWaitCursorShowsWhileTheCommandRuns_data();
    void theWaitCursorShowsWhileTheCommandRuns();
    void anInnerCommandKeepsTheOuterWaitCursor();
    void aQuestionInsideACommandShowsTheOrdinaryCursor();
    void unattendedWorkLeavesTheCursorAlone();

private:
    ScriptedPrompter m_prompter;
};

namespace {

enum class Field { None, Name, Phone };

// A store's refusal that carries more than its field.
struct RowRefusal : FieldRefusal<Field> {
    // Extra data that showRefusal passes along to the widget lookup, which receives the whole
    // refusal.
    int row = -1;
};

// Only database and settings map to the project's errors; any other kind throws a
// std::runtime_error.
void throwKind(const QString &kind)
{
    if (kind == u"database"_s)
        throw DbError(u"数据库连接失败！"_s, u"driver detail"_s, u"select 1"_s);
    if (kind == u"settings"_s)
        throw IniError(u"无法写入设置文件！"_s);
    throw std::runtime_error("bad state");
}

// The override cursor's shape now; Qt::BlankCursor stands for none.
Qt::CursorShape overrideShape()
{
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::BlankCursor;
}

} // namespace

// Drops any onAsk hook an earlier test set, and fails if an earlier test left an override cursor
// behind.
void TestCommandGuard::init()
{
    m_prompter.clear();
    m_prompter.onAsk = nullptr;
    QCOMPARE(overrideShape(), Qt::BlankCursor);
}

void TestCommandGuard::failureIsShownUnderError_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("text");
    QTest::newRow("database") << u"database"_s << QString() << u"数据库连接失败！"_s;
    QTest::newRow("settings") << u"settings"_s << QString() << u"无法写入设置文件！"_s;
    // An exception that is neither a DbError nor an IniError is shown as 操作失败： followed by its
    // message.
    QTest::newRow("other") << u"other"_s << QString() << u"操作失败：bad state"_s;
    // The context is put directly before the error text, so it carries its own trailing newline.
    QTest::newRow("database, with what did not happen") << u"database"_s << u"下单没有成功，消费单没有改变：\n"_s
                                                        << u"下单没有成功，消费单没有改变：\n数据库连接失败！"_s;
}

void TestCommandGuard::failureIsShownUnderError()
{
    QFETCH(QString, kind);
    QFETCH(QString, context);
    QFETCH(QString, text);
    if (kind == u"other"_s)
        QTest::ignoreMessage(QtCriticalMsg, "command failed: bad state"); // logged as well
    // An empty context selects the overload without one.
    const bool ran = context.isEmpty() ? runGuarded(m_prompter, [&] { throwKind(kind); })
                                       : runGuarded(m_prompter, context, [&] { throwKind(kind); });
    QVERIFY(!ran);
    QCOMPARE(m_prompter.messages().size(), 1);
    const Prompter::Message &shown = m_prompter.messages().front();
    QCOMPARE(shown.caption, u"错误"_s);
    QCOMPARE(shown.icon, Prompter::Icon::Error);
    QCOMPARE(shown.text, text);
}

void TestCommandGuard::resultOrNothing()
{
    // On success the result is returned and nothing is shown.
    QCOMPARE(runGuardedFor(m_prompter, [] { return 7; }), std::optional<int>(7));
    QVERIFY(m_prompter.messages().isEmpty());

    const auto failed = runGuardedFor(m_prompter, u"加菜没有成功，消费单没有改变：\n"_s,
                                      []() -> int { throw DbError(u"数据库连接失败！"_s, {}, {}); });
    QVERIFY(!failed);
    QCOMPARE(m_prompter.texts(), QStringList{u"加菜没有成功，消费单没有改变：\n数据库连接失败！"_s});
}

void TestCommandGuard::failureInTheWindowsOwnWords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("database") << u"database"_s << QByteArray("command failed: 数据库连接失败！");
    QTest::newRow("settings") << u"settings"_s << QByteArray("command failed: 无法写入设置文件！");
    QTest::newRow("other") << u"other"_s << QByteArray("command failed: bad state");
}

void TestCommandGuard::failureInTheWindowsOwnWords()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, logged);
    const Prompter::Message failure = Prompter::Message::error(u"数据库发生异常，库存修改失败！"_s);
    // With the window's own message, a success still shows nothing.
    QCOMPARE(runGuardedFor(m_prompter, failure, [] { return 7; }), std::optional<int>(7));
    QVERIFY(m_prompter.messages().isEmpty());

    QTest::ignoreMessage(QtWarningMsg, logged.constData()); // what failed goes to the log
    const auto failed = runGuardedFor(m_prompter, failure, [&]() -> int {
        throwKind(kind);
        return 7;
    });
    QVERIFY(!failed);
    QCOMPARE(m_prompter.messages().size(), 1);
    const Prompter::Message &shown = m_prompter.messages().front();
    QCOMPARE(shown.icon, Prompter::Icon::Error);
    QCOMPARE(shown.caption, u"错误"_s);
    // Whatever was thrown, the window's message is shown and the exception's text appears only in
    // the warning log.
    QCOMPARE(shown.text, u"数据库发生异常，库存修改失败！"_s);
}

// Restore must run only on failure, and before the failure message is shown.
void TestCommandGuard::restoreComesBeforeTheFailure()
{
    int restored = 0;
    qsizetype shownBeforeRestore = -1;
    auto restore = [&] {
        ++restored;
        shownBeforeRestore = m_prompter.messages().size();
    };
    // The third argument is the restore step; a command that succeeds never calls it.
    QVERIFY(runGuarded(
        m_prompter, [] {}, restore));
    QCOMPARE(restored, 0);

    QVERIFY(!runGuarded(
        m_prompter, [] { throw IniError(u"无法写入设置文件！"_s); }, restore));
    QCOMPARE(restored, 1);
    // The prompter was still empty when restore ran.
    QCOMPARE(shownBeforeRestore, 0);
    QCOMPARE(m_prompter.texts(), QStringList{u"无法写入设置文件！"_s});
}

void TestCommandGuard::refusalFocusesItsField_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("selected");
    QTest::newRow("name, selected") << int(Field::Name) << true << u"name"_s << u"王芳"_s;
    QTest::newRow("phone, not selected") << int(Field::Phone) << false << u"phone"_s << QString();
    QTest::newRow("nowhere") << int(Field::None) << false << u"other"_s << QString();
}

void TestCommandGuard::refusalFocusesItsField()
{
    QFETCH(int, focus);
    QFETCH(bool, select);
    QFETCH(QString, focused);
    QFETCH(QString, selected);
    // Three edits with other first; it receives the focus so that any later move is visible.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *other = nullptr;
    for (const QString &name : {u"other"_s, u"name"_s, u"phone"_s}) {
        auto *edit = new QLineEdit(name == u"name"_s ? u"王芳"_s : u"13800000000"_s, &window);
        edit->setObjectName(name);
        layout->addWidget(edit);
        if (!other)
            other = edit;
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), other);

    // Field::None maps to no widget, so that refusal leaves the focus where it was.
    const auto widgetOf = [&](Field field) -> QWidget * {
        switch (field) {
        case Field::Name:
            return window.findChild<QLineEdit *>(u"name"_s);
        case Field::Phone:
            return window.findChild<QLineEdit *>(u"phone"_s);
        case Field::None:
            break;
        }
        return nullptr;
    };
    // No refusal: nothing is shown, false is returned and the focus does not move.
    QVERIFY(!showRefusal(m_prompter, std::optional<FieldRefusal<Field>>(), widgetOf));
    QVERIFY(m_prompter.messages().isEmpty());

    const FieldRefusal<Field> refusal{Prompter::Message::info(u"请您输入姓名！"_s), Field(focus), select};
    QVERIFY(showRefusal(m_prompter, std::optional(refusal), widgetOf));
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入姓名！"_s});
    auto *expected = window.findChild<QLineEdit *>(focused);
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    // The text is selected only when the refusal asks for it; otherwise the selection is empty.
    QCOMPARE(expected->selectedText(), selected);
}

void TestCommandGuard::refusalWithMoreThanAFieldGivesTheWholeRefusal()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QList<QLineEdit *> rows;
    for (int i = 0; i < 3; ++i) {
        rows << new QLineEdit(&window);
        layout->addWidget(rows.back());
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    RowRefusal refusal;
    refusal.message = Prompter::Message::info(u"C段最低消费金额必须是数字！"_s);
    refusal.focus = Field::Phone;
    refusal.row = 2;
    // The lookup receives the derived RowRefusal, so it can use row to pick the third edit.
    QVERIFY(showRefusal(m_prompter, std::optional(refusal), [&](const RowRefusal &r) -> QWidget * {
        return r.focus == Field::Phone ? rows[r.row] : nullptr;
    }));
    QCOMPARE(m_prompter.texts(), QStringList{u"C段最低消费金额必须是数字！"_s});
    QTRY_COMPARE(QApplication::focusWidget(), rows[2]);
}

QTEST_MAIN(TestCommandGuard)
void TestCommandGuard::theWaitCursorShowsWhileTheCommandRuns_data()
{
    // Five guard forms, each run once succeeding and once failing, give ten rows.
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("fails");
    for (const QString &guard :
         {u"plain"_s, u"with restore"_s, u"with context"_s, u"for a result"_s, u"for a result, own words"_s})
        for (const bool fails : {false, true})
            QTest::addRow("%s, %s", qPrintable(guard), fails ? "failing" : "succeeding") << guard << fails;
}

void TestCommandGuard::theWaitCursorShowsWhileTheCommandRuns()
{
    QFETCH(QString, guard);
    QFETCH(bool, fails);
    Qt::CursorShape during = Qt::BlankCursor;
    // Records the cursor shape inside the command and returns 7 unless it is told to fail.
    const auto command = [&] {
        during = overrideShape();
        if (fails)
            throw DbError(u"数据库连接失败！"_s, u"server closed the connection"_s, u"select 1"_s);
        return 7;
    };
    // The failure is shown with the ordinary cursor: the program waits for the cashier then.
    Qt::CursorShape atFailure = Qt::WaitCursor;
    // Runs when the prompter shows a failure, capturing the cursor at that moment; it stays
    // WaitCursor if nothing is shown.
    m_prompter.onAsk = [&](const Prompter::Message &) { atFailure = overrideShape(); };
    // Only the own-words form logs this warning, and only when the command fails.
    if (fails && guard == u"for a result, own words"_s)
        QTest::ignoreMessage(QtWarningMsg, "command failed: 数据库连接失败！");
    bool ran = false;
    if (guard == u"plain"_s)
        ran = runGuarded(m_prompter, [&] { command(); });
    else if (guard == u"with restore"_s)
        ran = runGuarded(
            m_prompter, [&] { command(); }, [] {});
    else if (guard == u"with context"_s)
        ran = runGuarded(m_prompter, u"支出没有入帐。"_s, [&] { command(); });
    else if (guard == u"for a result"_s)
        ran = runGuardedFor(m_prompter, command).has_value();
    else
        ran = runGuardedFor(m_prompter, Prompter::Message::error(u"数据库发生异常，库存修改失败！"_s), command)
                  .has_value();
    QCOMPARE(ran, !fails);
    QCOMPARE(during, Qt::WaitCursor);
    // Once the guard returns, no override is left, whether the command succeeded or failed.
    QCOMPARE(overrideShape(), Qt::BlankCursor);
    QCOMPARE(m_prompter.messages().size(), fails ? 1 : 0);
    if (fails)
        QCOMPARE(atFailure, Qt::BlankCursor);
}

// Nested guards: the inner guard neither replaces nor removes the outer wait cursor, even when it
// fails and shows its message.
void TestCommandGuard::anInnerCommandKeepsTheOuterWaitCursor()
{
    QStringList seen;
    QVERIFY(runGuarded(m_prompter, [&] {
        QVERIFY(!runGuarded(m_prompter, [&] {
            seen << u"inner %1"_s.arg(overrideShape());
            throw IniError(u"无法写入设置文件！"_s);
        }));
        seen << u"after inner %1"_s.arg(overrideShape());
        // The inner result is the cursor shape itself, so a value of WaitCursor shows the override
        // was still in place.
        const auto result = runGuardedFor(m_prompter, [&] { return int(overrideShape()); });
        seen << u"inner result %1"_s.arg(result.value_or(-1));
        seen << u"after result %1"_s.arg(overrideShape());
    }));
    const int wait = Qt::WaitCursor;
    QCOMPARE(seen,
             (QStringList{u"inner %1"_s.arg(wait), u"after inner %1"_s.arg(wait), u"inner result %1"_s.arg(wait),
                          u"after result %1"_s.arg(wait)}));
    QCOMPARE(overrideShape(), Qt::BlankCursor);
    QCOMPARE(m_prompter.texts(), QStringList{u"无法写入设置文件！"_s});
}

void TestCommandGuard::aQuestionInsideACommandShowsTheOrdinaryCursor()
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A prompter that shows real message boxes over the window.
    WidgetPrompter prompter(&window);
    Qt::CursorShape overQuestion = Qt::BlankCursor;
    QString asked;
    WindowTesting::onModal(this, [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        asked = box->text();
        overQuestion = overrideShape();
        // Answers the question with Yes, which makes yesNo return true.
        box->button(QMessageBox::Yes)->click();
    });
    Qt::CursorShape afterQuestion = Qt::BlankCursor;
    bool yes = false;
    QVERIFY(runGuarded(prompter, [&] {
        yes = prompter.yesNo(Prompter::Icon::Question, u"提示"_s, u"是否已经确定好端口？"_s);
        afterQuestion = overrideShape();
    }));
    QVERIFY(yes);
    QCOMPARE(asked, u"是否已经确定好端口？"_s);
    // While the question is open the override is the ordinary arrow cursor; once it closes, the
    // wait cursor returns.
    QCOMPARE(overQuestion, Qt::ArrowCursor);
    QCOMPARE(afterQuestion, Qt::WaitCursor);
    QCOMPARE(overrideShape(), Qt::BlankCursor);
}

void TestCommandGuard::unattendedWorkLeavesTheCursorAlone()
{
    QStringList seen;
    {
        // While this object lives, guards set no override cursor; after it is destroyed, the next
        // guard shows the wait cursor again.
        const UnattendedWork unattended;
        QVERIFY(runGuarded(m_prompter, [&] { seen << u"unattended %1"_s.arg(overrideShape()); }));
    }
    QVERIFY(runGuarded(m_prompter, [&] { seen << u"attended %1"_s.arg(overrideShape()); }));
    QCOMPARE(seen,
             (QStringList{u"unattended %1"_s.arg(int(Qt::BlankCursor)), u"attended %1"_s.arg(int(Qt::WaitCursor))}));
}

#include "tst_commandguard.moc"
