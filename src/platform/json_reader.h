#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <expected>

// The one reader for JSON that comes from outside the process: HTTP answers and
// request bodies, messages from agents, the phone and the relay, files other
// programs write. It reads one JSON text exactly as RFC 8259 has it, in UTF-8:
// no control characters inside strings, no escape that names half of a
// surrogate pair alone, no malformed or overlong UTF-8, nothing after the value.
// Qt's parser lets some of these through and silently turns them into other
// text, and of a key that appears twice in one object it keeps the last, where
// other readers of the same bytes may keep the first; so such input is refused
// here before anything reads it.
namespace JsonReader {

// What the top-level value must be.
enum class Top {
    Object,
    Array,
    ObjectOrArray,
};

// No peer sends one JSON text larger than this; a bound below it is the
// caller's where its peer has one.
inline constexpr qsizetype defaultMaxBytes = qsizetype(64) << 20;

// Whether a \u escape may name half of a surrogate pair alone. JavaScript's
// JSON.stringify writes one for a string cut between the halves of a pair (a
// long output shortened by an agent's command line), so lines that Node
// programs write may carry them; kept, the half stays in the text as it came.
enum class LoneSurrogates {
    Refused,
    Kept,
};

// A member named by its keys from the top object down through objects only,
// as UTF-8: {"payload", "data", "record"}.
using MemberPath = QList<QByteArray>;

struct Options {
    Top top = Top::Object;
    qsizetype maxBytes = defaultMaxBytes;
    LoneSurrogates loneSurrogates = LoneSurrogates::Refused;
    // Members whose values are checked as strictly as the rest but never
    // built: each reads as null. For a reader that needs a few small members
    // of a text beside a large one it never looks at.
    QList<MemberPath> unbuilt;
};

// Why nothing was read. `message()` completes "the answer is …" or "the file
// is …": "not JSON: a raw control character inside a string at byte 12",
// "not a JSON list", "too large: more than 1048576 bytes".
struct Error {
    enum class Kind {
        TooLarge,     // more than maxBytes
        Malformed,    // not one RFC 8259 text in UTF-8
        DuplicateKey, // one object names a key twice
        WrongTop,     // well formed, but not the top-level value asked for
    };
    Kind kind = Kind::Malformed;
    // The byte where reading stopped; for WrongTop and TooLarge, 0.
    qsizetype offset = 0;
    // What was wrong: the kind of fault, the repeated key, or the top asked for.
    QString detail;

    QString message() const;
};

std::expected<QJsonValue, Error> read(QByteArrayView bytes, const Options& options = {});
// The common case: one object.
std::expected<QJsonObject, Error> object(QByteArrayView bytes, qsizetype maxBytes = defaultMaxBytes);

} // namespace JsonReader
