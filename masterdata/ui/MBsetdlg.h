#pragma once

#include "EditorWindow.h"

// The editor of the dishes' big categories.
class TMBsetdlg : public TEditorWindow {
    Q_OBJECT
public:
    explicit TMBsetdlg(Services &services, QWidget *parent = nullptr);
};
