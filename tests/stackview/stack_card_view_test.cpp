/*
 * Builds StackCard values by hand and checks what the card view, its groups and the upgrade plan
 * make of them: notes, chips, rows, command lines and the response to clicks and keys. Two helpers
 * supply the packages and cards, and two others read the built widgets back by object name, so
 * renaming a group or a label in the views breaks these tests. The last test renders a full card,
 * a manual card and plans as screens.
 */
#include "model/category.h"
#include "model/project.h"
#include "screenkit/verdict_pill.h"
#include "stackview/command_block.h"
#include "stackview/copy_button.h"
#include "stackview/stack_card_groups.h"
#include "stackview/stack_project_card_view.h"
#include "stackview/upgrade_plan_view.h"
#include "support/render_screens.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The defaults give an npm package that may join the batch. A missing state means that no verdict
// exists, and batchSafe = false moves a clear package to "Ready, one at a time". The bump is not
// worked out from the versions: a package passed as minor still goes from 1.0.0 to 2.0.0.
CardPackage cardOf(const QString& name, std::optional<UpgradeState> state, const QString& registry = u"npm"_s,
                   bool batchSafe = true, PackageBump bump = PackageBump::major)
{
    return CardPackage{.id = QUuid::createUuid(),
                       .name = name,
                       .registry = registry,
                       .from = u"1.0.0"_s,
                       .to = u"2.0.0"_s,
                       .latestVersion = u"2.0.0"_s,
                       .bump = bump,
                       .state = state,
                       .batchSafe = batchSafe};
}

// Passing std::nullopt as the repository makes the card one that was typed by hand.
StackCard stackCardOf(QList<CardPackage> packages, std::optional<QString> repo = u"github:acme/web"_s)
{
    StackCard card{.id = u"1"_s,
                   .name = u"Web"_s,
                   .projectName = u"web"_s,
                   .repo = std::move(repo),
                   .packages = std::move(packages)};
    // Each registry is listed once, in the order its first package appears; runtimes are left out.
    for (const CardPackage& package : card.packages) {
        if (package.registry != u"runtime"_s && !card.registries.contains(package.registry))
            card.registries.append(package.registry);
    }
    // Every package is counted as major here, whatever bump it carries.
    card.major = int(card.packages.size());
    return card;
}

// Searches all levels below root. Without an object name it returns the text of every StyledLabel
// found.
QStringList labelTexts(const QWidget& root, const QString& objectName = QString())
{
    QStringList texts;
    for (const StyledLabel* label : root.findChildren<StyledLabel*>(objectName))
        texts.append(label->text());
    return texts;
}

// A group's object name is its title. The result is null when the card has no such group, so a
// caller that dereferences it at once relies on the group being there.
QWidget* groupNamed(const StackProjectCardView& view, const QString& title)
{
    return view.groups()->findChild<QWidget*>(title);
}

// The stack's dark ground, which the cards are drawn on in either theme.
class StackGround : public QWidget {
public:
    StackGround()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
    }
    // The cast holds because the constructor installs a QVBoxLayout; putting another kind of
    // layout there would make it invalid.
    void add(QWidget* widget) { static_cast<QVBoxLayout*>(layout())->addWidget(widget); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 31, 31)); }
};

TEST(StackCardViewTest, ACardTypedByHandSaysSoAndKeepsItsPackagesBehind)
{
    StackProjectCardView view(stackCardOf({cardOf(u"kit"_s, std::nullopt)}, std::nullopt), {});
    EXPECT_EQ(view.findChild<QWidget*>(u"sourcePill"_s)->accessibleName(), u"manual"_s);
    const QStringList notes = StackProjectCardView::notes(view.card());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().startsWith(u"Typed by hand"_s));
    EXPECT_EQ(view.findChild<StyledLabel*>(u"repoKey"_s), nullptr);
    // Without a repository a missing verdict is nothing to follow up, so the package is listed as
    // behind rather than as needing a manual check.
    EXPECT_TRUE(groupNamed(view, u"Behind"_s));
    EXPECT_FALSE(groupNamed(view, u"Needs a manual check"_s));
    EXPECT_TRUE(StackProjectCardView::isQuiet(view.card(), UpgradeSplit(view.card().packages, RepoKnown::no)));
}

TEST(StackCardViewTest, NotesSayWhyPackagesShowVersionsOnly)
{
    StackCard card = stackCardOf({cardOf(u"kit"_s, std::nullopt), cardOf(u"serde"_s, std::nullopt, u"cargo"_s),
                                  cardOf(u"x/y"_s, std::nullopt, u"go"_s)});
    card.isScanned = false;
    // The order given here is the order in the note, "PyPI or npm", so the names are not sorted.
    card.missingLockfileFor = {u"PyPI"_s, u"npm"_s};
    const QStringList notes = StackProjectCardView::notes(card);
    ASSERT_EQ(notes.size(), 3);
    EXPECT_TRUE(notes[0].startsWith(u"Not in your scan list"_s));
    EXPECT_TRUE(notes[1].startsWith(u"No lockfile committed for PyPI or npm. "_s));
    EXPECT_TRUE(notes[2].startsWith(u"Cargo and Go packages here are tracked"_s));
    EXPECT_EQ(StackProjectCardView::chips(card).last(), u"3 tracked"_s);
    EXPECT_TRUE(StackProjectCardView::chips(card).contains(u"no lockfile"_s));
}

TEST(StackCardViewTest, GroupsListTheirFirstRowsAndCountTheRest)
{
    QList<CardPackage> packages;
    for (int i = 0; i < 5; ++i)
        packages.append(cardOf(u"blocked%1"_s.arg(i), UpgradeState::blockedNoPath));
    // These are clear but not safe to batch, so they go to the one-at-a-time group, of which the
    // grid shows 4 of 6. The blocked group shows 3 of 5 and counts the other 2 in its "more" line.
    for (int i = 0; i < 6; ++i)
        packages.append(cardOf(u"alone%1"_s.arg(i), UpgradeState::clear, u"npm"_s, false));
    packages.append(cardOf(u"py"_s, UpgradeState::clear, u"pypi"_s));
    const StackCard card = stackCardOf(packages);

    StackProjectCardView grid(card, {.single = false});
    EXPECT_EQ(labelTexts(*groupNamed(grid, u"Blocked"_s), u"packageName"_s).size(), 3);
    EXPECT_EQ(labelTexts(*groupNamed(grid, u"Blocked"_s), u"moreLine"_s),
              QStringList{u"and 2 more — open the project for the rest."_s});
    EXPECT_EQ(labelTexts(*groupNamed(grid, u"Ready, one at a time"_s), u"packageName"_s).size(), 4);
    // A PyPI package ready with the batch has its own line, though there is
    // no npm line to run.
    QWidget* ready = groupNamed(grid, u"Ready to upgrade"_s);
    ASSERT_TRUE(ready);
    const QList<CommandBlock*> lines = ready->findChildren<CommandBlock*>();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first()->text(), u"pip install py==2.0.0"_s);

    // With single set, the same card lists all five blocked packages, so nothing remains for a
    // "more" line to count.
    StackProjectCardView single(card, {.single = true});
    EXPECT_EQ(labelTexts(*groupNamed(single, u"Blocked"_s), u"packageName"_s).size(), 5);
    EXPECT_TRUE(labelTexts(*groupNamed(single, u"Blocked"_s), u"moreLine"_s).isEmpty());
}

TEST(StackCardViewTest, TheReadyGroupRunsOneNpmLineInTheRepositoryAndListsOtherRegistriesOwnLines)
{
    QStringList typed;
    // The two npm packages share one install line, while the cargo package gets its own. The
    // callback holds a reference to typed, which is declared before the view and so outlives it.
    StackProjectCardView view(
        stackCardOf({cardOf(u"a"_s, UpgradeState::clear), cardOf(u"b"_s, UpgradeState::clear),
                     cardOf(u"c"_s, UpgradeState::clear, u"cargo"_s)}),
        {.openInTerminal = [&typed](const QString& path, const QString& command) { typed << path << command; }});
    QWidget* ready = groupNamed(view, u"Ready to upgrade"_s);
    ASSERT_TRUE(ready);
    const QList<CommandBlock*> blocks = ready->findChildren<CommandBlock*>();
    ASSERT_EQ(blocks.size(), 2);
    CommandBlock* block = blocks.first();
    EXPECT_EQ(block->text(), u"npm install a@2.0.0 b@2.0.0"_s);
    EXPECT_EQ(blocks.last()->text(), u"cargo update -p c --precise 2.0.0"_s);
    ASSERT_TRUE(block->terminalButton());
    // The signal is emitted directly because the view is never shown, so no real mouse click is
    // needed. The callback gets "acme/web", the repository key without its "github:" prefix.
    Q_EMIT block->terminalButton()->clicked();
    EXPECT_EQ(typed, (QStringList{u"acme/web"_s, u"npm install a@2.0.0 b@2.0.0"_s}));
}

TEST(StackCardViewTest, ABlockedCardWithAPlanShowsItsFirstStep)
{
    CardPackage reactDom = cardOf(u"react-dom"_s, UpgradeState::blockedWithPath);
    reactDom.plan = {UpgradeStep{u"react"_s, u"17.0.0"_s, u"18.2.0"_s, {}},
                     UpgradeStep{u"react-dom"_s, u"17.0.0"_s, u"18.2.0"_s, {}}};
    EXPECT_EQ(StackCardGroups::prerequisite(reactDom), u"Move react to 18.2.0 first, then react-dom."_s);
    CardPackage longer = reactDom;
    // Four steps now: the first is named and the rest counted, 4 - 1 = 3. With only two steps the
    // second is named instead.
    longer.plan.append({UpgradeStep{u"a"_s, {}, u"1"_s, {}}, UpgradeStep{u"b"_s, {}, u"1"_s, {}}});
    EXPECT_EQ(StackCardGroups::prerequisite(longer), u"Move react to 18.2.0 first, then 3 more."_s);

    CardPackage oneStep = cardOf(u"one"_s, UpgradeState::blockedWithPath);
    // The only step is the package itself, so nothing has to move first. Both packages still get a
    // verdict pill, but only react-dom contributes a command, the one for its first step.
    oneStep.plan = {UpgradeStep{u"one"_s, {}, u"2.0.0"_s, {}}};
    StackProjectCardView view(stackCardOf({reactDom, oneStep}), {});
    QWidget* blocked = groupNamed(view, u"Blocked"_s);
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->findChildren<VerdictPill*>().size(), 2);
    const QList<CommandBlock*> blocks = blocked->findChildren<CommandBlock*>();
    ASSERT_EQ(blocks.size(), 1) << "a plan of one step has no prerequisite";
    EXPECT_EQ(blocks.first()->text(), u"npm install react@18.2.0"_s);
}

TEST(StackCardViewTest, AClickOrTheKeyboardOpensTheProjectButItsButtonsDoTheirOwnWork)
{
    int opened = 0;
    StackProjectCardView view(stackCardOf({cardOf(u"a"_s, UpgradeState::clear, u"npm"_s, false)}),
                              {.shape = StackProjectCardView::Shape::free, .onOpen = [&opened] { ++opened; }});
    // The view needs a real size and has to be shown before it can take clicks and focus. The
    // click at (5, 5) lands in the corner, away from the buttons inside the card.
    view.resize(400, view.sizeHint().height());
    view.show();
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(opened, 1);
    view.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(opened, 2);
    auto* copy = view.findChild<CopyButton*>();
    ASSERT_TRUE(copy);
    // The button has to keep the click to itself; if it also reached the card, opened would become
    // 3.
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_TRUE(copy->isCopied());
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(QApplication::clipboard()->text(), u"npm install a@2.0.0"_s);
}

TEST(StackCardViewTest, AFixedCardKeepsItsProportionsAndAFreeOneFollowsItsContent)
{
    const StackCard card = stackCardOf({cardOf(u"a"_s, std::nullopt)});
    StackProjectCardView fixed(card, {.shape = StackProjectCardView::Shape::fixed});
    EXPECT_TRUE(fixed.hasHeightForWidth());
    // The fixed shape is 4 wide to 5 high, so 400 gives 400 * 5 / 4 = 500. As its height cannot
    // follow the content, the lower part scrolls; the free shape grows and has no scroll area.
    EXPECT_EQ(fixed.heightForWidth(400), 500);
    EXPECT_TRUE(fixed.lowerScroll());
    StackProjectCardView free(card, {.shape = StackProjectCardView::Shape::free});
    EXPECT_FALSE(free.hasHeightForWidth());
    EXPECT_EQ(free.lowerScroll(), nullptr);
}

TEST(UpgradePlanViewTest, ListsEachStepWithItsCommandUnlessItIsARuntimeChange)
{
    const UpgradeStep node{u"node"_s, u"18"_s, u"20"_s, u"runtime"_s};
    const UpgradeStep react{u"react"_s, std::nullopt, u"18.2.0"_s, std::nullopt};
    // Only the exact lower-case "runtime" marks a runtime change. With a capital letter the step
    // counts as an ordinary package, so it gets an npm command and no runtime note.
    const UpgradeStep upperRuntime{u"vite"_s, u"4.0.0"_s, u"5.0.0"_s, u"Runtime"_s};
    const UpgradeStep noTarget{u"empty"_s, u"1.0.0"_s, QString(), std::nullopt};

    // A plan needs at least two steps to be worth listing. A shorter one hides itself and also
    // limits its size to zero.
    for (const QList<UpgradeStep>& short_ : {QList<UpgradeStep>{}, QList<UpgradeStep>{react}}) {
        UpgradePlanView view(short_, u"npm"_s, UpgradePlanView::Commands::shown);
        EXPECT_TRUE(view.isHidden());
        EXPECT_EQ(view.maximumSize(), QSize(0, 0));
    }

    UpgradePlanView shown({node, react, upperRuntime, noTarget}, u"npm"_s, UpgradePlanView::Commands::shown);
    const QStringList texts = labelTexts(shown);
    EXPECT_TRUE(texts.contains(u"1."_s) && texts.contains(u"4."_s));
    // A step without a starting version shows a dash in its place.
    EXPECT_TRUE(texts.contains(u"— → 18.2.0"_s));
    EXPECT_EQ(texts.count(UpgradePlanView::runtimeNote), 1);
    QStringList commands;
    for (const CommandBlock* block : shown.findChildren<CommandBlock*>())
        commands.append(block->text());
    // Four steps give two commands: node is a runtime change and the last step has no target
    // version to install. react names no registry and falls back to the npm passed to the view.
    EXPECT_EQ(commands, (QStringList{u"npm install react@18.2.0"_s, u"npm install vite@5.0.0"_s}));

    // Hiding the commands leaves the runtime note in place.
    UpgradePlanView quiet({node, react}, u"npm"_s, UpgradePlanView::Commands::hidden);
    EXPECT_TRUE(quiet.findChildren<CommandBlock*>().isEmpty());
    EXPECT_EQ(labelTexts(quiet).count(UpgradePlanView::runtimeNote), 1);
}

TEST(StackCardScreensTest, RendersCardsAndAPlan)
{
    const auto category = ModelObject::make<Category>(u"Client"_s, 3, 0, Category::GitHubLinks::no);
    const auto bench = ModelObject::make<Project>(u"Storefront"_s, category.get(), Stage::building, QString(),
                                                  QDateTime::currentDateTimeUtc(), std::nullopt, QString());
    CardPackage reactDom = cardOf(u"react-dom"_s, UpgradeState::blockedWithPath);
    reactDom.plan = {UpgradeStep{u"react"_s, u"17.0.2"_s, u"18.2.0"_s, {}},
                     UpgradeStep{u"react-dom"_s, u"17.0.2"_s, u"18.2.0"_s, {}},
                     UpgradeStep{u"node"_s, u"16"_s, u"18"_s, u"runtime"_s}};
    // The mix fills the groups side by side: two packages for the batch, one to upgrade alone, one
    // blocked with a plan, one of unknown state and a cargo package without a verdict.
    StackCard full = stackCardOf({cardOf(u"vite"_s, UpgradeState::clear), cardOf(u"eslint"_s, UpgradeState::clear),
                                  cardOf(u"typescript"_s, UpgradeState::clear, u"npm"_s, false, PackageBump::minor),
                                  reactDom, cardOf(u"sharp"_s, UpgradeState::unknown),
                                  cardOf(u"serde"_s, std::nullopt, u"cargo"_s, true, PackageBump::patch)});
    // The card keeps a plain pointer, so bench must outlive the card and the views made from it;
    // it is declared before them and therefore destroyed after them.
    full.bench = bench.get();
    full.name = u"Storefront"_s;
    full.lockfiles = {u"Cargo.lock"_s, u"package-lock.json"_s};
    full.runtime = {{u"node"_s, u"20.11.0"_s}};
    StackCard manual = stackCardOf({cardOf(u"left-pad"_s, std::nullopt)}, std::nullopt);
    manual.name = u"Scratch pad"_s;

    StackGround ground;
    ground.resize(900, 700);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* fixed = new StackProjectCardView(full, {.shape = StackProjectCardView::Shape::fixed});
    fixed->setFixedWidth(400);
    row->addWidget(fixed, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->addWidget(new StackProjectCardView(manual, {.shape = StackProjectCardView::Shape::free}));
    column->addWidget(new UpgradePlanView(reactDom.plan, u"npm"_s, UpgradePlanView::Commands::shown));
    column->addStretch(1);
    row->addLayout(column, 1);
    // Until this call the row and the widgets in it have no parent. Adding it to the ground's
    // layout makes the ground their parent, which then deletes them.
    static_cast<QVBoxLayout*>(ground.layout())->addLayout(row);
    ground.show();
    // The height is set by hand to what a width of 400 asks for, so the card is rendered in its
    // own proportions.
    fixed->setFixedHeight(fixed->heightForWidth(400));
    renderScreens(ground, u"stack"_s, u"stack-card"_s);

    StackGround planGround;
    planGround.resize(520, 260);
    // The extra step has a scoped name and no starting version, which puts the dash form on the
    // rendered screen too.
    planGround.add(
        new UpgradePlanView(reactDom.plan + QList{UpgradeStep{u"@types/react"_s, std::nullopt, u"18.2.7"_s, {}}},
                            u"npm"_s, UpgradePlanView::Commands::shown));
    planGround.show();
    renderScreens(planGround, u"stack"_s, u"upgrade-plan"_s);
}

} // namespace
