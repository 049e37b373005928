#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class AppContext;

// Set by a correct password in the wake-up window, cleared by each lock. The wake-up window closes
// only while it is set.
extern bool UnlockFlag;

// The window the screen lock leaves over the main window: it covers it and refuses every way of
// closing until the logged-in operator's password is typed.
class TWakeupdlg : public QDialog {
    Q_OBJECT
public:
    explicit TWakeupdlg(AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // 口令
    QPushButton *BitBtn1 = nullptr; // 解除

    // Whether a request to close is granted; tells the user either way.
    bool FormCloseQuery();

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    // Escape ends here as well: it must ask like any other close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppContext &m_context;
};
