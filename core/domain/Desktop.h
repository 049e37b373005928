#pragma once

#include <QString>

// What the desktop does for the program: opening a saved workbook with its spreadsheet program.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Whether some program on this desktop opens .xlsx workbooks.
    virtual bool canOpenSpreadsheets() = 0;
    // Opens the file with its program; false when nothing could open it.
    virtual bool openFile(const QString &path) = 0;
};
