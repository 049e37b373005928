#pragma once

#include "EditorWindow.h"

// The editor of the dishes' units of sale.
class TUnitesetdlg : public TEditorWindow {
    Q_OBJECT
public:
    explicit TUnitesetdlg(Services &services, QWidget *parent = nullptr);
};
