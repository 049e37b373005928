#pragma once

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Driving windows the way a person does, for the window tests.
namespace WindowTesting {

namespace detail {
// Runs `act` with the active modal window once one is open, looking first `delayMs` from now and then
// every few milliseconds: a slow machine may take longer to open it than the delay. It stops looking
// (and runs `act` with null) when `keepLooking` says so or after five seconds.
inline void whenModal(QObject *context, int delayMs, std::function<bool()> keepLooking,
                      std::function<void(QWidget *)> act)
{
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto look = std::make_shared<std::function<void()>>();
    *look = [context, keepLooking, act, started, weak = std::weak_ptr<std::function<void()>>(look)] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w && started->elapsed() < 5000 && keepLooking()) {
            if (auto again = weak.lock())
                QTimer::singleShot(10, context, [again] { (*again)(); });
            return;
        }
        act(w);
    };
    QTimer::singleShot(delayMs, context, [look] { (*look)(); });
}
} // namespace detail

// Acts on the modal window open `delayMs` from now, or as soon after as one opens, with `f`, and sets
// `*seen` once it ran. `context` owns the timer, so a test that ends first cancels it.
inline void onModal(QObject *context, std::function<void(QWidget *)> f, bool *seen = nullptr, int delayMs = 100)
{
    detail::whenModal(
        context, delayMs, [] { return true; },
        [f, seen](QWidget *w) {
            QVERIFY(w);
            if (seen)
                *seen = true;
            f(w);
        });
}

// Acts on the modal window open 100 ms from now with `f`, then closes it if `f` left it open, so that a
// failed check cannot leave a modal loop running; notes the window's object name in `seen` ("<none>"
// when no modal window was open). While the action that armed it is still running (an event loop is
// open inside it) a window may yet come, so it waits for one; once the test's own code runs again, the
// action has ended without one. `context` owns the timer, so a test that ends first cancels it.
inline void onNextModal(QObject *context, QStringList &seen, std::function<void(QWidget *)> f)
{
    const int level = QThread::currentThread()->loopLevel();
    detail::whenModal(
        context, 100, [level] { return QThread::currentThread()->loopLevel() > level; },
        [&seen, f](QWidget *found) {
            QPointer<QWidget> w = found;
            if (!w) {
                seen << QStringLiteral("<none>");
                return;
            }
            seen << w->objectName();
            f(w);
            if (w && w->isVisible())
                w->close();
        });
}

// Lets the work that windows hand to the thread pool (a drawer pulse, say) finish and delivers what it
// reports back, so that a test can tell that something did not happen instead of waiting a while.
inline void finishBackgroundWork()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Delivers what is already queued (zero-timers, queued calls, layout requests): whatever an event
// that has happened made due runs before this returns.
inline void deliverQueued()
{
    bool reached = false;
    QTimer::singleShot(0, [&reached] { reached = true; });
    QTRY_VERIFY(reached);
}

// An X server without a window manager, for the window named `windowName`: nothing activates it as
// it shows, so until arrive() it never hears of the activations the offscreen platform makes and is
// not the active window. arrive() activates it, as the first click that lands on it does there.
class WithheldActivation : public QObject {
public:
    explicit WithheldActivation(QString windowName) : m_name(std::move(windowName)) { qApp->installEventFilter(this); }
    ~WithheldActivation() override { qApp->removeEventFilter(this); }

    void arrive(QWidget *window)
    {
        qApp->removeEventFilter(this);
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowActivate && type != QEvent::WindowDeactivate && type != QEvent::ActivationChange)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->isWindow() || w->objectName() != m_name)
            return false;
        // The application takes the window for the active one; without a window manager it is not.
        if (type == QEvent::WindowActivate)
            QTimer::singleShot(0, this, [w = QPointer<QWidget>(w)] {
                if (w && QApplication::activeWindow() == w)
                    QApplication::setActiveWindow(nullptr);
            });
        return true;
    }

private:
    QString m_name;
};

// Shows a window and fails the test unless it becomes the active one.
inline void showAndWait(QWidget *w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Moves the focus into `target` as a person does with Tab: from the widget before it in the tab
// order; then lets what the focus made due run, as it does before a person's next key.
inline void tabInto(QWidget *target)
{
    QWidget *before = target->previousInFocusChain();
    while (before != target
           && !(before->isVisibleTo(target->window()) && before->isEnabled() && (before->focusPolicy() & Qt::TabFocus)))
        before = before->previousInFocusChain();
    QVERIFY2(before != target, "nothing before the box takes the focus by Tab");
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QTRY_VERIFY(target->hasFocus());
    deliverQueued();
}

// A click into a box, and what it made due run before the next key.
inline void clickInto(QWidget *target)
{
    QTest::mouseClick(target, Qt::LeftButton);
    QTRY_VERIFY(target->hasFocus());
    deliverQueued();
}

// QTest's double click sends no press before it; item views need one.
inline void doubleClick(QWidget *viewport, QPoint at)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// Types text that need not be ASCII (QTest::keyClicks only knows Latin-1 keys), one key at a time.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types a date into a date entry as a person does: a click into its text, then the keys.
inline void typeDate(QDateEdit *entry, const QString &text)
{
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(6, entry->height() / 2));
    QTest::keyClicks(entry, text);
}

// Opens a date entry's calendar with a click on its arrow; null when none opened. Escape closes it.
inline QCalendarWidget *openCalendar(QDateEdit *entry)
{
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(entry->width() - 6, entry->height() / 2));
    QCalendarWidget *calendar = entry->calendarWidget();
    return calendar && calendar->isVisible() ? calendar : nullptr;
}

} // namespace WindowTesting

// Declares `folder` as the folder LUNET_SCREENSHOTS names, for the tests that render windows into
// pictures; skips the test when it names none.
#define LUNET_SCREENSHOT_FOLDER(folder)                                                                                \
    const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS");                                                  \
    if (folder.isEmpty())                                                                                              \
    QSKIP("set LUNET_SCREENSHOTS to a folder to render the windows")
