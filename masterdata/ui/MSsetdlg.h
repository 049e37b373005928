#pragma once

#include "EditorWindow.h"

// The editor of the dishes' small categories.
class TMSsetdlg : public TEditorWindow {
    Q_OBJECT
public:
    explicit TMSsetdlg(Services &services, QWidget *parent = nullptr);
};
