#pragma once

#include "DishNameList.h"
#include "EditorWindow.h"

// The editor configuration the three name-list windows share; they differ only by their list and
// the switches below.
class DishNameEditor {
public:
    static EditorConfig config(DishNameList::Kind kind, const QString &objectName, const QString &caption,
                               const QString &fieldCaption);
};
