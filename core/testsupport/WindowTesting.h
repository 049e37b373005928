#pragma once

#include <QApplication>
#include <QPoint>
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
