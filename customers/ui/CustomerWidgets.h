#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QWidget;

// Pieces the customer windows share.
namespace CustomerWidgets {

// A dialog button that Enter does not press unless it is the default one.
QPushButton *button(QWidget *parent, const QString &objectName, const QString &caption);
// A read-only list in report style with grid lines, one row per item, named ListView1.
QTreeWidget *reportList(QWidget *parent, const QStringList &captions);

} // namespace CustomerWidgets
