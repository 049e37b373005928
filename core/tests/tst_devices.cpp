/*
 * Drives the port writer (Devices), the cash drawer and the HCE300 card reader calls against plain
 * files, FIFOs and pseudo-terminals inside a temporary folder. init points every
 * HOTEL_DEVICE_<port> variable at a file named after the port and HOTEL_CARD_DIR at a cards
 * subfolder, so each test can read back exactly what was written; cleanup closes the reader and
 * clears those variables again. The port tests cover name parsing, byte-exact output, deadlines on
 * stalled devices and EPIPE without a lasting SIGPIPE. The card tests treat a reader as a
 * COMn.card file whose content up to the first NUL is the card text, and check the order of open,
 * read, write and close calls, length limits, buffer bounds and concurrent use.
 */
#include "CashDrawer.h"
#include "Devices.h"
#include "Hce300.h"
#include "IniIo.h"
#include "ScriptedPrompter.h"
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// Every port name the device layer accepts; init and cleanup set and clear one override variable
// for each, so no test reaches a real device.
const QStringList AllPorts{u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s, u"LPT1"_s, u"LPT2"_s};

// Name of the variable that overrides a port's device path, e.g. COM2 gives HOTEL_DEVICE_COM2;
// toLatin1 is enough for these ASCII names.
QByteArray variableOf(const QString &port)
{
    return "HOTEL_DEVICE_" + port.toLatin1();
}

// Returns an empty array when the file cannot be opened, so a device file that was never created
// compares equal to an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure QVERIFY and QCOMPARE return from this helper, not from the calling test, so the
// caller keeps running; the failure is still recorded.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Closes a file descriptor of the test when it goes out of scope.
struct Fd {
    // -1 means no descriptor, and the destructor skips it, so a failed open needs no special
    // handling.
    int fd = -1;
    explicit Fd(int f) : fd(f) { }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Copies are deleted so that two objects can never close the same descriptor.
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

// A payload far larger than any pipe or tty buffer.
const QByteArray Flood(4 * 1024 * 1024, 'x');
} // namespace

// Every test slot runs between init and cleanup, so each starts with fresh device files, an empty
// card folder and no open reader.
class TestDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // Ports
    void portNames_data();
    void portNames();
    void builtInDevicePaths_data();
    void builtInDevicePaths();
    void plainFileKeepsEveryJob();
    void gbkLinesAreExactBytes();
    void serialPortGetsBytesUnchanged();
    void stalledDeviceTimesOut_data();
    void stalledDeviceTimesOut();
    void readerGoingAwayFailsWithoutSignal();

    // Cash drawer
    void drawerPulseBytes();
    void drawerFailureShownOnce_data();
    void drawerFailureShownOnce();
    void drawerOnStalledDeviceDoesNotHang();

    // Card reader
    void openPorts_data();
    void openPorts();
    void openTwiceIsHarmless();
    void failedOpenLeavesNoReaderOpen();
    void callsBeforeOpenFail();
    void closeThenReadFails();
    void cardRoundTrip_data();
    void cardRoundTrip();
    void readOfEmptyReaderFails();
    void readNeverOverruns_data();
    void readNeverOverruns();
    void writeLooksNoFurtherThanTheLimit();
    void refusedArguments();
    void unpluggedReaderFails();
    void environmentFolderWins();
    void qtWrapper();
    void concurrentCallsSeeWholeCards();

private:
    // File that init routes the named port to; it does not exist until something writes it.
    QString devicePath(const QString &port) const { return m_dir->filePath(port); }
    // Card file of reader port n, e.g. 3 gives cards/COM3.card.
    QString cardPath(int port) const { return m_cards->filePath(u"COM%1.card"_s.arg(port)); }
    // Creates or truncates that card file; the default empty content gives a reader with no card
    // in it.
    void attach(int port, const QByteArray &content = {}) const { writeFile(cardPath(port), content); }
    // Makes `path` a FIFO and points COM1 at it.
    void fifoOnCom1(const QString &path) const;

    // Replacing this pointer in the next init destroys the previous folder together with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QDir> m_cards;
};

void TestDevices::init()
{
    // A new folder per test, so no device file carries over from an earlier test.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each port now names a file that does not exist yet; portNames relies on that to see which
    // single file a write created.
    for (const QString &port : AllPorts)
        qputenv(variableOf(port).constData(), QFile::encodeName(devicePath(port)));
    QVERIFY(QDir(m_dir->path()).mkdir(u"cards"_s));
    m_cards = std::make_unique<QDir>(m_dir->filePath(u"cards"_s));
    qputenv("HOTEL_CARD_DIR", QFile::encodeName(m_cards->path()));
    // With no program folder set, the card folder comes from HOTEL_CARD_DIR alone; Close drops any
    // reader a failed earlier test left open.
    HCE300_SetCardFolder({});
    HCE300_Close();
}

void TestDevices::cleanup()
{
    // Undoes everything init set, so a later test sees no open reader, no program card folder and
    // no device override.
    HCE300_Close();
    HCE300_SetCardFolder({});
    qunsetenv("HOTEL_CARD_DIR");
    for (const QString &port : AllPorts)
        qunsetenv(variableOf(port).constData());
}

void TestDevices::fifoOnCom1(const QString &path) const
{
    // mkfifo fails when the path already exists, so each path can be made a FIFO only once per
    // test.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    qputenv("HOTEL_DEVICE_COM1", QFile::encodeName(path));
}

// The accepted rows show that surrounding whitespace is trimmed and case is ignored; every other
// text, including absolute, relative and Windows device paths, must be refused.
void TestDevices::portNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("port"); // empty: refused
    QTest::newRow("COM1") << u"COM1"_s << u"COM1"_s;
    QTest::newRow("COM4") << u"COM4"_s << u"COM4"_s;
    QTest::newRow("LPT1 with blanks") << u" LPT1 "_s << u"LPT1"_s;
    QTest::newRow("lpt2 in lower case") << u"lpt2"_s << u"LPT2"_s;
    QTest::newRow("mixed case with tab") << u"\tCoM3"_s << u"COM3"_s;
    QTest::newRow("COM5") << u"COM5"_s << QString();
    QTest::newRow("COM0") << u"COM0"_s << QString();
    QTest::newRow("LPT3") << u"LPT3"_s << QString();
    QTest::newRow("missing setting") << u"NULL"_s << QString();
    QTest::newRow("empty") << u""_s << QString();
    QTest::newRow("blank") << u"   "_s << QString();
    QTest::newRow("absolute path") << u"/etc/passwd"_s << QString();
    QTest::newRow("relative path") << u"../x"_s << QString();
    QTest::newRow("device path") << u"/dev/ttyS0"_s << QString();
    QTest::newRow("blank inside") << u"COM 1"_s << QString();
    QTest::newRow("trailing text") << u"COM1:"_s << QString();
    QTest::newRow("Windows device path") << u"\\\\.\\COM1"_s << QString();
}

void TestDevices::portNames()
{
    QFETCH(QString, text);
    QFETCH(QString, port);

    QCOMPARE(Devices::portName(text).value_or(QString()), port);
    // A refused name must fail with UnknownPort and have no device path; an accepted one must
    // write through its override file.
    const Devices::Result r = Devices::write(text, "ping");
    if (port.isEmpty()) {
        QCOMPARE(r.status, Devices::Status::UnknownPort);
        QVERIFY(!Devices::devicePath(text));
    } else {
        QVERIFY2(r.ok(), qPrintable(r.describe()));
        QCOMPARE(Devices::devicePath(text).value_or(QString()), devicePath(port));
        QCOMPARE(readAll(devicePath(port)), QByteArray("ping"));
    }
    // Nothing else was written: only the named port's file, or none.
    const QStringList written = QDir(m_dir->path()).entryList(QDir::Files);
    QCOMPARE(written, port.isEmpty() ? QStringList() : QStringList{port});
}

void TestDevices::builtInDevicePaths_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("COM1") << u"COM1"_s << u"/dev/ttyS0"_s;
    QTest::newRow("COM2") << u"COM2"_s << u"/dev/ttyS1"_s;
    QTest::newRow("COM3") << u"COM3"_s << u"/dev/ttyS2"_s;
    QTest::newRow("COM4") << u"COM4"_s << u"/dev/ttyS3"_s;
    QTest::newRow("LPT1") << u"LPT1"_s << u"/dev/lp0"_s;
    QTest::newRow("LPT2") << u"LPT2"_s << u"/dev/lp1"_s;
}

void TestDevices::builtInDevicePaths()
{
    QFETCH(QString, port);
    QFETCH(QString, device);
    // Without the override the built-in device applies; asking in lower case shows the lookup
    // normalizes names as portName does.
    qunsetenv(variableOf(port).constData());
    QCOMPARE(Devices::devicePath(port.toLower()).value_or(QString()), device);
    // An empty override is no override.
    qputenv(variableOf(port).constData(), QByteArray());
    QCOMPARE(Devices::devicePath(port).value_or(QString()), device);
}

void TestDevices::plainFileKeepsEveryJob()
{
    // The earlier content shows that writes append rather than truncate: old bytes, then raw
    // bytes, then a line ended with CR LF, then the drawer pulse.
    writeFile(devicePath(u"LPT1"_s), "old\r\n");
    QVERIFY(Devices::write(u"LPT1"_s, "new").ok());
    QVERIFY(Devices::writeLines(u"LPT1"_s, {u"receipt"_s}).ok());
    // A receipt followed by the drawer's pulse on the same port: both stay in the file.
    QVERIFY(CashDrawer::pulse(u"LPT1"_s).ok());
    QCOMPARE(readAll(devicePath(u"LPT1"_s)), QByteArray("old\r\nnewreceipt\r\n") + CashDrawer::pulseBytes());
}

void TestDevices::gbkLinesAreExactBytes()
{
    // The empty middle line still gets its own CR LF, which gives two in a row after the first
    // line.
    const QStringList lines{u"龙门酒家 合计"_s, QString(), u"Total 12.50"_s};
    const QByteArray expected = QByteArray::fromHex("c1fac3c5bec6bcd220bacfbcc6") + "\r\n\r\nTotal 12.50\r\n";
    QCOMPARE(Devices::gbkLines(lines), expected);
    // writeLines must send exactly the bytes gbkLines builds.
    QVERIFY(Devices::writeLines(u"LPT2"_s, lines).ok());
    QCOMPARE(readAll(devicePath(u"LPT2"_s)), expected);
}

void TestDevices::serialPortGetsBytesUnchanged()
{
    // The master end acts as the far side of the serial line; O_NONBLOCK lets the read loop below
    // poll instead of blocking past its deadline.
    Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK));
    QVERIFY(master.fd >= 0);
    // grantpt and unlockpt must both succeed before the slave end can be opened.
    QVERIFY(::grantpt(master.fd) == 0 && ::unlockpt(master.fd) == 0);
    const QByteArray slaveName(::ptsname(master.fd));
    // Keep one end of the line open so the bytes stay readable after the port is closed.
    Fd slave(::open(slaveName.constData(), O_RDWR | O_NOCTTY));
    QVERIFY(slave.fd >= 0);
    termios tio{};
    QVERIFY(::tcgetattr(slave.fd, &tio) == 0);
    // Checking the default first shows the test can tell the difference: if ONLCR were already
    // off, unchanged bytes would prove nothing about the port's own settings.
    QVERIFY2(tio.c_oflag & ONLCR, "a fresh line translates LF; the port must switch that off");

    qputenv("HOTEL_DEVICE_COM2", slaveName);
    // A lone LF must arrive without an added CR, next to CR LF, the pulse and NUL and high bytes,
    // all unchanged.
    const QByteArray bytes = QByteArray("A\nB\r\n") + CashDrawer::pulseBytes() + QByteArray::fromHex("00ff7f");
    const Devices::Result r = Devices::write(u"COM2"_s, bytes);
    QVERIFY2(r.ok(), qPrintable(r.describe()));

    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    // Polls for up to 2000 ms, sleeping 5 ms whenever nothing is ready, since the bytes can arrive
    // over several reads.
    while (received.size() < bytes.size() && clock.elapsed() < 2000) {
        char chunk[256];
        const ssize_t n = ::read(master.fd, chunk, sizeof chunk);
        if (n > 0)
            received.append(chunk, n);
        else
            std::this_thread::sleep_for(5ms);
    }
    // Comparing hex strings gives a readable difference when the check fails.
    QCOMPARE(received.toHex(), bytes.toHex());
}

void TestDevices::stalledDeviceTimesOut_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("pipe whose reader never reads") << false;
    QTest::newRow("serial line nobody reads") << true;
}

void TestDevices::stalledDeviceTimesOut()
{
    QFETCH(bool, serial);
    std::unique_ptr<Fd> reader;
    if (serial) {
        // The master end is opened but never read, so the slave's output fills up and the write
        // stalls.
        reader = std::make_unique<Fd>(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK));
        QVERIFY(reader->fd >= 0);
        QVERIFY(::grantpt(reader->fd) == 0 && ::unlockpt(reader->fd) == 0);
        qputenv("HOTEL_DEVICE_COM1", QByteArray(::ptsname(reader->fd)));
    } else {
        const QString fifo = m_dir->filePath(u"fifo"_s);
        fifoOnCom1(fifo);
        // Opening the read end first, without blocking, lets the writer open the FIFO at once;
        // since this end never reads, the pipe fills up.
        reader = std::make_unique<Fd>(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK));
        QVERIFY(reader->fd >= 0);
    }

    QElapsedTimer clock;
    clock.start();
    // Flood is larger than any buffer, so the write can only end by timing out; the checks require
    // the default deadline to last at least 900 ms and end before 3000 ms.
    Devices::Result r = Devices::write(u"COM1"_s, Flood);
    qint64 elapsed = clock.elapsed();
    QCOMPARE(r.status, Devices::Status::TimedOut);
    QVERIFY2(elapsed >= 900, qPrintable(u"gave up early: %1 ms"_s.arg(elapsed)));
    QVERIFY2(elapsed < 3000, qPrintable(u"took %1 ms"_s.arg(elapsed)));

    clock.restart();
    // An explicit 200 ms deadline replaces the default; the device is still full from the first
    // call.
    r = Devices::write(u"COM1"_s, Flood, 200ms);
    elapsed = clock.elapsed();
    QCOMPARE(r.status, Devices::Status::TimedOut);
    QVERIFY2(elapsed >= 180 && elapsed < 1500, qPrintable(u"took %1 ms"_s.arg(elapsed)));
}

void TestDevices::readerGoingAwayFailsWithoutSignal()
{
    const QString fifo = m_dir->filePath(u"fifo"_s);
    fifoOnCom1(fifo);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    // The reader goes once the writer has filled the pipe and waits on it, however long it took to get there.
    std::thread away([reader] {
        // F_GETPIPE_SZ gives the pipe's capacity; once FIONREAD reports that many bytes queued,
        // the writer can add nothing more and must be waiting.
        const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
        // The wait is capped at 10000 sleeps of 1 ms, after which the reader closes anyway.
        for (int i = 0; i < 10000; ++i) {
            int queued = 0;
            if (::ioctl(reader, FIONREAD, &queued) == 0 && queued >= capacity)
                break;
            std::this_thread::sleep_for(1ms);
        }
        ::close(reader);
    });

    // SIGPIPE's default action would end this test right here.
    const Devices::Result r = Devices::write(u"COM1"_s, Flood, 3000ms);
    away.join();
    // Once no reader is left, the write must fail with EPIPE rather than run on to its 3000 ms
    // deadline.
    QCOMPARE(r.status, Devices::Status::WriteFailed);
    QCOMPARE(r.error, EPIPE);

    // A write to a pipe without readers raises SIGPIPE; afterwards that signal must be neither
    // pending nor still blocked in this thread.
    sigset_t pending, mask;
    sigpending(&pending);
    QVERIFY2(!sigismember(&pending, SIGPIPE), "the signal caused by the write is left pending");
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    QVERIFY2(!sigismember(&mask, SIGPIPE), "the signal mask is not restored");
}

void TestDevices::drawerPulseBytes()
{
    const QByteArray pulse = QByteArray::fromHex("1b400d0a1b70003cff0d0a");
    QCOMPARE(CashDrawer::pulseBytes().toHex(), pulse.toHex());

    TempHome home;
    // The blanks around LPT1 in the setting are trimmed, as in portNames.
    home.writeSettings(u"[POS]\nPORT= LPT1 \n"_s);
    TIniIo ini(home.settingsPath());
    ScriptedPrompter prompter;
    // On success no message is shown at all.
    QVERIFY(CashDrawer::open(ini, prompter));
    QCOMPARE(prompter.messages().size(), 0);
    QCOMPARE(readAll(devicePath(u"LPT1"_s)).toHex(), pulse.toHex());

    // The worker's half on its own, as a window runs it.
    const Devices::Result r = CashDrawer::pulse(u"com2"_s);
    QVERIFY(r.ok());
    QCOMPARE(readAll(devicePath(u"COM2"_s)).toHex(), pulse.toHex());
}

void TestDevices::drawerFailureShownOnce_data()
{
    // %1 in a setting stands for the test's folder. COM1's device: a plain file, a folder, a path
    // in a missing folder, or a FIFO that nobody reads.
    QTest::addColumn<QString>("settings"); // empty: no settings file
    QTest::addColumn<QString>("com1");
    QTest::newRow("no settings file") << QString() << u"file"_s;
    QTest::newRow("missing setting") << u"[POS]\nCASHBOX=1\n"_s << u"file"_s;
    QTest::newRow("missing section") << u"[TAVRO]\nSKIN=1\n"_s << u"file"_s;
    QTest::newRow("NULL") << u"[POS]\nPORT=NULL\n"_s << u"file"_s;
    QTest::newRow("empty") << u"[POS]\nPORT=\n"_s << u"file"_s;
    QTest::newRow("unknown port") << u"[POS]\nPORT=COM5\n"_s << u"file"_s;
    // %1/victim names an existing file by its absolute path; the setting must be refused and the
    // file left as it is.
    QTest::newRow("path to a file") << u"[POS]\nPORT=%1/victim\n"_s << u"file"_s;
    QTest::newRow("relative path") << u"[POS]\nPORT=../x\n"_s << u"file"_s;
    QTest::newRow("device is a folder") << u"[POS]\nPORT=COM1\n"_s << u"folder"_s;
    QTest::newRow("device in a missing folder") << u"[POS]\nPORT=COM1\n"_s << u"missing folder"_s;
    // A FIFO with no reader at all; the drawer must fail within the time check rather than wait
    // for a reader to appear.
    QTest::newRow("nothing attached") << u"[POS]\nPORT= com1\n"_s << u"fifo"_s;
}

void TestDevices::drawerFailureShownOnce()
{
    QFETCH(QString, settings);
    QFETCH(QString, com1);

    // A file the drawer must never touch, whatever the setting names.
    const QString victim = m_dir->filePath(u"victim"_s);
    writeFile(victim, "keep");
    if (com1 == u"folder"_s) {
        // COM1's override file is now a folder, which cannot be written as a device.
        QVERIFY(QDir(m_dir->path()).mkdir(u"COM1"_s));
    } else if (com1 == u"missing folder"_s) {
        qputenv("HOTEL_DEVICE_COM1", QFile::encodeName(m_dir->filePath(u"none/COM1"_s)));
    } else if (com1 == u"fifo"_s) {
        fifoOnCom1(m_dir->filePath(u"fifo"_s));
    }

    TempHome home;
    if (!settings.isEmpty())
        home.writeSettings(settings.contains(u"%1"_s) ? settings.arg(m_dir->path()) : settings);
    TIniIo ini(home.settingsPath());
    ScriptedPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!CashDrawer::open(ini, prompter));
    // The time bound shows that a missing, refused or unreadable device does not block the caller.
    QVERIFY(clock.elapsed() < 3000);

    // Exactly one message, whatever the cause of the failure.
    QCOMPARE(prompter.messages().size(), 1);
    const Prompter::Message &m = prompter.messages().front();
    QCOMPARE(m.text, u"没有找到钱箱，或者POS机电源没有打开，请您检查设备！"_s);
    QCOMPARE(m.caption, u"警告"_s);
    QCOMPARE(m.icon, Prompter::Icon::Warning);
    QCOMPARE(m.buttons, Prompter::Buttons(Prompter::Ok));

    QCOMPARE(readAll(victim), QByteArray("keep"));
    // The write must not create the missing folder on its way.
    QVERIFY(!QFile::exists(m_dir->filePath(u"none"_s)));
}

void TestDevices::drawerOnStalledDeviceDoesNotHang()
{
    const QString fifo = m_dir->filePath(u"fifo"_s);
    fifoOnCom1(fifo);
    Fd reader(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK));
    QVERIFY(reader.fd >= 0);
    // Fill the pipe so the device takes nothing more.
    Fd filler(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
    QVERIFY(filler.fd >= 0);
    // Writing 64 KiB at a time until the non-blocking write fails leaves the pipe full; errno must
    // then be EAGAIN and not some other error.
    while (::write(filler.fd, Flood.constData(), 65536) > 0) { }
    QCOMPARE(errno, EAGAIN);

    TempHome home;
    home.writeSettings(u"[POS]\nPORT=COM1\n"_s);
    TIniIo ini(home.settingsPath());
    ScriptedPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    // The drawer's write now stalls on the full pipe and must give up within 3000 ms, showing the
    // same single warning.
    QVERIFY(!CashDrawer::open(ini, prompter));
    QVERIFY2(clock.elapsed() < 3000, qPrintable(u"took %1 ms"_s.arg(clock.elapsed())));
    QCOMPARE(prompter.texts(), QStringList{u"没有找到钱箱，或者POS机电源没有打开，请您检查设备！"_s});
}

// Ports outside 1 to 4 are refused; port 2's card path is a folder and port 3 has no card file, so
// neither of them opens.
void TestDevices::openPorts_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("opens");
    QTest::newRow("port 0") << 0 << false;
    QTest::newRow("port 5") << 5 << false;
    QTest::newRow("negative port") << -1 << false;
    QTest::newRow("COM1 attached") << 1 << true;
    QTest::newRow("COM2 without reader") << 2 << false;
    QTest::newRow("COM3 without reader") << 3 << false;
    QTest::newRow("COM4 attached") << 4 << true;
}

void TestDevices::openPorts()
{
    QFETCH(int, port);
    QFETCH(bool, opens);
    attach(1, "0001");
    attach(4, "0004");
    // A reader on port 2's name but not a file: not a reader.
    QVERIFY(m_cards->mkdir(u"COM2.card"_s));

    // After a successful open, Read returns the text that attach stored, e.g. port 4 gives 0004.
    QCOMPARE(HCE300_Open(port) == 0, opens);
    char buffer[HCE300_BUFFER_SIZE];
    const int read = HCE300_Read(2, buffer);
    // Read succeeds exactly when Open did, so a refused open leaves no reader behind.
    QCOMPARE(read == 0, opens);
    if (opens)
        QCOMPARE(QByteArray(buffer), u"000%1"_s.arg(port).toLatin1());
}

void TestDevices::openTwiceIsHarmless()
{
    attach(3, "42");
    QCOMPARE(HCE300_Open(3), 0);
    // A second Open of the same port also succeeds and the reader stays usable.
    QCOMPARE(HCE300_Open(3), 0);
    char buffer[HCE300_BUFFER_SIZE];
    QCOMPARE(HCE300_Read(2, buffer), 0);
    QCOMPARE(QByteArray(buffer), QByteArray("42"));
}

void TestDevices::failedOpenLeavesNoReaderOpen()
{
    attach(1, "1");
    QCOMPARE(HCE300_Open(1), 0);
    // A failed Open of another port also closes the reader that was open, so the later calls fail
    // and card 1 stays unchanged.
    QVERIFY(HCE300_Open(2) != 0);
    char buffer[HCE300_BUFFER_SIZE];
    QVERIFY(HCE300_Read(2, buffer) != 0);
    QVERIFY(HCE300_Write(2, "2") != 0);
    QCOMPARE(readAll(cardPath(1)), QByteArray("1"));
}

void TestDevices::callsBeforeOpenFail()
{
    attach(1, "0001");
    char buffer[HCE300_BUFFER_SIZE];
    // Filling the buffer with Z shows that a failed Read writes nothing into it.
    std::memset(buffer, 'Z', sizeof buffer);
    QVERIFY(HCE300_Read(2, buffer) != 0);
    QCOMPARE(QByteArray(buffer, sizeof buffer), QByteArray(sizeof buffer, 'Z'));
    QVERIFY(HCE300_Write(2, "9999") != 0);
    QCOMPARE(readAll(cardPath(1)), QByteArray("0001"));
    QCOMPARE(HCE300_Close(), 0); // closing a reader that was never opened
}

void TestDevices::closeThenReadFails()
{
    attach(1, "0001");
    QCOMPARE(HCE300_Open(1), 0);
    QCOMPARE(HCE300_Close(), 0);
    // Close can be repeated and returns 0 each time.
    QCOMPARE(HCE300_Close(), 0);
    char buffer[HCE300_BUFFER_SIZE];
    QVERIFY(HCE300_Read(2, buffer) != 0);
    QVERIFY(HCE300_Write(2, "2") != 0);
    QCOMPARE(readAll(cardPath(1)), QByteArray("0001"));
}

// The text limit is 250 bytes: 250 passes and 251 is refused; empty text is accepted like any
// other.
void TestDevices::cardRoundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("member number") << QByteArray("000123") << true;
    QTest::newRow("empty text") << QByteArray() << true;
    QTest::newRow("one byte") << QByteArray("7") << true;
    QTest::newRow("GBK text") << QByteArray::fromHex("bbe1d4b1") << true;
    QTest::newRow("249 bytes") << QByteArray(249, '8') << true;
    QTest::newRow("250 bytes") << QByteArray(250, '9') << true;
    QTest::newRow("251 bytes") << QByteArray(251, '9') << false;
    QTest::newRow("1000 bytes") << QByteArray(1000, '9') << false;
}

void TestDevices::cardRoundTrip()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    attach(2, "OLD");
    QCOMPARE(HCE300_Open(2), 0);

    // A refused write leaves the old card in place.
    QCOMPARE(HCE300_Write(2, text.constData()) == 0, accepted);
    char buffer[HCE300_BUFFER_SIZE];
    QCOMPARE(HCE300_Read(2, buffer), 0);
    QCOMPARE(QByteArray(buffer), accepted ? text : QByteArray("OLD"));
    // The card file holds the text plus one terminating NUL; OLD was attached without a NUL and
    // stays that way.
    QCOMPARE(readAll(cardPath(2)), accepted ? QByteArray(text + '\0') : QByteArray("OLD"));
    // The write went through a temporary file that is gone now.
    QCOMPARE(m_cards->entryList(QDir::Files | QDir::Hidden), QStringList{u"COM2.card"_s});

    // Still there after the program closes the reader and opens it again.
    HCE300_Close();
    QCOMPARE(HCE300_Open(2), 0);
    // Refilling with Z means the read after reopening has to write the text again from the file.
    std::memset(buffer, 'Z', sizeof buffer);
    QCOMPARE(HCE300_Read(2, buffer), 0);
    QCOMPARE(QByteArray(buffer), accepted ? text : QByteArray("OLD"));
}

void TestDevices::readOfEmptyReaderFails()
{
    attach(1);
    QCOMPARE(HCE300_Open(1), 0);
    char buffer[HCE300_BUFFER_SIZE];
    std::memset(buffer, 'Z', sizeof buffer);
    // An empty card file counts as no card: Read fails and leaves the buffer untouched.
    QVERIFY(HCE300_Read(2, buffer) != 0);
    QCOMPARE(QByteArray(buffer, sizeof buffer), QByteArray(sizeof buffer, 'Z'));
    // Writing puts a card in it.
    QCOMPARE(HCE300_Write(2, "5"), 0);
    QCOMPARE(HCE300_Read(2, buffer), 0);
    QCOMPARE(QByteArray(buffer), QByteArray("5"));
}

// Read copies up to the first NUL and never more than 250 bytes, so a longer file, or a NUL past
// byte 250, still yields exactly 250 bytes.
void TestDevices::readNeverOverruns_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("short, no NUL") << QByteArray("123") << QByteArray("123");
    QTest::newRow("NUL then more") << QByteArray("123\0garbage", 11) << QByteArray("123");
    QTest::newRow("only a NUL") << QByteArray(1, '\0') << QByteArray();
    QTest::newRow("250 bytes, no NUL") << QByteArray(250, 'a') << QByteArray(250, 'a');
    QTest::newRow("251 bytes, no NUL") << QByteArray(251, 'b') << QByteArray(250, 'b');
    QTest::newRow("long, no NUL") << QByteArray(5000, 'c') << QByteArray(250, 'c');
    QTest::newRow("long, NUL past 250") << QByteArray(260, 'd') + '\0' + QByteArray(100, 'e') << QByteArray(250, 'd');
    QTest::newRow("long, NUL within 250") << QByteArray(100, 'f') + '\0' + QByteArray(400, 'g') << QByteArray(100, 'f');
}

void TestDevices::readNeverOverruns()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, text);
    attach(4, content);
    QCOMPARE(HCE300_Open(4), 0);

    // Exactly the buffer the callers pass, on the heap so the address sanitizer sees its end.
    const auto exact = std::make_unique<char[]>(HCE300_BUFFER_SIZE);
    QCOMPARE(HCE300_Read(2, exact.get()), 0);
    QCOMPARE(QByteArray(exact.get()), text);

    // And without the sanitizer: the bytes after the buffer stay as they were.
    std::vector<char> guarded(HCE300_BUFFER_SIZE + 64, 'Z');
    QCOMPARE(HCE300_Read(2, guarded.data()), 0);
    QCOMPARE(QByteArray(guarded.data()), text);
    // Read must not write past HCE300_BUFFER_SIZE bytes, so all 64 guard bytes are still Z.
    QCOMPARE(QByteArray(guarded.data() + HCE300_BUFFER_SIZE, 64), QByteArray(64, 'Z'));
}

void TestDevices::writeLooksNoFurtherThanTheLimit()
{
    attach(1, "1");
    QCOMPARE(HCE300_Open(1), 0);
    // 251 bytes with no NUL anywhere: too long, and nothing past them is read.
    const auto unterminated = std::make_unique<char[]>(HCE300_TEXT_SIZE + 1);
    std::memset(unterminated.get(), 'u', HCE300_TEXT_SIZE + 1);
    QVERIFY(HCE300_Write(2, unterminated.get()) != 0);
    // The refused write leaves the card as it was.
    QCOMPARE(readAll(cardPath(1)), QByteArray("1"));
}

void TestDevices::refusedArguments()
{
    // Null pointers and first arguments other than 2 are refused, without closing the reader or
    // changing the card.
    attach(1, "1");
    QCOMPARE(HCE300_Open(1), 0);
    char buffer[HCE300_BUFFER_SIZE];
    QVERIFY(HCE300_Write(2, nullptr) != 0);
    QVERIFY(HCE300_Read(2, nullptr) != 0);
    QVERIFY(HCE300_Write(1, "2") != 0);
    QVERIFY(HCE300_Read(0, buffer) != 0);
    QCOMPARE(readAll(cardPath(1)), QByteArray("1"));
    QCOMPARE(HCE300_Read(2, buffer), 0); // the reader is still open
}

void TestDevices::unpluggedReaderFails()
{
    attach(3, "3");
    QCOMPARE(HCE300_Open(3), 0);
    // Removing the card file while the reader is open acts as unplugging it: reads and writes
    // fail, Write does not recreate the file, and a new Open fails too.
    QVERIFY(QFile::remove(cardPath(3)));
    char buffer[HCE300_BUFFER_SIZE];
    QVERIFY(HCE300_Read(2, buffer) != 0);
    QVERIFY(HCE300_Write(2, "4") != 0);
    QVERIFY2(!QFile::exists(cardPath(3)), "a write must not plug the reader back in");
    QVERIFY(HCE300_Open(3) != 0);
}

void TestDevices::environmentFolderWins()
{
    QTemporaryDir programFolder;
    writeFile(QDir(programFolder.path()).filePath(u"COM1.card"_s), "from program");
    // A program folder that has a card on COM1, set while HOTEL_CARD_DIR still points at the
    // test's folder.
    HCE300_SetCardFolder(programFolder.path());

    // The test's folder, set in HOTEL_CARD_DIR, has no reader on COM1.
    QCOMPARE(HCE300_CardFolder(), m_cards->path());
    QVERIFY(HCE300_Open(1) != 0);

    // With the variable gone, the program folder applies, and CardFile joins it with COM1.card.
    qunsetenv("HOTEL_CARD_DIR");
    QCOMPARE(HCE300_CardFolder(), programFolder.path());
    QCOMPARE(HCE300_CardFile(1), QDir(programFolder.path()).filePath(u"COM1.card"_s));
    QCOMPARE(HCE300_Open(1), 0);
    char buffer[HCE300_BUFFER_SIZE];
    QCOMPARE(HCE300_Read(2, buffer), 0);
    QCOMPARE(QByteArray(buffer), QByteArray("from program"));

    // No folder at all: no reader anywhere.
    HCE300_SetCardFolder({});
    QVERIFY(HCE300_CardFile(1).isEmpty());
    QVERIFY(HCE300_Open(1) != 0);
}

void TestDevices::qtWrapper()
{
    attach(2);
    QVERIFY(!CardReader::writeText(u"0001"_s)); // not open yet
    QVERIFY(CardReader::open(2));
    QVERIFY(!CardReader::readText()); // no card
    // writeText stores GBK bytes followed by one NUL; its first four bytes match the GBK row of
    // cardRoundTrip.
    QVERIFY(CardReader::writeText(u"会员0001"_s));
    QCOMPARE(readAll(cardPath(2)), QByteArray::fromHex("bbe1d4b1") + "0001" + '\0');
    QCOMPARE(CardReader::readText().value_or(QString()), u"会员0001"_s);
    // 125 characters of two bytes each fit; one more does not.
    QVERIFY(CardReader::writeText(QString(125, u'会')));
    // 126 characters need 252 bytes, past the 250-byte limit, so the card keeps the 125-character
    // text.
    QVERIFY(!CardReader::writeText(QString(126, u'会')));
    QCOMPARE(CardReader::readText().value_or(QString()), QString(125, u'会'));
    // Text with an embedded U+0000 is refused, since reads stop at the first NUL.
    QVERIFY(!CardReader::writeText(u"12\u000034"_s));
    // After close, the wrapper's reads fail just like the C calls do.
    CardReader::close();
    QVERIFY(!CardReader::readText());
}

void TestDevices::concurrentCallsSeeWholeCards()
{
    // Each text is either exactly 250 bytes or very short, so a read that mixed two writes, or saw
    // a partly written file, would match none of them.
    attach(1, QByteArray(250, 'A'));
    QCOMPARE(HCE300_Open(1), 0);
    const QByteArray texts[] = {QByteArray(250, 'A'), QByteArray(250, 'B'), QByteArray(3, 'C')};
    std::atomic<int> torn = 0;
    std::atomic<int> failed = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads each write and then read 50 times, starting the cycle of texts at different
        // points; every failed call or unmatched read is counted.
        threads.emplace_back([&, t] {
            char buffer[HCE300_BUFFER_SIZE];
            for (int i = 0; i < 50; ++i) {
                if (HCE300_Write(2, texts[(t + i) % 3].constData()) != 0)
                    ++failed;
                if (HCE300_Read(2, buffer) != 0) {
                    ++failed;
                    continue;
                }
                // Read ends the text with a NUL, so the buffer converts directly to a QByteArray.
                const QByteArray seen(buffer);
                if (seen != texts[0] && seen != texts[1] && seen != texts[2])
                    ++torn;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(failed.load(), 0);
    QCOMPARE(torn.load(), 0);
}

// QTEST_APPLESS_MAIN runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestDevices)
#include "tst_devices.moc"
