/*
 * The exit dialog offers four ways out: back up then end, restart for another operator, end at
 * once, or stay. Every side effect goes through the Effects functions given to the constructor, so
 * the buttons never call the backup, restart or quit code directly. All ending paths meet in
 * endProgram. It accepts the dialog and then calls quit only when one was supplied. A backup that
 * fails or is cancelled, and a restart that fails, leave the dialog open behind a message.
 */
#include "Texitdlg.h"

#include "AppContext.h"
#include "BackupCommand.h"
#include "ProgramRestart.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Shown both when restarting fails and when no restart function was supplied.
const QString Texitdlg::RestartFailedText = u"无法重新启动软件，请您直接退出后再重新启动软件！"_s;

Texitdlg::Effects Texitdlg::programEffects()
{
    // Only backUp and restart are filled; quit stays empty, so endProgram then only accepts and
    // the caller acts on the result.
    Effects effects;
    effects.backUp = [](const DatabaseBackup &backup, QWidget *parent, bool *cancelled) {
        return BackupCommand::runWithProgress(backup, parent, cancelled);
    };
    effects.restart = [] { return ProgramRestart::restartThisProgram(); };
    return effects;
}

QString Texitdlg::backupPath(const Services &services, const QDate &day)
{
    // Example: a backupFolder of ".../backup" and a given day give that folder joined with the
    // name DatabaseBackup::proposedName returns for the day.
    return QDir(services.backupFolder()).filePath(DatabaseBackup::proposedName(day));
}

Texitdlg::Texitdlg(AppContext &context, Effects effects, QWidget *parent)
    : QDialog(parent), m_context(context), m_effects(std::move(effects))
{
    setObjectName(u"exitdlg"_s);
    setWindowTitle(u"退出对话"_s);
    setModal(true);

    GroupBox1 = new QGroupBox(u"选择"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    // Builds the four identical choice buttons inside GroupBox1, each with a standard style icon.
    const auto button = [this](const QString &name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = new QPushButton(style()->standardIcon(icon), caption, GroupBox1);
        b->setObjectName(name);
        b->setMinimumSize(200, 34);
        // Enter presses the button that has the focus, never a default one behind it.
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button(u"BitBtn1"_s, u"备份退出(&S)"_s, QStyle::SP_DialogSaveButton);
    BitBtn2 = button(u"BitBtn2"_s, u"切换用户(&T)"_s, QStyle::SP_BrowserReload);
    BitBtn3 = button(u"BitBtn3"_s, u"直接退出(&Q)"_s, QStyle::SP_DialogCloseButton);
    BitBtn4 = button(u"BitBtn4"_s, u"取消返回(&C)"_s, QStyle::SP_DialogCancelButton);
    auto *choices = new QVBoxLayout(GroupBox1);
    choices->setContentsMargins(24, 16, 24, 16);
    choices->setSpacing(10);
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        choices->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    // SetFixedSize pins the dialog to the layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &Texitdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Texitdlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Texitdlg::BitBtn3Click);
    // Esc and the close box reject the dialog, as "取消返回" does.
    connect(BitBtn4, &QPushButton::clicked, this, &Texitdlg::BitBtn4Click);
}

void Texitdlg::BitBtn1Click()
{
    Services &services = m_context.services();
    // The day comes from services.clock, and the target file name is derived from it.
    const QDate today = services.clock.today();
    const QString target = backupPath(services, today);
    DatabaseBackup::Outcome outcome;
    bool cancelled = false;
    // Building the DatabaseBackup is inside the try as well, so a failure there also becomes a
    // failed outcome. Exceptions other than AppError and std::exception pass through.
    try {
        // A backup of the same day is replaced only once the new one is whole.
        const DatabaseBackup backup(services.ADOConnection1, services.IniIo1, target,
                                    DatabaseBackup::settingsCopyPath(target));
        outcome = m_effects.backUp(backup, this, &cancelled);
    } catch (const AppError &e) {
        outcome = {false, e.text()};
    } catch (const std::exception &e) {
        outcome = {false, QString::fromLocal8Bit(e.what())};
    }
    // Either way the program stays: ending it now would leave the cashier believing a backup exists.
    if (cancelled) {
        // Cancellation is checked before the outcome, so a cancelled run always shows the cancel
        // message.
        services.prompter.ask(BackupCommand::cancelledMessage());
        return;
    }
    if (!outcome.ok) {
        services.prompter.ask(DatabaseBackup::failureMessage(outcome.reason));
        return;
    }
    // Only a backup reported ok ends the program.
    endProgram();
}

void Texitdlg::BitBtn2Click()
{
    // The new instance waits for this one to end before it takes the home folder.
    if (!m_effects.restart || !m_effects.restart()) {
        // An empty restart function counts as a failed restart; the short-circuit means it is
        // never called.
        m_context.prompter().error(u"错误"_s, RestartFailedText);
        return;
    }
    endProgram();
}

void Texitdlg::BitBtn3Click()
{
    endProgram();
}

void Texitdlg::BitBtn4Click()
{
    // reject closes only the dialog; the program keeps running.
    reject();
}

void Texitdlg::endProgram()
{
    // The dialog is accepted before quit runs, so a caller with no quit still sees an accepted
    // result.
    accept();
    if (m_effects.quit)
        m_effects.quit();
}
