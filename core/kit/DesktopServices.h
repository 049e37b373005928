#pragma once

#include "Desktop.h"

// The real desktop: the MIME database decides which program opens a workbook.
class DesktopServices : public Desktop {
public:
    bool canOpenSpreadsheets() override;
    bool openFile(const QString &path) override;
};
