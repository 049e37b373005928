#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// Pieces the small password and confirmation dialogs share.
namespace DialogParts {

// A password entry that shows "*" for each character typed.
QLineEdit *passwordEdit(QWidget *parent, const QString &objectName, int minimumWidth = 0);

// The row of a dialog's two buttons, "BitBtn1" (the default) and "BitBtn2", right-aligned or centred.
QHBoxLayout *buttonRow(QWidget *parent, QPushButton *&first, const QString &firstCaption, QPushButton *&second,
                       const QString &secondCaption, bool centred = false);

} // namespace DialogParts
