#pragma once

#include "Desktop.h"

#include <QStringList>

// A desktop that records which files it was asked to open.
class FakeDesktop : public Desktop {
public:
    bool hasProgram = true;
    bool opens = true;
    QStringList opened;
    bool canOpenSpreadsheets() override { return hasProgram; }
    bool openFile(const QString &path) override
    {
        opened << path;
        return opens;
    }
};
