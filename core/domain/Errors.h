#pragma once

#include <QString>
#include <exception>

// A failure with a text meant for the user. Windows show `text()` through the prompter.
class AppError : public std::exception {
public:
    explicit AppError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) { }
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// The settings file is missing, unreadable or could not be written.
class IniError : public AppError {
public:
    using AppError::AppError;
};

// A statement failed. `text()` is what the user sees; the driver's detail is kept apart so that it can
// go to the log without the values that were bound.
class DbError : public AppError {
public:
    DbError(QString text, QString driverText, QString statement)
        : AppError(std::move(text)), m_driverText(std::move(driverText)), m_statement(std::move(statement))
    {
    }
    const QString &driverText() const { return m_driverText; }
    const QString &statement() const { return m_statement; }

private:
    QString m_driverText;
    QString m_statement;
};
