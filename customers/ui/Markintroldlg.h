#pragma once

#include <QDialog>

#include <optional>

class AppContext;
class Prompter;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class QWidget;

// The preset redemption notes: kept in place in the grid, and one chosen for the redemption.
class Tmarkintroldlg : public QDialog {
    Q_OBJECT
public:
    explicit Tmarkintroldlg(AppContext &context, QWidget *parent = nullptr);

    QTableWidget *dxDBGrid1 = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *ToolButton13 = nullptr; // 添加
    QToolButton *ToolButton14 = nullptr; // 修改
    QToolButton *ToolButton15 = nullptr; // 删除
    QToolButton *ToolButton16 = nullptr; // 保存
    QToolButton *ToolButton17 = nullptr; // 取消
    QPushButton *BitBtn1 = nullptr; // 编辑 / 取消编辑
    QPushButton *BitBtn2 = nullptr; // 选择
    QPushButton *BitBtn3 = nullptr; // 取消

    // "添加", "修改", "删除" enabled when true; "保存", "取消" when false.
    void buttonflag(bool flag);
    // The note "选择" took; nothing when the list had none.
    const std::optional<QString> &chosenNote() const { return m_chosen; }
    // The entry of the note being added or modified; null when none is.
    QLineEdit *noteEditor() const;
    bool isEditing() const { return m_pending != nullptr; }

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void ToolButton13Click();
    void ToolButton14Click();
    void ToolButton15Click();
    void ToolButton16Click();
    void ToolButton17Click();

private:
    // Fills the grid with the stored notes, `id` current (or the row at `row`).
    void load(qint64 id = 0, int row = 0);
    void beginEdit(QTableWidgetItem *item);
    // Gives up a pending change: the grid shows the notes as stored again.
    void discard();

    AppContext &m_context;
    Prompter &m_prompter;
    QTableWidgetItem *m_pending = nullptr;
    std::optional<QString> m_chosen;
};
