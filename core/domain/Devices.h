#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Raw output to the six ports the settings can name (receipt printer, cash drawer, kitchen
// printers). Each port is a device file; HOTEL_DEVICE_<PORT> points it elsewhere, e.g. at a plain
// file in tests. Every call is self-contained and may run on any thread.
namespace Devices {

inline constexpr std::chrono::milliseconds DefaultTimeout{1000};

enum class Status {
    Ok,
    UnknownPort, // not one of COM1..COM4, LPT1, LPT2
    CannotOpen, // missing device, no permission, a folder, nothing attached
    TimedOut, // the device did not take all bytes before the deadline
    WriteFailed, // the device reported an error while writing
};

struct Result {
    Status status = Status::Ok;
    int error = 0; // errno of the failing call; 0 when there is none
    bool ok() const { return status == Status::Ok; }
    // For logs: what failed and why.
    QString describe() const;
};

// "COM1".."COM4", "LPT1", "LPT2" for a setting naming one of them (blanks around and letter case
// do not matter); empty for anything else, paths included.
std::optional<QString> portName(const QString &text);

// The device file behind a port setting: HOTEL_DEVICE_<PORT> when set and not empty, else
// /dev/ttyS0..3 or /dev/lp0..1. Empty when the text names no port.
std::optional<QString> devicePath(const QString &text);

// Opens the port's device for writing (a file named by the environment is created when missing and
// appended to, so it keeps every job; a device file is never created), puts a serial port in raw
// mode, and writes all bytes. The whole call, including
// draining a serial port's output, ends within `timeout`.
Result write(const QString &port, const QByteArray &bytes, std::chrono::milliseconds timeout = DefaultTimeout);

// Text lines as a device receives them: each line in GBK followed by CR LF.
QByteArray gbkLines(const QStringList &lines);
Result writeLines(const QString &port, const QStringList &lines, std::chrono::milliseconds timeout = DefaultTimeout);

} // namespace Devices
