#pragma once

#include "Prompter.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QDateEdit;
class QGroupBox;
class QPushButton;
class TDateRangeDialog;

// A button of the date-range dialog: its object name and caption.
struct DateRangeButton {
    QString objectName;
    QString caption;
};

// What a date-range dialog shows and does: a group with two dates ("从 … 到 …", "… 至 …"), a button
// that runs a command with them and one that cancels.
struct DateRangeConfig {
    QString objectName;
    QString caption;
    QString groupName = QStringLiteral("GroupBox1");
    QString groupTitle;
    QString fromLabel; // before the first date ("从"); empty: none
    QString toLabel; // between the two ("到", "至")
    QString fromName = QStringLiteral("DateTimePicker1");
    QString toName = QStringLiteral("DateTimePicker2");
    // Both dates start empty and may stay so; otherwise both start on today.
    bool emptyDates = false;
    DateRangeButton runButton{QStringLiteral("BitBtn1"), QStringLiteral("确定")};
    DateRangeButton cancelButton{QStringLiteral("BitBtn2"), QStringLiteral("取消")};
    bool runIsDefault = false; // Enter runs
    // Shown, in this order, instead of running: a date left empty, the second date before the first.
    // The focus then goes to the first date. Empty: not checked.
    std::optional<Prompter::Message> missingDate;
    std::optional<Prompter::Message> wrongOrder;
    // The command, with the dates (null when empty); true closes the dialog as accepted. It asks its
    // own questions and shows its own failures.
    std::function<bool(TDateRangeDialog &, const QDate &from, const QDate &to)> command;
};

// The modal dialog that asks for a range of days and runs a command with it.
class TDateRangeDialog : public QDialog {
    Q_OBJECT
public:
    TDateRangeDialog(DateRangeConfig config, const QDate &today, Prompter &prompter, QWidget *parent = nullptr);

    const DateRangeConfig &config() const { return m_config; }
    Prompter &prompter() { return m_prompter; }
    QGroupBox *group() const { return m_group; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The dates entered (null when empty) and as the entries show them.
    QDate from() const;
    QDate to() const;
    QString fromText() const;
    QString toText() const;
    void setDates(const QDate &from, const QDate &to);

public Q_SLOTS:
    // The run button: the checks, then the command.
    void runClick();

private:
    DateRangeConfig m_config;
    Prompter &m_prompter;
    QGroupBox *m_group = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_cancel = nullptr;
};
