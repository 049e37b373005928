#pragma once

#include "Prompter.h"

#include <QList>
#include <QStringList>

// Records every message and answers from a script. A question with no scripted answer gets the
// box's default button, and is recorded like any other.
class ScriptedPrompter : public Prompter {
public:
    Button ask(const Message &message) override;

    void answer(Button button) { m_answers.append(button); }
    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.back().text; }
    void clear() { m_messages.clear(); m_answers.clear(); }
    int unusedAnswers() const { return int(m_answers.size()); }

private:
    QList<Message> m_messages;
    QList<Button> m_answers;
};
