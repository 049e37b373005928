#pragma once

#include "Prompter.h"

#include <QString>

class QWidget;

// Message boxes on screen, the one place where the system shows them.
class WidgetPrompter : public Prompter {
public:
    // `parent` is the fallback owner of the boxes when no window of the program is active.
    explicit WidgetPrompter(QWidget *parent = nullptr) : m_parent(parent) { }
    void setParent(QWidget *parent) { m_parent = parent; }
    // The window a box belongs to: the open modal window, else the active window, else the fallback.
    QWidget *owner() const;
    Button ask(const Message &message) override;
    QString saveFileName(const QString &caption, const QString &proposedPath, const QString &filter) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;

private:
    QWidget *m_parent;
};

// Names the program. The title becomes the application name, which Qt shows only for a window without
// a caption of its own. It is not made Qt's display name: Qt appends that to every window caption, which
// cut the short captions of the boxes ("提示 —... 理专家").
void setApplicationTitle(const QString &title);
