/*
 * Encrypts setting values with libsodium's secretbox under a key kept in a file of its own, and
 * hashes passwords with libsodium's password-hash string form. protect() creates the key on first
 * use, while unprotect() only reads it, so a missing key never produces a new one that could not
 * open older values. Both halves pass through values written in the clear: unmarked settings come
 * back as stored, and unhashed passwords are compared as text.
 */
#include "Secrets.h"

#include "AtomicFile.h"
#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
// Marks a protected value; after it comes the base64 of the nonce, the MAC and the ciphertext.
const QString Mark = u"sb1:"_s;

void initSodium()
{
    // The static runs sodium_init() once; a failure is kept and thrown again on every later call.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw AppError(u"加密库初始化失败。"_s);
}

std::optional<QByteArray> readKey(const QString &keyFile)
{
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray key = f.readAll();
    // A key of any other length counts as unreadable, the same as a missing file.
    if (key.size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

QByteArray loadOrCreateKey(const QString &keyFile)
{
    if (auto key = readKey(keyFile))
        return *key;
    // An existing but bad key file is refused rather than replaced, since a new key could not open
    // values already protected with the old one.
    if (QFileInfo::exists(keyFile))
        throw AppError(u"密钥文件已损坏："_s + QDir::toNativeSeparators(keyFile));
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    QDir().mkpath(QFileInfo(keyFile).absolutePath());
    if (!writeFileAtomically(keyFile, key, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw AppError(u"密钥文件无法写入："_s + QDir::toNativeSeparators(keyFile));
    return key;
}
} // namespace

namespace Secrets {

bool isProtected(const QString &stored)
{
    return stored.startsWith(Mark);
}

QString protect(const QString &plain, const QString &keyFile)
{
    initSodium();
    const QByteArray key = loadOrCreateKey(keyFile);
    const QByteArray message = plain.toUtf8();
    // Nonce, then MAC and ciphertext: a 5-byte message gives 24 + 16 + 5 = 45 bytes.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return Mark + QString::fromLatin1(box.toBase64());
}

std::optional<QString> unprotect(const QString &stored, const QString &keyFile)
{
    // Values written in the clear by older versions are returned unchanged.
    if (!isProtected(stored))
        return stored;
    initSodium();
    const auto key = readKey(keyFile);
    if (!key)
        return std::nullopt;
    const QByteArray box = QByteArray::fromBase64(stored.mid(Mark.size()).toLatin1());
    // Anything shorter cannot hold a nonce and a MAC, and would make the plain length below
    // negative.
    if (box.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const auto *cipher = nonce + crypto_secretbox_NONCEBYTES;
    const size_t cipherLength = size_t(box.size()) - crypto_secretbox_NONCEBYTES;
    QByteArray plain(qsizetype(cipherLength - crypto_secretbox_MACBYTES), Qt::Uninitialized);
    // The MAC is checked before anything is returned, so a wrong key or altered text gives
    // nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), cipher, cipherLength, nonce,
                                   reinterpret_cast<const unsigned char *>(key->constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

bool isHashed(const QString &stored)
{
    return stored.startsWith(u"$argon2"_s);
}

namespace {
std::atomic<bool> minimumCost{false};
}

void useMinimumHashCostForTests()
{
    minimumCost = true;
}

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Read once, so both limits follow the same choice even if the flag changes meanwhile.
    const bool cheap = minimumCost;
    if (crypto_pwhash_str(out, utf8.constData(), size_t(utf8.size()),
                          cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw AppError(u"内存不足，无法保存口令。"_s);
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &password, const QString &stored)
{
    if (!isHashed(stored))
        return password == stored;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    // The cost and salt are read from the stored text, so hashes made at either cost still verify.
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), size_t(utf8.size())) == 0;
}

} // namespace Secrets
