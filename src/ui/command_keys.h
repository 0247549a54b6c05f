#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The keys of the bench's commands, written once: the menus and a file
// window's own keys take them from here, and the key guide lists rows of the
// same commands, so it names only keys that do something.
//
// The original layout's Command key is Ctrl here and its Option key Alt. Its
// Control key is not Meta, which belongs to the desktop: a command the
// original gives a Control key takes a Ctrl or Ctrl+Alt key the desktop
// leaves free.
namespace CommandKeys {

enum class Command {
    newItem,
    newProject,
    newWindow,
    open,
    closeWindow,
    save,
    quit,
    undo,
    redo,
    find,
    findAndReplace,
    findNext,
    findPrevious,
    useSelectionForFind,
    back,
    readForges,
    bigger,
    smaller,
    actualSize,
    wrapLines,
    previousChange,
    nextChange,
    previousTab,
    nextTab,
    previousChangedFile,
    nextChangedFile,
    closeTab,
    searchFiles,
    quickOpen,
    goToLine,
    reopenClosedTab,
    showFiles,
    showTerminal,
    showAgent,
    // Types a mention of the open file into the agent's prompt.
    mentionOpenFile,
    // Stages the file in front, or the git list's file under the keyboard;
    // unstages a staged one.
    stageFile,
    // Shows the git panel with the keyboard in its list of changes.
    goToGitList,
    settings,
};

QKeySequence keys(Command command);

// One line of the key guide: what the commands do, together.
struct GuideRow {
    QList<Command> commands;
    QString does;
    // Held as well as the commands' own keys.
    Qt::KeyboardModifiers added = Qt::NoModifier;
};

struct GuideSection {
    // In sentence case; the guide shows it upper-cased.
    QString title;
    QList<GuideRow> rows;
};

// The guide's sections, in order.
const QList<GuideSection>& guide();

// The keys as printed: modifiers in the order Ctrl, Alt, Shift, arrows as
// arrows and the minus key as a minus sign.
QString printed(const QKeySequence& keys);
// A row's keys: each command's, two spaces apart.
QString printed(const GuideRow& row);

} // namespace CommandKeys
