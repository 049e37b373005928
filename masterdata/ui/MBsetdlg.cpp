/*
 * Sets up the shared dish name editor window over the big category list, with its own caption.
 */
#include "MBsetdlg.h"

#include "DishNameEditor.h"

using namespace Qt::StringLiterals;

TMBsetdlg::TMBsetdlg(Services &services, QWidget *parent)
    : TEditorWindow(
        services,
        DishNameEditor::config(DishNameList::Kind::BigCategory, u"MBsetdlg"_s, u"菜品大类设置"_s, u"大类名称"_s),
        parent)
{
}
