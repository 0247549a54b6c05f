#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// A message body from a server that is not JSON, read as far as it goes: the
// request it answers, when its top-level members before the fault carry an
// integer "id" and no "method", and whether the text stops inside its JSON,
// as a body cut at a declared length shorter than the message does.
struct UnreadableMessage {
    std::optional<qint64> answers;
    bool cutShort = false;
    // Where the body stops being JSON, in bytes from its start.
    qsizetype failedAt = 0;

    // `failedAt` is where the parser gave up.
    static UnreadableMessage of(QByteArrayView body, qsizetype failedAt);

    // Lower-case words for a reason: "it ends inside its JSON, as if its
    // declared length were short" or "it isn't JSON from byte 12".
    QString fault() const;
};
