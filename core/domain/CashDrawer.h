#pragma once

#include "Devices.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Prompter;
class TIniIo;

// Opening the cash drawer with an ESC/POS pulse on the port of POS.PORT. A window that must not
// wait for the device reads the port on its own thread, runs pulse() on a worker and shows
// reportFailure() when it returns a failure; open() does all three in one go.
class CashDrawer {
public:
    static const QString FailureCaption; // "警告"
    static const QString FailureText; // "没有找到钱箱，或者POS机电源没有打开，请您检查设备！"

    // ESC @ (initialise) and ESC p 0 60 255 (pulse pin 2), each as a text line ended by CR LF.
    static QByteArray pulseBytes();

    // POS.PORT, trimmed; empty when the settings file cannot be read. A missing key reads "NULL",
    // which names no port.
    static std::optional<QString> configuredPort(const TIniIo &ini);

    // Sends the pulse. No settings, no prompter, no Qt GUI: safe on any thread.
    static Devices::Result pulse(const QString &port, std::chrono::milliseconds timeout = Devices::DefaultTimeout);

    static void reportFailure(Prompter &prompter);

    // Reads the port, sends the pulse, shows the message on any failure. Whatever the caller did
    // before stays done; false only tells it that the drawer did not open.
    static bool open(const TIniIo &ini, Prompter &prompter);
};
