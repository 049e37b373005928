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

    // The shapes the system uses most.
    void information(const QString &caption, const QString &text) { ask({Icon::Information, caption, text, Ok, Ok}); }
    void warning(const QString &caption, const QString &text) { ask({Icon::Warning, caption, text, Ok, Ok}); }
    void error(const QString &caption, const QString &text) { ask({Icon::Error, caption, text, Ok, Ok}); }
    bool yesNo(Icon icon, const QString &caption, const QString &text, Button defaultButton = Yes)
    {
        return ask({icon, caption, text, Yes | No, defaultButton}) == Yes;
    }
};
