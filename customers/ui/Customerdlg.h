#pragma once

#include "EditorWindow.h"

#include <functional>

class AppContext;
class QLineEdit;

// The front desk's quick customer entry, opened by the reservation and credit windows. It works on
// the customers table directly and tells its opener when it closes, so that the opener's customer
// list can be read again.
class Tcustomerdlg : public TEditorWindow {
    Q_OBJECT
public:
    explicit Tcustomerdlg(AppContext &context, QWidget *parent = nullptr);
    ~Tcustomerdlg() override;

    // Set by the opener before showing: "预定" (reservations) or "挂帐" (credit).
    QString Opener;
    // The number made for the customer being added.
    QString NewNumber;
    // Called once when the window closes, with `Opener`.
    std::function<void(const QString &opener)> onClose;

    QLineEdit *DBEdit1 = nullptr; // 顾客编号

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startAdding();

    AppContext &m_context;
    bool m_closed = false;
};
