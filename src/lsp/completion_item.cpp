/*
 * Decodes a completion answer into items. The list method accepts either form of answer and passes
 * each element, with the list's defaults if there are any, to from, which reads the members one at
 * a time. The defaults fill in only an edit range, an insert format or "data" that the item lacks.
 */
#include "lsp/completion_item.h"

#include "lsp/lsp_hover.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> stringMember(const JSON* json, const QString& key)
{
    const QString* text = json ? json->stringAt(key) : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::optional<LSPTextEdit> defaultEdit(const JSON& item, const JSON* defaults)
{
    const JSON* editRange = jsonMember(defaults, u"editRange"_s);
    // The default range is either a plain range or an object holding several; of those, "replace"
    // is used.
    auto range = LSPRange::from(editRange);
    if (!range)
        range = LSPRange::from(jsonMember(editRange, u"replace"_s));
    if (!range)
        return std::nullopt;
    const QString* text = item.stringAt(u"textEditText"_s);
    if (!text)
        text = item.stringAt(u"insertText"_s);
    // The caller has already checked that the label is text, so `text` is set after this.
    if (!text)
        text = item.stringAt(u"label"_s);
    return LSPTextEdit{*range, *text};
}

bool tagsSayDeprecated(const JSON& item)
{
    const JSON* tags = item.find(u"tags"_s);
    return tags && tags->array() && tags->array()->contains(JSON(1));
}

} // namespace

std::optional<CompletionItem> CompletionItem::from(const JSON& json, const JSON* defaults)
{
    const QString* label = json.stringAt(u"label"_s);
    if (!label)
        return std::nullopt;
    CompletionItem item;
    item.label = *label;
    item.kind = json.integerAt(u"kind"_s);
    const JSON* labelDetails = json.find(u"labelDetails"_s);
    item.detail = stringMember(&json, u"detail"_s);
    if (!item.detail) {
        // Label "max" with the label detail "(a, b)" gives "max(a, b)", a form in which
        // CallTemplate::callParameters can find the list.
        if (const auto more = stringMember(labelDetails, u"detail"_s))
            item.detail = *label + *more;
    }
    item.description = stringMember(labelDetails, u"description"_s);
    item.documentation = LSPHover::text(json.find(u"documentation"_s));
    item.sortText = stringMember(&json, u"sortText"_s);
    item.filterText = stringMember(&json, u"filterText"_s);
    item.insertText = stringMember(&json, u"insertText"_s);
    auto format = json.integerAt(u"insertTextFormat"_s);
    if (!format && defaults)
        format = defaults->integerAt(u"insertTextFormat"_s);
    // An absent format compares unequal to 2, so the item is then plain text.
    item.isSnippet = format == 2;
    item.textEdit = LSPTextEdit::from(json.find(u"textEdit"_s));
    if (!item.textEdit)
        item.textEdit = defaultEdit(json, defaults);
    if (const JSON* edits = json.find(u"additionalTextEdits"_s); edits && edits->array()) {
        for (const JSON& edit : *edits->array()) {
            // An edit that cannot be decoded is skipped, and the item keeps the others.
            if (auto decoded = LSPTextEdit::from(&edit))
                item.additionalEdits.append(std::move(*decoded));
        }
    }
    item.preselect = json.isTrueAt(u"preselect"_s);
    const JSON* deprecated = json.find(u"deprecated"_s);
    // A boolean "deprecated" decides even when it is false; the tags count only without one.
    item.deprecated = deprecated && deprecated->boolean() ? *deprecated->boolean() : tagsSayDeprecated(json);
    item.raw = json;
    if (!json.find(u"data"_s)) {
        if (const JSON* data = jsonMember(defaults, u"data"_s)) {
            // The object is copied because `json` is const. It is known to be an object, since a
            // label was found in it.
            JSON::Object withData = *json.object();
            withData.insert(u"data"_s, *data);
            item.raw = JSON(std::move(withData));
        }
    }
    return item;
}

CompletionItem::List CompletionItem::list(const JSON& result)
{
    List list;
    // A bare array carries no defaults and counts as complete.
    const JSON* defaults = nullptr;
    const JSON::Array* elements = result.array();
    if (!elements) {
        defaults = result.find(u"itemDefaults"_s);
        const JSON* items = result.find(u"items"_s);
        elements = items ? items->array() : nullptr;
        list.isIncomplete = result.isTrueAt(u"isIncomplete"_s);
    }
    // An answer without an item array gives an empty list that still carries the isIncomplete read
    // above.
    if (!elements)
        return list;
    list.items.reserve(elements->size());
    for (const JSON& element : *elements) {
        if (auto item = from(element, defaults))
            list.items.append(std::move(*item));
    }
    return list;
}
