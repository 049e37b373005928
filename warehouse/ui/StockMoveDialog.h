#pragma once

#include "FinderWindow.h"
#include "Prompter.h"
#include "StockMoves.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class StockListView;
struct Services;

// What the transfer and the issue dialogs share: the four fields over the stock list with its single
// tick, the search and "显示全部", the type filter, and the course of the command (refusal with its
// field focused, or the list rebuilt, the log reloaded, the fields emptied and the done message).
// The stock search fills this list.
class StockMoveDialog : public QDialog, public SearchTarget {
    Q_OBJECT
public:
    struct Texts {
        QString objectName;
        QString caption;
        QString firstCaption; // ComboBox1: "调往部门" / "部门过滤"
        QString quantityCaption; // Edit1: "调拨数量" / "出货数量"
        QString commandCaption; // BitBtn2: "确定调拨" / "确定出货"
        QString searchMode; // the stock search's mode: "diaobo" / "chuhuo"
    };

    StockMoveDialog(Services &services, Texts texts, QWidget *parent);

    // Runs after every stored move, so that the opener reloads its log.
    void setOnMoved(std::function<void()> onMoved) { m_onMoved = std::move(onMoved); }
    const QString &searchMode() const { return m_texts.searchMode; }
    Services &services() { return m_services; }

    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr; // the quantity: the keys of a number only
    QLineEdit *Edit2 = nullptr; // 经 手 人
    QComboBox *ComboBox2 = nullptr; // 类型过滤
    QGroupBox *GroupBox1 = nullptr; // 库存信息
    StockListView *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 库存查询
    QPushButton *BitBtn2 = nullptr; // the command (default button)
    QPushButton *BitBtn3 = nullptr; // 关闭返回
    QPushButton *BitBtn4 = nullptr; // 显示全部

    // SearchTarget: the stock search shows its rows here.
    void closeRows() override;
    int showRows(const QString &sql, const QVariantList &values) override;

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click(); // 库存查询
    void BitBtn2Click(); // the command
    void BitBtn4Click(); // 显示全部
    void ComboBox2Change();

protected:
    // The names ComboBox1 offers.
    virtual QStringList firstChoices() = 0;
    // The command on the fields and the ticked row.
    virtual StockMoves::Result move(StockMoves &moves, const StockMoves::Request &request, const QDate &today) = 0;
    virtual Prompter::Message doneMessage() const = 0;
    // The list after a stored move.
    virtual void listAfterMove() = 0;

    Prompter &prompter();
    // Every stock row, or those whose column equals the trimmed text (every row when it is empty).
    void listAll();
    void listWhere(const QString &column, const QString &text);
    // Calls `handler` when the user picks or types in `combo`, not when the program sets its text.
    void onUserChange(QComboBox *combo, const std::function<void()> &handler);

private:
    // The rows of a statement; -1 after a failure, which was shown and left the list empty.
    int showStatement(const QString &sql, const QVariantList &values = {});
    QWidget *widgetOf(StockMoves::Field field) const;
    void fillCombo(QComboBox *combo, const QStringList &names);

    Services &m_services;
    Texts m_texts;
    std::function<void()> m_onMoved;
};
