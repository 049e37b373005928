/*
 * Shows a three-page database wizard whose state lives in a DatabaseWizard; the dialog only
 * mirrors it. Each forward button hands the typed values to the wizard, gets an Outcome back and
 * calls take. take accepts the dialog on Ended, and otherwise shows the page the wizard now
 * reports. That page's int value is used as the stack index, so the pages are added in Backend,
 * Server, Network order. A status observer writes the wizard's messages onto the current page's
 * label while it works. Every cancel path goes through reject, which cancels the wizard unless it
 * has already ended.
 */
#include "Netsetdlg.h"

#include "DialogParts.h"
#include "Placement.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(96);
    return b;
}

QRadioButton *radio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

// The label's text is replaced by showPage and by the status observer each time the wizard reports
// a status.
QLabel *statusLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(28);
    return l;
}

// A page: its framed title around the content, and its buttons below, right-aligned.
QWidget *page(QStackedWidget *pages, const QString &name, const QString &title, QLayout *content,
              const QList<QPushButton *> &buttons)
{
    // Each page is appended to the stack, so the order of the page() calls fixes the index that
    // showPage selects.
    auto *w = new QWidget(pages);
    w->setObjectName(name);
    auto *frame = new QGroupBox(title, w);
    frame->setLayout(content);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons) {
        // The buttons were created with the dialog as their parent; moving them to the page makes
        // each one show only on its own page.
        b->setParent(w);
        row->addWidget(b);
    }
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame, 1);
    column->addLayout(row);
    pages->addWidget(w);
    return w;
}
} // namespace

// m_wizard is built from the services before any widget exists, because FormCreate reads the state
// it loaded.
Tnetsetdlg::Tnetsetdlg(Services &services, QWidget *parent) : QDialog(parent), m_wizard(services)
{
    setObjectName(u"netsetdlg"_s);
    setWindowTitle(u"系统配制："_s);
    setModal(true);
    QFont f = font();
    f.setPointSize(11);
    setFont(f);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(u"Pages"_s);

    // Page 1: the database.
    RadioButton1 = radio(this, u"RadioButton1"_s, u"SQLite-----单机版"_s);
    RadioButton2 = radio(this, u"RadioButton2"_s, u"PostgreSQL------单机版/网络版"_s);
    // The button groups make each set of radio buttons exclusive: backends here, and login modes
    // and roles below.
    auto *backends = new QButtonGroup(this);
    backends->addButton(RadioButton1);
    backends->addButton(RadioButton2);
    auto *first = new QVBoxLayout;
    first->setContentsMargins(40, 24, 24, 24);
    first->setSpacing(18);
    first->addWidget(RadioButton1);
    first->addWidget(RadioButton2);
    first->addStretch();
    // Its caption comes from backendButtonCaption later, because this button either ends the
    // wizard or moves on to page 2, depending on the backend.
    BitBtn1 = button(this, u"BitBtn1"_s, u"完成(&F)"_s);
    BitBtn2 = button(this, u"BitBtn2"_s, u"取消(&C)"_s);
    page(Pages, u"TabSheet1"_s, u"选择后台数据库："_s, first, {BitBtn1, BitBtn2});

    // Page 2: the server and how to log in to it.
    StatusLabel2 = statusLabel(this, u"StatusLabel2"_s, DatabaseWizard::ServerStatus);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    // No server found is typed.
    ComboBox1->setEditable(true);
    // With NoInsert, a typed server name stays only in the edit text and is not added to the list;
    // BitBtn3Click reads it through currentText.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(240);
    RadioButton6 = radio(this, u"RadioButton6"_s, u"系统集成安全设置"_s);
    RadioButton7 = radio(this, u"RadioButton7"_s, u"使用用户名与密码"_s);
    auto *logins = new QButtonGroup(this);
    logins->addButton(RadioButton6);
    logins->addButton(RadioButton7);
    auto *loginModes = new QVBoxLayout;
    loginModes->setSpacing(6);
    loginModes->addWidget(RadioButton6);
    loginModes->addWidget(RadioButton7);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMaxLength(63);
    Edit2 = DialogParts::passwordEdit(this, u"Edit2"_s);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    form->addRow(u"服务器名："_s, ComboBox1);
    form->addRow(u"安全模式："_s, loginModes);
    form->addRow(u"用 户 名："_s, Edit1);
    form->addRow(u"密    码："_s, Edit2);
    auto *second = new QVBoxLayout;
    second->setContentsMargins(16, 12, 16, 12);
    second->setSpacing(12);
    second->addWidget(StatusLabel2);
    second->addLayout(form);
    second->addStretch();
    Button1 = button(this, u"Button1"_s, u"上一步(&P)"_s);
    BitBtn3 = button(this, u"BitBtn3"_s, u"下一步(&N)"_s);
    BitBtn8 = button(this, u"BitBtn8"_s, u"取消(&C)"_s);
    page(Pages, u"TabSheet2"_s, u"PostgreSQL服务器设置："_s, second, {Button1, BitBtn3, BitBtn8});

    // Page 3: the workstation's role.
    StatusLabel3 = statusLabel(this, u"StatusLabel3"_s, DatabaseWizard::NetworkStatus);
    RadioButton3 = radio(this, u"RadioButton3"_s, u"单机版"_s);
    RadioButton4 = radio(this, u"RadioButton4"_s, u"网络版(服务器端)"_s);
    RadioButton5 = radio(this, u"RadioButton5"_s, u"网络版(客户端)"_s);
    auto *roles = new QButtonGroup(this);
    for (QRadioButton *r : {RadioButton3, RadioButton4, RadioButton5})
        roles->addButton(r);
    auto *third = new QVBoxLayout;
    third->setContentsMargins(16, 12, 16, 12);
    third->setSpacing(14);
    third->addWidget(StatusLabel3);
    auto *roleColumn = new QVBoxLayout;
    roleColumn->setContentsMargins(24, 4, 0, 0);
    roleColumn->setSpacing(14);
    for (QRadioButton *r : {RadioButton3, RadioButton4, RadioButton5})
        roleColumn->addWidget(r);
    third->addLayout(roleColumn);
    third->addStretch();
    Button2 = button(this, u"Button2"_s, u"上一步(&P)"_s);
    BitBtn5 = button(this, u"BitBtn5"_s, u"完成(&F)"_s);
    BitBtn6 = button(this, u"BitBtn6"_s, u"取消(&C)"_s);
    page(Pages, u"TabSheet3"_s, u"网络设置："_s, third, {Button2, BitBtn5, BitBtn6});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Pages);
    setMinimumWidth(460);

    // The radio buttons are connected through clicked, which the user's clicks emit and setChecked
    // does not. So FormCreate can check buttons without sending choices back to the wizard.
    connect(RadioButton1, &QRadioButton::clicked, this, &Tnetsetdlg::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tnetsetdlg::RadioButton2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn3Click);
    connect(BitBtn8, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn8Click);
    connect(Button1, &QPushButton::clicked, this, &Tnetsetdlg::Button1Click);
    connect(RadioButton6, &QRadioButton::clicked, this, &Tnetsetdlg::RadioButton6Click);
    connect(RadioButton7, &QRadioButton::clicked, this, &Tnetsetdlg::RadioButton7Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tnetsetdlg::BitBtn6Click);
    connect(Button2, &QPushButton::clicked, this, &Tnetsetdlg::Button2Click);

    // The server is slow to answer at times: the status is painted before the wizard waits.
    m_wizard.setStatusObserver([this](const QString &status) {
        // While the wizard is on the Network page the message goes to page 3's label, otherwise to
        // page 2's. repaint draws it at once, without waiting for the event loop, which the wizard
        // holds up while it waits.
        QLabel *label = m_wizard.page() == DatabaseWizard::Page::Network ? StatusLabel3 : StatusLabel2;
        label->setText(status);
        label->repaint();
    });

    // The widgets take the wizard's state before the first show. onShow gets an empty callback,
    // with centring asked for on the first show only.
    FormCreate();
    onShow(*this, [] {}, {.centre = true, .once = true});
}

// The backend, login mode and user name come from the wizard. The password box is left empty, and
// the role always starts at single whatever was saved.
void Tnetsetdlg::FormCreate()
{
    RadioButton1->setChecked(m_wizard.backend() == DatabaseWizard::Backend::Embedded);
    RadioButton2->setChecked(m_wizard.backend() == DatabaseWizard::Backend::Server);
    BitBtn1->setText(m_wizard.backendButtonCaption());
    RadioButton6->setChecked(m_wizard.integratedLogin());
    RadioButton7->setChecked(!m_wizard.integratedLogin());
    Edit1->setText(m_wizard.userName());
    Edit1->setEnabled(!m_wizard.integratedLogin());
    Edit2->setEnabled(!m_wizard.integratedLogin());
    RadioButton3->setChecked(true);
    showPage();
}

// The default is cleared on all three forward buttons before one is set, so Enter presses only the
// forward button of the page on show.
void Tnetsetdlg::showPage()
{
    const DatabaseWizard::Page shown = m_wizard.page();
    Pages->setCurrentIndex(int(shown));
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn5})
        b->setDefault(false);
    switch (shown) {
    case DatabaseWizard::Page::Backend:
        BitBtn1->setDefault(true);
        (RadioButton1->isChecked() ? RadioButton1 : RadioButton2)->setFocus();
        break;
    case DatabaseWizard::Page::Server:
        BitBtn3->setDefault(true);
        StatusLabel2->setText(m_wizard.status());
        ComboBox1->setFocus();
        break;
    case DatabaseWizard::Page::Network:
        BitBtn5->setDefault(true);
        StatusLabel3->setText(m_wizard.status());
        for (QRadioButton *r : {RadioButton3, RadioButton4, RadioButton5})
            if (r->isChecked())
                r->setFocus();
        break;
    }
}

// Moved and Stayed are treated alike: the dialog redraws whatever page the wizard now reports.
void Tnetsetdlg::take(DatabaseWizard::Outcome outcome)
{
    if (outcome == DatabaseWizard::Outcome::Ended) {
        accept();
        return;
    }
    showPage();
}

// The caption follows the backend, so the button reads as finishing or going on.
void Tnetsetdlg::RadioButton1Click()
{
    m_wizard.setBackend(DatabaseWizard::Backend::Embedded);
    BitBtn1->setText(m_wizard.backendButtonCaption());
}

void Tnetsetdlg::RadioButton2Click()
{
    m_wizard.setBackend(DatabaseWizard::Backend::Server);
    BitBtn1->setText(m_wizard.backendButtonCaption());
}

// On Moved the server list is refilled each time. Index 0 picks the first server found; -1 leaves
// the box empty for typing when none was found.
void Tnetsetdlg::BitBtn1Click()
{
    const DatabaseWizard::Outcome outcome = m_wizard.backendNext();
    if (outcome == DatabaseWizard::Outcome::Moved) {
        ComboBox1->clear();
        ComboBox1->addItems(m_wizard.servers());
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    }
    take(outcome);
}

// The server, user name and password all go to the wizard before testServer, which may wait on the
// server while the observer shows its status. On Stayed the selection comes after take, because
// showPage also moves the focus, and a selected name is replaced by the next typing.
void Tnetsetdlg::BitBtn3Click()
{
    m_wizard.setServer(ComboBox1->currentText());
    m_wizard.setUserName(Edit1->text());
    m_wizard.setPassword(Edit2->text());
    const DatabaseWizard::Outcome outcome = m_wizard.testServer();
    take(outcome);
    if (outcome == DatabaseWizard::Outcome::Stayed) {
        ComboBox1->setFocus();
        if (QLineEdit *typed = ComboBox1->lineEdit())
            typed->selectAll();
    }
}

// When neither the server nor the client role is checked, the role is Single.
void Tnetsetdlg::BitBtn5Click()
{
    m_wizard.setRole(RadioButton4->isChecked()       ? DatabaseWizard::Role::Server
                         : RadioButton5->isChecked() ? DatabaseWizard::Role::Client
                                                     : DatabaseWizard::Role::Single);
    take(m_wizard.finish());
}

// The three cancel buttons all go through the reject override, so the wizard is cancelled the same
// way from any page.
void Tnetsetdlg::BitBtn2Click()
{
    reject();
}

void Tnetsetdlg::BitBtn8Click()
{
    reject();
}

void Tnetsetdlg::BitBtn6Click()
{
    reject();
}

// The wizard decides which page comes before the current one.
void Tnetsetdlg::Button1Click()
{
    m_wizard.back();
    showPage();
}

void Tnetsetdlg::Button2Click()
{
    m_wizard.back();
    showPage();
}

// The password is cleared on every switch of login mode, and the user name is kept.
void Tnetsetdlg::loginModeChanged(bool integrated)
{
    m_wizard.setIntegratedLogin(integrated);
    Edit1->setEnabled(!integrated);
    Edit2->setEnabled(!integrated);
    Edit2->clear();
}

void Tnetsetdlg::RadioButton6Click()
{
    loginModeChanged(true);
}

void Tnetsetdlg::RadioButton7Click()
{
    loginModeChanged(false);
}

// Esc and the close box come here too. A wizard that has already ended is not cancelled again.
void Tnetsetdlg::reject()
{
    if (!m_wizard.ended())
        m_wizard.cancel();
    QDialog::reject();
}
