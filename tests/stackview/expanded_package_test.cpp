#include "stack_section_fixture.h"

#include "model/tavrin_package.h"
#include "screenkit/blocker_lines.h"
#include "screenkit/verdict_pill.h"
#include "stackview/confirm_badge.h"
#include "stackview/expanded_package.h"
#include "stackview/stack_frame.h"
#include "stackview/upgrade_plan_view.h"
#include "ui/styled_label.h"

#include <QComboBox>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class ExpandedPackageTest : public StackSectionFixture {
protected:
    void SetUp() override
    {
        StackSectionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        insert("tavrin_projects", {QJsonObject{{u"name"_s, u"harbor"_s}, {u"repo"_s, u"github:acme/harbor"_s}},
                                   QJsonObject{{u"name"_s, u"lighthouse"_s}, {u"repo"_s, u"github:acme/lighthouse"_s}},
                                   QJsonObject{{u"name"_s, u"pier"_s}}});
        insert("tavrin_packages",
               {QJsonObject{{u"name"_s, u"react"_s}, {u"package_name"_s, u"react"_s}, {u"registry"_s, u"npm"_s},
                            {u"installed_version"_s, u"18.2.0"_s}, {u"latest_version"_s, u"19.1.0"_s},
                            {u"homepage"_s, u"https://react.dev"_s}, {u"projects"_s, QJsonArray{u"pier"_s}}}});
        readStack();
        const auto packages = bench->fetch<TavrinPackage>();
        ASSERT_TRUE(packages && packages->size() == 1);
        packageID = packages->first()->id();
    }

    std::unique_ptr<ExpandedPackage> open()
    {
        auto detail = std::make_unique<ExpandedPackage>(sectionEnvironment(), *bench,
                                                        [this](const QUrl& url) { opened.append(url); }, packageID,
                                                        dismisser(), &window);
        window.show();
        return detail;
    }

    // The projects of the package as the account holds them.
    QStringList accountProjects() { return listOf(u"tavrin_packages"_s, u"projects"_s); }

    QUuid packageID;
    QList<QUrl> opened;
};

// The homepage the account sent opens only as a web page with a host: never
// a file, a program or an address that leads nowhere.
TEST_F(ExpandedPackageTest, TheHomepageOpensOnlyAsAWebPage)
{
    struct Row {
        QString homepage;
        std::optional<QUrl> opens;
    };
    const Row rows[] = {{u"https://react.dev"_s, QUrl(u"https://react.dev"_s)},
                        {u" http://react.dev/learn "_s, QUrl(u"http://react.dev/learn"_s)},
                        {u"https:"_s, std::nullopt},
                        {u"http:///etc/passwd"_s, std::nullopt},
                        {u"file:///etc/passwd"_s, std::nullopt},
                        {u"javascript:alert(1)"_s, std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.homepage.toStdString());
        bench->fetch<TavrinPackage>()->first()->setHomepage(row.homepage);
        opened.clear();
        auto detail = open();
        auto* homepage = detail->findChild<KitButton*>(u"packageHomepage"_s);
        ASSERT_TRUE(homepage);
        QTest::mouseClick(homepage, Qt::LeftButton);
        EXPECT_EQ(opened, row.opens ? QList<QUrl>{*row.opens} : QList<QUrl>{});
    }
}

TEST_F(ExpandedPackageTest, TwoQuickAttachesKeepBothProjects)
{
    // The stack is not read again between the two: the second change must be
    // made on the list the first one wrote, not on the caches.
    PackageDetailState state(environment(), *bench, packageID, dismisser());
    ASSERT_EQ(state.addableProjects(), (QStringList{u"harbor"_s, u"lighthouse"_s}));
    state.toggleAdding();
    EXPECT_EQ(state.chosenProject(), u"harbor"_s);
    state.attachProject();
    ASSERT_TRUE(waitUntil([&] { return !state.working(); }));
    EXPECT_EQ(state.projects(), (QStringList{u"pier"_s, u"harbor"_s}));
    EXPECT_EQ(state.addableProjects(), QStringList{u"lighthouse"_s});
    state.toggleAdding();
    state.attachProject();
    ASSERT_TRUE(waitUntil([&] { return !state.working(); }));
    EXPECT_FALSE(state.failure());
    EXPECT_EQ(accountProjects(), (QStringList{u"pier"_s, u"harbor"_s, u"lighthouse"_s}));
    EXPECT_EQ(refreshes, 2);

    // Once the rows come back, the caches are the list again.
    readStack();
    state.reload();
    EXPECT_EQ(state.projects(), (QStringList{u"pier"_s, u"harbor"_s, u"lighthouse"_s}));
    EXPECT_TRUE(state.addableProjects().isEmpty());
}

TEST_F(ExpandedPackageTest, DetachAsksFirstAndAFailedWriteShowsItsErrorAndKeepsAsking)
{
    auto detail = open();
    const auto detach = [&] {
        const auto badges = detail->findChildren<ConfirmBadge*>(u"packageDetach"_s);
        return badges.isEmpty() ? nullptr : badges.first();
    };
    ASSERT_TRUE(waitUntil([&] { return detach() != nullptr; }));
    QTest::mouseClick(detach(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return detail->state().confirmingRemoval() == u"pier"_s; }));
    ASSERT_TRUE(waitUntil([&] { return detach() && detach()->isConfirming(); }));
    EXPECT_EQ(accountProjects(), QStringList{u"pier"_s}) << "the first click writes nothing";

    standIn->inject("/rest/v1/tavrin_packages", AccountStandIn::Fault::serverError);
    QTest::mouseClick(detach(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return detail->state().failure().has_value() && !detail->state().working(); }));
    ASSERT_TRUE(waitUntil([&] { return detail->findChild<StyledLabel*>(u"packageFailure"_s) != nullptr; }));
    EXPECT_EQ(detail->state().confirmingRemoval(), u"pier"_s);
    EXPECT_EQ(refreshes, 0);

    QTest::mouseClick(detach(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1 && !detail->state().working(); }));
    EXPECT_TRUE(accountProjects().isEmpty());
    EXPECT_FALSE(detail->state().confirmingRemoval());
    EXPECT_FALSE(detail->state().failure());
}

TEST_F(ExpandedPackageTest, SkippingThenRemovingClosesTheDetailOnceThePackageHasGone)
{
    auto detail = open();
    PackageDetailState& state = detail->state();
    ASSERT_TRUE(state.offersSkip());
    state.toggleSkip();
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1 && !state.working(); }));
    ASSERT_FALSE(state.failure()) << state.failure()->toStdString();
    // The caches tell the detail once the read is in.
    ASSERT_TRUE(waitUntil([&] { return state.latestSkipped(); }));
    EXPECT_FALSE(state.jump());
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).first().toObject().value(u"skipped_version"_s).toString(), u"19.1.0"_s);

    // Keyboard alone: Tab reaches "Remove" and Space presses it.
    auto* remove = detail->findChild<KitButton*>(u"packageRemove"_s);
    ASSERT_NE(remove, nullptr);
    remove->setFocus(Qt::TabFocusReason);
    QTest::keyClick(remove, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return dismissals >= 1; }));
    EXPECT_TRUE(rowsOf(u"tavrin_packages"_s).isEmpty());
    EXPECT_FALSE(state.snapshot());
}

TEST_F(ExpandedPackageTest, EachProjectRowShowsItsVerdictWhatBlocksItAndItsPlan)
{
    insert("tavrin_projects", {QJsonObject{{u"name"_s, u"quay"_s}, {u"repo"_s, u"github:acme/quay"_s}}});
    insert("tavrin_packages",
           {QJsonObject{{u"name"_s, u"vite"_s}, {u"package_name"_s, u"vite"_s}, {u"registry"_s, u"npm"_s},
                        {u"installed_version"_s, u"5.0.0"_s}, {u"latest_version"_s, u"6.0.0"_s},
                        {u"projects"_s, QJsonArray{u"harbor"_s, u"lighthouse"_s, u"pier"_s, u"quay"_s}}}});
    const auto analysis = [](const QString& repo, const QString& state, const QJsonArray& blockers,
                             const QJsonArray& plan) {
        return QJsonObject{{u"repo"_s, repo},          {u"package_name"_s, u"vite"_s}, {u"registry"_s, u"npm"_s},
                           {u"state"_s, state},        {u"blockers"_s, blockers},     {u"upgrade_plan"_s, plan},
                           {u"unknown_reason"_s, u"No lockfile"_s}};
    };
    const QJsonArray twoSteps{QJsonObject{{u"name"_s, u"rollup"_s}, {u"from"_s, u"3.0.0"_s}, {u"to"_s, u"4.0.0"_s}},
                              QJsonObject{{u"name"_s, u"vite"_s}, {u"from"_s, u"5.0.0"_s}, {u"to"_s, u"6.0.0"_s}}};
    insert("tavrin_analyses",
           {analysis(u"github:acme/harbor"_s, u"blocked_with_path"_s,
                     {QJsonObject{{u"name"_s, u"rollup"_s}, {u"installedVersion"_s, u"3.0.0"_s}}}, twoSteps),
            analysis(u"github:acme/lighthouse"_s, u"sideways"_s, {}, {}),
            analysis(u"github:acme/quay"_s, u"clear"_s, {}, twoSteps)});
    readStack();
    for (const TavrinPackage* package : bench->fetch<TavrinPackage>().value_or(QList<TavrinPackage*>()))
        if (package->packageName() == u"vite"_s)
            packageID = package->id();
    auto detail = open();

    struct Case {
        const char* project;
        std::optional<VerdictPill::Content> pill;
        bool blockers;
        std::optional<QString> reason;
        bool plan;
    };
    const Case cases[] = {
        // Blockers are shown rather than the reason, then the steps past them.
        {"harbor", VerdictPill::content(UpgradeState::blockedWithPath, 2), true, std::nullopt, true},
        // A state the build does not know reads as unknown, with its reason.
        {"lighthouse", VerdictPill::content(UpgradeState::unknown, 0), false, u"No lockfile."_s, false},
        // A clear verdict never gives a reason; its plan still shows.
        {"quay", VerdictPill::content(UpgradeState::clear, 2), false, std::nullopt, true},
        // No repository: no analysis to look up.
        {"pier", std::nullopt, false, std::nullopt, false},
    };
    ASSERT_TRUE(waitUntil([&] { return detail->findChildren<StackFrame*>(u"packageProjectRow"_s).size() == 4; }));
    for (const Case& test : cases) {
        StackFrame* row = nullptr;
        for (StackFrame* frame : detail->findChildren<StackFrame*>(u"packageProjectRow"_s))
            if (frame->accessibleName() == QLatin1StringView(test.project))
                row = frame;
        ASSERT_NE(row, nullptr) << test.project;
        auto* pill = row->findChild<VerdictPill*>();
        EXPECT_EQ(pill ? std::optional(pill->EligibilityPill::content()) : std::nullopt, test.pill) << test.project;
        EXPECT_EQ(row->findChild<BlockerLines*>() != nullptr, test.blockers) << test.project;
        auto* reason = row->findChild<StyledLabel*>(u"packageUnknownReason"_s);
        EXPECT_EQ(reason ? std::optional(reason->text()) : std::nullopt, test.reason) << test.project;
        auto* plan = row->findChild<UpgradePlanView*>();
        EXPECT_EQ(plan && plan->isVisibleTo(row), test.plan) << test.project;
    }
    renderScreens(*detail, u"stack"_s, u"package-detail-verdicts"_s, &window);
}

} // namespace
