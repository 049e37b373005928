// hotel-demo DIR: prepares DIR as a home folder with settings for an embedded installation and a
// database holding a small restaurant. It never touches a home that already has either, and a run
// broken off leaves nothing that a second run would refuse.

#include "DemoData.h"
#include "Errors.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "hotel-demo: %s\n", text.toUtf8().constData());
}

// Nobody is there to answer: every message goes to the terminal and questions get their default.
class StderrPrompter : public Prompter {
public:
    Button ask(const Message &message) override
    {
        say(message.caption + u": "_s + message.text);
        return message.defaultButton;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"hotel-demo"_s);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        std::fprintf(stderr,
                     "usage: hotel-demo DIR\n"
                     "Prepares DIR as a home folder for hotel (--home DIR) with a small demo restaurant.\n");
        return 2;
    }

    const QString home = QDir(args[1]).absolutePath();
    try {
        StderrPrompter prompter;
        // The history leads up to today.
        DemoData::createHome(home, prompter, QDate::currentDate());
    } catch (const AppError &e) {
        QString text = e.text();
        if (const auto *dbError = dynamic_cast<const DbError *>(&e); dbError && !dbError->driverText().isEmpty())
            text += u" ("_s + dbError->driverText() + u')';
        say(text);
        return 1;
    }

    std::printf("Demo home ready: %s\n", QDir::toNativeSeparators(home).toUtf8().constData());
    // hotel is built beside this program; it is not on the PATH.
    const QString hotel = QDir(QCoreApplication::applicationDirPath()).filePath(u"hotel"_s);
    std::printf("Start it with: %s --home %s\n", QDir::toNativeSeparators(hotel).toUtf8().constData(),
                QDir::toNativeSeparators(home).toUtf8().constData());
    std::printf("Operator: %s  password: %s\n", DemoData::OperatorName, DemoData::OperatorPassword);
    std::printf("Clock-in password of every employee: %s\n", DemoData::ClockInPassword);
    return 0;
}
