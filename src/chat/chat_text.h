#pragma once

#include "chat/chat_picture.h"
#include "ui/gs_font.h"
#include "ui/look.h"

#include <QList>
#include <QString>
#include <QTextLayout>

#include <optional>

// Setting one text of a chat row: its lines broken at a width (or kept whole),
// spaced as its style says, with the runs of inline markdown in their faces.
namespace ChatText {

struct Setting {
    GSFont style;
    QColor colour;
    // Lines wrap at this width; none keeps every line whole.
    std::optional<double> wrapWidth;
    // Only this many lines are kept.
    std::optional<int> lineLimit;
    bool selectable = false;
    bool struckThrough = false;
};

// `text` as written, at `at` in the row.
ChatPicture::Text plain(const QString& text, const Setting& setting, double scale, QPointF at);
// A block's text read as inline markdown: emphasis, code spans on the sunk
// ground in the monospaced face, strikethrough and the links that were kept.
ChatPicture::Text styled(const QString& markdown, const Setting& setting, const Look& look, QPointF at);

// The characters of a set text, its line breaks as written.
QString shownText(const ChatPicture::Text& text);
// The widest line of a set text.
double naturalWidth(const ChatPicture::Text& text);
// The baseline of its first line, from its top.
double firstBaseline(const ChatPicture::Text& text);

} // namespace ChatText
