#pragma once

#include "settings/default_openers.h"

#include <QWidget>

class NewButton;
class RuledList;
class StyledLabel;

// The kinds of file the desktop can hand to Tavrin: for each, which
// application opens it now, a button that makes Tavrin its opener, and, once
// Tavrin is, a way back to the application it had before. Everything shown is
// read from the desktop again after each action.
class FilesSection : public QWidget {
    Q_OBJECT
public:
    // `executable` is where this copy of Tavrin runs from.
    FilesSection(DefaultOpeners openers, QString executable, QWidget* parent = nullptr);

    RuledList& list() const { return *m_list; }
    // None while every kind opens here.
    NewButton* useForAll() const { return m_useForAll; }
    StyledLabel& failure() const { return *m_failure; }

private:
    void refresh();
    QWidget* rowFor(const FileKind& kind);
    void finish(std::optional<QString> failure);

    DefaultOpeners m_openers;
    NewButton* m_useForAll;
    StyledLabel* m_failure;
    RuledList* m_list;
};
