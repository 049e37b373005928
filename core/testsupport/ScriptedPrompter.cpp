/*
 * Answers prompts from queues the test fills, first in first out, and records every question
 * asked.
 */
#include "ScriptedPrompter.h"

Prompter::Button ScriptedPrompter::ask(const Message &message)
{
    // The message is recorded before onAsk runs, so the hook already finds it in messages().
    m_messages.append(message);
    if (onAsk)
        onAsk(message);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return message.defaultButton;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList list;
    for (const Message &m : m_messages)
        list << m.text;
    return list;
}

QString ScriptedPrompter::saveFileName(const QString &, const QString &proposedPath, const QString &)
{
    m_proposed.append(proposedPath);
    // Gives an empty path, as when the user gives up, once the scripted paths run out.
    return m_savePaths.isEmpty() ? QString() : m_savePaths.takeFirst();
}

QString ScriptedPrompter::openFileName(const QString &, const QString &folder, const QString &)
{
    m_openFolders.append(folder);
    return m_openPaths.isEmpty() ? QString() : m_openPaths.takeFirst();
}
