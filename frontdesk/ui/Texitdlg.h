#pragma once

#include "DatabaseBackup.h"

#include <QDate>
#include <QDialog>

#include <functional>

class AppContext;
class QGroupBox;
class QPushButton;
struct Services;

// "退出对话": how the program is left once the main window's close rule lets it go: backed up first,
// started again for the next operator, simply ended, or not left at all.
class Texitdlg : public QDialog {
    Q_OBJECT
public:
    // What the buttons set off; tests put their own in place.
    struct Effects {
        // Writes the backup set and says how it went, with its progress shown over `parent`;
        // `*cancelled` says whether the cashier stopped it.
        std::function<DatabaseBackup::Outcome(const DatabaseBackup &backup, QWidget *parent, bool *cancelled)> backUp;
        // Starts the program again; false when it could not be started.
        std::function<bool()> restart;
        // Ends this program.
        std::function<void()> quit;
    };
    // The program's own backup (off the window thread, with its progress window) and restart (the new
    // instance waits for this one to release the home folder). `quit` is left to the caller.
    static Effects programEffects();

    // The backup of `day` the dialog writes: backup/<yyyy-MM-dd>备份文件 under the home folder.
    static QString backupPath(const Services &services, const QDate &day);

    static const QString RestartFailedText;

    Texitdlg(AppContext &context, Effects effects, QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // 选择
    QPushButton *BitBtn1 = nullptr; // 备份退出(&S)
    QPushButton *BitBtn2 = nullptr; // 切换用户(&T)
    QPushButton *BitBtn3 = nullptr; // 直接退出(&Q)
    QPushButton *BitBtn4 = nullptr; // 取消返回(&C)

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

private:
    void endProgram();

    AppContext &m_context;
    Effects m_effects;
};
