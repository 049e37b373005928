#pragma once

#include <QString>
#include <QStringList>

class Database;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QWidget;

// Pieces the customer windows share.
namespace CustomerWidgets {

// A dialog button that Enter does not press unless it is the default one.
QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption);
// A read-only list in report style with grid lines, one row per item, named ListView1.
QTreeWidget *reportList(QWidget *parent, const QStringList &captions);

// A label showing a stored value, named `objectName`.
QLabel *valueLabel(QWidget *parent, const QString &objectName, int minimumWidth = 140);

// The group "客户信息" beside a list: 姓名, 性别, 类型, 联系电话 and 电子邮箱 of the list's customer in
// Label2, Label4, Label6, Label8 and Label10.
struct CustomerInfoBox {
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label10 = nullptr;
};
// Builds the box on `parent` into a window's own fields.
CustomerInfoBox customerInfoBox(QWidget *parent, QGroupBox *&box, QLabel *&name, QLabel *&sex, QLabel *&type,
                                QLabel *&phone, QLabel *&mail);
// Shows the customer as stored now; one no longer there leaves the values as they were. Throws DbError.
void showCustomer(Database &db, const QString &customerNo, const CustomerInfoBox &box);

// Lays a list window's `grid` out again: `above` (optional), the grid and `footer` in one column,
// `side` beside them at the top.
void besideGrid(QWidget &window, QWidget *grid, QWidget *footer, QWidget *side, QWidget *above = nullptr);

} // namespace CustomerWidgets
