/*
 * Builds the fixed, unmovable toolbar of the back-office windows. addCommand appends a captioned
 * button in call order, addGap appends a separator, and command finds a button again by its object
 * name.
 */
#include "CommandBar.h"

#include <QAction>
#include <QToolButton>

CommandBar::CommandBar(const QString &objectName, QWidget *parent) : QToolBar(parent)
{
    setObjectName(objectName);
    setIconSize(QSize(24, 24));
    setMovable(false);
    setFloatable(false);
}

QToolButton *CommandBar::addCommand(const QString &objectName, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The width is the larger of 56 pixels and the caption's width plus 16: a 60-pixel caption
    // gives 76, and a 30-pixel one stays at 56.
    b->setMinimumWidth(std::max(56, b->fontMetrics().horizontalAdvance(caption) + 16));
    b->setFocusPolicy(Qt::TabFocus);
    addWidget(b);
    return b;
}

void CommandBar::addGap(const QString &objectName)
{
    QAction *gap = addSeparator();
    if (!objectName.isEmpty())
        gap->setObjectName(objectName);
}

QToolButton *CommandBar::command(const QString &objectName) const
{
    // Only direct children are searched, and addCommand parents every button to the bar itself.
    return findChild<QToolButton *>(objectName, Qt::FindDirectChildrenOnly);
}
