#pragma once

#include "editor/latest_request.h"
#include "lsp/completion_edit.h"
#include "lsp/completion_item.h"
#include "lsp/completion_ranking.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class AssistHost;
class CompletionPopup;
class EditorBuffer;
class QWidget;

// The completion list: asked of the server while typing or on request,
// ranked anew for the prefix typed since it opened, the selected item's
// details asked once the selection rests, and the documents the server's
// ranges belong to kept with the changes since.
class CompletionList : public QObject {
public:
    // Whether the user asked for the list (Ctrl+Space, the menu) or typing
    // opened it; only an explicit list stays open on an exact single match.
    enum class Asked { byTyping, explicitly };

    // An item of the list taken, with what it needs to go in.
    struct Chosen {
        CompletionItem item;
        // Whether its details came in already.
        bool resolved = false;
        qsizetype start = 0;
        CompletionEdit::Asked asked;
    };

    CompletionList(QWidget& parent, AssistHost& assist, const EditorBuffer& buffer);

    CompletionPopup& popup() const { return *m_popup; }
    bool isOpen() const;
    // Where the word the list completes starts.
    qsizetype start() const { return m_shown.start; }
    // Whether the server said the list would grow as more is typed.
    bool isIncomplete() const { return m_shown.isIncomplete; }

    // Asks after `delay`, as typing does.
    void schedule(std::chrono::milliseconds delay);
    void request(const std::optional<QString>& trigger, Asked asked);
    void refilter(Asked asked);
    // Hides the list and drops what was asked for it.
    void close();
    // The item at `row` of the list as shown; none for a row not there.
    std::optional<Chosen> chosen(int row) const;

    // An accepted item waits for its details, asked against `asked`.
    void wait(CompletionEdit::Asked asked) { m_asked.accepted = std::move(asked); }
    std::optional<CompletionEdit::Asked> takeWaiting() { return std::exchange(m_asked.accepted, std::nullopt); }
    void dropWaiting() { m_asked.accepted.reset(); }
    // The text changes: `inserted` units replace `range`.
    void noteChange(TextRange range, qsizetype inserted);
    // Drops every answer still to come, for good.
    void cancel();

private:
    // The list ranked for one prefix: every item it matches and the order
    // they show in.
    struct Ranked {
        QString prefix;
        QList<qsizetype> matches;
        QList<qsizetype> order;
    };
    // The list's items as the server sent them, and their rankings for the
    // prefix typed since `start` and for each shorter prefix it extends that
    // was ranked on the way, shortest first: a longer prefix looks only among
    // the matches of the longest of them, and erasing back to one shows its
    // order again without ranking anew.
    struct ShownList {
        QList<CompletionItem> items;
        CompletionRanking::Keys keys;
        QList<Ranked> ranked;
        qsizetype start = 0;
        bool isIncomplete = false;

        // The order of the latest ranking; none before the first.
        const QList<qsizetype>& order() const;
    };
    // A list that came, made ready on the thread pool: its keys and its
    // ranking for the prefix typed as it came, which for a server's list of
    // a hundred thousand names would hold the interface thread. The server
    // may say that the list is not complete, so that typing on asks again.
    struct Prepared {
        QList<CompletionItem> items;
        CompletionRanking::Keys keys;
        Ranked ranked;
        bool isIncomplete = false;
    };
    static Prepared prepare(QList<CompletionItem> items, QString prefix);
    // The prefix typed since `start`, or none when the caret is before it.
    std::optional<QString> typedPrefix(qsizetype start) const;
    void adopt(Prepared prepared, qsizetype start);
    // The document each set of server ranges belongs to, with the changes
    // since: of the request being asked, of the list shown, and of an
    // accepted item waiting for its details.
    struct AskedDocuments {
        std::optional<CompletionEdit::Asked> request;
        std::optional<CompletionEdit::Asked> list;
        std::optional<CompletionEdit::Asked> accepted;
    };
    // The details of the selected item, asked once the selection rests.
    struct Resolving {
        QTimer pause;
        // The item the pause resolves, as an index into the shown items.
        qsizetype index = 0;
        LatestRequest request;
        QHash<qsizetype, CompletionItem> resolved;
    };

    void resolveSelected();
    void askResolve();

    AssistHost& m_assist;
    const EditorBuffer& m_buffer;
    CompletionPopup* m_popup;
    QTimer m_typingPause;
    ShownList m_shown;
    LatestRequest m_request;
    AskedDocuments m_asked;
    Resolving m_resolving;
};
