#pragma once

#include "AppContext.h"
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

// The login window: the program's first window. It owns the program's context (the connection, the
// shared services and the operator session) for the whole run, offers the operators for the login
// and owns the program's end. The members below forward to the context under the names the rest of
// the system knows them by; windows themselves take the context.
class TLogin : public QWidget {
    Q_OBJECT
    // First, so that the forwarding references below can be bound to it.
    std::unique_ptr<AppContext> m_context;

public:
    TLogin(const QString &home, Prompter &prompter, const Clock &clock = Clock::system(), QWidget *parent = nullptr);
    ~TLogin() override;

    AppContext &context() { return *m_context; }

    Services &services() { return m_context->services(); }
    Database &ADOConnection1() { return m_context->ADOConnection1(); }
    TIniIo &IniIo1() { return m_context->IniIo1(); }
    TBast &Bast1() { return m_context->Bast1(); }

    // The set-up: settings, connection, upgrade, operator list. Run at creation by the program
    // (and again after a shift handover).
    StartupResult FormCreate();
    // Refills the operator picker from the database.
    void refreshOperators();
    // The logged-in operator's row of the operators table (password and rights); empty before the
    // first login.
    const QSqlRecord &ADOQuery2() const { return m_context->ADOQuery2(); }
    void setOperatorRow(const QSqlRecord &row) { m_context->setOperatorRow(row); }
    bool &CanDeleteBillData;
    Money &StartCash;
    // The operator the picker shows (the one logging in, or logged in).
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

    // The shared services.
    bool ExportDataSetToExcel(QAbstractItemModel &dataSet, int firstField = 0, int lastField = -1,
                              const QString &proposedName = QString())
    {
        return m_context->ExportDataSetToExcel(dataSet, firstField, lastField, proposedName);
    }
    bool ExportListViewToExcel(QTreeWidget &listView, const QString &proposedName = QString())
    {
        return m_context->ExportListViewToExcel(listView, proposedName);
    }
    RecordPager::Outcome ShowRecordPage(RecordPager &query, QAbstractItemView &view, int mode, QLabel &label)
    {
        return m_context->ShowRecordPage(query, view, mode, label);
    }
    SqlCondition TimeWindowCondition(const QTimeEdit *from, const QTimeEdit *to, const QString &column,
                                     bool enabled) const
    {
        return m_context->TimeWindowCondition(from, to, column, enabled);
    }
    static void SortByColumn(QTableView &grid, int column) { AppContext::SortByColumn(grid, column); }
    QString CenterPad(const QString &text) const { return m_context->CenterPad(text); }
    bool IsDiscountable(const QString &dishName) { return m_context->IsDiscountable(dishName); }
    void ShowMessageKind(const QString &text, const QString &kind) { m_context->ShowMessageKind(text, kind); }
    void setDesktop(Desktop *desktop) { m_context->setDesktop(desktop); }
    TCustPrinter &CustPrinter1() { return m_context->CustPrinter1(); }
    TPtHz &PtHz1;
    void setPrinterBackend(std::unique_ptr<LinePrinterBackend> backend)
    {
        m_context->setPrinterBackend(std::move(backend));
    }
    void OpenCashDrawer(std::function<void(bool)> done = {}) { m_context->OpenCashDrawer(std::move(done)); }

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
    QLabel *m_status = nullptr;
    bool m_quitting = false;
};

// The login window of the run; null while there is none.
extern TLogin *Login;
