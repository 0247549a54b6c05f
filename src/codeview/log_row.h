#pragma once

#include "git/git_log_entry.h"
#include "ui/kit_button.h"

#include <QDateTime>

class StyledLabel;

// One commit of the log panel: its short id and headline, then its author and
// age. A click picks it, on the card colour while it is the base of the
// comparison.
class LogRow : public KitButton {
    Q_OBJECT

public:
    LogRow(const GitLogEntry& entry, const QDateTime& now, QWidget* parent = nullptr);

    // The first 7 characters of a commit's id.
    static QString shortID(const ObjectID& id);
    // The author and the age of the commit, those that are not empty, joined
    // by " · ".
    static QString byline(const GitLogEntry& entry, const QDateTime& now);

    const GitLogEntry& entry() const { return m_entry; }
    bool isBase() const { return m_isBase; }
    void setBase(bool isBase);
    StyledLabel& headline() { return *m_headline; }
    StyledLabel& bylineLabel() { return *m_byline; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GitLogEntry m_entry;
    bool m_isBase = false;
    StyledLabel* m_id;
    StyledLabel* m_headline;
    StyledLabel* m_byline;
};
