#pragma once

#include <QObject>

class QLineEdit;

// An amount or number box selects its whole text when it takes the focus, so that what is typed
// replaces the figure instead of being added to it. By Tab the selection is made once the focus has
// arrived; by a click the press that gave the focus (and a drag before its release) does not place
// the cursor. The same holds for the first click into a box the window focused itself. Once the
// user types or clicks in the box, clicks place the cursor as usual until the focus leaves.
class SelectOnFocus : public QObject {
    Q_OBJECT
public:
    // Installs the rule owned by the entry; once per entry, a second call returns the first.
    static SelectOnFocus *install(QLineEdit *entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SelectOnFocus(QLineEdit *entry);
    void selectLater();

    QLineEdit *m_entry;
    // The next click selects the whole text.
    bool m_armed = true;
    // A press taken for the selection: its moves and release are taken too.
    bool m_pressTaken = false;
};
