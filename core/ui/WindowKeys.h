#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>
#include <utility>

class QWidget;

// Keys a window takes before its controls do (Ctrl+A in an entry, F-keys in a list).
class WindowKeys : public QObject {
    Q_OBJECT
public:
    explicit WindowKeys(QWidget *window);
    void add(const QKeySequence &key, std::function<void()> command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QList<std::pair<QKeySequence, std::function<void()>>> m_keys;
};
