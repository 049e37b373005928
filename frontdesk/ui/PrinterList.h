#pragma once

#include "Tickets.h"

#include <QList>
#include <QStringList>

#include <optional>

class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

// The list of the system's printers with check boxes that the ticket printer and page length
// windows share. Positions in it are the printer indexes that the printer rows store.
namespace PrinterList {

inline constexpr auto NoPrinterRow1 = u"尚未发现打印机！";
inline constexpr auto NoPrinterRow2 = u"或者网络内打印机没有共享！";

// An empty list named "ListView1" with the one column "打印机名称".
QTreeWidget *create(QWidget *parent);
// One checkable row per printer name, in the given order; without printers the two hint rows,
// which have no check box.
void fill(QTreeWidget &list, const QStringList &printers);
// Ticks the rows whose names are among `names` (blanks around do not count).
void tick(QTreeWidget &list, const QStringList &names);
// The ticked printers with their list positions.
QList<Tickets::PrinterChoice> ticked(const QTreeWidget &list);

// The port of a group of port buttons captioned "COM1".."LPT2": the checked one's caption, the first's
// when none is checked.
QString checkedPort(const QList<QRadioButton *> &ports);
// Checks the button captioned `port`, or the first when there is none such.
void checkPort(const QList<QRadioButton *> &ports, const std::optional<QString> &port);

// The row of a test button and "保存退出"/"取消退出" ("BitBtn1"/"BitBtn2"); none of them takes Enter.
QHBoxLayout *testButtonRow(QWidget *parent, QPushButton *&test, const QString &testCaption, QPushButton *&save,
                           QPushButton *&cancel);

} // namespace PrinterList
