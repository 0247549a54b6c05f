#include "app/save_before_quit.h"

#include "code/workspace/code_workspace.h"

#include <QFileInfo>
#include <QPointer>

SavePrompt SaveBeforeQuit::promptFor(const UnsavedEdit& edit)
{
    const QString message = QStringLiteral("Save your changes to ") + QFileInfo(edit.path).fileName() + u'?';
    switch (edit.place) {
    case UnsavedEdit::Place::codeTab:
        return {message, QStringLiteral("They are in the Code tab and not yet on disk.")};
    case UnsavedEdit::Place::fileWindow:
        return {message, QStringLiteral("They are only in this window until you do.")};
    }
    return {message, {}};
}

QList<UnsavedEdit> SaveBeforeQuit::codeTabEdits()
{
    QList<UnsavedEdit> edits;
    for (CodeWorkspace* workspace : CodeWorkspace::live()) {
        for (OpenFile* tab : workspace->openTabs().tabs()) {
            // A tab edited back to its file's text has nothing to lose.
            if (!tab->document().isDirty || tab->matchesDisk())
                continue;
            const QPointer<CodeWorkspace> owner(workspace);
            const QPointer<OpenFile> guarded(tab);
            edits.append({.place = UnsavedEdit::Place::codeTab,
                          .path = tab->path(),
                          .reveal =
                              [owner, guarded] {
                                  if (owner && guarded)
                                      owner->openTabs().select(guarded);
                              },
                          .save = [owner, guarded] { return owner && guarded && owner->save(guarded); },
                          .keepDraft =
                              [owner, guarded] {
                                  if (owner && guarded)
                                      owner->openTabs().keepDraft(guarded);
                              }});
        }
    }
    return edits;
}

bool saveBeforeQuit(const QList<UnsavedEdit>& edits, const SaveQuestion& ask)
{
    for (const UnsavedEdit& edit : edits) {
        if (edit.reveal)
            edit.reveal();
        switch (ask(SaveBeforeQuit::promptFor(edit))) {
        case SaveAnswer::save:
            if (!edit.save || !edit.save())
                return false;
            break;
        case SaveAnswer::dontSave:
            if (edit.keepDraft)
                edit.keepDraft();
            if (edit.dropDraft)
                edit.dropDraft();
            break;
        case SaveAnswer::cancel:
            return false;
        }
    }
    return true;
}

bool saveBeforeQuit(const SaveQuestion& ask)
{
    // Asked in turn, so a Cancel on a code tab never reaches the windows' edits.
    for (const auto& source : {SaveBeforeQuit::codeTabs, SaveBeforeQuit::fileWindows}) {
        if (source && !saveBeforeQuit(source(), ask))
            return false;
    }
    return true;
}
