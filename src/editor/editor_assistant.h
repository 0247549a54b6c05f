#pragma once

#include "editor/assist_host.h"
#include "editor/call_signature.h"
#include "editor/completion_list.h"
#include "editor/diff_editor_style.h"
#include "editor/hover_help.h"
#include "editor/latest_request.h"
#include "editor/undoing.h"
#include "lsp/completion_edit.h"
#include "lsp/completion_item.h"
#include "lsp/completion_ranking.h"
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

class AssistedText;
class CompletionPopup;
class InfoPopup;
class LanguageAssist;
class QKeyEvent;
class QWidget;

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
// The completion list, the hover card and the signature card are parts of
// their own; it keeps the snippet stops and inserts accepted items.
class EditorAssistant : public QObject, private AssistHost {
    Q_OBJECT

public:
    using Source = std::function<LanguageAssist*()>;
    using Asked = CompletionList::Asked;

    // `host` holds the popups.
    EditorAssistant(QWidget& host, AssistedText& text, const DiffEditorStyle& style, Source source);
    ~EditorAssistant() override;

    void setStyle(const DiffEditorStyle& style);

    CompletionPopup& list() const { return m_completion.popup(); }
    InfoPopup& signatureCard() const { return m_signature.card(); }
    InfoPopup& hoverCard() const { return m_hover.card(); }
    const std::optional<SnippetSession>& snippet() const { return m_snippet; }
    const std::optional<TextRange>& hoverRange() const { return m_hover.range(); }
    bool isApplying() const { return m_applying; }
    // Opens a clicked link of a card; the desktop's browser unless replaced.
    std::function<void(const QUrl&)> openLink;

    LanguageAssist* activeSource() const override;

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
    void hideHover() { m_hover.hide(); }
    std::optional<qsizetype> characterIndex(QPointF point) const override;

    // The list's row accepted: inserts the item.
    void accept(int row);

    using Side = AssistHost::Side;
    void place(QWidget& popup, qsizetype location, Side side) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a key press would be taken by the assistant as things are.
    bool takesKey(const QKeyEvent* event) const;
    // AssistHost
    Hyphens hyphens() const override;
    const QString& text() const override;
    qsizetype caret() const override;

    void closeList() { m_completion.close(); }
    void apply(CompletionItem item, qsizetype start, const CompletionEdit::Asked& asked);
    void select(TextRange range);
    void setSnippet(std::optional<SnippetSession> snippet);
    // The list, the signature card and the hover card, bottom to top.
    QList<QWidget*> popups() const;
    void raisePopups();
    bool clickedLink(QPointF viewportPoint);

    QWidget& m_host;
    AssistedText& m_text;
    Source m_source;
    DiffEditorStyle m_style;
    CompletionList m_completion;
    CallSignature m_signature;
    HoverHelp m_hover;
    bool m_applying = false;
    std::optional<SnippetSession> m_snippet;
};
