#pragma once

#include "Prompter.h"

#include <QList>
#include <QStringList>
#include <functional>

// Records every message and answers from a script. A question with no scripted answer gets the
// box's default button, and is recorded like any other.
class ScriptedPrompter : public Prompter {
public:
    Button ask(const Message &message) override;
    // Answers the next save question with `path` (empty: the user gives up).
    QString saveFileName(const QString &caption, const QString &proposedPath, const QString &filter) override;
    void answerSaveFile(const QString &path) { m_savePaths.append(path); }
    const QStringList &proposedSavePaths() const { return m_proposed; }
    // Answers the next open question with `path` (empty: the user gives up).
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    void answerOpenFile(const QString &path) { m_openPaths.append(path); }
    const QStringList &openFolders() const { return m_openFolders; }

    void answer(Button button) { m_answers.append(button); }
    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.back().text; }
    void clear()
    {
        m_messages.clear();
        m_answers.clear();
        m_savePaths.clear();
        m_proposed.clear();
        m_openPaths.clear();
        m_openFolders.clear();
    }
    int unusedAnswers() const { return int(m_answers.size()); }
    // Runs as each message is asked, before it is answered: what a test notes at that moment.
    std::function<void(const Message &)> onAsk;

private:
    QList<Message> m_messages;
    QList<Button> m_answers;
    QStringList m_savePaths;
    QStringList m_proposed;
    QStringList m_openPaths;
    QStringList m_openFolders;
};
