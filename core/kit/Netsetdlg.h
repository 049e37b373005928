#pragma once

#include "DatabaseWizard.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
struct Services;

// The database wizard "系统配制：": the database (page 1), the server and its login (page 2), the
// workstation's role (page 3). Every way out ends the program; the dialog is accepted when the
// settings were written and rejected when it was cancelled or closed.
class Tnetsetdlg : public QDialog {
    Q_OBJECT
public:
    Tnetsetdlg(Services &services, QWidget *parent = nullptr);

    DatabaseWizard &wizard() { return m_wizard; }

    QStackedWidget *Pages = nullptr;
    // Page 1.
    QRadioButton *RadioButton1 = nullptr; // the embedded file
    QRadioButton *RadioButton2 = nullptr; // the server
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    // Page 2.
    QLabel *StatusLabel2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QRadioButton *RadioButton6 = nullptr; // integrated login
    QRadioButton *RadioButton7 = nullptr; // user name and password
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    QPushButton *BitBtn8 = nullptr;
    QPushButton *Button1 = nullptr;
    // Page 3.
    QLabel *StatusLabel3 = nullptr;
    QRadioButton *RadioButton3 = nullptr; // single
    QRadioButton *RadioButton4 = nullptr; // server
    QRadioButton *RadioButton5 = nullptr; // client
    QPushButton *BitBtn5 = nullptr;
    QPushButton *BitBtn6 = nullptr;
    QPushButton *Button2 = nullptr;

public Q_SLOTS:
    void RadioButton1Click();
    void RadioButton2Click();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn2Click();
    void BitBtn8Click();
    void BitBtn6Click();
    void Button1Click();
    void Button2Click();
    void RadioButton6Click();
    void RadioButton7Click();
    // The cancel buttons, Esc and the close box.
    void reject() override;

private:
    void FormCreate();
    void showPage();
    void take(DatabaseWizard::Outcome outcome);
    void loginModeChanged(bool integrated);

    DatabaseWizard m_wizard;
};
