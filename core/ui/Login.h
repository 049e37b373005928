#pragma once

#include "Services.h"
#include "Startup.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

// The login window: the program's first and main window. It holds the connection and every shared
// service for the whole run, offers the operators for the login and owns the program's end.
class TLogin : public QWidget {
    Q_OBJECT
public:
    TLogin(const QString &home, Prompter &prompter, const Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~TLogin() override;

    Services &services() { return *m_services; }
    Database &ADOConnection1() { return m_services->ADOConnection1; }
    TIniIo &IniIo1() { return m_services->IniIo1; }
    TBast &Bast1() { return m_services->Bast1; }

    // The set-up: settings, connection, upgrade, operator list. Run at creation by the program
    // (and again after a shift handover).
    StartupResult FormCreate();
    // Refills the operator picker from the database.
    void refreshOperators();
    // The operator name the picker shows; read by many windows.
    QString operatorName() const;

    // Hooks that higher layers install: opening the main window after a correct password, and
    // whether that main window allows the program to close.
    std::function<void(TLogin &)> openMainWindow;
    std::function<bool()> mainWindowMayClose;

    // Components other windows rely on.
    QComboBox *DBLookupComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;

    // Applies skin `kind` when `on` and the number is 0..4; otherwise the plain look.
    static void applySkin(bool on, int kind);

public Q_SLOTS:
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();
    void DBLookupComboBox1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void FormShow();
    std::unique_ptr<Services> m_services;
    QLabel *m_status = nullptr;
    bool m_quitting = false;
};

// The login window of the run; null while there is none.
extern TLogin *Login;
