#include "lsp/signature_help.h"

#include "lsp/lsp_hover.h"

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<SignatureHelp> SignatureHelp::from(const JSON& result)
{
    const JSON* signatures = result.find(u"signatures"_s);
    const JSON::Array* list = signatures ? signatures->array() : nullptr;
    if (!list || list->isEmpty())
        return std::nullopt;
    const qint64 count = list->size();
    const qint64 chosen = std::clamp<qint64>(result.integerAt(u"activeSignature"_s).value_or(0), 0, count - 1);
    const JSON& signature = list->at(chosen);
    const QString* label = signature.stringAt(u"label"_s);
    if (!label)
        return std::nullopt;
    SignatureHelp help;
    help.label = *label;
    if (const JSON* parameters = signature.find(u"parameters"_s); parameters && parameters->array()) {
        qsizetype cursor = 0;
        for (const JSON& parameter : *parameters->array()) {
            if (const auto range = parameterRange(parameter, *label, cursor))
                help.parameters.append(*range);
        }
    }
    help.active = signature.integerAt(u"activeParameter"_s);
    if (!help.active)
        help.active = result.integerAt(u"activeParameter"_s);
    help.documentation = LSPHover::text(signature.find(u"documentation"_s));
    if (count > 1)
        help.overload = std::pair(chosen + 1, count);
    return help;
}

std::optional<TextRange> SignatureHelp::parameterRange(const JSON& parameter, const QString& label, qsizetype& cursor)
{
    const JSON* name = parameter.find(u"label"_s);
    if (!name)
        return std::nullopt;
    if (const JSON::Array* offsets = name->array()) {
        if (offsets->isEmpty())
            return std::nullopt;
        const auto start = offsets->first().integer();
        const auto end = offsets->last().integer();
        if (!start || !end || *start < 0 || *start > *end || *end > label.size())
            return std::nullopt;
        return TextRange{qsizetype(*start), qsizetype(*end - *start)};
    }
    const QString* text = name->string();
    if (!text || text->isEmpty() || cursor > label.size())
        return std::nullopt;
    const qsizetype found = label.indexOf(*text, cursor);
    if (found < 0)
        return std::nullopt;
    cursor = found + text->size();
    return TextRange{found, text->size()};
}
