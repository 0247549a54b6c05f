/*
 * Renders the stack's shared controls into PNG files, one for each pairing of theme and text
 * scale. A panel lays out pills, blocker sentences, command blocks and the agent button in their
 * different states; the test gives it a look, fits its height to a fixed width, lets the layout
 * settle and saves a grab. The test fails only if the folder or a picture cannot be written; it
 * does not compare the pictures with anything.
 */
#include "screenkit/blocker_lines.h"
#include "screenkit/eligibility_pill.h"
#include "screenkit/verdict_pill.h"
#include "stack/stack_color.h"
#include "stack/upgrade_command.h"
#include "stackview/agent_button.h"
#include "stackview/command_block.h"
#include "stackview/copy_button.h"
#include "ui/look_scope.h"
#include "ui/tint.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A panel of the stack's shared controls on the stack screens' dark ground,
// which their fixed colours are drawn for in either theme.
class StackPanel : public QWidget {
public:
    StackPanel()
    {
        // A layout installed on the panel makes the panel the parent of what is added, directly or
        // through the nested rows, so the bare `new` calls below need no matching delete.
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(12);

        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        pills->addWidget(new VerdictPill(UpgradeState::clear, 0));
        // A length of 1 reads "blocked" and 12 reads "12 steps", so both wordings of this state
        // appear in the picture.
        pills->addWidget(new VerdictPill(UpgradeState::blockedWithPath, 1));
        pills->addWidget(new VerdictPill(UpgradeState::blockedWithPath, 12));
        pills->addWidget(new VerdictPill(UpgradeState::blockedNoPath, 0));
        pills->addWidget(new VerdictPill(UpgradeState::unknown, 0));
        pills->addWidget(new EligibilityPill({QString(QChar(0xF05E)), u"skipped"_s, StackColor::stackSlate}));
        pills->addStretch();
        column->addLayout(pills);

        column->addWidget(new BlockerLines(
            {UpgradeBlocker{u"react-dom"_s, u"18.2.0"_s, u"^18.2.0"_s, {}, {}},
             UpgradeBlocker{u"node"_s, u">=16"_s, u">=18.17"_s, u"engine"_s, {}},
             UpgradeBlocker{u"react-native"_s, u"0.73.0"_s, u"^19"_s, {}, u"outbound"_s},
             UpgradeBlocker{u"@testing-library/react"_s,
                            u"14.3.1"_s,
                            u"^18.0.0 || ^19.0.0-rc.1 with a constraint long enough to wrap onto a second line"_s,
                            {},
                            {}}},
            u"react"_s));

        // The handler does nothing; it is passed because a command block shows its terminal button
        // only when it has one.
        const auto terminal = [](const QString&, const QString&) {};
        // The result is dereferenced, so the step and registry must be a pair for which a command
        // exists.
        column->addWidget(
            new CommandBlock(*UpgradeCommand::command(UpgradeStep{u"react"_s, {}, u"19.1.0"_s, {}}, u"npm"_s),
                             {.repo = u"github:acme/web"_s, .openInTerminal = terminal}));
        auto* steps = new QHBoxLayout;
        steps->setSpacing(8);
        steps->addWidget(
            new CommandBlock(*UpgradeCommand::command(UpgradeStep{u"acme/lib"_s, {}, u"^2.0"_s, {}}, u"packagist"_s),
                             {.index = 1, .compact = true}));
        steps->addWidget(new AgentButton);
        column->addLayout(steps);
        column->addWidget(new CommandBlock(u"npm install react@19.1.0 react-dom@19.1.0\nnpm test"_s,
                                           {.index = 12, .repo = u"acme/web"_s, .openInTerminal = terminal}));
        auto* copied = new CommandBlock(u"cargo update -p serde --precise 1.0.219 && cargo build --release "
                                        u"--workspace --all-features --locked --offline"_s,
                                        {.compact = true});
        // Copying here puts the tick in the picture. That state lasts only a moment, so the panel
        // has to be built shortly before it is grabbed.
        copied->copyButton()->copy();
        column->addWidget(copied);
        column->addStretch();
    }

protected:
    // The same dark fill is painted under both themes.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), StackColor::stackDeep); }
};

TEST(StackScreensTest, RendersPillsBlockerLinesAndCommandBlocks)
{
    const QString folder = QCoreApplication::applicationDirPath() + u"/screens/stack"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [theme, themeName] : {std::pair{Theme::dark, "dark"}, {Theme::light, "light"}}) {
        for (double scale : {1.0, 1.6}) {
            // A fresh panel for each picture renews the copied state and carries no layout over.
            // The look is set before the height is measured, because the scale changes how tall
            // the text is.
            StackPanel panel;
            LookScope::set(&panel, Look{Palette::of(theme, Tint::tavrin), theme, scale});
            panel.resize(620, 10);
            // The wrapped sentences make the height depend on the width, so the height is asked
            // for at 620. Qt answers -1 when a layout has no such dependence, and then the size
            // hint serves.
            panel.resize(620, panel.heightForWidth(620) > 0 ? panel.heightForWidth(620) : panel.sizeHint().height());
            panel.show();
            // Handling one layout request can post another, so a single pass may not be enough for
            // nested rows to settle.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // One fixed decimal keeps the names uniform, for example "controls-dark-1.0.png" and
            // "controls-light-1.6.png".
            const QString file =
                u"%1/controls-%2-%3.png"_s.arg(folder, QLatin1StringView(themeName), QString::number(scale, 'f', 1));
            ASSERT_TRUE(panel.grab().toImage().save(file)) << file.toStdString();
        }
    }
}

} // namespace
