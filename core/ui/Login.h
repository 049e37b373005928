#pragma once

#include "CustPrinter.h"
#include "Money.h"
#include "PtHz.h"
#include "RecordPager.h"
#include "Services.h"
#include "SharedServices.h"
#include "Startup.h"

#include <QSqlRecord>
#include <QWidget>

#include <functional>
#include <memory>

class Desktop;
class QAbstractItemModel;
class QAbstractItemView;
class QCheckBox;
class QTableView;
class QTimeEdit;
class QTreeWidget;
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
    // The logged-in operator's row of the operators table (password and rights); empty before the
    // first login. Password change, screen lock and unlock compare against it.
    const QSqlRecord &ADOQuery2() const { return m_operatorRow; }
    // The logged-in operator's row as stored after the password was changed.
    void setOperatorRow(const QSqlRecord &row);
    // The logged-in operator's right to delete bill data.
    bool CanDeleteBillData = false;
    // The amount typed into the start-cash dialog, used once by the next shift opened.
    Money StartCash;
    // The operator name the picker shows; read by many windows.
    QString operatorName() const;

    // Hooks that higher layers install: opening the main window after a correct password, and
    // whether the main window allows the program to close (empty while there is no main window).
    std::function<void(TLogin &)> openMainWindow;
    std::function<std::optional<bool>()> mainWindowMayClose;

    // Components other windows rely on.
    QComboBox *DBLookupComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;

    // Applies skin `kind` when `on` and the number is 0..4; otherwise the plain look.
    static void applySkin(bool on, int kind);

    // Services that windows of every part of the system call.
    // A workbook with the fields `firstField`..`lastField` (-1: to the last) of a data set.
    bool ExportDataSetToExcel(QAbstractItemModel &dataSet, int firstField = 0, int lastField = -1,
                              const QString &proposedName = QString());
    // A workbook with a list's column captions and its items.
    bool ExportListViewToExcel(QTreeWidget &listView, const QString &proposedName = QString());
    // One page of a paged query into `view`; the footer goes to `label`. Mode: 0 first, 1 previous,
    // 2 next, 3 last.
    RecordPager::Outcome ShowRecordPage(RecordPager &query, QAbstractItemView &view, int mode, QLabel &label);
    SqlCondition TimeWindowCondition(const QTimeEdit *from, const QTimeEdit *to, const QString &column, bool enabled) const;
    // Sorts a grid by a clicked column, toggling the direction its title shows.
    static void SortByColumn(QTableView &grid, int column);
    QString CenterPad(const QString &text) const;
    bool IsDiscountable(const QString &dishName);
    void ShowMessageKind(const QString &text, const QString &kind);
    // Where workbooks are opened; tests put their own desktop in.
    void setDesktop(Desktop *desktop) { m_desktop = desktop; }

    // The line printer for printing through the system's printers, and the pinyin helper.
    TCustPrinter &CustPrinter1() { return *m_custPrinter; }
    TPtHz PtHz1;
    // Prints through another backend from now on (tests record what is printed).
    void setPrinterBackend(std::unique_ptr<LinePrinterBackend> backend);

    // Sends the drawer pulse to POS.PORT without holding up the window; a failure is reported when
    // the device has answered or timed out. `done` (optional) receives the outcome.
    void OpenCashDrawer(std::function<void(bool)> done = {});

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
    QSqlRecord m_operatorRow;
    std::unique_ptr<Desktop> m_ownDesktop;
    Desktop *m_desktop = nullptr;
    std::unique_ptr<TCustPrinter> m_custPrinter;
    QLabel *m_status = nullptr;
    bool m_quitting = false;
};

// The login window of the run; null while there is none.
extern TLogin *Login;
