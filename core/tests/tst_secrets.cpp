/*
 * Checks the Secrets helpers from the outside. Values protected with a key file come back only
 * with that same key, and clear text stored before protection is still read back. Passwords are
 * kept as salted hashes that verifyPassword compares. Each test builds its own TempHome, so key
 * files land in a fresh folder and never carry over between tests.
 */
#include "Secrets.h"
#include "TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSecrets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void protectedSettingRoundTrip();
    void clearValueStillAccepted();
    void damagedOrForeignValueIsRefused();
    void passwordHash();
    void clearPasswordFromOlderData();
};

void TestSecrets::protectedSettingRoundTrip()
{
    TempHome home;
    const QString key = home.databaseFolder() + u"/secret.key"_s;
    // The key path lies in a fresh home, so protect is left to use or create the key there; later
    // checks read that file's permissions.
    const QString stored = Secrets::protect(u"s3cret 口令 "_s, key);
    QVERIFY(Secrets::isProtected(stored));
    QVERIFY(!stored.contains(u"s3cret"_s));
    // The text mixes Chinese characters with a trailing blank, so the round trip must keep both
    // exactly, untrimmed.
    QCOMPARE(Secrets::unprotect(stored, key), std::optional<QString>(u"s3cret 口令 "_s));
    // A second value uses the same key, with a fresh nonce.
    const QString again = Secrets::protect(u"s3cret 口令 "_s, key);
    // Two protections of the same text differ, so comparing stored values cannot show that two
    // secrets are equal.
    QVERIFY(again != stored);
    QCOMPARE(Secrets::unprotect(again, key), std::optional<QString>(u"s3cret 口令 "_s));
    // No group or other bit may be set: only the owner can read or write the key file.
    QCOMPARE(
        QFileInfo(key).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
}

void TestSecrets::clearValueStillAccepted()
{
    TempHome home;
    // A value not in the protected form is returned as it stands, even when no key file exists at
    // the given path.
    QCOMPARE(Secrets::unprotect(u"plainpass"_s, home.path() + u"/nokey"_s), std::optional<QString>(u"plainpass"_s));
}

void TestSecrets::damagedOrForeignValueIsRefused()
{
    TempHome home;
    const QString key = home.databaseFolder() + u"/secret.key"_s;
    QString stored = Secrets::protect(u"abc"_s, key);
    QString damaged = stored;
    // A character inside the cipher text (the last ones may be padding bits that decode alike).
    const int at = 4 + 30;
    // Writing 'B' when the character is already 'A' makes sure the text really changes.
    damaged[at] = damaged[at] == u'A' ? u'B' : u'A';
    QCOMPARE(Secrets::unprotect(damaged, key), std::nullopt);
    // A value that starts like a protected one but cannot be decoded is refused, not passed
    // through as clear text.
    QCOMPARE(Secrets::unprotect(u"sb1:!!"_s, key), std::nullopt);
    // Another installation's key cannot open it.
    TempHome other;
    const QString otherKey = other.databaseFolder() + u"/secret.key"_s;
    // Protecting a throwaway value gives the other home a key of its own.
    Secrets::protect(u"x"_s, otherKey);
    QCOMPARE(Secrets::unprotect(stored, otherKey), std::nullopt);
    // With no key file at all, a protected value cannot be opened either.
    QCOMPARE(Secrets::unprotect(stored, other.path() + u"/missing.key"_s), std::nullopt);
}

void TestSecrets::passwordHash()
{
    const QString hash = Secrets::hashPassword(u"8888"_s);
    QVERIFY(Secrets::isHashed(hash));
    QVERIFY(!hash.contains(u"8888"_s));
    QVERIFY(Secrets::verifyPassword(u"8888"_s, hash));
    QVERIFY(!Secrets::verifyPassword(u"8889"_s, hash));
    // An empty entry never matches a real hash.
    QVERIFY(!Secrets::verifyPassword(QString(), hash));
    // Salted: the same password hashes differently each time.
    QVERIFY(Secrets::hashPassword(u"8888"_s) != hash);
}

void TestSecrets::clearPasswordFromOlderData()
{
    // A stored value that is not hashed is compared as clear text, case-sensitively.
    QVERIFY(Secrets::verifyPassword(u"old"_s, u"old"_s));
    QVERIFY(!Secrets::verifyPassword(u"Old"_s, u"old"_s));
    // An empty stored password accepts an empty entry, while any other entry is refused.
    QVERIFY(Secrets::verifyPassword(QString(), QString()));
    QVERIFY(!Secrets::verifyPassword(u"x"_s, QString()));
}

QTEST_APPLESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
