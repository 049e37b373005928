#pragma once

#include <QDialog>
#include <QStringList>

class Prompter;
class QPlainTextEdit;
class QPushButton;
class TIniIo;

// Edits a list of phrases kept in a section of the settings file, one phrase per line.
class TfrmEditItem : public QDialog {
    Q_OBJECT
public:
    // `section` is the section edited, `opener` the name of the window that opened the editor.
    TfrmEditItem(TIniIo &ini, Prompter &prompter, const QString &section, const QString &opener,
                 QWidget *parent = nullptr);

    QPlainTextEdit *ItemList = nullptr;
    QPushButton *B_ok = nullptr;
    QPushButton *B_cancel = nullptr;

    void B_okClick();
    void B_cancelClick();

    const QString Section;
    const QString Opener;
    // The phrases as saved by "确定".
    const QStringList &savedPhrases() const { return m_saved; }

private:
    TIniIo &m_ini;
    Prompter &m_prompter;
    QStringList m_saved;
};
