#pragma once

#include <QWidget>

#include <memory>

class CancelToken;
class QLabel;
class QProgressBar;
class QPushButton;

// The small progress window of long work (a merge, a backup, a statistic filling its list): a tool
// window of 300 × 140 pixels, on top and centred on the screen, with a fixed text over a bar from 0
// to `maximum`; work that can be stopped offers "取消" under the bar (the window is then taller).
class TProgressWindow : public QWidget {
    Q_OBJECT
public:
    TProgressWindow(const QString &caption, const QString &text, int maximum, QWidget *parent = nullptr);

    QLabel *text() const { return m_text; }
    QProgressBar *bar() const { return m_bar; }
    // One step further; the bar never passes its end.
    void step();
    void setValue(int value);
    // The bar runs to its end.
    void finish();
    // "取消" under the bar: pressing it asks `token` (which outlives the window) to stop the work, and
    // the text says that the work is being cancelled.
    void offerCancel(CancelToken &token);
    // Null unless offered.
    QPushButton *cancelButton() const { return m_cancel; }
    // The work is past the point from which it finishes: "取消" no longer takes.
    void withdrawCancel();

    // Shows a progress window and paints it at once, since the work that follows keeps the event
    // loop busy.
    static TProgressWindow *open(const QString &caption, const QString &text, int maximum, QWidget *parent);

    static const QString CancellingText; // "正在取消操作,请稍候......"

private:
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

// A progress window for the life of a scope: it closes and goes however the work ends, failures
// included.
class ProgressScope {
public:
    ProgressScope(const QString &caption, const QString &text, int maximum, QWidget *parent);
    ~ProgressScope();
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;

    TProgressWindow *window() const { return m_window; }
    void step() { m_window->step(); }

private:
    TProgressWindow *m_window;
};
