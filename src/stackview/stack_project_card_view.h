#pragma once

#include "model/project_rollup.h"
#include "stack/stack_card.h"
#include "stack/upgrade_split.h"
#include "stackview/command_block.h"
#include "ui/kit_button.h"

#include <QList>

#include <functional>

class QuietScroll;
class StackCardGroups;

// One project of the account's package inventory as a card: its name with its
// category's dot, the caller's header controls and whether it reads a
// repository or was typed by hand; the caller's summary of its counts; then
// notes on what cannot be analysed, its packages by verdict with their install
// commands, what the repository uses and the repository key. A click on the
// card, or Space or Return while it has the keyboard, opens the project.
//
// A card of fixed shape keeps a width of 0.8 times its height and scrolls its
// lower part; a free card grows with what it holds.
class StackProjectCardView : public KitButton {
    Q_OBJECT
public:
    enum class Shape { fixed, free };
    static constexpr double aspect = 0.8;

    struct Options {
        // The card stands alone and lists up to twelve packages a group.
        bool single = false;
        Shape shape = Shape::fixed;
        std::function<void()> onOpen;
        // The caller's header controls, placed before the repo pill.
        QList<QWidget*> actions;
        // The caller's drawing of the counts, placed under the header.
        QWidget* summary = nullptr;
        CommandBlock::OpenInTerminal openInTerminal;
    };

    StackProjectCardView(const StackCard& card, Options options, QWidget* parent = nullptr);

    // The counts of the card, with the ready and blocked ones of its split.
    static ProjectRollup rollup(const StackCard& card, const UpgradeSplit& split);
    // The notes that say why packages show versions only, in order.
    static QStringList notes(const StackCard& card);
    // The texts of the chips row.
    static QStringList chips(const StackCard& card);
    // Whether the card has nothing to act on: no group, no repository or a
    // missing lockfile. Such a card is drawn fainter.
    static bool isQuiet(const StackCard& card, const UpgradeSplit& split);

    const StackCard& card() const { return m_card; }
    StackCardGroups* groups() const { return m_groups; }
    // The scroll of a fixed card's lower part; none for a free card.
    QuietScroll* lowerScroll() const { return m_scroll; }

    bool hasHeightForWidth() const override { return m_options.shape == Shape::fixed; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeLower();

    StackCard m_card;
    Options m_options;
    UpgradeSplit m_split;
    bool m_quiet = false;
    StackCardGroups* m_groups = nullptr;
    QuietScroll* m_scroll = nullptr;
};
