/*
 * Opens the set-meal editor for a new meal in two stages. First come the fields; then 添加菜品 checks
 * them and switches to picking dishes. The number entry is put back to the list's NewCode whenever
 * it gains focus, and post inserts the draft.
 */
#include "DishInfordlg.h"

#include "Placement.h"
#include "SetDishdlg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

TDishInfordlg::TDishInfordlg(AppContext &context, TSetDishdlg &list, QWidget *parent)
    : SetMealEditor(context, list, parent)
{
    setObjectName(u"DishInfordlg"_s);
    setWindowTitle(u"套菜信息设置"_s);
    BitBtn5 = new QPushButton(u"添加菜品"_s, this);
    BitBtn5->setObjectName(u"BitBtn5"_s);
    BitBtn5->setAutoDefault(false);
    buttonRow()->insertWidget(0, BitBtn5);
    DBEdit1->installEventFilter(this);
    // Picking starts off, and each later showing turns it off again and puts focus on the name.
    setPicking(false);
    connect(BitBtn5, &QPushButton::clicked, this, &TDishInfordlg::BitBtn5Click);
    onShow(*this, [this] {
        setPicking(false);
        DBEdit2->setFocus();
    });
}

// The number is the one offered: entering its field puts it back.
bool TDishInfordlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit1 && event->type() == QEvent::FocusIn)
        DBEdit1->setText(m_list.NewCode);
    return SetMealEditor::eventFilter(watched, event);
}

void TDishInfordlg::BitBtn5Click()
{
    // A refusal from checkFields keeps the window in the field stage with no dishes shown.
    if (refuse(SetMealStore::checkFields(draft())))
        return;
    RadioButton1->setChecked(true);
    setPicking(true);
    showAllDishes();
}

std::optional<SetMealStore::Refusal> TDishInfordlg::post(SetMealStore &store, const SetMealStore::Draft &draft)
{
    return store.insert(draft);
}

// After the base handling, the picked dishes are dropped and the window returns to the field
// stage, so a retry starts picking afresh.
void TDishInfordlg::saveFailed()
{
    SetMealEditor::saveFailed();
    ListBox1->clear();
    setPicking(false);
}
