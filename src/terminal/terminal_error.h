#pragma once

#include <QString>

#include <utility>

// A terminal that could not be started, with a sentence for the user.
class TerminalError {
public:
    explicit TerminalError(QString message) : m_message(std::move(message)) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
