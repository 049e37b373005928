/*
 * Restricts a line edit to the characters of a number, both when typing and when pasting. install
 * makes the filter a child of the entry, so it lives as long as the entry, and also adds
 * select-on-focus and a validator that catches pasted text. eventFilter lets through keys that
 * type nothing, Escape, Delete and the editing shortcuts, and drops any key whose text holds a
 * character that accepts refuses.
 */
#include "NumberKeyFilter.h"

#include "SelectOnFocus.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

NumberKeyFilter::NumberKeyFilter(Options options, QObject *parent) : QObject(parent), m_options(options) { }

NumberKeyFilter *NumberKeyFilter::install(QLineEdit *entry, Options options)
{
    auto *filter = new NumberKeyFilter(options, entry);
    entry->installEventFilter(filter);
    SelectOnFocus::install(entry);
    // Pasted text obeys the same characters as typed text.
    QString chars = u"0-9"_s;
    if (options.fraction)
        chars += u'.';
    if (options.minus)
        chars += u'-';
    // With fraction alone the pattern is "[0-9.]*"; with both options it is "[0-9.-]*", where a
    // '-' at the end of the class is literal.
    entry->setValidator(new QRegularExpressionValidator(QRegularExpression(u'[' + chars + u"]*"_s), entry));
    return filter;
}

bool NumberKeyFilter::accepts(QChar c) const
{
    if (c >= u'0' && c <= u'9')
        return true;
    // Backspace, Tab and Enter arrive with these control characters as their text, so they must
    // pass.
    if (c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n')
        return true;
    if (c == u'.')
        return m_options.fraction;
    if (c == u'-')
        return m_options.minus;
    return false;
}

bool NumberKeyFilter::isEditingShortcut(const QKeyEvent *key)
{
    for (QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                        QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (key->matches(k))
            return true;
    return false;
}

// Returning true swallows the whole event: one refused character drops the key, so text "1a" types
// nothing.
bool NumberKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys that type nothing, Escape and Delete keep their meaning; so do the editing shortcuts
        // (their text is a control character): Ctrl+A then typing must replace the amount.
        if (text.isEmpty() || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Delete || isEditingShortcut(key))
            return false;
        for (QChar c : text)
            if (!accepts(c))
                return true;
    }
    // Other events go to the base class, which filters nothing.
    return QObject::eventFilter(watched, event);
}
