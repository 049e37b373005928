/*
 * Drives the connection wizard window Tnetsetdlg through its pages with simulated clicks and
 * typing. The tests check which page is shown, which prompts appear, and what the window writes
 * into the TAVRO section of a temporary settings file. WindowRun gives each test its own home with
 * the preset settings Previous, Services pointing at that file, a ScriptedPrompter that records
 * messages, and the window itself. Settings are read back through a new TIniIo each time. Steps
 * that reach the server run only on the PostgreSQL run and the rest only on the SQLite run, so
 * each slot opens with one of the two skip macros.
 */
#include "DbFixture.h"
#include "Errors.h"
#include "IniIo.h"
#include "Netsetdlg.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Services.h"
#include "TempHome.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The window's server steps run on the PostgreSQL run against the throwaway server; the rest needs no
// database and runs on the SQLite run.
#define NEEDS_SERVER()                                                                                                 \
    if (TestEngine::current() != Engine::PostgreSQL)                                                                   \
    QSKIP("the server's part of the wizard: on the PostgreSQL run")
// The counterpart of NEEDS_SERVER: steps without a database run only on the SQLite run, so they do
// not run twice.
#define NEEDS_NO_SERVER()                                                                                              \
    if (TestEngine::current() != Engine::SQLite)                                                                       \
    QSKIP("no server involved: on the SQLite run")

namespace {
// The only message expected after a successful finish.
const QString Done = u"配制成功，请您重新启动软件！"_s;
// The only message expected after any way out that is not the finish.
const QString Cancelled = u"即将退出系统，请您重新登陆软件！"_s;
// Starting settings. ISFIRSTRUN=0 lets the tests see a cancel set it to 1, and COMPUTERNAME must
// survive a finish unchanged.
const QString Previous
    = u"[TAVRO]\nDATAOBJECT=ACCESS\nSERVER=old-host\nPORT=CLIENT\nCOMPUTERNAME=收银台\nISFIRSTRUN=0\n"_s;

// A radio button takes a click on its indicator or its text, not on the row beside them.
void choose(QRadioButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The wizard's window over its own home and settings file.
struct WindowRun {
    // The settings file is written before Services is built and the window is created last,
    // because the window is built from Services.
    explicit WindowRun(const QString &database = u"food"_s)
    {
        home.writeSettings(Previous);
        services = std::make_unique<Services>(home.path(), prompter);
        services->IniIo1.setIniFilePath(home.settingsPath());
        // The database the server pages create; serverPagesThroughTheWindow passes a name unique
        // to the process.
        services->serverDatabaseName = database;
        window = std::make_unique<Tnetsetdlg>(*services);
        window->wizard().setSocketFolders({});
    }
    // Opens a fresh reader on every call, so it sees what the window has just written.
    QString setting(const QString &key) const { return TIniIo(home.settingsPath()).ReadString(u"TAVRO"_s, key); }
    // Types into the server page as a cashier does.
    void fillServerPage(const ConnectionParams &server, const QString &password)
    {
        QComboBox *box = window->ComboBox1;
        box->lineEdit()->clear();
        // Server and port go into the one editable box as "host:port", as a cashier would type
        // them.
        QTest::keyClicks(box->lineEdit(), server.host + u':' + QString::number(server.port));
        window->Edit1->clear();
        QTest::keyClicks(window->Edit1, server.user);
        window->Edit2->clear();
        QTest::keyClicks(window->Edit2, password);
    }

    // Declared first, so it is destroyed last, after the window and Services that still refer to
    // its files.
    TempHome home;
    // Declared before services, so it outlives the Services object that is given it.
    ScriptedPrompter prompter;
    std::unique_ptr<Services> services;
    std::unique_ptr<Tnetsetdlg> window;
};
} // namespace

class TestNetsetdlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void embeddedChoiceFinishesOnTheFirstPage();
    void everyWayOutButTheFinishOnlyAsksToRunAgain_data();
    void everyWayOutButTheFinishOnlyAsksToRunAgain();
    void serverPagesThroughTheWindow();
    void lookOfTheWindow();
};

// Choosing the embedded database finishes straight from the first page.
void TestNetsetdlg::embeddedChoiceFinishesOnTheFirstPage()
{
    NEEDS_NO_SERVER();
    WindowRun run;
    Tnetsetdlg &w = *run.window;
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"系统配制："_s);
    // The window opens on page 0 with RadioButton1 already chosen.
    QCOMPARE(w.Pages->currentIndex(), 0);
    QVERIFY(w.RadioButton1->isChecked());
    // The main button's caption follows the choice: finish for RadioButton1, next for
    // RadioButton2.
    QCOMPARE(w.BitBtn1->text(), u"完成(&F)"_s);
    choose(w.RadioButton2);
    QCOMPARE(w.BitBtn1->text(), u"下一步(&N)"_s);
    choose(w.RadioButton1);
    QCOMPARE(w.BitBtn1->text(), u"完成(&F)"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // The finish accepts the dialog and shows the one Done message.
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    QCOMPARE(run.prompter.texts(), QStringList{Done});
    // The finish keeps DATAOBJECT, sets PORT to SINGLE, keeps COMPUTERNAME and sets ISFIRSTRUN to
    // 0.
    QCOMPARE(run.setting(u"DATAOBJECT"_s), u"ACCESS"_s);
    QCOMPARE(run.setting(u"PORT"_s), u"SINGLE"_s);
    QCOMPARE(run.setting(u"COMPUTERNAME"_s), u"收银台"_s);
    QCOMPARE(run.setting(u"ISFIRSTRUN"_s), u"0"_s);
}

void TestNetsetdlg::everyWayOutButTheFinishOnlyAsksToRunAgain_data()
{
    // Pages are counted from 1 as a cashier sees them.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("way"); // a button's name, "close" (the close box) or "escape"
    QTest::newRow("cancel on page 1") << 1 << u"BitBtn2"_s;
    QTest::newRow("close box on page 1") << 1 << u"close"_s;
    QTest::newRow("escape on page 1") << 1 << u"escape"_s;
    QTest::newRow("cancel on page 2") << 2 << u"BitBtn8"_s;
    QTest::newRow("close box on page 2") << 2 << u"close"_s;
    QTest::newRow("cancel on page 3") << 3 << u"BitBtn6"_s;
    QTest::newRow("close box on page 3") << 3 << u"close"_s;
}

void TestNetsetdlg::everyWayOutButTheFinishOnlyAsksToRunAgain()
{
    QFETCH(int, page);
    QFETCH(QString, way);
    // Page 3 can only be reached after a real server login on page 2, so only that row needs the
    // server.
    if (page == 3) {
        NEEDS_SERVER();
    } else {
        NEEDS_NO_SERVER();
    }
    WindowRun run;
    Tnetsetdlg &w = *run.window;
    WindowTesting::showAndWait(&w);
    // The section as it was before any click, to compare with after the window closes.
    const auto before = TIniIo(run.home.settingsPath()).ReadSectionEntries(u"TAVRO"_s);
    // Page 2 is reached by choosing RadioButton2 and pressing next.
    if (page >= 2) {
        choose(w.RadioButton2);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(w.Pages->currentIndex(), 1);
    }
    const ConnectionParams server = TestEngine::serverParams();
    // A correct login on page 2 opens page 3, where a choice is made that must then be discarded.
    if (page == 3) {
        run.fillServerPage(server, server.password);
        QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
        QCOMPARE(w.Pages->currentIndex(), 2);
        choose(w.RadioButton5);
    }
    // No message yet, so the only message afterwards comes from the way out.
    QVERIFY(run.prompter.messages().isEmpty());
    if (way == u"close"_s)
        w.close();
    else if (way == u"escape"_s)
        QTest::keyClick(&w, Qt::Key_Escape);
    else
        QTest::mouseClick(w.findChild<QPushButton *>(way), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(run.prompter.texts(), QStringList{Cancelled});
    // After a way out, every key must be unchanged except ISFIRSTRUN, which becomes 1.
    auto expected = before;
    for (auto &[key, value] : expected)
        if (key == u"ISFIRSTRUN"_s)
            value = u"1"_s;
    QCOMPARE(TIniIo(run.home.settingsPath()).ReadSectionEntries(u"TAVRO"_s), expected);
}

void TestNetsetdlg::serverPagesThroughTheWindow()
{
    NEEDS_SERVER();
    const ConnectionParams server = TestEngine::serverParams();
    // The process id makes the database name unique to this run.
    const QString name = u"lunet_nw%1"_s.arg(QCoreApplication::applicationPid());
    // Drops the created database however the test ends; a failure to drop only warns, so it cannot
    // hide the test's own result.
    const auto drop = qScopeGuard([&] {
        try {
            Database admin;
            admin.open(server);
            ServerDatabaseDrop::drop(admin, name);
        } catch (const DbError &e) {
            qWarning("could not drop %s: %s", qPrintable(name), qPrintable(e.driverText()));
        }
    });
    WindowRun run(name);
    Tnetsetdlg &w = *run.window;
    WindowTesting::showAndWait(&w);
    choose(w.RadioButton2);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(w.Pages->currentIndex(), 1);
    QCOMPARE(w.StatusLabel2->text(), u"PostgreSQL服务器设置"_s);
    // The configured server is proposed; "localhost" is always offered.
    QCOMPARE(w.ComboBox1->currentText(), u"old-host"_s);
    QVERIFY(w.ComboBox1->findText(u"localhost"_s) >= 0);
    // The password login with user "postgres" is the default on the server page.
    QVERIFY(w.RadioButton7->isChecked());
    QCOMPARE(w.Edit1->text(), u"postgres"_s);

    // The integrated login needs neither name nor password.
    run.fillServerPage(server, u"typed"_s);
    // Choosing the integrated login disables both boxes and empties the typed password.
    choose(w.RadioButton6);
    QVERIFY(!w.Edit1->isEnabled());
    QVERIFY(!w.Edit2->isEnabled());
    QCOMPARE(w.Edit2->text(), QString());
    choose(w.RadioButton7);
    QVERIFY(w.Edit1->isEnabled());
    QVERIFY(w.Edit2->isEnabled());

    // A wrong password keeps the page, with the server box ready to be typed again.
    run.fillServerPage(server, u"wrong"_s);
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    QCOMPARE(w.Pages->currentIndex(), 1);
    QCOMPARE(w.StatusLabel2->text(), u"您的输入有误，请您重新输入！"_s);
    // The prompt adds the driver's own error text to the fixed message.
    QCOMPARE(
        run.prompter.texts(),
        QStringList{
            u"您输入的PostgreSQL服务器信息信息有误！请您重新输入！\npassword authentication failed for user \"%1\""_s
                .arg(server.user)});
    // QTRY_VERIFY polls, because the focus may only arrive after further events are handled.
    QTRY_VERIFY(w.ComboBox1->hasFocus());
    // The whole server text is selected, so the next typing replaces it.
    QCOMPARE(w.ComboBox1->lineEdit()->selectedText(), w.ComboBox1->currentText());

    // Earlier prompts are cleared, so the checks below count only messages from this point on.
    run.prompter.clear();
    run.fillServerPage(server, server.password);
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    QCOMPARE(w.Pages->currentIndex(), 2);
    QCOMPARE(w.StatusLabel3->text(), u"单机/网络设置"_s);
    // RadioButton3 is the default on the network page.
    QVERIFY(w.RadioButton3->isChecked());
    // Back and on again.
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QCOMPARE(w.Pages->currentIndex(), 1);
    QCOMPARE(w.StatusLabel2->text(), u"PostgreSQL服务器设置"_s);
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    QCOMPARE(w.Pages->currentIndex(), 2);
    // Going back and forward raises no prompts, and DATAOBJECT is not written until the finish.
    QVERIFY(run.prompter.messages().isEmpty());
    QCOMPARE(run.setting(u"DATAOBJECT"_s), u"ACCESS"_s);

    // RadioButton4 with BitBtn5 is the finishing path on the network page.
    choose(w.RadioButton4);
    QTest::mouseClick(w.BitBtn5, Qt::LeftButton);
    QCOMPARE(run.prompter.texts(), QStringList{Done});
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(!w.isVisible());
    // The finish writes MSSQL and SVER for a server setup, and saves the user name under UID.
    QCOMPARE(run.setting(u"DATAOBJECT"_s), u"MSSQL"_s);
    QCOMPARE(run.setting(u"PORT"_s), u"SVER"_s);
    QCOMPARE(run.setting(u"UID"_s), server.user);
    QCOMPARE(run.setting(u"ISFIRSTRUN"_s), u"0"_s);
    // The database the wizard created opens with the given server details and is recognised by
    // SchemaUpgrade as one of its own.
    ConnectionParams created = server;
    created.database = name;
    Database db;
    db.open(created);
    QCOMPARE(SchemaUpgrade::inspect(db), SchemaUpgrade::State::Ours);
}

void TestNetsetdlg::lookOfTheWindow()
{
    NEEDS_NO_SERVER();
    // Screenshots are saved only when LUNET_SCREENSHOTS names a folder.
    const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS");
    WindowRun run;
    Tnetsetdlg &w = *run.window;
    WindowTesting::showAndWait(&w);
    for (int page = 0; page < w.Pages->count(); ++page) {
        if (page == 1) {
            // As a cashier sees it: entered from page 1, with the servers offered.
            choose(w.RadioButton2);
            QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        }
        // The network page follows a server that answered; shown here as it opens.
        if (page == 2)
            w.Pages->setCurrentIndex(page);
        QCOMPARE(w.Pages->currentIndex(), page);
        // A null grab would mean the window was not rendered.
        const QPixmap shot = w.grab();
        QVERIFY(!shot.isNull());
        // Every control fits: the window is at least as large as its layout asks.
        QVERIFY(w.width() >= w.minimumSizeHint().width() && w.height() >= w.minimumSizeHint().height());
        // Each visible control on the current page is at least as wide as its minimum size hint; a
        // failure names the control.
        for (QWidget *child : w.Pages->currentWidget()->findChildren<QWidget *>())
            if (child->isVisible())
                QVERIFY2(child->width() >= child->minimumSizeHint().width(), qPrintable(child->objectName()));
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            // The file names count pages from 1.
            QVERIFY(shot.save(folder + u"/netsetdlg-page"_s + QString::number(page + 1) + u".png"_s));
        }
    }
    QVERIFY(run.prompter.messages().isEmpty());
}

LUNET_DB_TEST_MAIN(TestNetsetdlg)
#include "tst_netsetdlg.moc"
