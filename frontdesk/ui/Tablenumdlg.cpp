/*
 * A frameless, always-on-top, non-modal dialog asks for a table's name and then runs a board
 * action for that table. The caller sets ActionMode before showing it. On confirm the trimmed name
 * goes to the board's selectTable. Once the board accepts it, actionName turns the mode into a
 * menu action's name, the dialog closes, and the action is triggered if it still exists and is
 * enabled. Cancel only closes.
 */
#include "Tablenumdlg.h"

#include "Board.h"
#include "OnTopModals.h"
#include "Placement.h"
#include "Prompter.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Ttablenumdlg::Ttablenumdlg(Board &main, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_main(main),
      m_prompter(prompter)
{
    setObjectName(u"tablenumdlg"_s);
    setWindowTitle(u"输入台位名称"_s);
    // close() schedules the dialog's deletion, so after close() BitBtn1Click uses only its local
    // QPointer and touches no member.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    OnTopModals::install();

    // Without a border the window needs its own edge to stand out from the board.
    auto *frame = new QGroupBox(u"请输入台位名称"_s, this);
    frame->setObjectName(u"GroupBox1"_s);
    Edit1 = new QLineEdit(frame);
    Edit1->setObjectName(u"Edit1"_s);
    QFont bold = Edit1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Edit1->setFont(bold);
    Edit1->setMinimumWidth(220);
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(16, 14, 16, 14);
    inner->addWidget(Edit1);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setStyleSheet(u"Ttablenumdlg { border: 2px solid palette(dark); }"_s);

    connect(BitBtn1, &QPushButton::clicked, this, &Ttablenumdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Ttablenumdlg::BitBtn2Click);
    // Each time the callback runs it centres the dialog on the parent's geometry, then focuses the
    // name field.
    onShow(*this, [this] {
        if (QWidget *p = parentWidget())
            move(p->geometry().center() - rect().center());
        FormShow();
    });
}

QString Ttablenumdlg::actionName(int mode)
{
    // The dialog's modes follow the keys F3..F11; the menu's actions keep their own numbers.
    static constexpr int actions[] = {0, 1, 2, 3, 6, 4, 8, 7};
    // Index 0 of the table is never used. For example mode 4 (change) gives "Action6" and mode 5
    // (reserve) gives "Action4"; mode 0 or 8 gives an empty name.
    if (mode < 1 || mode > 7)
        return QString();
    return u"Action"_s + QString::number(actions[mode]);
}

void Ttablenumdlg::FormShow()
{
    Edit1->setFocus();
}

void Ttablenumdlg::BitBtn1Click()
{
    const QString name = Edit1->text().trimmed();
    // A name made only of spaces counts as empty, and the dialog stays open for another try.
    if (name.isEmpty()) {
        m_prompter.warning(u"提示"_s, u"请输入台位名称！"_s);
        Edit1->setFocus();
        return;
    }
    // When the board cannot select the name, the text is selected so that typing replaces it.
    if (!m_main.selectTable(name)) {
        m_prompter.warning(u"提示"_s, u"台位名称输入有误！"_s);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // Closed first, so that the action's own windows are not covered by this one.
    QPointer<QAction> action = m_main.boardAction(actionName(ActionMode));
    // The QPointer turns null if the action is destroyed before the trigger, and then nothing
    // runs.
    close();
    if (action && action->isEnabled())
        action->trigger();
}

void Ttablenumdlg::BitBtn2Click()
{
    close();
}
