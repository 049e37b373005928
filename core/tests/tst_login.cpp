/*
 * Drives the login window TLogin and the first-administrator dialog with clicks and keys against a
 * fresh database fixture in a temporary home folder. makeLogin builds a TLogin on that home, the
 * scripted prompter and a clock, points it at the fixture's database and runs FormCreate. Tests
 * then read what the prompter recorded instead of real message boxes, and replace openMainWindow
 * to see whether a login went through. init writes the fixture's settings text to the home; tests
 * needing more settings rewrite it with extra lines appended before making the login.
 */
#include "CashDrawer.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "FirstAdmindlg.h"
#include "Hce300.h"
#include "Login.h"
#include "Operators.h"
#include "RecordingPrinter.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "Skins.h"
#include "TempHome.h"
#include "Tuidanpasdlg.h"
#include "WidgetPrompter.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// The login window and the first administrator, driven as a person would.
class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void operatorsOfferedInNumberOrder();
    void showReadsCardAndSkinSettings_data();
    void showReadsCardAndSkinSettings();
    void checkBoxWritesAtOnce();
    void unknownOperator();
    void wrongPassword();
    void wrongPasswordsInARowDelayTheNextTries();
    void loginAndAuthorisationCountTogether();
    void correctPasswordOpensTheMainWindow_data();
    void correctPasswordOpensTheMainWindow();
    void clearPasswordHashedAtLogin();
    void closingBeforeLoginAsks();
    void firstAdministrator_data();
    void firstAdministrator();
    void firstAdministratorCreated();
    void firstAdministratorCreatedElsewhere();
    void cardReaderOpenedOnEveryPress();
    void printerFontFromSettings();
    void cashDrawerThroughLogin();
    void lookOfTheWindows();

private:
    // Inserts straight into the operators table; the password is stored as given, so a test
    // chooses clear text or a Secrets hash.
    void addOperator(const QString &number, const QString &name, const QString &storedPassword);
    std::unique_ptr<TLogin> makeLogin(const Clock &clock = Clock::system());

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    // Records every message shown and answers questions as scripted; it is a member, so init
    // clears it for each test.
    ScriptedPrompter m_prompter;
};

void TestLogin::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(m_fx->settingsText());
    m_prompter.clear();
}

void TestLogin::cleanup()
{
    // A skin sets the whole application's style sheet, which would otherwise carry over into the
    // next test.
    qApp->setStyleSheet(QString());
    // The fixture was made on the home folder, so it is released first.
    m_fx.reset();
    m_home.reset();
}

void TestLogin::addOperator(const QString &number, const QString &name, const QString &storedPassword)
{
    m_fx->db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values (?, ?, ?)"_s, {number, name, storedPassword});
}

std::unique_ptr<TLogin> TestLogin::makeLogin(const Clock &clock)
{
    auto login = std::make_unique<TLogin>(m_home->path(), m_prompter, clock);
    login->services().serverDatabaseName = m_fx->databaseName();
    const StartupResult r = login->FormCreate();
    // A failed start-up only warns, with the prompter's texts, so tests that check start-up
    // messages still run.
    if (r.outcome != StartupOutcome::Ready)
        qWarning() << "start-up did not connect" << m_prompter.texts();
    return login;
}

void TestLogin::operatorsOfferedInNumberOrder()
{
    addOperator(u"0002"_s, u"小李"_s, u"x"_s);
    addOperator(u"0001"_s, u"老王"_s, u"x"_s);
    addOperator(u"0010"_s, u"阿杰"_s, u"x"_s);
    auto login = makeLogin();
    // While the window lives the global Login points to it; once it is destroyed Login is null
    // again.
    QVERIFY(Login == login.get());
    auto *box = login->findChild<QComboBox *>(u"DBLookupComboBox1"_s);
    QVERIFY(box);
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    // Inserted out of order but listed by number, and the first one is preselected.
    QCOMPARE(names, QStringList({u"老王"_s, u"小李"_s, u"阿杰"_s}));
    QCOMPARE(login->operatorName(), u"老王"_s);
    QCOMPARE(login->findChild<QPushButton *>(u"Button1"_s)->text(), u"登陆"_s);
    QCOMPARE(login->findChild<QPushButton *>(u"Button2"_s)->text(), u"退出"_s);
    QCOMPARE(login->findChild<QCheckBox *>(u"CheckBox1"_s)->text(), u"启动时打开读写卡器"_s);
    QCOMPARE(login->size(), QSize(641, 474));
    login.reset();
    QVERIFY(Login == nullptr);
}

void TestLogin::showReadsCardAndSkinSettings_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("skin"); // -1: the plain look
    // With nothing added the box is unticked, no card port is read and no skin is applied.
    QTest::newRow("nothing set") << QString() << false << -1 << -1;
    // The fixture's settings end inside [TAVRO].
    QTest::newRow("card on, port 2") << u"OPENCARD=1\n[SETCARD]\nCOMPOST=2\n"_s << true << 2 << -1;
    QTest::newRow("skin 0") << u"[SKIN]\nFLAG=1\nKIND=0\n"_s << false << -1 << 0;
    QTest::newRow("skin 4") << u"[SKIN]\nFLAG=1\nKIND=4\n"_s << false << -1 << 4;
    // KIND 5 and -1 leave the plain look, as does FLAG=0 whatever the kind.
    QTest::newRow("skin 5 is none") << u"[SKIN]\nFLAG=1\nKIND=5\n"_s << false << -1 << -1;
    QTest::newRow("skin -1 is none") << u"[SKIN]\nFLAG=1\nKIND=-1\n"_s << false << -1 << -1;
    QTest::newRow("skin off") << u"[SKIN]\nFLAG=0\nKIND=2\n"_s << false << -1 << -1;
}

void TestLogin::showReadsCardAndSkinSettings()
{
    QFETCH(QString, extra);
    QFETCH(int, skin);
    // The extra text follows the fixture's settings, so lines without a section header land in
    // [TAVRO].
    m_home->writeSettings(m_fx->settingsText() + extra);
    auto login = makeLogin();
    login->show();
    QVERIFY(QTest::qWaitForWindowExposed(login.get()));
    QTEST(login->CheckBox1->isChecked(), "ticked");
    QTEST(login->services().CardPort, "port");
    QCOMPARE(qApp->styleSheet(), skin < 0 ? QString() : Skins::styleSheet(skin));
    // None of these settings cause a message.
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestLogin::checkBoxWritesAtOnce()
{
    auto login = makeLogin();
    login->show();
    QTest::mouseClick(login->CheckBox1, Qt::LeftButton, {}, QPoint(8, login->CheckBox1->height() / 2));
    // The tick is written to the settings file at once, read back with a new TIniIo while the
    // window is still open.
    QCOMPARE(TIniIo(m_home->settingsPath()).ReadString(u"TAVRO"_s, u"OPENCARD"_s), u"1"_s);
    QTest::mouseClick(login->CheckBox1, Qt::LeftButton, {}, QPoint(8, login->CheckBox1->height() / 2));
    QCOMPARE(TIniIo(m_home->settingsPath()).ReadString(u"TAVRO"_s, u"OPENCARD"_s), u"0"_s);
}

void TestLogin::unknownOperator()
{
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"1"_s));
    auto login = makeLogin();
    login->show();
    QVERIFY(QTest::qWaitForWindowActive(login.get()));
    // A name that is not in the list matches no operator; after the error, focus goes back to the
    // name box.
    login->DBLookupComboBox1->setEditText(u"没有这个人"_s);
    login->Edit1->setText(u"1"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您所选择的登陆员不存在，请您重新输入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QCOMPARE(QApplication::focusWidget(), login->DBLookupComboBox1);
}

void TestLogin::wrongPassword()
{
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"right"_s));
    auto login = makeLogin();
    bool opened = false;
    login->openMainWindow = [&](TLogin &) { opened = true; };
    login->show();
    QVERIFY(QTest::qWaitForWindowActive(login.get()));
    QTest::keyClicks(login->Edit1, u"wrong"_s);
    // Return in the password field works like the login button.
    QTest::keyClick(login->Edit1, Qt::Key_Return);
    QCOMPARE(m_prompter.texts(), QStringList{u"您输入的口令不正确，请您重新输入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QCOMPARE(QApplication::focusWidget(), login->Edit1);
    // The wrong text is left selected so the next typing replaces it.
    QCOMPARE(login->Edit1->selectedText(), u"wrong"_s);
    QVERIFY(!opened);
}

void TestLogin::wrongPasswordsInARowDelayTheNextTries()
{
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"right"_s));
    addOperator(u"0002"_s, u"小李"_s, Secrets::hashPassword(u"other"_s));
    // Time moves only when the test moves it, so every delay is exact.
    FakeClock clock(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    auto login = makeLogin(clock);
    int opened = 0;
    login->openMainWindow = [&](TLogin &) { ++opened; };
    login->show();
    QVERIFY(QTest::qWaitForWindowActive(login.get()));
    const QString wrong = u"您输入的口令不正确，请您重新输入！"_s;
    // Clears the prompter, picks the operator by name, types the password, clicks login and
    // returns the last message, empty when none was shown.
    const auto press = [&](const QString &name, const QString &password) {
        m_prompter.clear();
        login->DBLookupComboBox1->setCurrentText(name);
        login->Edit1->setText(password);
        QTest::mouseClick(login->Button1, Qt::LeftButton);
        return m_prompter.lastText();
    };
    const auto later = [&](int seconds) { clock.set(clock.now().addSecs(seconds)); };
    // Builds the throttle message from the number of wrong passwords in a row and the seconds
    // left.
    const auto wait
        = [](int wrongs, int seconds) { return u"口令已经连续输错%1次，请您%2秒后再试！"_s.arg(wrongs).arg(seconds); };

    // Three tries are free, one right after the other.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(press(u"老王"_s, u"guess"_s), wrong);
    // Then even the right password is not checked until the delay has passed.
    QCOMPARE(press(u"老王"_s, u"right"_s), wait(3, 2));
    // A refused try during the delay is a warning, not an error, and it keeps the password
    // selected.
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QCOMPARE(QApplication::focusWidget(), login->Edit1);
    QCOMPARE(login->Edit1->selectedText(), u"right"_s);
    later(1);
    // One of the two seconds has passed, so one is left, and the count is still 3: a try refused
    // by the delay is not counted as wrong.
    QCOMPARE(press(u"老王"_s, u"right"_s), wait(3, 1));
    QCOMPARE(opened, 0);
    // Another name is not held up.
    QCOMPARE(press(u"小李"_s, u"other"_s), QString());
    // The throttle is per operator, so 小李 logs in at once.
    QCOMPARE(opened, 1);

    // Each wrong password after a delay doubles the next one, up to half a minute.
    const QList<int> delays{2, 4, 8, 16, 30, 30};
    // How much of the current delay has already passed: the one second from before.
    int waited = 1;
    for (qsizetype i = 0; i + 1 < delays.size(); ++i) {
        // Brings the clock to the end of delays[i], then a wrong guess sets the next delay; one
        // second short of it the right password is refused. For i = 0: later(1), fourth wrong,
        // later(3), message 4 wrongs and 1 second. The loop runs i = 0..4, ending at 8 wrongs with
        // 30 seconds.
        later(delays[i] - waited);
        QCOMPARE(press(u"老王"_s, u"guess"_s), wrong);
        later(delays[i + 1] - 1);
        QCOMPARE(press(u"老王"_s, u"right"_s), wait(int(i) + 4, 1));
        // The next pass then only has to move on by the one remaining second.
        waited = delays[i + 1] - 1;
    }
    // Never locked out: the right password once the delay is over logs in and clears the count.
    later(1);
    // Ends the last 30-second delay.
    QCOMPARE(press(u"老王"_s, u"right"_s), QString());
    QCOMPARE(opened, 2);
    QCOMPARE(press(u"老王"_s, u"guess"_s), wrong);
    QCOMPARE(press(u"老王"_s, u"guess"_s), wrong);
    // Two wrongs after a success stay within the free tries, so the count was cleared.
    QCOMPARE(press(u"老王"_s, u"right"_s), QString());
    QCOMPARE(opened, 3);
}

void TestLogin::loginAndAuthorisationCountTogether()
{
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"right"_s));
    // Gives every operator the 退单 right, so the authorisation dialog accepts 老王.
    m_fx->db().exec(u"update 管理员设置 set 退单 = ?"_s, {true});
    FakeClock clock;
    auto login = makeLogin(clock);
    login->openMainWindow = [](TLogin &) {};
    login->show();
    login->DBLookupComboBox1->setCurrentText(u"老王"_s);
    // Two wrong passwords at login, one short of a delay.
    for (int i = 0; i < 2; ++i) {
        login->Edit1->setText(u"guess"_s);
        QTest::mouseClick(login->Button1, Qt::LeftButton);
    }
    // The third wrong one in another window of the same program.
    QString authorised;
    // The dialog shares the login's services, so both windows count wrong passwords for the same
    // name; authorised gets the name on success.
    Ttuidanpasdlg dlg(login->services(), u"maindlg"_s, authorised);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const auto authorise = [&](const QString &password) {
        m_prompter.clear();
        dlg.ComboBox1->setCurrentText(u"老王"_s);
        dlg.Edit1->setText(password);
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        return m_prompter.lastText();
    };
    QCOMPARE(authorise(u"guess"_s), u"您输入的密码有误！"_s);
    // The third wrong one, given in the dialog, starts the delay there, with 密码 where the login
    // says 口令.
    QCOMPARE(authorise(u"right"_s), u"密码已经连续输错3次，请您2秒后再试！"_s);
    QVERIFY(authorised.isEmpty());
    m_prompter.clear();
    login->Edit1->setText(u"right"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    // The login window is held up by the same count.
    QCOMPARE(m_prompter.texts(), QStringList{u"口令已经连续输错3次，请您2秒后再试！"_s});
    clock.set(clock.now().addSecs(2));
    // After the two seconds the dialog accepts and fills in the name.
    QCOMPARE(authorise(u"right"_s), u"密码已经确认，可以执行一次退单操作！"_s);
    QCOMPARE(authorised, u"老王"_s);
}

void TestLogin::correctPasswordOpensTheMainWindow_data()
{
    QTest::addColumn<bool>("hashed");
    QTest::newRow("salted hash") << true;
    QTest::newRow("clear text of older data") << false;
}

void TestLogin::correctPasswordOpensTheMainWindow()
{
    QFETCH(bool, hashed);
    addOperator(u"0001"_s, u"老王"_s, u"x"_s);
    // The same password must open for a salted hash and for clear text.
    addOperator(u"0002"_s, u"小李"_s, hashed ? Secrets::hashPassword(u"口令123"_s) : u"口令123"_s);
    auto login = makeLogin();
    QString who;
    login->openMainWindow = [&](TLogin &l) { who = l.operatorName(); };
    login->show();
    // Index 1 is 小李, second by number.
    login->DBLookupComboBox1->setCurrentIndex(1);
    login->Edit1->setText(u"口令123"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    QCOMPARE(who, u"小李"_s);
    // The password field is emptied after a successful login.
    QVERIFY(login->Edit1->text().isEmpty());
}

void TestLogin::clearPasswordHashedAtLogin()
{
    addOperator(u"0001"_s, u"老王"_s, u"口令123"_s);
    auto login = makeLogin();
    bool opened = false;
    login->openMainWindow = [&](TLogin &) { opened = true; };
    login->show();
    // Reads the stored password from the database anew at each call.
    auto stored = [&] { return m_fx->db().scalar(u"select 密码 from 管理员设置 where 姓名 = '老王'"_s).toString(); };

    // A wrong password leaves it as it was.
    login->Edit1->setText(u"口令12"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您输入的口令不正确，请您重新输入！"_s});
    // A wrong password does not touch the stored value.
    QCOMPARE(stored(), u"口令123"_s);

    m_prompter.clear();
    login->Edit1->setText(u"口令123"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    QVERIFY(opened);
    // After a right clear-text password the row now holds a hash of it.
    QVERIFY(Secrets::isHashed(stored()));
    QVERIFY(Secrets::verifyPassword(u"口令123"_s, stored()));
    // The run compares with what is stored now.
    QCOMPARE(login->ADOQuery2().value(u"密码"_s).toString(), stored());

    // A hash stays as it is at the next login.
    const QString hash = stored();
    login->Edit1->setText(u"口令123"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    // Logging in with a hash does not write a new one.
    QCOMPARE(stored(), hash);
}

void TestLogin::closingBeforeLoginAsks()
{
    auto login = makeLogin();
    login->show();
    QVERIFY(QTest::qWaitForWindowExposed(login.get()));
    // Answering No keeps the window open; Yes then lets it close.
    m_prompter.answer(Prompter::No);
    login->close();
    QVERIFY(login->isVisible());
    QCOMPARE(m_prompter.texts(), QStringList{u"确定要退出系统吗？"_s});
    m_prompter.answer(Prompter::Yes);
    login->close();
    QVERIFY(!login->isVisible());
}

void TestLogin::firstAdministrator_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // A name of spaces counts as missing; each row names the widget that should get focus.
    QTest::newRow("no name") << u"  "_s << u"a"_s << u"a"_s << u"请输入管理员的姓名！"_s << u"Edit1"_s;
    QTest::newRow("no password") << u"老板"_s << QString() << QString() << u"请输入管理员的口令！"_s << u"Edit2"_s;
    QTest::newRow("different") << u"老板"_s << u"abc"_s << u"abd"_s << u"两次输入的口令不一致，请重新输入！"_s
                               << u"Edit3"_s;
}

void TestLogin::firstAdministrator()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, focus);
    auto login = makeLogin();
    TFirstAdmindlg dlg(login->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.Edit1->setText(name);
    dlg.Edit2->setText(password);
    dlg.Edit3->setText(repeated);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    QTEST(m_prompter.lastText(), "message");
    // Focus moves to the field at fault and the dialog stays open.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(dlg.isVisible());
    // No failing case creates an operator.
    QCOMPARE(Operators::count(m_fx->db()), 0);
}

void TestLogin::firstAdministratorCreated()
{
    auto login = makeLogin();
    TFirstAdmindlg dlg(login->services());
    dlg.show();
    // The spaces around the name are trimmed before saving.
    dlg.Edit1->setText(u" 老板 "_s);
    dlg.Edit2->setText(u"s3cret"_s);
    dlg.Edit3->setText(u"s3cret"_s);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const auto rows = m_fx->db().rows(u"select * from 管理员设置"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QSqlRecord &r = rows.front();
    // The first administrator gets number 0001, a hash of the password and every right column set.
    QCOMPARE(r.value(u"编号"_s).toString(), u"0001"_s);
    QCOMPARE(r.value(u"姓名"_s).toString(), u"老板"_s);
    QVERIFY(Secrets::isHashed(r.value(u"密码"_s).toString()));
    QVERIFY(Secrets::verifyPassword(u"s3cret"_s, r.value(u"密码"_s).toString()));
    for (const QString &right : Operators::rightColumns())
        QVERIFY2(r.value(right).toBool(), qPrintable(right));
    // The reloaded box now starts with the new administrator.
    login->refreshOperators();
    QCOMPARE(login->operatorName(), u"老板"_s);
}

void TestLogin::firstAdministratorCreatedElsewhere()
{
    auto login = makeLogin();
    TFirstAdmindlg dlg(login->services());
    dlg.show();
    dlg.Edit1->setText(u"老板"_s);
    dlg.Edit2->setText(u"s3cret"_s);
    dlg.Edit3->setText(u"s3cret"_s);
    // Another workstation on the same new database was quicker.
    m_fx->openAnother()->exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0001', '老板娘', 'x')"_s);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"其他工作站已经设置了系统管理员，请您用该管理员登陆！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // The dialog still closes as accepted, and the other station's administrator stays the only
    // one.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(Operators::names(m_fx->db()), QStringList{u"老板娘"_s});
}

void TestLogin::cardReaderOpenedOnEveryPress()
{
    m_home->writeSettings(m_fx->settingsText() + u"OPENCARD=1\n[SETCARD]\nCOMPOST=3\n"_s);
    // Points the reader at a folder in the temporary home that does not exist yet, so opening COM3
    // fails.
    qputenv("HOTEL_CARD_DIR", QFile::encodeName(m_home->path() + u"/cards"_s));
    addOperator(u"0001"_s, u"老王"_s, u"right"_s);
    auto login = makeLogin();
    login->show();
    login->Edit1->setText(u"wrong"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    // No reader on COM3: the reader message comes before the password check, at every press.
    const QString reader = u"读卡机初始化失败！请在系统设置里进行设置！"_s;
    const QString wrong = u"您输入的口令不正确，请您重新输入！"_s;
    QCOMPARE(m_prompter.texts(), QStringList({reader, wrong, reader, wrong}));
    // With a reader attached the login goes on silently.
    QDir().mkpath(m_home->path() + u"/cards"_s);
    // With the file for port 3 in place, the reader opens at the next press.
    QFile card(HCE300_CardFile(3));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.close();
    m_prompter.clear();
    bool opened = false;
    login->openMainWindow = [&](TLogin &) { opened = true; };
    login->Edit1->setText(u"right"_s);
    QTest::mouseClick(login->Button1, Qt::LeftButton);
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    QVERIFY(opened);
    // A write succeeds while the reader is open.
    QCOMPARE(HCE300_Write(2, "00001"), 0);
    // Closing the login window closes the reader.
    m_prompter.answer(Prompter::Yes);
    login->close();
    QCOMPARE(HCE300_Write(2, "00001"), int(HCE300_NOT_OPEN));
    // Unset so later tests do not find the reader folder.
    qunsetenv("HOTEL_CARD_DIR");
}

void TestLogin::printerFontFromSettings()
{
    // SIZE=14 lands in [TAVRO] and sets the receipt font.
    m_home->writeSettings(m_fx->settingsText() + u"SIZE=14\n"_s);
    auto login = makeLogin();
    auto recorder = std::make_unique<RecordingPrinter>(QStringList{u"前台"_s});
    // A reference is kept before ownership moves into the login, so the recorded jobs can still be
    // read.
    RecordingPrinter &rec = *recorder;
    login->setPrinterBackend(std::move(recorder));
    login->show();
    QCOMPARE(login->CustPrinter1().PrinterFontSize(), 14);
    login->CustPrinter1().BeginDoc();
    login->CustPrinter1().PrintLine(u"欢迎光临"_s);
    login->CustPrinter1().EndDoc();
    QCOMPARE(rec.jobs().size(), qsizetype(1));
    QCOMPARE(rec.lastJob().pointSize, 14);
    // Gives a short code for a name, here four letters for four characters.
    QCOMPARE(login->PtHz1.GetShortCode(u"宫保鸡丁"_s), u"GBJD"_s);
}

void TestLogin::cashDrawerThroughLogin()
{
    const QString device = m_home->path() + u"/drawer.bin"_s;
    // The variable maps COM2 to a file; the port value is written with spaces around it and still
    // matches.
    qputenv("HOTEL_DEVICE_COM2", QFile::encodeName(device));
    m_home->writeSettings(m_fx->settingsText() + u"[POS]\nPORT= COM2 \n"_s);
    auto login = makeLogin();
    std::optional<bool> result;
    // The result comes through the callback, which may run later, so QTRY_VERIFY keeps the event
    // loop running until it arrives.
    login->OpenCashDrawer([&](bool ok) { result = ok; });
    QTRY_VERIFY(result.has_value());
    QVERIFY(*result);
    QFile f(device);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes sent to the drawer are compared in full.
    QCOMPARE(f.readAll(), QByteArray::fromHex("1b400d0a1b70003cff0d0a"));
    QVERIFY(m_prompter.messages().isEmpty());

    // Written through the login's own settings object; COM9 has no device file, so the drawer
    // fails with a message.
    login->IniIo1().WriteString(u"POS"_s, u"PORT"_s, u"COM9"_s);
    result.reset();
    login->OpenCashDrawer([&](bool ok) { result = ok; });
    QTRY_VERIFY(result.has_value());
    QVERIFY(!*result);
    QCOMPARE(m_prompter.texts(), QStringList{u"没有找到钱箱，或者POS机电源没有打开，请您检查设备！"_s});
    qunsetenv("HOTEL_DEVICE_COM2");
}

void TestLogin::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    addOperator(u"0001"_s, u"管理员"_s, u"x"_s);
    auto login = makeLogin();
    login->show();
    QVERIFY(QTest::qWaitForWindowExposed(login.get()));
    QVERIFY(login->grab().save(folder + u"/login.png"_s));
    TFirstAdmindlg dlg(login->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(dlg.grab().save(folder + u"/first-admin.png"_s));
    // Applies skin 1 to the application for one shot; the next call goes back to the plain look.
    TLogin::applySkin(true, 1);
    QVERIFY(login->grab().save(folder + u"/login-skin1.png"_s));
    TLogin::applySkin(false, 0);

    // The box after wrong passwords in a row, as the program shows it.
    WidgetPrompter boxes(login.get());
    bool saved = false;
    QTimer poll;
    // ask blocks in the box's own modal loop; the timer fires inside it, grabs the box once it is
    // the active modal widget and closes it so ask returns.
    connect(&poll, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            saved = box->grab().save(folder + u"/login-wait.png"_s);
            box->done(0);
        }
    });
    poll.start(20);
    // The wait text for three wrong passwords and 16 seconds, using the login's word 口令.
    boxes.ask(PasswordThrottle::waitMessage(u"口令"_s, 3, 16));
    poll.stop();
    QVERIFY(saved);
}

LUNET_DB_TEST_MAIN(TestLogin)
#include "tst_login.moc"
