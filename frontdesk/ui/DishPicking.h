#pragma once

#include "OrderStore.h"
#include "Tickets.h"
#include "WindowKeys.h"

#include <QDialog>
#include <QKeySequence>
#include <QWidget>

#include <functional>

class Database;
class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class AppContext;

// The parts the ordering and the add/return windows share: the quantity dialog, the menu with its
// category boxes and finders, the quantity menus, the line lists and the window's own keys.

// The quantity dialog: "确定" hands the typed quantity to the command of its mode.
class Tcountdlg : public QDialog {
    Q_OBJECT
public:
    // Mode is "添加", "删除", "加菜" or "退菜"; `run` is the opener's command for it.
    Tcountdlg(Prompter &prompter, const QString &mode, std::function<void(double)> run, QWidget *parent = nullptr);

    QString Mode;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

    void BitBtn1Click();

private:
    Prompter &m_prompter;
    std::function<void(double)> m_run;
};

// The menu list with its filters. The window opens with the categories chosen and every dish shown.
class DishMenuPanel : public QWidget {
    Q_OBJECT
public:
    DishMenuPanel(Database &db, Prompter &prompter, QWidget *parent = nullptr);

    // Reads the categories and every dish; "分类显示" chosen.
    void load();
    void showAll(); // F1
    void showByCategory(); // F2
    // F3 / F4: focus the box; false when the boxes are disabled.
    bool focusBigCategory();
    bool focusSmallCategory();
    // F5..F7: focus a finder and select its text.
    void focusFinder(OrderStore::Finder finder);
    // Ctrl+Q / Ctrl+W: focus the list and select its first row.
    void focusList();
    void clearFinders();
    // F1 to F7 on the window's keys; `categoriesOff` runs when F3 or F4 finds the boxes disabled.
    void addKeys(WindowKeys &keys, std::function<void()> categoriesOff = {});

    // The dish of the selected row, read again by name; nullopt when none is selected or it is gone.
    std::optional<OrderStore::Dish> selectedDish();
    bool hasSelection() const;
    void setListEnabled(bool on);

    QRadioButton *RadioButton1 = nullptr; // 分类显示
    QRadioButton *RadioButton2 = nullptr; // 全部显示
    QComboBox *DBLookupComboBox1 = nullptr; // 菜品大类
    QComboBox *DBLookupComboBox2 = nullptr; // 菜品小类
    QLineEdit *Edit1 = nullptr; // 菜品编号
    QLineEdit *Edit2 = nullptr; // 菜品名称
    QLineEdit *Edit6 = nullptr; // 菜品简称
    QToolButton *SpeedButton6 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QTreeWidget *ListView2 = nullptr;
    QLabel *ListHint = nullptr; // the key that selects in the list

Q_SIGNALS:
    // A double click on a dish.
    void dishActivated();
    // A finder found exactly one dish and selected it.
    void singleDishFound();
    // A right click in the list, at a global position.
    void menuRequested(const QPoint &global);

private:
    void fill(const QList<OrderStore::Dish> &dishes);
    void bigCategoryChosen(int index);
    void smallCategoryChosen(int index);
    void find(OrderStore::Finder finder);
    QLineEdit *finderEdit(OrderStore::Finder finder) const;
    bool run(const std::function<void()> &read);

    Database &m_db;
    Prompter &m_prompter;
    QString m_lastBigCategory;
    bool m_loading = false;
};

// Runs `command` with `quantity` set to `value` for it, then back to 1.
void runWithQuantity(double &quantity, double value, const std::function<void()> &command);
// The quantity dialog in `mode`; "确定" runs `command` with the typed quantity.
void askQuantity(Prompter &prompter, QWidget *parent, const QString &mode, double &quantity,
                 const std::function<void()> &command);

// "数量=1" … "数量=9", a separator and "自己定义".
QMenu *quantityMenu(QWidget *parent, const QString &objectName, std::function<void(double)> runWith,
                    std::function<void()> custom);

// The order or bill list: 名称, 数量, 价格, 单位, 类型.
QTreeWidget *lineList(QWidget *parent);
void setLine(QTreeWidgetItem *item, const QString &name, const QString &quantity, const QString &amount,
             const QString &unit, const QString &category);
// The sum of a list's column, skipping texts that are not numbers.
Money sumColumn(const QTreeWidget *list, int column);

// The body of the ordering and add/return windows below their header: the line list with its two
// commands and quantity buttons beside the menu panel, the total with the window's own buttons, and
// the hint line. No button takes Enter: it belongs to the finders and entries.
struct PickingCaptions {
    QString add, addName; // the list's add command and its object name
    QString remove, removeName; // the list's remove command and its object name
    QString addQuantity, removeQuantity;
    QString listHint, menuHint; // the keys that select in the line list and in the menu
};
struct PickingParts {
    QTreeWidget *list = nullptr;
    QPushButton *add = nullptr;
    QPushButton *remove = nullptr;
    QToolButton *addQuantity = nullptr;
    QToolButton *removeQuantity = nullptr;
    DishMenuPanel *menu = nullptr;
    QLineEdit *total = nullptr;
};
PickingParts buildPickingWindow(QDialog *window, QWidget *head, Database &db, Prompter &prompter,
                                const PickingCaptions &captions, const QList<QPushButton *> &windowButtons);

// A key hint beside a control.
QLabel *keyHint(const QString &text, QWidget *parent);
// The read-only "金额总计" field.
QLineEdit *totalField(QWidget *parent);

// Prints a kitchen ticket as the settings say and reports a failure: a port not ready as a warning,
// a printer failure as `printerFailure` ("提示" information or "错误"). True when it was printed.
enum class PrinterFailure { Notice, Error };
bool printKitchenTicket(AppContext &context, const Tickets::Ticket &ticket, PrinterFailure printerFailure);
