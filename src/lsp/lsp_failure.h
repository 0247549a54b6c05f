#pragma once

#include <QString>

#include <expected>

// Why a request to a language server has no answer.
struct LSPFailure {
    enum class Kind {
        // The server answered with an error; `code` and `message` are its own
        // ("The server refused." when it gave no words).
        response,
        // The connection had ended before, or ended while, the request waited.
        ended,
        // No answer came within the request's time-out.
        timedOut,
        // The caller gave the request up.
        cancelled,
        // An answer came that could not be read; `message` says how it is
        // broken.
        unreadable,
    };

    Kind kind = Kind::ended;
    qint64 code = 0;
    QString message;

    static LSPFailure response(qint64 code, QString message) { return {Kind::response, code, std::move(message)}; }
    static LSPFailure ended() { return {Kind::ended, 0, {}}; }
    static LSPFailure timedOut() { return {Kind::timedOut, 0, {}}; }
    static LSPFailure cancelled() { return {Kind::cancelled, 0, {}}; }
    static LSPFailure unreadable(QString fault) { return {Kind::unreadable, 0, std::move(fault)}; }

    // Short lower-case words for notes: "it stopped", "it timed out", the
    // server's message, "it was cancelled", "its answer couldn't be read (…)".
    QString text() const;

    friend bool operator==(const LSPFailure&, const LSPFailure&) = default;
};

template <typename T> using LSPResult = std::expected<T, LSPFailure>;
