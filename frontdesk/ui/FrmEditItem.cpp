/*
 * Edits a phrase list kept in one settings section, shown one phrase per line. The constructor
 * loads the phrases, and OK parses the text with Phrases::fromMemo and writes it back. Only a
 * successful write stores the list for savedPhrases and accepts the dialog.
 */
#include "FrmEditItem.h"

#include "CommandGuard.h"
#include "Phrases.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmEditItem::TfrmEditItem(TIniIo &ini, Prompter &prompter, const QString &section, const QString &opener,
                           QWidget *parent)
    : QDialog(parent), Section(section), Opener(opener), m_ini(ini), m_prompter(prompter)
{
    setObjectName(u"frmEditItem"_s);
    setWindowTitle(u"编辑"_s);
    setModal(true);
    ItemList = new QPlainTextEdit(this);
    ItemList->setObjectName(u"ItemList"_s);
    ItemList->setLineWrapMode(QPlainTextEdit::NoWrap);
    B_ok = new QPushButton(u"确定"_s, this);
    B_ok->setObjectName(u"B_ok"_s);
    // Neither button becomes the default, so Enter in the text does not close the editor.
    B_ok->setAutoDefault(false);
    B_cancel = new QPushButton(u"取消"_s, this);
    B_cancel->setObjectName(u"B_cancel"_s);
    B_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_ok);
    buttons->addWidget(B_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ItemList);
    layout->addLayout(buttons);
    resize(340, 300);
    connect(B_ok, &QPushButton::clicked, this, &TfrmEditItem::B_okClick);
    connect(B_cancel, &QPushButton::clicked, this, &TfrmEditItem::B_cancelClick);

    // If the read fails, the editor opens empty.
    runGuarded(m_prompter, [&] { ItemList->setPlainText(Phrases::read(m_ini, Section).join(u'\n')); });
    ItemList->setFocus();
}

void TfrmEditItem::B_okClick()
{
    const QStringList phrases = Phrases::fromMemo(ItemList->toPlainText());
    // When the write fails, the editor stays open and savedPhrases keeps its previous content.
    if (!runGuarded(m_prompter, [&] { Phrases::write(m_ini, Section, phrases); }))
        return;
    // savedPhrases returns the parsed list as written, not the raw text.
    m_saved = phrases;
    accept();
}

void TfrmEditItem::B_cancelClick()
{
    reject();
}
