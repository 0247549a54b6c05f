#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <expected>

// The one writer for JSON whose bytes matter: wire bodies, files other programs
// read, text that is compared or signed. Object members always come out sorted by
// their keys' UTF-16 code units; strings are UTF-8 with the standard escapes
// (\" \\ \b \f \n \r \t, other control characters as \u00xx); integral numbers
// are written as integers and other numbers in the shortest text that reads back
// to the same double.
namespace JsonWriter {

enum class Layout {
    Compact, // no whitespace at all
    Pretty,  // one member or element per line, two spaces per level, "key" : value
};

enum class Slashes {
    Escaped, // "/" written as "\/"
    Plain,
};

enum class NullMembers {
    Omit, // an object member whose value is null is left out, as if absent
    Keep,
};

struct Options {
    Layout layout = Layout::Compact;
    Slashes slashes = Slashes::Escaped;
    NullMembers nullMembers = NullMembers::Omit;
};

// Why nothing was written: JSON has no text for NaN or the infinities.
struct Error {
    QString message() const;
};

std::expected<QByteArray, Error> write(const QJsonValue& value, const Options& options = {});

// Appends `text` to `out` as one JSON string, quoted and escaped as `write`
// writes strings: for JSON built piece by piece where a whole value would be
// made only to be written.
void appendString(QByteArray& out, QStringView text, Slashes slashes = Slashes::Escaped);
// The same for a text already in UTF-8, which `utf8` must be.
void appendUtf8String(QByteArray& out, QByteArrayView utf8, Slashes slashes = Slashes::Escaped);

} // namespace JsonWriter
