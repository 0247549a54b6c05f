#pragma once

#include "lsp/json.h"
#include "text/text_range.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Whether a signature card already showing asks again after the caret moved
// or the text changed inside the call.
enum class Retrigger { no, yes };

// The one call signature the editor shows while the user types a call, with
// where each parameter sits in its label.
struct SignatureHelp {
    QString label;
    // The parameters that could be found in `label`, in order.
    QList<TextRange> parameters;
    // The active parameter as the server gives it, not clamped.
    std::optional<qint64> active;
    std::optional<QString> documentation;
    // (number of the shown signature from 1, number of signatures), only when
    // there are two or more.
    std::optional<std::pair<qint64, qint64>> overload;

    // The answer of a signature-help request; nothing unless it holds a
    // non-empty "signatures" list whose chosen entry has a text label.
    static std::optional<SignatureHelp> from(const JSON& result);

    // Where one parameter sits in `label`: by its [start, end] offsets, or by
    // searching its text from `cursor`, which then moves past it.
    static std::optional<TextRange> parameterRange(const JSON& parameter, const QString& label, qsizetype& cursor);

    friend bool operator==(const SignatureHelp&, const SignatureHelp&) = default;
};
