#pragma once

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

// Driving windows the way a person does, for the window tests.
namespace WindowTesting {

// Acts on the modal window open `delayMs` from now with `f`, and sets `*seen` once it ran. `context`
// owns the timer, so a test that ends first cancels it.
inline void onModal(QObject *context, std::function<void(QWidget *)> f, bool *seen = nullptr, int delayMs = 100)
{
    QTimer::singleShot(delayMs, context, [f, seen] {
        QWidget *w = QApplication::activeModalWidget();
        QVERIFY(w);
        if (seen)
            *seen = true;
        f(w);
    });
}

// Acts on the modal window open 100 ms from now with `f`, then closes it if `f` left it open, so that a
// failed check cannot leave a modal loop running; notes the window's object name in `seen` ("<none>"
// when no modal window was open). `context` owns the timer, so a test that ends first cancels it.
inline void onNextModal(QObject *context, QStringList &seen, std::function<void(QWidget *)> f)
{
    QTimer::singleShot(100, context, [&seen, f] {
        QPointer<QWidget> w = QApplication::activeModalWidget();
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

// Shows a window and fails the test unless it becomes the active one.
inline void showAndWait(QWidget *w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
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

} // namespace WindowTesting

// Declares `folder` as the folder LUNET_SCREENSHOTS names, for the tests that render windows into
// pictures; skips the test when it names none.
#define LUNET_SCREENSHOT_FOLDER(folder)                                                                                \
    const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS");                                                  \
    if (folder.isEmpty())                                                                                              \
        QSKIP("set LUNET_SCREENSHOTS to a folder to render the windows")
