#pragma once

#include "editor/diff_editor_style.h"
#include "lsp/signature_help.h"

#include <QList>
#include <QString>
#include <QTextLayout>
#include <QUrl>

#include <optional>

// The text of the editor's small cards (hover, signature, a completion's
// details) as one string with its formats, built without a widget. Markdown
// is read in a small subset: fenced code blocks, paragraphs with inline code,
// emphasis and links. Only http and https links stay links; they show in the
// accent colour and open when clicked.
struct CardText {
    QString text;
    QList<QTextLayout::FormatRange> formats;

    void append(const QString& more, const QTextCharFormat& format);
    void append(const CardText& more);
    // Cuts at `limit` UTF-16 units and ends with "…" in `format`; nothing
    // when the text is no longer than that.
    void cut(qsizetype limit, const QTextCharFormat& format);
    // The link at a position of the text.
    std::optional<QUrl> linkAt(qsizetype position) const;

    // Hover text and documentation: blocks parted by blank lines, code blocks
    // in the editor's font, paragraphs in the body font, a "---" line parting
    // like a blank one; cut at `limit`, and only the start of a long text is
    // read, so an answer of any size costs what a short one does.
    static CardText render(const QString& markdown, const DiffEditorStyle& style, qsizetype limit);
    // One paragraph: code spans in the editor's face at the font's size, bold
    // and italic, links of the allowed schemes in the accent colour.
    static CardText inlineMarkdown(const QString& text, const QFont& font, const DiffEditorStyle& style);
    // The signature with its active parameter bold in the accent colour, the
    // overload as "   2/3" in the gutter's ink, then its documentation.
    static CardText signature(const SignatureHelp& help, const DiffEditorStyle& style);
    // The body font of the cards: the system face a little smaller than the
    // editor's, never below 11.
    static QFont bodyFont(const DiffEditorStyle& style);
    // Whether a link target may open: http and https only.
    static bool opens(const QUrl& url);

    friend bool operator==(const CardText&, const CardText&) = default;
};
