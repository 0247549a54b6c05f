#pragma once

#include "editor/diff_editor_style.h"
#include "editor/undoing.h"
#include "lsp/completion_edit.h"
#include "lsp/completion_item.h"
#include "lsp/completion_ranking.h"
#include "lsp/lsp_request.h"
#include "lsp/signature_help.h"
#include "lsp/snippet_session.h"
#include "text/text_range.h"
#include "text/toward.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class CompletionPopup;
class DiffEditorView;
class InfoPopup;
class LanguageAssist;
class QKeyEvent;
class QWidget;
class UnifiedTextView;

// Brings a language server's help into one editor: the completion list while
// typing, the signature card while writing a call, the hover card under the
// pointer, snippet stops after a snippet was inserted, and the jump to a
// definition on a Ctrl-click. It never talks to a server itself: it asks the
// language source the editor's handle holds, and without a ready source every
// operation does nothing.
//
// The editor view makes it and feeds it what the text view cannot tell it
// through events (typed text, changes before they happen, selection and
// scrolling); keys, clicks, pointer moves and the loss of focus it takes from
// the text view's own events. Its popups are children of the editor view.
class EditorAssistant : public QObject {
    Q_OBJECT

public:
    using Source = std::function<LanguageAssist*()>;
    // Whether the user asked for the list (Ctrl+Space, the menu) or typing
    // opened it; only an explicit list stays open on an exact single match.
    enum class Asked { byTyping, explicitly };

    EditorAssistant(DiffEditorView& host, UnifiedTextView& text, const DiffEditorStyle& style, Source source);
    ~EditorAssistant() override;

    void setStyle(const DiffEditorStyle& style);

    CompletionPopup& list() const { return *m_list; }
    InfoPopup& signatureCard() const { return *m_signature; }
    InfoPopup& hoverCard() const { return *m_hoverCard; }
    const std::optional<SnippetSession>& snippet() const { return m_snippet; }
    const std::optional<TextRange>& hoverRange() const { return m_hoverRange; }
    bool isApplying() const { return m_applying; }
    // Opens a clicked link of a card; the desktop's browser unless replaced.
    std::function<void(const QUrl&)> openLink;

    // The source, only while it has a server with the document open and the
    // text can be edited.
    LanguageAssist* activeSource() const;

    // Key-down, before the text view: true when the key was taken.
    bool handleKey(QKeyEvent* event);
    // After the text view inserted typed text.
    void textInserted(const QString& typed);
    // After a change of the text; refilters an open list.
    void textDidChange();
    void selectionChanged();
    // Before a change of the text: `inserted` units replace `range`; an undo
    // or redo ends the snippet stops.
    void textWillChange(TextRange range, qsizetype inserted, Undoing undoing);
    // Escape: closes the first thing open (list, signature, hover, stops).
    bool cancel();
    void requestCompletion(const std::optional<QString>& trigger, Asked asked);
    // Closes the list and both cards; snippet stops stay.
    void dismiss();
    void scrolled();
    // Tab and Shift-Tab while snippet stops are active.
    bool moveStop(Toward toward);
    // The stops to draw as placeholders, in stop order.
    QList<TextRange> placeholderRanges() const;
    // Pointer positions are in the text view's viewport.
    void mouseMoved(QPointF point);
    bool goToDefinition(QPointF point);
    void hideHover();
    // The character under a point of the viewport: none past the end of a
    // line or in empty space.
    std::optional<qsizetype> characterIndex(QPointF point) const;

    // The list's row accepted: inserts the item.
    void accept(int row);

    enum class Side { above, below };
    // Shows a popup by the text at `location`, on the side preferred where it
    // fits; hides it when that text is scrolled out of sight.
    void place(QWidget& popup, qsizetype location, Side side);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a key press would be taken by the assistant as things are.
    bool takesKey(const QKeyEvent* event) const;
    Hyphens hyphens() const;
    qsizetype caret() const;
    void scheduleCompletion(std::chrono::milliseconds delay);
    void refilter(Asked asked);
    void closeList();
    void resolveSelected();
    void askResolve();
    void apply(CompletionItem item, qsizetype start, const CompletionEdit::Asked& asked);
    void select(TextRange range);
    void setSnippet(std::optional<SnippetSession> snippet);
    void requestSignature(const std::optional<QString>& trigger, Retrigger retrigger, std::chrono::milliseconds delay);
    void askSignature(const std::optional<QString>& trigger, Retrigger retrigger);
    void hideSignature();
    void askHover();
    // The list, the signature card and the hover card, bottom to top.
    QList<QWidget*> popups() const;
    void raisePopups();
    bool clickedLink(QPointF viewportPoint);

    DiffEditorView& m_host;
    UnifiedTextView& m_text;
    Source m_source;
    DiffEditorStyle m_style;
    CompletionPopup* m_list;
    InfoPopup* m_signature;
    InfoPopup* m_hoverCard;

    QTimer m_typingPause;
    QList<CompletionItem> m_items;
    CompletionRanking::Keys m_keys;
    QList<qsizetype> m_shownOrder;
    // The prefix the list was last ranked for and every item it matched: a
    // longer prefix looks only among those.
    std::optional<QString> m_rankedPrefix;
    QList<qsizetype> m_matches;
    qsizetype m_listStart = 0;
    bool m_listIsIncomplete = false;
    LSPRequest m_completionRequest;
    // The document each set of server ranges belongs to, with the changes
    // since: of the request being asked, of the list shown, and of an
    // accepted item waiting for its details.
    std::optional<CompletionEdit::Asked> m_requestAsked;
    std::optional<CompletionEdit::Asked> m_listAsked;
    std::optional<CompletionEdit::Asked> m_acceptedAsked;
    QTimer m_resolvePause;
    // The item the pause resolves, as an index into `m_items`.
    qsizetype m_resolveIndex = 0;
    LSPRequest m_resolving;
    QHash<qsizetype, CompletionItem> m_resolved;
    bool m_applying = false;
    std::optional<SnippetSession> m_snippet;

    QTimer m_signaturePause;
    std::optional<QString> m_pausedTrigger;
    LSPRequest m_signatureRequest;

    QTimer m_hoverPause;
    QPointF m_hoverPoint;
    LSPRequest m_hoverRequest;
    std::optional<TextRange> m_hoverRange;

    // Each request's answer counts only while its generation is current, so
    // a cancelled or replaced request never shows.
    quint64 m_completionGeneration = 0;
    quint64 m_resolveGeneration = 0;
    quint64 m_signatureGeneration = 0;
    quint64 m_hoverGeneration = 0;
};
