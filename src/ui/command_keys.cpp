#include "ui/command_keys.h"

#include <QStringList>

namespace CommandKeys {

QKeySequence keys(Command command)
{
    switch (command) {
    case Command::newItem:
        return Qt::CTRL | Qt::Key_N;
    case Command::newProject:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_N;
    case Command::newWindow:
        return Qt::CTRL | Qt::ALT | Qt::Key_N;
    case Command::open:
        return Qt::CTRL | Qt::Key_O;
    case Command::closeWindow:
        return Qt::CTRL | Qt::Key_W;
    case Command::save:
        return Qt::CTRL | Qt::Key_S;
    case Command::quit:
        return Qt::CTRL | Qt::Key_Q;
    case Command::undo:
        return Qt::CTRL | Qt::Key_Z;
    case Command::redo:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_Z;
    case Command::find:
        return Qt::CTRL | Qt::Key_F;
    case Command::findAndReplace:
        return Qt::CTRL | Qt::ALT | Qt::Key_F;
    case Command::findNext:
        return Qt::CTRL | Qt::Key_G;
    case Command::findPrevious:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_G;
    // Ctrl+E is the task's Edit: a key two shortcuts of one window share
    // fires neither.
    case Command::useSelectionForFind:
        return Qt::CTRL | Qt::ALT | Qt::Key_E;
    case Command::back:
        return Qt::CTRL | Qt::Key_BracketLeft;
    case Command::readForges:
        return Qt::CTRL | Qt::Key_R;
    // Ctrl+= takes the same step through the app-wide key monitor.
    case Command::bigger:
        return Qt::CTRL | Qt::Key_Plus;
    case Command::smaller:
        return Qt::CTRL | Qt::Key_Minus;
    case Command::actualSize:
        return Qt::CTRL | Qt::Key_0;
    case Command::wrapLines:
        return Qt::CTRL | Qt::ALT | Qt::Key_Z;
    // Ctrl+Alt with an arrow switches workspaces on the common desktops (and
    // Ctrl+Alt+Shift with one moves the window there): the desktop takes those
    // keys before any window sees them. Alt with an arrow is left alone.
    case Command::previousChange:
        return Qt::ALT | Qt::Key_Up;
    case Command::nextChange:
        return Qt::ALT | Qt::Key_Down;
    // Shift turns Tab into Backtab; the shortcut map matches it as Tab.
    case Command::previousTab:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_Tab;
    case Command::nextTab:
        return Qt::CTRL | Qt::Key_Tab;
    case Command::previousChangedFile:
        return Qt::ALT | Qt::Key_Left;
    case Command::nextChangedFile:
        return Qt::ALT | Qt::Key_Right;
    // The code section takes Ctrl+W from the window while a tab is selected.
    case Command::closeTab:
        return Qt::CTRL | Qt::Key_W;
    case Command::searchFiles:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_F;
    case Command::quickOpen:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_O;
    case Command::goToLine:
        return Qt::CTRL | Qt::Key_L;
    case Command::reopenClosedTab:
        return Qt::CTRL | Qt::SHIFT | Qt::Key_T;
    case Command::showFiles:
        return Qt::CTRL | Qt::ALT | Qt::Key_S;
    case Command::showTerminal:
        return Qt::CTRL | Qt::Key_QuoteLeft;
    case Command::showAgent:
        return Qt::CTRL | Qt::Key_J;
    case Command::mentionOpenFile:
        return Qt::CTRL | Qt::ALT | Qt::Key_K;
    case Command::stageFile:
        return Qt::ALT | Qt::Key_S;
    // Ctrl+G and Ctrl+Shift+G step through matches.
    case Command::goToGitList:
        return Qt::CTRL | Qt::ALT | Qt::Key_G;
    case Command::settings:
        return Qt::CTRL | Qt::Key_Comma;
    }
    return {};
}

const QList<GuideSection>& guide()
{
    static const QList<GuideSection> sections{
        {QStringLiteral("Anywhere"),
         {
             {{Command::newItem},
              QStringLiteral("A new task, or a new project \u2014 whichever the view you're in makes")},
             {{Command::newProject}, QStringLiteral("A new project")},
             {{Command::newWindow}, QStringLiteral("A new window, to have two projects open side by side")},
             {{Command::open},
              QStringLiteral("Open a file: in Code if it's in a repository, otherwise in a window of its own")},
             {{Command::back}, QStringLiteral("Back")},
             {{Command::readForges}, QStringLiteral("Read GitHub and GitLab again")},
             {{Command::bigger, Command::smaller, Command::actualSize},
              QStringLiteral("Bigger text, smaller, and back to normal")},
             {{Command::settings}, QStringLiteral("Settings")},
             {{Command::closeWindow}, QStringLiteral("Close the window")},
         }},
        {QStringLiteral("Code"),
         {
             {{Command::previousChange, Command::nextChange},
              QStringLiteral("The previous or next change in this file")},
             {{Command::previousChangedFile, Command::nextChangedFile},
              QStringLiteral("The previous or next changed file")},
             {{Command::previousTab, Command::nextTab}, QStringLiteral("The tab before or after this one")},
             {{Command::save}, QStringLiteral("Save")},
             {{Command::wrapLines}, QStringLiteral("Wrap long lines, or not")},
             {{Command::closeTab}, QStringLiteral("Close the tab")},
             {{Command::closeTab},
              QStringLiteral("Close the tab from a focused terminal, which keeps its control keys: there the "
                             "app's own keys take Ctrl+Shift"),
              Qt::ShiftModifier},
             {{Command::reopenClosedTab}, QStringLiteral("Open the tab closed last again")},
             {{Command::quickOpen}, QStringLiteral("Open a file by its name")},
             {{Command::goToLine}, QStringLiteral("Go to a line")},
             {{Command::searchFiles}, QStringLiteral("Search the files")},
             {{Command::goToGitList}, QStringLiteral("Go to the git list of changed files")},
             {{Command::stageFile},
              QStringLiteral("Stage the file in front, or the one the git list is on; or unstage it")},
             {{Command::showFiles, Command::showTerminal, Command::showAgent},
              QStringLiteral("Show or hide the files, the terminals, the agent")},
         }},
        {QStringLiteral("Finding text in a file"),
         {
             {{Command::find}, QStringLiteral("Find")},
             {{Command::findAndReplace}, QStringLiteral("Find and replace")},
             {{Command::findNext, Command::findPrevious}, QStringLiteral("Next match, previous match")},
             {{Command::useSelectionForFind}, QStringLiteral("Find what's selected")},
         }},
    };
    return sections;
}

QString printed(const QKeySequence& keys)
{
    if (keys.isEmpty())
        return {};
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    const std::pair<Qt::KeyboardModifier, const char*> names[] = {
        {Qt::ControlModifier, "Ctrl+"}, {Qt::AltModifier, "Alt+"}, {Qt::ShiftModifier, "Shift+"}};
    for (const auto& [modifier, name] : names)
        if (modifiers.testFlag(modifier))
            text += QLatin1StringView(name);
    switch (combination.key()) {
    case Qt::Key_Left:
        return text + u'\u2190';
    case Qt::Key_Up:
        return text + u'\u2191';
    case Qt::Key_Right:
        return text + u'\u2192';
    case Qt::Key_Down:
        return text + u'\u2193';
    case Qt::Key_Minus:
        return text + u'\u2212';
    default:
        return text + QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    }
}

QString printed(const GuideRow& row)
{
    QStringList each;
    for (const Command command : row.commands) {
        const QKeyCombination combination = keys(command)[0];
        each.append(printed(QKeySequence(QKeyCombination(combination.keyboardModifiers() | row.added, combination.key()))));
    }
    return each.join(QStringLiteral("  "));
}

} // namespace CommandKeys
