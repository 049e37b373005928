/*
 * Builds the widgets the small dialogs share: a masked password entry limited to 64 characters,
 * and a two-button row whose buttons are handed back through reference parameters.
 */
#include "DialogParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace DialogParts {

QLineEdit *passwordEdit(QWidget *parent, const QString &objectName, int minimumWidth)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(u"lineedit-password-character: 42;"_s); // typed characters show as "*"
    e->setMaxLength(64);
    if (minimumWidth > 0)
        e->setMinimumWidth(minimumWidth);
    return e;
}

QHBoxLayout *buttonRow(QWidget *parent, QPushButton *&first, const QString &firstCaption, QPushButton *&second,
                       const QString &secondCaption, bool centred)
{
    first = new QPushButton(firstCaption, parent);
    first->setObjectName(u"BitBtn1"_s);
    first->setDefault(true);
    second = new QPushButton(secondCaption, parent);
    second->setObjectName(u"BitBtn2"_s);
    auto *row = new QHBoxLayout;
    // The leading stretch pushes the buttons right; with centred, a second stretch after them
    // balances it and puts them in the middle.
    row->addStretch();
    row->addWidget(first);
    row->addWidget(second);
    if (centred)
        row->addStretch();
    return row;
}

} // namespace DialogParts
