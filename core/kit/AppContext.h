#pragma once

#include "CustPrinter.h"
#include "Money.h"
#include "PtHz.h"
#include "RecordPager.h"
#include "Services.h"
#include "SharedServices.h"

#include <QObject>
#include <QSqlRecord>

#include <functional>
#include <memory>

class Desktop;
class HeldMoneyMask;
class QAbstractItemModel;
class QAbstractItemView;
class QLabel;
class QTableView;
class QTimeEdit;
class QTreeWidget;
class QWidget;

// What every window of the program works with: the connection and settings, the operator who is
// logged in, the printers, the pinyin helper, the desktop and the cash drawer, and the services the
// windows of every part share. It is no window itself, so a window needs no login window to exist.
class AppContext : public QObject {
    Q_OBJECT
public:
    AppContext(const QString &home, Prompter &prompter, const Clock &clock = Clock::system());
    ~AppContext() override;

    Services &services() { return *m_services; }
    Database &ADOConnection1() { return m_services->ADOConnection1; }
    TIniIo &IniIo1() { return m_services->IniIo1; }
    TBast &Bast1() { return m_services->Bast1; }
    Prompter &prompter() { return m_services->prompter; }

    // The money display mask every window shows money with: held here and read again once the settings
    // file has changed. Throws IniError when the file cannot be read.
    QString moneyMask();

    // The operator session: who logged in, with the row of the operators table (password and
    // rights) as it was read at the login or stored after a password change.
    void beginSession(const QString &operatorName, const QSqlRecord &operatorRow);
    QString operatorName() const { return m_operatorName; }
    const QSqlRecord &ADOQuery2() const { return m_operatorRow; }
    void setOperatorRow(const QSqlRecord &row) { m_operatorRow = row; }
    // The logged-in operator's right to delete bill data.
    bool CanDeleteBillData = false;
    // The amount typed into the start-cash dialog, used once by the next shift opened.
    Money StartCash;

    // A workbook with the fields `firstField`..`lastField` (-1: to the last) of a data set; the
    // questions are parented to `parent` (the active window when none is given).
    bool ExportDataSetToExcel(QAbstractItemModel &dataSet, int firstField = 0, int lastField = -1,
                              const QString &proposedName = QString(), QWidget *parent = nullptr);
    // A workbook with a list's column captions and its items.
    bool ExportListViewToExcel(QTreeWidget &listView, const QString &proposedName = QString());
    // One page of a paged query into `view`; the footer goes to `label`. Mode: 0 first, 1 previous,
    // 2 next, 3 last. A query not yet counted shows the page alone and is counted once it shows.
    RecordPager::Outcome ShowRecordPage(RecordPager &query, QAbstractItemView &view, int mode, QLabel &label);
    SqlCondition TimeWindowCondition(const QTimeEdit *from, const QTimeEdit *to, const QString &column,
                                     bool enabled) const;
    // Sorts a grid by a clicked column, toggling the direction its title shows.
    static void SortByColumn(QTableView &grid, int column);
    QString CenterPad(const QString &text) const;
    bool IsDiscountable(const QString &dishName);
    void ShowMessageKind(const QString &text, const QString &kind);

    // Where workbooks are opened; tests put their own desktop in.
    void setDesktop(Desktop *desktop) { m_desktop = desktop; }
    Desktop &desktop() { return *m_desktop; }

    // The line printer for printing through the system's printers, and the pinyin helper.
    TCustPrinter &CustPrinter1() { return *m_custPrinter; }
    TPtHz PtHz1;
    // Prints through another backend from now on (tests record what is printed).
    void setPrinterBackend(std::unique_ptr<LinePrinterBackend> backend);

    // Sends the drawer pulse to POS.PORT without holding up the window; a failure is reported when
    // the device has answered or timed out. `done` (optional) receives the outcome.
    void OpenCashDrawer(std::function<void(bool)> done = {});

private:
    std::unique_ptr<Services> m_services;
    QString m_operatorName;
    QSqlRecord m_operatorRow;
    std::unique_ptr<Desktop> m_ownDesktop;
    Desktop *m_desktop = nullptr;
    std::unique_ptr<TCustPrinter> m_custPrinter;
    std::unique_ptr<HeldMoneyMask> m_moneyMask;
};
