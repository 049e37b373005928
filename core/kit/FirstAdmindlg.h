#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
struct Services;

// Asks for the first administrator when the operators table is empty, so that no password is built
// into the program. The operator created holds every right.
class TFirstAdmindlg : public QDialog {
    Q_OBJECT
public:
    TFirstAdmindlg(Services &services, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // name
    QLineEdit *Edit2 = nullptr; // password
    QLineEdit *Edit3 = nullptr; // password again
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

public Q_SLOTS:
    void BitBtn1Click();

private:
    Services &m_services;
};
