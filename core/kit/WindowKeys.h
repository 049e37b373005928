#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QWidget;

// Keys a window takes before its controls do (Ctrl+A in an entry, F-keys in a list).
class WindowKeys : public QObject {
    Q_OBJECT
public:
    explicit WindowKeys(QWidget *window);
    // `applies`, when given, is asked at each press: false leaves the key to the control (a letter
    // typed into a box that takes text).
    void add(const QKeySequence &key, std::function<void()> command, std::function<bool()> applies = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Key {
        QKeySequence sequence;
        std::function<void()> command;
        std::function<bool()> applies;
    };
    QWidget *m_window;
    QList<Key> m_keys;
};
