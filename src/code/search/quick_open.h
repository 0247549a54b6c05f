#pragma once

#include "lsp/symbol_outline.h"
#include "text/text_range.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What quick open lists for its query, which row is highlighted and what
// Return opens. A query that begins with "@" lists the selected file's
// declarations; any other lists the checkout's files, best match first.
class QuickOpen {
public:
    // Files listed at most, for a query and for the recent list alike.
    static constexpr qsizetype rowLimit = 60;

    struct Files {
        // The scan's paths that exist, in scan order; none before the first
        // scan.
        std::optional<QStringList> scanned;
        // Open tabs' paths, in tab order.
        QStringList tabs;
        // Changed files' paths (deleted ones too), in scan order.
        QStringList changed;
    };
    // The selected file's declarations in text order; none without a
    // selected tab. Asked once per showing, when "@" is first typed.
    using Outline = std::function<std::optional<QList<SymbolOutline::Symbol>>()>;

    QuickOpen(Files files, Outline outline);

    const QString& query() const { return m_query; }
    // The checkout's files as they are now, e.g. once its first scan is in;
    // the query stays and its rows are matched again.
    void setFiles(Files files);
    // Whether the checkout's files were read yet: before that a query
    // matches nothing.
    bool hasScanned() const { return m_files.scanned.has_value(); }
    // Highlights the first row again; the first "@" reads the outline.
    void setQuery(const QString& query);
    bool isSymbolMode() const { return m_query.startsWith(u'@'); }
    // Whether this showing has read the outline yet.
    bool hasOutline() const { return m_outline.has_value(); }
    // The language server's declarations in place of those read off the
    // syntax; the highlighted row stays where it is.
    void replaceOutline(SymbolOutline::Listed outline);
    // The server's declarations past its list's bound, which no query
    // finds: said under the rows ("+N more") in symbol mode.
    qsizetype moreSymbols() const { return isSymbolMode() ? m_moreSymbols : 0; }

    const QStringList& fileRows() const { return m_fileRows; }
    const QList<SymbolOutline::Symbol>& symbolRows() const { return m_symbolRows; }
    qsizetype rowCount() const { return isSymbolMode() ? m_symbolRows.size() : m_fileRows.size(); }
    // The text over an empty list.
    QString emptyText() const;

    int selected() const { return m_selected; }
    // Down and up, stopping at the ends.
    void selectNext();
    void selectPrevious();

    // What Return opens: a file row's path or a symbol row's symbol; nothing
    // on an empty list.
    struct Choice {
        std::optional<QString> path;
        std::optional<SymbolOutline::Symbol> symbol;
    };
    std::optional<Choice> choice() const;

    // The files for a query: with nothing but blanks, the open tabs, then the
    // changed files, then the rest, each once; else the scanned paths that
    // match, best first, equal scores in path order. At most `rowLimit`.
    static QStringList fileMatches(const QString& query, const Files& files);
    // The declarations for a symbol query: all of them for a blank one, else
    // those that match, best first, equal scores in text order.
    static QList<SymbolOutline::Symbol> symbolMatches(QStringView query, const QList<SymbolOutline::Symbol>& outline);

private:
    Files m_files;
    Outline m_outlineOf;
    QString m_query;
    int m_selected = 0;
    // Read at the first "@" of a showing; none before, and none when no tab
    // was selected then.
    std::optional<std::optional<QList<SymbolOutline::Symbol>>> m_outline;
    QStringList m_fileRows;
    QList<SymbolOutline::Symbol> m_symbolRows;
    qsizetype m_moreSymbols = 0;
};
