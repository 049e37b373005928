// What a program's start-up is measured against: a minimal Qt program that opens the same connection,
// runs the same few queries as the program's first window needs and shows a plain window of the same
// kind with them, then says so on stdout once that window is painted, as the programs do with
// LUNET_STARTUP_TIMING=1, and ends.
//   lunet-bare-window hotel|velmar --sqlite PATH
//   lunet-bare-window hotel|velmar --host H --port P --user U --database D   (password: LUNET_BARE_PASSWORD)

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Says when the first window has been painted whole, as the programs' application object does.
class ReportingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_reported || event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        const bool done = QApplication::notify(receiver, event);
        const auto *window = qobject_cast<QWidget *>(receiver);
        if (window && window->isWindow() && window->isVisible()) {
            m_reported = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("first window painted: bare\n");
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return done;
    }

private:
    bool m_reported = false;
};

int failed(const QString &text)
{
    std::fprintf(stderr, "lunet-bare-window: %s\n", qUtf8Printable(text));
    return 1;
}

QString argument(const QStringList &a, const QString &name)
{
    const qsizetype i = a.indexOf(name);
    return i >= 0 && i + 1 < a.size() ? a[i + 1] : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    ReportingApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    const QString mode = a.value(1);
    if (mode != u"hotel"_s && mode != u"velmar"_s)
        return failed(u"hotel or velmar"_s);

    const QString sqlite = argument(a, u"--sqlite"_s);
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite.isEmpty() ? u"QPSQL"_s : u"QSQLITE"_s);
    if (sqlite.isEmpty()) {
        db.setHostName(argument(a, u"--host"_s));
        if (const int port = argument(a, u"--port"_s).toInt(); port > 0)
            db.setPort(port);
        db.setUserName(argument(a, u"--user"_s));
        db.setDatabaseName(argument(a, u"--database"_s));
        db.setPassword(qEnvironmentVariable("LUNET_BARE_PASSWORD"));
    } else {
        db.setDatabaseName(sqlite);
    }
    if (!db.open())
        return failed(db.lastError().text());

    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (mode == u"hotel"_s) {
        // The login: the operators to choose from, a password, two buttons.
        window.setWindowTitle(u"系统登录"_s);
        auto *operators = new QComboBox;
        if (!q.exec(u"select 编号, 姓名 from 管理员设置 order by 编号"_s))
            return failed(q.lastError().text());
        while (q.next())
            operators->addItem(q.value(1).toString(), q.value(0));
        form->addRow(u"操作员"_s, operators);
        form->addRow(u"密码"_s, new QLineEdit);
    } else {
        // The clock-in window: the employees and the shifts to choose from, a password.
        window.setWindowTitle(u"考勤记录"_s);
        auto *employees = new QComboBox;
        employees->setEditable(true);
        if (!q.exec(u"select 编号, 姓名, 性别, 考勤密码 from 员工信息 order by 编号"_s))
            return failed(q.lastError().text());
        while (q.next())
            employees->addItem(q.value(0).toString().trimmed() + u' ' + q.value(1).toString().trimmed(),
                               q.value(3).toString().trimmed().isEmpty());
        auto *shifts = new QComboBox;
        if (!q.exec(u"select 班次 from 班次设置"_s))
            return failed(q.lastError().text());
        while (q.next())
            shifts->addItem(q.value(0).toString());
        form->addRow(u"员工"_s, employees);
        form->addRow(u"密码"_s, new QLineEdit);
        form->addRow(u"班次"_s, shifts);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(u"确定"_s));
    buttons->addWidget(new QPushButton(u"取消"_s));
    layout->addLayout(buttons);
    window.show();
    const int code = app.exec();
    q.finish();
    db.close();
    return code;
}
