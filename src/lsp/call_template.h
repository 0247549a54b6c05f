#pragma once

#include "lsp/completion_item.h"

#include <QStringList>
#include <QStringView>

#include <optional>

// Turns an accepted function completion into a call with one tab stop per
// required argument, for servers that only send the bare name: accepting max
// inserts max(a, b) with a and b to step through.
namespace CallTemplate {

struct Parameters {
    // The leading required parameters, in order.
    QStringList names;
    // Parameters were left out: optional, defaulted or rest parameters.
    bool more = false;

    friend bool operator==(const Parameters&, const Parameters&) = default;
};

// The item with its insert text (and its text edit's new text) made a call
// snippet, or unchanged where a call would be wrong: not a function, already a
// numbered snippet, a "(" or "<" already after the word, an import or a
// declaration, or no parameter list in the detail. `start` is where the
// completed word begins, `caret` the caret.
CompletionItem applied(const CompletionItem& item, QStringView text, qsizetype start, qsizetype caret);

// The parameters that the detail text shows for the label; nothing when it
// shows no parameter list.
std::optional<Parameters> callParameters(QStringView detail, QStringView label);

// The position of the bracket that closes the one at `open`, skipping quoted
// strings and the ">" of "=>"; any closer closes any opener.
std::optional<qsizetype> matchingClose(QStringView text, qsizetype open);

// A parameter list cut at its top-level commas; the last piece is always
// there, even when empty.
QStringList splitTopLevel(QStringView list);

// The name in one trimmed parameter declaration: a "$name" wherever it is,
// else what comes before the type, the "?" or the default.
QString parameterName(QStringView declaration);

} // namespace CallTemplate
