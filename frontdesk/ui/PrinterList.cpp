/*
 * Fills and reads the shared printer check list and the groups of port buttons. fill puts one
 * checkable row per printer, or two hint rows when there are none. tick and ticked then work only
 * on checkable rows, so the hint rows are never ticked or returned. checkedPort and checkPort read
 * and set a port button by its caption.
 */
#include "PrinterList.h"

#include <QRadioButton>

#include "DialogParts.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <QHeaderView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace PrinterList {

QTreeWidget *create(QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(u"ListView1"_s);
    list->setColumnCount(1);
    list->setHeaderLabels({u"打印机名称"_s});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(true);
    return list;
}

void fill(QTreeWidget &list, const QStringList &printers)
{
    list.clear();
    if (printers.isEmpty()) {
        // Hint rows are enabled but neither selectable nor checkable, so tick and ticked pass over
        // them.
        for (const auto text : {NoPrinterRow1, NoPrinterRow2}) {
            auto *item = new QTreeWidgetItem(&list, {QStringView(text).toString()});
            item->setFlags(Qt::ItemIsEnabled);
        }
        return;
    }
    for (const QString &name : printers) {
        auto *item = new QTreeWidgetItem(&list, {name});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void tick(QTreeWidget &list, const QStringList &names)
{
    // Both sides are compared after trimming. Names not in the list are ignored, and rows already
    // ticked stay ticked, so the exact ticks follow only right after fill.
    QStringList wanted;
    for (const QString &n : names)
        wanted.append(n.trimmed());
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list.topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && wanted.contains(item->text(0).trimmed()))
            item->setCheckState(0, Qt::Checked);
    }
}

QList<Tickets::PrinterChoice> ticked(const QTreeWidget &list)
{
    QList<Tickets::PrinterChoice> out;
    // The position is the row's index in the list. For printers {A, B, C} with B and C ticked the
    // result is (B, 1), (C, 2), so fill must keep the order that the stored indexes rely on.
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list.topLevelItem(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked)
            out.append({item->text(0), i});
    }
    return out;
}

QHBoxLayout *testButtonRow(QWidget *parent, QPushButton *&test, const QString &testCaption, QPushButton *&save,
                           QPushButton *&cancel)
{
    test = new QPushButton(testCaption, parent);
    test->setObjectName(u"Button1"_s);
    test->setAutoDefault(false);
    // The save button is also made non-default, so Enter triggers none of the three buttons.
    auto *buttons = DialogParts::buttonRow(parent, save, u"保存退出"_s, cancel, u"取消退出"_s);
    save->setDefault(false);
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->insertWidget(1, test);
    return buttons;
}

// No checked button gives the first button's caption; an empty group gives an empty string.
QString checkedPort(const QList<QRadioButton *> &ports)
{
    for (QRadioButton *b : ports)
        if (b->isChecked())
            return b->text();
    return ports.isEmpty() ? QString() : ports.front()->text();
}

void checkPort(const QList<QRadioButton *> &ports, const std::optional<QString> &port)
{
    // The first button is chosen unless a caption matches, so an empty optional or an unknown
    // caption checks the first. When captions repeat, the last match wins.
    QRadioButton *chosen = ports.isEmpty() ? nullptr : ports.front();
    for (QRadioButton *b : ports)
        if (port && b->text() == *port)
            chosen = b;
    if (chosen)
        chosen->setChecked(true);
}

} // namespace PrinterList
