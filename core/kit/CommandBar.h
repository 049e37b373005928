#pragma once

#include <QStyle>
#include <QToolBar>

class QToolButton;

// The captioned toolbar of the back-office windows: buttons with the caption under a small icon, and
// separators that keep the object names of the gaps between button groups.
class CommandBar : public QToolBar {
    Q_OBJECT
public:
    explicit CommandBar(const QString &objectName, QWidget *parent = nullptr);

    QToolButton *addCommand(const QString &objectName, const QString &caption, QStyle::StandardPixmap icon);
    void addGap(const QString &objectName = QString());
    QToolButton *command(const QString &objectName) const;
};
