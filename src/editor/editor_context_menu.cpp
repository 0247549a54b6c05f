/*
 * Builds the editor's context menu from a snapshot of the view's state and connects each entry to
 * the matching call on the view or the assistant. The items, their grouping and whether they are
 * enabled come from `EditorMenuItems`; this code adds the separators and the actions. The menu is
 * shown without waiting for a choice, so the handlers run after `open` has returned.
 */
#include "editor/editor_context_menu.h"

#include "editor/editor_assistant.h"
#include "editor/editor_menu_items.h"
#include "editor/unified_text_view.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

namespace EditorContextMenu {

QMenu* open(UnifiedTextView& text, EditorAssistant* assistant, QPoint global)
{
    using EditorMenuItems::Action;
    // Read once: entries keep this enabled state while the menu is open, even if the clipboard or
    // the selection changes.
    const EditorMenuItems::State state{
        .editable = text.isEditable(),
        .hasSelection = text.buffer().selection().range().length > 0,
        .hasText = !text.text().isEmpty(),
        .clipboardHasText = !QGuiApplication::clipboard()->text().isEmpty(),
        .canComment = text.canComment(),
        .canSuggest = assistant && assistant->activeSource(),
    };
    auto* menu = new QMenu(&text);
    menu->setObjectName(QStringLiteral("editorMenu"));
    // Closing deletes the menu, so a caller must not hold the returned pointer beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The handlers outlive this call, so they hold guarded pointers, which turn null when the view
    // or the assistant is destroyed.
    const QPointer<UnifiedTextView> view(&text);
    const QPointer<EditorAssistant> helper(assistant);
    const QList<QList<EditorMenuItems::Item>> groups = EditorMenuItems::groups(state);
    for (qsizetype index = 0; index < groups.size(); ++index) {
        if (index > 0)
            menu->addSeparator();
        for (const EditorMenuItems::Item& item : groups[index]) {
            // QMenu shows what follows the tab in its shortcut column; the key is only displayed,
            // not bound to this action.
            QAction* action = menu->addAction(item.title + u'\t' + item.keys.toString(QKeySequence::NativeText));
            action->setEnabled(item.enabled);
            QObject::connect(action, &QAction::triggered, &text, [view, helper, chosen = item.action] {
                if (!view)
                    return;
                switch (chosen) {
                case Action::cut:
                    view->cut();
                    return;
                case Action::copy:
                    view->copySelection();
                    return;
                case Action::paste:
                    view->paste();
                    return;
                case Action::selectAll:
                    view->selectAll();
                    return;
                case Action::comment:
                    view->toggleComment();
                    return;
                case Action::suggest:
                    // Also null when the menu was opened without an assistant; the entry then does
                    // nothing.
                    if (helper)
                        helper->requestCompletion(std::nullopt, EditorAssistant::Asked::explicitly);
                    return;
                }
            });
        }
    }
    menu->popup(global);
    return menu;
}

} // namespace EditorContextMenu
