/*
 * Opens the shared dish-name editor on the unit list, with its own object name, caption and name
 * heading.
 */
#include "Unitesetdlg.h"

#include "DishNameEditor.h"

using namespace Qt::StringLiterals;

TUnitesetdlg::TUnitesetdlg(Services &services, QWidget *parent)
    : TEditorWindow(services,
                    DishNameEditor::config(DishNameList::Kind::Unit, u"Unitesetdlg"_s, u"单位设置"_s, u"单位名称"_s),
                    parent)
{
}
