/*
 * Sets up the shared dish name editor window over the small category list, with its own caption.
 */
#include "MSsetdlg.h"

#include "DishNameEditor.h"

using namespace Qt::StringLiterals;

TMSsetdlg::TMSsetdlg(Services &services, QWidget *parent)
    : TEditorWindow(
        services,
        DishNameEditor::config(DishNameList::Kind::SmallCategory, u"MSsetdlg"_s, u"菜品小类设置"_s, u"小类名称"_s),
        parent)
{
}
