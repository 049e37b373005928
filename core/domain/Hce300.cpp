/*
 * Emulates the HCE300 card reader with one file per port in a card folder, keeping the open port
 * and its file in one process-wide state guarded by a mutex. Open resolves the file and fixes it;
 * Write and Read then use only that fixed file, so a later change of folder takes effect at the
 * next open. CardReader sits on top of the C-style calls and converts between QString and the
 * card's GBK bytes.
 */
#include "Hce300.h"

#include "AtomicFile.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Shared by every call; each one reads or changes its fields only while holding `lock`.
struct ReaderState {
    std::mutex lock;
    QString folder; // set by the program
    int port = 0; // the open reader; 0 when none is open
    QString file; // its file, fixed when it was opened
};

ReaderState &state()
{
    static ReaderState s;
    return s;
}

QString folderLocked(const ReaderState &s)
{
    // Looked up on every call, so the environment wins over the program's folder even when it is
    // set later.
    const QString fromEnvironment = qEnvironmentVariable("HOTEL_CARD_DIR");
    return fromEnvironment.isEmpty() ? s.folder : fromEnvironment;
}

QString fileFor(const QString &folder, int port)
{
    // An empty path here is what attached() treats as no reader.
    if (folder.isEmpty() || port < 1 || port > 4)
        return {};
    return QDir(folder).filePath(u"COM%1.card"_s.arg(port));
}

bool attached(const QString &file)
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}

} // namespace

int HCE300_Open(int port)
{
    ReaderState &s = state();
    std::lock_guard guard(s.lock);
    // Cleared before any check, so a failed open leaves no reader open even if one was open before
    // it.
    s.port = 0;
    s.file.clear();
    if (port < 1 || port > 4)
        return HCE300_BAD_ARGUMENT;
    const QString file = fileFor(folderLocked(s), port);
    if (!attached(file))
        return HCE300_NO_READER;
    s.port = port;
    s.file = file;
    return HCE300_OK;
}

int HCE300_Close()
{
    ReaderState &s = state();
    std::lock_guard guard(s.lock);
    s.port = 0;
    s.file.clear();
    return HCE300_OK;
}

int HCE300_Write(int mode, const char *text)
{
    // These checks depend on the arguments alone, so they run before the lock is taken.
    if (mode != HCE300_TEXT_MODE || !text)
        return HCE300_BAD_ARGUMENT;
    // Looks no further than one byte past the limit: the text need not end anywhere near.
    const size_t length = ::strnlen(text, HCE300_TEXT_SIZE + 1);
    if (length > size_t(HCE300_TEXT_SIZE))
        return HCE300_BAD_ARGUMENT;

    ReaderState &s = state();
    std::lock_guard guard(s.lock);
    if (s.port == 0)
        return HCE300_NOT_OPEN;
    // The file can disappear after the open, so every write checks it again.
    if (!attached(s.file))
        return HCE300_NO_READER;
    // The NUL makes an empty text a written card rather than an empty reader.
    QByteArray image(text, qsizetype(length));
    image.append('\0');
    return writeFileAtomically(s.file, image) ? HCE300_OK : HCE300_IO_ERROR;
}

int HCE300_Read(int mode, char *buffer)
{
    if (mode != HCE300_TEXT_MODE || !buffer)
        return HCE300_BAD_ARGUMENT;

    ReaderState &s = state();
    std::lock_guard guard(s.lock);
    if (s.port == 0)
        return HCE300_NOT_OPEN;
    QFile f(s.file);
    if (!f.exists())
        return HCE300_NO_READER;
    if (!f.open(QIODevice::ReadOnly))
        return HCE300_IO_ERROR;
    // Whatever the file holds, only the card's capacity is read.
    char data[HCE300_TEXT_SIZE];
    // At most 250 bytes are taken, so a 300-byte file with no NUL yields its first 250 bytes as
    // the text.
    const qint64 n = f.read(data, sizeof data);
    if (n < 0)
        return HCE300_IO_ERROR;
    if (n == 0)
        return HCE300_NO_CARD;
    const void *nul = std::memchr(data, 0, size_t(n));
    // With no NUL among the bytes read, all n of them are the text; n is at most 250, so the
    // closing NUL fits the 251-byte buffer.
    const size_t length = nul ? size_t(static_cast<const char *>(nul) - data) : size_t(n);
    std::memcpy(buffer, data, length);
    buffer[length] = '\0';
    return HCE300_OK;
}

void HCE300_SetCardFolder(const QString &folder)
{
    ReaderState &s = state();
    std::lock_guard guard(s.lock);
    s.folder = folder;
}

QString HCE300_CardFolder()
{
    ReaderState &s = state();
    std::lock_guard guard(s.lock);
    return folderLocked(s);
}

QString HCE300_CardFile(int port)
{
    return fileFor(HCE300_CardFolder(), port);
}

std::optional<QString> CardReader::readText()
{
    char buffer[HCE300_BUFFER_SIZE];
    if (HCE300_Read(HCE300_TEXT_MODE, buffer) != HCE300_OK)
        return std::nullopt;
    // A successful read always leaves a NUL after the text, so QByteArray(buffer) stops at the
    // text's end.
    return Gbk::decodeLossy(QByteArray(buffer));
}

bool CardReader::writeText(const QString &text)
{
    const QByteArray bytes = Gbk::encode(text);
    if (bytes.contains('\0')) // would end the text early on the card
        return false;
    // A text over 250 GBK bytes is turned down by HCE300_Write with HCE300_BAD_ARGUMENT, which
    // gives false here.
    return HCE300_Write(HCE300_TEXT_MODE, bytes.constData()) == HCE300_OK;
}
