#pragma once

#include <QString>

#include <utility>

// A failure of the bench windows' own bookkeeping, as one sentence.
class BenchError {
public:
    explicit BenchError(QString message) : m_message(std::move(message)) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};
