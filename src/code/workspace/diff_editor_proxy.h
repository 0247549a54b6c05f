#pragma once

#include <QString>

#include <functional>
#include <optional>

// A tab's editor as the workspace sees it: the text waiting to be shown, the
// edits the user makes and the replacements the workspace makes as one undo
// step. The editor view takes the pending load when it is made.
class DiffEditorProxy {
public:
    // What the editor is to show.
    struct Load {
        QString base;
        QString text;
        // Keep the scroll position rather than going to the first change.
        bool keepsScroll = false;

        friend bool operator==(const Load&, const Load&) = default;
    };

    const std::optional<Load>& pending() const { return m_pending; }
    // The editor's text; absent before anything was loaded.
    std::optional<QString> text() const;

    // Shows `load` with a fresh undo history.
    void load(Load load);
    void setBase(const QString& base);
    // The user changed the text to `text`.
    void edit(const QString& text);
    // The workspace replaces the text as one undo step named `actionName`.
    void replaceText(const QString& text, const QString& actionName);

    // The names of the undo steps the workspace made since the last load.
    const QStringList& undoNames() const { return m_undoNames; }

    std::function<void()> onEdit;
    std::function<void()> onLoad;

private:
    std::optional<Load> m_pending;
    QStringList m_undoNames;
};
