#pragma once

#include <QString>

// Every message box and question of the system goes through one prompter, so that tests can
// script the answers and read the texts. Windows install the widget prompter; domain code receives
// a prompter and never shows anything itself.
class Prompter {
public:
    enum class Icon { Information, Warning, Error, Question };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
    using Buttons = int;

    struct Message {
        Icon icon = Icon::Information;
        QString caption;
        QString text;
        Buttons buttons = Ok;
        Button defaultButton = Ok;

        // The kinds the system shows most, with their usual captions; each box has OK alone.
        static Message box(Icon icon, const QString &caption, const QString &text)
        {
            return {icon, caption, text, Ok, Ok};
        }
        static Message info(const QString &text, const QString &caption = QStringLiteral("提示"))
        {
            return box(Icon::Information, caption, text);
        }
        static Message warning(const QString &text, const QString &caption = QStringLiteral("警告"))
        {
            return box(Icon::Warning, caption, text);
        }
        static Message error(const QString &text, const QString &caption = QStringLiteral("错误"))
        {
            return box(Icon::Error, caption, text);
        }
        // Enter answers No unless told otherwise: Yes changes the data.
        static Message question(const QString &text, const QString &caption = QStringLiteral("确认"),
                                Buttons buttons = Yes | No, Button defaultButton = No)
        {
            return {Icon::Question, caption, text, buttons, defaultButton};
        }
        // The question before a row is deleted; Enter keeps the row.
        static Message deleteQuestion(const QString &text = QStringLiteral("您确实要删除此条记录吗？"),
                                      const QString &caption = QStringLiteral("确认"))
        {
            return question(text, caption, Ok | Cancel, Cancel);
        }
    };

    virtual ~Prompter() = default;
    // Shows the message and returns the button chosen (Cancel or No when the box is closed).
    virtual Button ask(const Message &message) = 0;
    // Asks where to save a file; empty when the user gives up.
    virtual QString saveFileName(const QString & /*caption*/, const QString & /*proposedPath*/,
                                 const QString & /*filter*/)
    {
        return {};
    }
    // Asks for an existing file to open, starting in `folder`; empty when the user gives up.
    virtual QString openFileName(const QString & /*caption*/, const QString & /*folder*/, const QString & /*filter*/)
    {
        return {};
    }

    // The shapes the system uses most.
    void information(const QString &caption, const QString &text) { ask(Message::info(text, caption)); }
    void warning(const QString &caption, const QString &text) { ask(Message::warning(text, caption)); }
    void error(const QString &caption, const QString &text) { ask(Message::error(text, caption)); }
    bool yesNo(Icon icon, const QString &caption, const QString &text, Button defaultButton = Yes)
    {
        return ask({icon, caption, text, Yes | No, defaultButton}) == Yes;
    }
};
