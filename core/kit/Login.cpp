/*
 * Builds the frameless login window and runs the login. The window owns the program's context for
 * the whole run, so it also decides when the program may end. The program calls FormCreate to run
 * start-up and fill the operator picker. Each time the window is shown, the settings are read
 * again and applied. Pressing the login button (or Enter in the password field) looks up the
 * picked operator, checks the password through the shared throttle, starts the session and hands
 * over to the openMainWindow hook. closeEvent decides whether closing ends the program and closes
 * the card reader when it does.
 */
#include "Login.h"

#include "CommandGuard.h"
#include "Hce300.h"
#include "Operators.h"
#include "Prompter.h"
#include "Secrets.h"
#include "SettingsKeys.h"
#include "Skins.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Skin = Settings::Skin;
namespace SetCard = Settings::SetCard;

TLogin *Login = nullptr;

TLogin::TLogin(const QString &home, Prompter &prompter, const Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_context(std::make_unique<AppContext>(home, prompter, clock)),
      CanDeleteBillData(m_context->CanDeleteBillData), StartCash(m_context->StartCash), PtHz1(m_context->PtHz1)
{
    // Other windows reach the login window through this global; the destructor clears it only
    // while it still points here.
    Login = this;
    // The emulated card reader keeps its cards in the home folder.
    HCE300_SetCardFolder(HomePaths::cardFolder(services().home));
    setObjectName(u"Login"_s);
    setWindowTitle(u"Lunet餐饮管理专家"_s);
    // The fixed size matches the painted background; the panel below sits on its light part at
    // fixed coordinates.
    setFixedSize(641, 474);

    auto *panel = new QWidget(this);
    panel->setObjectName(u"Panel1"_s);
    panel->setGeometry(300, 170, 300, 230);
    panel->setAttribute(Qt::WA_TranslucentBackground);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(12);
    DBLookupComboBox1 = new QComboBox(panel);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    DBLookupComboBox1->setEditable(true);
    DBLookupComboBox1->setInsertPolicy(QComboBox::NoInsert);
    DBLookupComboBox1->setMinimumWidth(180);
    Edit1 = new QLineEdit(panel);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMaxLength(64);
    auto *userLabel = new QLabel(u"操作员："_s, panel);
    auto *passLabel = new QLabel(u"口  令："_s, panel);
    form->addRow(userLabel, DBLookupComboBox1);
    form->addRow(passLabel, Edit1);

    CheckBox1 = new QCheckBox(u"启动时打开读写卡器"_s, panel);
    CheckBox1->setObjectName(u"CheckBox1"_s);

    Button1 = new QPushButton(u"登陆"_s, panel);
    Button1->setObjectName(u"Button1"_s);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2 = new QPushButton(u"退出"_s, panel);
    Button2->setObjectName(u"Button2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    m_status = new QLabel(panel);
    m_status->setObjectName(u"StatusLabel"_s);
    m_status->setWordWrap(true);

    auto *column = new QVBoxLayout(panel);
    column->addLayout(form);
    column->addWidget(CheckBox1);
    column->addSpacing(6);
    column->addLayout(buttons);
    column->addWidget(m_status);
    column->addStretch();

    for (QWidget *w :
         {static_cast<QWidget *>(userLabel), static_cast<QWidget *>(passLabel), static_cast<QWidget *>(m_status)})
        w->setStyleSheet(u"color: #2b1a0e; background: transparent; font-size: 14px;"_s);
    // A style sheet on the check box would drop its indicator; a palette keeps it.
    QPalette checkPalette = CheckBox1->palette();
    checkPalette.setColor(QPalette::WindowText, QColor(0x2b, 0x1a, 0x0e));
    CheckBox1->setPalette(checkPalette);
    QFont f = font();
    f.setPointSize(11);
    setFont(f);

    connect(Button1, &QPushButton::clicked, this, &TLogin::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TLogin::Button2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TLogin::CheckBox1Click);
    connect(DBLookupComboBox1, &QComboBox::activated, this, &TLogin::DBLookupComboBox1Click);
    // Enter in the password field logs in, the same as pressing the button.
    connect(Edit1, &QLineEdit::returnPressed, this, &TLogin::Button1Click);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TLogin::~TLogin()
{
    // A newer login window may have taken the global already; it is left alone then.
    if (Login == this)
        Login = nullptr;
}

StartupResult TLogin::FormCreate()
{
    const StartupResult result = runStartup(services());
    // The picker is filled only after a start-up that ended Ready, because only then can the
    // operators table be read.
    if (result.outcome == StartupOutcome::Ready)
        refreshOperators();
    return result;
}

void TLogin::refreshOperators()
{
    // The picked name is remembered so that a refill keeps it when the operator still exists. For
    // example, a previous name that is now gone, with three names in the list, leaves the first
    // name picked; an empty list picks none (-1).
    const QString current = DBLookupComboBox1->currentText();
    DBLookupComboBox1->clear();
    runGuarded(services().prompter, [this] { DBLookupComboBox1->addItems(Operators::names(ADOConnection1())); });
    const int at = DBLookupComboBox1->findText(current);
    DBLookupComboBox1->setCurrentIndex(at >= 0 ? at : (DBLookupComboBox1->count() > 0 ? 0 : -1));
}

QString TLogin::operatorName() const
{
    return DBLookupComboBox1->currentText();
}

void TLogin::applySkin(bool on, int kind)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Without a QApplication there is no widget style to set, so nothing is done.
    if (!app)
        return;
    app->setStyleSheet(on ? Skins::styleSheet(kind) : QString());
}

void TLogin::FormShow()
{
    TIniIo &ini = IniIo1();
    // The reads run in order in one guarded block, so a read that throws skips the reads after it.
    runGuarded(services().prompter, [&] {
        CheckBox1->setChecked(ini.ReadBool(Tavro::Section, Tavro::OpenCard));
        services().CardPort = ini.ReadInteger(SetCard::Section, SetCard::ComPost);
        CustPrinter1().setPrinterFontSize(ini.ReadInteger(Tavro::Section, Tavro::Size));
        applySkin(ini.ReadBool(Skin::Section, Skin::Flag), ini.ReadInteger(Skin::Section, Skin::Kind));
    });
    // An empty picker gets the focus so that a name can be typed; otherwise the password field is
    // next.
    if (DBLookupComboBox1->count() == 0)
        DBLookupComboBox1->setFocus();
    else
        Edit1->setFocus();
}

void TLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs on every show, so settings changed while the window was hidden take effect.
    FormShow();
}

void TLogin::CheckBox1Click()
{
    // The choice is written at once, so it holds for the next start even without a login.
    runGuarded(services().prompter,
               [this] { IniIo1().WriteBool(Tavro::Section, Tavro::OpenCard, CheckBox1->isChecked()); });
}

void TLogin::DBLookupComboBox1Click()
{
    Edit1->setFocus();
}

void TLogin::Button1Click()
{
    Prompter &prompter = services().prompter;
    // The reader is opened on every press while it is switched on; its failure does not stop the login.
    bool openCard = false;
    try {
        openCard = IniIo1().ReadBool(Tavro::Section, Tavro::OpenCard);
    } catch (const IniError &) {
        // Settings that cannot be read switch no reader on; the login itself does not need them.
    }
    // A failed reader is reported, but the login goes on.
    if (openCard && HCE300_Open(services().CardPort) != 0)
        prompter.error(u"错误"_s, u"读卡机初始化失败！请在系统设置里进行设置！"_s);
    const QString name = operatorName();
    const auto found = runGuardedFor(prompter, [&] { return Operators::row(ADOConnection1(), name); });
    // An empty result means the lookup failed and the guard has already shown the failure.
    if (!found)
        return;
    QSqlRecord row = *found;
    if (row.isEmpty()) {
        prompter.error(u"错误"_s, u"您所选择的登陆员不存在，请您重新输入！"_s);
        DBLookupComboBox1->setFocus();
        return;
    }
    const QString stored = row.value(u"密码"_s).toString();
    // Each check costs a fraction of a second on purpose; after a few wrong ones the next waits.
    PasswordThrottle &tries = services().passwordTries;
    // The throttle is keyed by the stored name from the row, not by the text in the picker.
    const QString key = PasswordThrottle::operatorKey(row.value(u"姓名"_s).toString());
    const QDateTime now = services().clock.now();
    // A refusal is checked before the password is compared, so a waiting operator's attempt is not
    // counted.
    if (showRefusal(prompter, tries.refusal(key, now, u"口令"_s))) {
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    const bool right = Secrets::verifyPassword(Edit1->text(), stored);
    // Every compared attempt, right or wrong, is recorded, so a correct password can reset the
    // count of wrong ones.
    tries.record(key, now, right);
    if (!right) {
        prompter.error(u"错误"_s, u"您输入的口令不正确，请您重新输入！"_s);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    if (!Secrets::isHashed(stored)) {
        // A password of an older version, still in the clear: it is kept as a hash from now on.
        const bool replaced = runGuarded(prompter, [&] {
            // When no hash comes back, the row keeps its clear password and the login still goes
            // on.
            if (const auto hash = Operators::replaceClearPassword(ADOConnection1(), name, stored, Edit1->text()))
                row.setValue(u"密码"_s, *hash);
        });
        // A database failure while storing the hash stops the login; the guard has shown it.
        if (!replaced)
            return;
    }
    // The password text is cleared before the session starts, so it does not stay in the field
    // behind the main window.
    Edit1->clear();
    m_context->beginSession(name, row);
    if (openMainWindow)
        openMainWindow(*this);
    else
        m_status->setText(u"口令正确。"_s);
}

void TLogin::Button2Click()
{
    // Set before close() so that closeEvent accepts without asking.
    m_quitting = true;
    close();
    QCoreApplication::quit();
}

void TLogin::closeEvent(QCloseEvent *event)
{
    // Closing is decided in this order: a quit already chosen is accepted, then the main window's
    // answer is used, and only when there is no main window is the user asked, with No as the
    // default.
    bool accept = m_quitting;
    const std::optional<bool> mainMayClose = mainWindowMayClose ? mainWindowMayClose() : std::nullopt;
    if (!accept && mainMayClose) {
        accept = *mainMayClose;
    } else if (!accept) {
        // No main window yet: the program ends only when the user says so.
        accept = services().prompter.yesNo(Prompter::Icon::Question, u"确认"_s, u"确定要退出系统吗？"_s, Prompter::No);
        if (accept) {
            m_quitting = true;
            QCoreApplication::quit();
        }
    }
    if (!accept) {
        event->ignore();
        return;
    }
    // The reader is closed only when the window really closes.
    HCE300_Close();
    event->accept();
}

void TLogin::paintEvent(QPaintEvent *)
{
    // The background picture: a warm lacquer gradient with the program's name.
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0.0, QColor(0x8c, 0x1c, 0x13));
    g.setColorAt(0.45, QColor(0xc0, 0x39, 0x2b));
    // Two stops this close make a hard edge between the dark upper band and the light lower one.
    g.setColorAt(0.46, QColor(0xf6, 0xe7, 0xc8));
    g.setColorAt(1.0, QColor(0xef, 0xd9, 0xa8));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xf6, 0xe7, 0xc8));
    QFont title = font();
    title.setPointSize(26);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(30, 40, width() - 60, 60), Qt::AlignLeft | Qt::AlignVCenter, u"Lunet餐饮管理专家"_s);
    QFont sub = font();
    sub.setPointSize(12);
    p.setFont(sub);
    p.drawText(QRect(34, 100, width() - 60, 30), Qt::AlignLeft | Qt::AlignVCenter, u"前台收银 · 后台管理"_s);
    p.setPen(QColor(0x8c, 0x1c, 0x13));
    // The rectangle is shrunk by one pixel so that its right and bottom edges fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
