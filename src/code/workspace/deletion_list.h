#pragma once

#include "git/force.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the dialogs that delete a local branch or a linked worktree share: a
// list of what may go, one pick, one deletion at a time, and a second,
// explicit press before anything that holds work found nowhere else goes.
// The first press never forces; when git, or the look before it, says work
// would be lost, the pick is marked and the next press on that pick forces.
// The kinds say what they list, how they delete and what they say; this
// keeps the picking and the sentences' order. It lives on the interface
// thread as long as its dialog; a deletion still running when it goes ends
// unseen.
class DeletionList : public QObject {
    Q_OBJECT

public:
    // How a row's tag and circle are coloured.
    enum class Tone { danger, accent, dim };

    struct Tag {
        QString text;
        Tone tone = Tone::dim;

        friend bool operator==(const Tag&, const Tag&) = default;
    };

    // One listed item, as the dialog draws it.
    struct Row {
        // What identifies the item: a branch name or a worktree's folder.
        QString key;
        QString title;
        // A second line under the title; none draws one line.
        std::optional<QString> detail;
        // The row's tooltip: the item whole.
        QString help;
        std::optional<Tag> tag;
        bool isSelected = false;
        // Picked and marked: the next press loses work.
        bool isWarning = false;

        friend bool operator==(const Row&, const Row&) = default;
    };

    // The dialog's fixed words.
    struct Texts {
        QString heading;
        QString explanation;
        QString empty;
        // The status while nothing is picked and nothing has happened.
        QString idle;
    };

    enum class Result { deleted, marked, failed };
    // How a deletion ended: for `deleted` the sentence saying what went, for
    // `failed` why nothing did; nothing for `marked`.
    struct Outcome {
        Result result = Result::failed;
        QString text;
    };

    explicit DeletionList(QObject* parent = nullptr);

    virtual Texts texts() const = 0;
    QList<Row> rows() const;

    // Picks a listed item; nothing changes while a deletion runs.
    void select(const QString& key);
    const std::optional<QString>& selected() const { return m_selected; }
    // The item the last press found to hold work that deleting would lose.
    const std::optional<QString>& marked() const { return m_marked; }
    bool isDeleting() const { return m_deleting; }
    bool selectedIsMarked() const { return m_selected && m_selected == m_marked; }

    QString message() const;
    bool messageIsWarning() const;
    QString buttonTitle() const;
    bool canDelete() const;
    // Deletes the pick, forced only when it is the marked one.
    void remove();

Q_SIGNALS:
    // Anything drawn changed.
    void changed();

protected:
    // The keys listed now, in order.
    virtual QStringList keys() const = 0;
    virtual Row row(const QString& key) const = 0;
    // What the status says about the pick.
    virtual QString pickedMessage(const QString& key) const = 0;
    // The pick is one that may not go now, whatever is pressed.
    virtual bool isBlocked(const QString& key) const = 0;
    // Runs the deletion; `finish` is called once, on the interface thread.
    virtual void run(const QString& key, Force force, std::function<void(Outcome)> finish) = 0;
    // The kind calls this when its list changed: a pick no longer listed
    // goes.
    void listChanged();

private:
    void finish(const QString& key, const Outcome& outcome);

    std::optional<QString> m_selected;
    std::optional<QString> m_marked;
    bool m_deleting = false;
    std::optional<Outcome> m_outcome;
};
