#pragma once

#include "Prompter.h"

class QWidget;

// Message boxes on screen, the one place where the system shows them.
class WidgetPrompter : public Prompter {
public:
    explicit WidgetPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    Button ask(const Message &message) override;
    QString saveFileName(const QString &caption, const QString &proposedPath, const QString &filter) override;

private:
    QWidget *m_parent;
};
