/*
 * Routes the application's find actions to the find bar of one editor. `watch` records the last
 * text view that gained focus, and `perform` picks a receiver from the current focus or that
 * record, then finds the editor around it. `perform` works without `watch`, but then no last view
 * is known.
 */
#include "editor/editor_find.h"

#include "editor/diff_editor_view.h"
#include "editor/find_bar.h"
#include "editor/unified_text_view.h"

#include <QApplication>
#include <QPointer>

namespace {

QPointer<UnifiedTextView>& lastTextView()
{
    // A guarded pointer, so a destroyed view reads as null here.
    static QPointer<UnifiedTextView> last;
    return last;
}

// The text view a find action is for: the focused one, else the last one
// that had the keys while its window is active; none otherwise.
UnifiedTextView* findReceiver()
{
    // Current focus wins over the remembered view, which counts only while its window is active.
    if (auto* focused = qobject_cast<UnifiedTextView*>(QApplication::focusWidget()))
        return focused;
    UnifiedTextView* last = lastTextView();
    if (last && last->isActiveWindow())
        return last;
    // The editor's own find bar has the keys.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (auto* bar = qobject_cast<FindBar*>(widget))
            return &static_cast<DiffEditorView*>(bar->parentWidget())->textView();
    return nullptr;
}

} // namespace

namespace EditorFind {

void watch()
{
    static bool watching = false;
    // Without an application the flag stays false, so a later call can still connect; once
    // connected, further calls do nothing.
    if (watching || !qApp)
        return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // Focus moving to another kind of widget, or to none, leaves the last text view
        // remembered.
        if (auto* text = qobject_cast<UnifiedTextView*>(now))
            lastTextView() = text;
    });
}

bool perform(Action action)
{
    UnifiedTextView* text = findReceiver();
    if (!text)
        return false;
    // The view's direct parent must be the editor; a text view placed elsewhere makes the action
    // fail.
    auto* editor = qobject_cast<DiffEditorView*>(text->parentWidget());
    if (!editor)
        return false;
    FindBar& bar = FindBar::of(*editor);
    switch (action) {
    case Action::showFind:
        bar.open(FindBar::Rows::findOnly);
        break;
    case Action::showReplace:
        bar.open(FindBar::Rows::withReplace);
        break;
    case Action::nextMatch:
    case Action::previousMatch:
        text->setFocus(Qt::ShortcutFocusReason);
        bar.step(action == Action::nextMatch ? Toward::next : Toward::previous);
        break;
    case Action::setSearchString:
        bar.useSelection();
        break;
    }
    return true;
}

} // namespace EditorFind
