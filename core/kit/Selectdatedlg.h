#pragma once

#include "DateRangeDialog.h"

#include <functional>
#include <optional>

class Database;
class QDateEdit;
class QGroupBox;
class QPushButton;

// The clean-up by a range of days of the bill review ("tmtotaldlg") and of the stock consumed by
// sales ("frontselltatoldlg"). The dialog asks for the days and the confirmation; the list that opens
// it gives the deletion of its mode and its refresh.
class Tselectdatedlg : public TDateRangeDialog {
    Q_OBJECT
public:
    struct CleanUp {
        // Deletes the rows of the days, both included, as one command. Throws on failure.
        std::function<void(Database &, const QDate &from, const QDate &to)> remove;
        // The list's refresh after the rows went.
        std::function<void()> refresh;
    };

    // A deletion that may answer why it deleted nothing (a right withdrawn meanwhile, say): the
    // refusal is shown, nothing is refreshed and the dialog stays open.
    struct RefusingCleanUp {
        std::function<std::optional<Prompter::Message>(Database &, const QDate &from, const QDate &to)> remove;
        std::function<void()> refresh;
    };

    Tselectdatedlg(Database &db, Prompter &prompter, const QDate &today, QString mode, CleanUp cleanUp,
                   QWidget *parent = nullptr);
    Tselectdatedlg(Database &db, Prompter &prompter, const QDate &today, QString mode, RefusingCleanUp cleanUp,
                   QWidget *parent = nullptr);

    QString Mode; // "tmtotaldlg" or "frontselltatoldlg"
    QGroupBox *GroupBox1 = nullptr;
    QDateEdit *dxDateEdit1 = nullptr;
    QDateEdit *dxDateEdit2 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 清理
    QPushButton *BitBtn2 = nullptr; // 取消

    static Prompter::Message confirmation(const QString &from, const QString &to);
    static Prompter::Message doneMessage();

private:
    static DateRangeConfig dialogConfig();
    bool clear(const QDate &from, const QDate &to);

    Database &m_db;
    CleanUp m_cleanUp;
    RefusingCleanUp m_refusingCleanUp;
};
