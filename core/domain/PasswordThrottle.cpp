/*
 * Counts wrong passwords per key in memory and derives from that count the time before which the
 * next try is refused. Callers ask refusal first, then check the password only when it gives
 * nothing, then pass the outcome to record.
 */
#include "PasswordThrottle.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString PasswordThrottle::operatorKey(const QString &name)
{
    return u"operator:"_s + name;
}

QString PasswordThrottle::employeeKey(const QString &number)
{
    return u"employee:"_s + number;
}

int PasswordThrottle::delayAfter(int wrong)
{
    if (wrong < FreeTries)
        return 0;
    int delay = FirstDelaySeconds;
    // With FreeTries 3: 3 wrong give 2 s, 4 give 4 s, 5 give 8 s, 6 give 16 s; 7 reach 32, which
    // the cap turns into 30.
    for (int i = FreeTries; i < wrong && delay < MaxDelaySeconds; ++i)
        delay *= 2;
    return std::min(delay, MaxDelaySeconds);
}

int PasswordThrottle::secondsToWait(const QString &key, const QDateTime &now) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend() || !it->notBefore.isValid())
        return 0;
    // A clock set back does not stretch the wait beyond the delay itself.
    const qint64 left = std::min<qint64>(now.msecsTo(it->notBefore), qint64(delayAfter(it->wrong)) * 1000);
    // Milliseconds round up to whole seconds: 1500 ms left shows as 2 s.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

std::optional<Prompter::Message> PasswordThrottle::refusal(const QString &key, const QDateTime &now,
                                                           const QString &word) const
{
    const int seconds = secondsToWait(key, now);
    if (seconds <= 0)
        return std::nullopt;
    return waitMessage(word, wrongInARow(key), seconds);
}

void PasswordThrottle::record(const QString &key, const QDateTime &now, bool right)
{
    if (right) {
        // A right password forgets the key, so counting starts over from zero.
        m_entries.remove(key);
        return;
    }
    Entry &e = m_entries[key];
    ++e.wrong;
    const int delay = delayAfter(e.wrong);
    // Within the free tries notBefore stays null, which secondsToWait reads as no wait.
    e.notBefore = delay > 0 ? now.addSecs(delay) : QDateTime();
}

int PasswordThrottle::wrongInARow(const QString &key) const
{
    return m_entries.value(key).wrong;
}

Prompter::Message PasswordThrottle::waitMessage(const QString &word, int wrong, int seconds)
{
    return Prompter::Message::warning(u"%1已经连续输错%2次，请您%3秒后再试！"_s.arg(word).arg(wrong).arg(seconds));
}
