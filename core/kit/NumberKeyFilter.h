#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;

// Number entries take only the keys of a number: digits, Backspace, Tab and Enter, "." where a
// fraction is allowed and "-" where a negative amount is. Other typed characters are dropped;
// keys that type nothing (arrows, Delete, Escape) and the editing shortcuts keep their usual meaning.
// The entry also selects its whole text when it takes the focus (SelectOnFocus).
struct NumberKeyOptions {
    bool fraction = false;
    bool minus = false;
};

class NumberKeyFilter : public QObject {
    Q_OBJECT
public:
    using Options = NumberKeyOptions;

    NumberKeyFilter(Options options, QObject *parent);
    // Installs a filter owned by the entry.
    static NumberKeyFilter *install(QLineEdit *entry, Options options);
    static NumberKeyFilter *install(QLineEdit *entry) { return install(entry, Options{}); }
    bool accepts(QChar c) const;
    // Select all, copy, cut, paste, undo and redo: pasted text still passes the entry's validator.
    static bool isEditingShortcut(const QKeyEvent *key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Options m_options;
};
