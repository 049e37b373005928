// A program instance for the home-folder lock tests: lockprobe HOME OUT [--restarted].
// Notes in OUT what happened: "busy" (a restart found the lock taken), "locked", or "refused" and the
// message. A first instance then keeps the lock until its standard input closes; a restarted one ends.
#include "InstanceLock.h"
#include "ProgramRestart.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void note(const QString &path, const QString &line)
{
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write((line + u'\n').toUtf8());
}

class NotingPrompter : public Prompter {
public:
    explicit NotingPrompter(QString path) : m_path(std::move(path)) { }
    Button ask(const Message &message) override
    {
        note(m_path, u"refused "_s + message.text);
        return Ok;
    }

private:
    QString m_path;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    const QString out = args[2];
    InstanceLock lock(InstanceLock::pathFor(args[1], u"hotel"_s));
    const bool restarted = ProgramRestart::isRestart(args);
    if (restarted && lock.tryLock() == InstanceLock::State::HeldByOther) {
        note(out, u"busy"_s);
        lock.unlock();
    }
    NotingPrompter prompter(out);
    if (!SingleInstance::holdHomeFolder(lock, args, prompter))
        return 3;
    note(out, u"locked"_s);
    if (!restarted)
        while (std::fgetc(stdin) != EOF) { }
    return 0;
}
