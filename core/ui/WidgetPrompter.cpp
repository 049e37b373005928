/*
 * Puts the prompter's questions on Qt widgets: message boxes with their own button labels and the
 * program's file dialogs, each owned by the window the user is working in. Every one shows the
 * ordinary cursor while it waits for the user, so a wait cursor from the command that asked comes
 * back once it closes.
 */
#include "WidgetPrompter.h"

#include "FileDialog.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

QWidget *WidgetPrompter::owner() const
{
    // The box shows above the window the cashier works in; a fixed parent could lie behind it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_parent;
}

Prompter::Button WidgetPrompter::ask(const Message &message)
{
    QMessageBox box(owner());
    switch (message.icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(message.caption);
    box.setText(message.text);
    struct Map {
        Button ours;
        QMessageBox::StandardButton theirs;
        const char *text;
    };
    // The order here is the order in which the buttons are added; each standard button keeps its
    // role but gets the label given.
    static const Map map[] = {
        {Yes, QMessageBox::Yes, "是(&Y)"},
        {No, QMessageBox::No, "否(&N)"},
        {Ok, QMessageBox::Ok, "确定"},
        {Cancel, QMessageBox::Cancel, "取消"},
    };
    for (const Map &m : map) {
        if (!(message.buttons & m.ours))
            continue;
        QPushButton *b = box.addButton(m.theirs);
        b->setText(QString::fromUtf8(m.text));
        // A default button that is not among the buttons asked for is never set, and the box picks
        // its own.
        if (m.ours == message.defaultButton)
            box.setDefaultButton(b);
    }
    const UserTurnCursor userTurn;
    box.exec();
    // A box closed without any of these buttons gives no match in the map and ends in the fallback
    // below.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Map &m : map)
        if (m.theirs == clicked)
            return m.ours;
    // The fallback prefers No, then Cancel, then Ok, so a Yes/No box closed with neither button
    // gives No.
    return (message.buttons & No) ? No : (message.buttons & Cancel) ? Cancel : Ok;
}

QString WidgetPrompter::saveFileName(const QString &caption, const QString &proposedPath, const QString &filter)
{
    const UserTurnCursor userTurn;
    return FileDialog::saveFileName(owner(), caption, proposedPath, filter);
}

QString WidgetPrompter::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    const UserTurnCursor userTurn;
    return FileDialog::openFileName(owner(), caption, folder, filter);
}

void setApplicationTitle(const QString &title)
{
    QCoreApplication::setApplicationName(title);
}
