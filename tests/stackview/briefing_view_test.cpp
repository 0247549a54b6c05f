/*
 * Covers what a user reads about the releases between two versions of a package, in two layers.
 * The first takes plain lists of releases and checks how they are narrowed, ordered and counted
 * for a jump, without a window. The second shows the view over a cache, fills that cache as a sync
 * would, and follows the view from its empty state through asking for a briefing to a refusal or
 * to filled sections. Links go to a callback that only records them, so a test can tell an opened
 * link from one that was held back.
 */
#include "sheet_fixture.h"

#include "model/cache_schema.h"
#include "model/tavrin_briefing.h"
#include "platform/store/model_context.h"
#include "stack/stack_color.h"
#include "stackview/briefing_view.h"
#include "support/case_name.h"
#include "ui/kit_button.h"
#include "ui/palette_ground.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Describes one cached release. Cases fill it by position, so the order of the fields matters: a
// case that needs another package name has to give every field before it.
struct Release {
    QString version;
    QString sourceKind = u"github_release"_s;
    // Absent means no summary at all, which is different from a summary whose lists are empty; the
    // cases use both.
    std::optional<ReleaseSummaryBody> summary;
    std::optional<QString> sourceURL;
    QString name = u"left-pad"_s;
};

// Each call makes a new ID, so two releases with the same version stay separate rows. The registry
// is fixed to npm, the one that the tests ask for.
std::shared_ptr<TavrinBriefing> briefingOf(const Release& release)
{
    auto made = ModelObject::make<TavrinBriefing>(QUuid::createUuid(), u"npm"_s, release.name, release.version);
    made->setSourceKind(release.sourceKind);
    made->setSummary(release.summary);
    made->setSourceURL(release.sourceURL);
    return made;
}

// A missing detail and an empty one are separate inputs, and so are missing and empty symbols; the
// view has to show neither.
BriefingItem item(const QString& title, std::optional<QString> detail = std::nullopt,
                  std::optional<QStringList> symbols = std::nullopt)
{
    return {title, std::move(detail), std::move(symbols)};
}

ReleaseSummaryBody summary(QList<BriefingItem> breaking, QList<BriefingItem> deprecations = {},
                           QList<BriefingItem> notable = {}, std::optional<QString> migration = std::nullopt)
{
    return {breaking, deprecations, notable, std::move(migration)};
}

// These have neither a summary nor notes, so they count towards the total but not towards the
// releases with notes.
const Release unpublished1{u"1.1.0"_s, u"not_published"_s};
const Release unpublished2{u"1.2.0"_s, u"not_published"_s};
const Release unpublished3{u"1.3.0"_s, u"not_published"_s};

// One jump with its expected content. The releases are given in any order and may include rows
// that do not belong to the jump.
struct ContentCase {
    const char* name;
    QList<Release> releases;
    // The lower end, itself left out: with from at 1.0.0, the release 1.0.0 is not part of the
    // jump. Without a value there is no lower end, so 0.9.0 counts as well.
    std::optional<QString> from;
    // The upper end, itself included. If it cannot be read as a version, as with "latest", no
    // release belongs to the jump and the content is empty.
    QString to;
    // Releases that have notes, out of all those in the jump. A release without a summary still
    // counts as having notes; one marked not_published does not. An empty jump gives an empty
    // text, not "0 of 0".
    QString count;
    // Tells a jump without releases (empty) from one whose releases have no entries to list
    // (nothingListed).
    BriefingContent::Body body;
    // The entries written as "version title", so that one comparison covers their order and the
    // release each came from.
    QStringList breaking;
    // The first guide that is not empty, going from the oldest release to the newest.
    std::optional<QString> migration;
};

class BriefingContentTest : public testing::TestWithParam<ContentCase> {};

} // namespace

TEST_P(BriefingContentTest, GathersTheJump)
{
    const ContentCase& c = GetParam();
    // Keeps the objects alive while rows holds bare pointers to them. The list may move its shared
    // pointers as it grows, but the objects they point to stay where they are.
    QList<std::shared_ptr<TavrinBriefing>> owned;
    QList<TavrinBriefing*> rows;
    for (const Release& release : c.releases)
        rows.append(owned.emplace_back(briefingOf(release)).get());
    const BriefingContent content = BriefingContent::of(rows, u"left-pad"_s, u"npm"_s, c.from, c.to);
    EXPECT_EQ(content.countText(), c.count);
    EXPECT_EQ(content.body(), c.body);
    QStringList breaking;
    for (const BriefingContent::Entry& entry : content.breaking)
        breaking.append(entry.version + u" "_s + entry.item.title);
    EXPECT_EQ(breaking, c.breaking);
    EXPECT_EQ(content.migrationURL, c.migration);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BriefingContentTest,
    testing::Values(
        ContentCase{"NoRows", {}, u"1.0.0"_s, u"2.0.0"_s, u""_s, BriefingContent::Body::empty, {}, std::nullopt},
        ContentCase{"AllUnpublished",
                    {unpublished1, unpublished2, unpublished3},
                    u"1.0.0"_s,
                    u"1.3.0"_s,
                    u"0 of 3 releases with notes"_s,
                    BriefingContent::Body::nothingListed,
                    {},
                    std::nullopt},
        ContentCase{"EmptyListsAndAnUnpublished",
                    {unpublished1, {u"1.2.0"_s, u"github_release"_s, summary({})}},
                    u"1.0.0"_s,
                    u"1.3.0"_s,
                    u"1 of 2 releases with notes"_s,
                    BriefingContent::Body::nothingListed,
                    {},
                    std::nullopt},
        ContentCase{"NotesWithoutASummary",
                    {{u"1.2.0"_s}},
                    std::nullopt,
                    u"1.3.0"_s,
                    u"1 of 1 release with notes"_s,
                    BriefingContent::Body::nothingListed,
                    {},
                    std::nullopt},
        // Given newest first, with another package and an unreadable version among them.
        ContentCase{"BreakingInReleaseOrder",
                    {{u"1.3.0"_s, u"github_release"_s, summary({item(u"c"_s)})},
                     {u"1.3.0"_s, u"github_release"_s, summary({item(u"other"_s)}), {}, u"right-pad"_s},
                     {u"banana"_s, u"github_release"_s, summary({item(u"x"_s)})},
                     {u"1.1.0"_s, u"github_release"_s, summary({item(u"a"_s), item(u"b"_s)})}},
                    u"1.0.0"_s,
                    u"1.3.0"_s,
                    u"2 of 2 releases with notes"_s,
                    BriefingContent::Body::sections,
                    {u"1.1.0 a"_s, u"1.1.0 b"_s, u"1.3.0 c"_s},
                    std::nullopt},
        ContentCase{"FromItselfIsLeftOutAndToKept",
                    {{u"1.0.0"_s, u"github_release"_s, summary({item(u"from"_s)})},
                     {u"1.3.0"_s, u"github_release"_s, summary({item(u"to"_s)})},
                     {u"1.4.0"_s, u"github_release"_s, summary({item(u"after"_s)})}},
                    u"1.0.0"_s,
                    u"1.3.0"_s,
                    u"1 of 1 release with notes"_s,
                    BriefingContent::Body::sections,
                    {u"1.3.0 to"_s},
                    std::nullopt},
        ContentCase{"WithoutFromEveryReleaseUpToTo",
                    {{u"0.9.0"_s, u"github_release"_s, summary({item(u"old"_s)})},
                     {u"1.3.0"_s, u"github_release"_s, summary({item(u"to"_s)})}},
                    std::nullopt,
                    u"1.3.0"_s,
                    u"2 of 2 releases with notes"_s,
                    BriefingContent::Body::sections,
                    {u"0.9.0 old"_s, u"1.3.0 to"_s},
                    std::nullopt},
        ContentCase{"UnreadableTarget",
                    {{u"1.3.0"_s, u"github_release"_s, summary({item(u"to"_s)})}},
                    u"1.0.0"_s,
                    u"latest"_s,
                    u""_s,
                    BriefingContent::Body::empty,
                    {},
                    std::nullopt},
        ContentCase{"FirstPresentMigrationGuide",
                    {{u"1.3.0"_s, u"github_release"_s, summary({}, {}, {item(u"n"_s)}, u"https://b.example/guide"_s)},
                     {u"1.2.0"_s, u"github_release"_s, summary({}, {}, {}, u"https://a.example/guide"_s)},
                     {u"1.1.0"_s, u"github_release"_s, summary({}, {}, {}, u""_s)}},
                    u"1.0.0"_s,
                    u"1.3.0"_s,
                    u"3 of 3 releases with notes"_s,
                    BriefingContent::Body::sections,
                    {},
                    u"https://a.example/guide"_s}),
    CaseName{});

namespace {

class BriefingViewTest : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        // The base may have skipped or failed, and its return does not end this function, so no
        // cache is opened in that case.
        if (IsSkipped() || HasFatalFailure())
            return;
        caches = openCaches();
        ASSERT_TRUE(caches);
    }

    // Builds the view for a jump that ends at 1.3.0, so a release cached by a test has to lie at
    // or below that version to appear. Calling it again replaces the earlier view.
    void show(std::optional<QString> from)
    {
        view = std::make_unique<BriefingView>(
            environment(), *caches, [this](const QUrl& url) { opened.append(url); },
            BriefingView::Jump{u"left-pad"_s, u"npm"_s, std::move(from), u"1.3.0"_s}, &panel);
        panel.setGeometry(0, 0, 500, 600);
        // Leaves a margin of 20 on each side of the panel: 20 + 460 + 20 = 500 across and 20 + 560
        // + 20 = 600 down.
        view->setGeometry(20, 20, 460, 560);
        window.show();
        view->show();
    }

    // Stands in for a sync: the view reads releases from this cache, whether they are put in
    // before or after it is shown.
    void cache(const Release& release) { caches->insert(briefingOf(release)); }

    // The part shown now; a body the view replaced may linger hidden a moment.
    template <class T = QWidget> T* part(const QString& name) const
    {
        // Several widgets may share a name, so hidden ones are passed over and the first visible
        // one is returned. Null thus means "not on show", which the tests use to check that a part
        // is absent.
        for (T* found : view->findChildren<T*>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }
    QString emptyText() const
    {
        const auto* label = part<StyledLabel>(u"briefingEmpty"_s);
        return label ? label->text() : QString();
    }
    QStringList buttonTitles() const
    {
        QStringList titles;
        // Lists the visible buttons in child order, so a test can compare their sequence as well
        // as their titles.
        for (const QuietButton* button : view->findChildren<QuietButton*>())
            if (button->isVisible())
                titles.append(button->title());
        return titles;
    }

    // The expanded package's panel the view stands on.
    PaletteGround panel{&Palette::col, 0, &window};
    // The view is given a reference to this cache, so it is declared first and outlives the view
    // when the fixture is destroyed.
    std::unique_ptr<ModelContext> caches;
    std::unique_ptr<BriefingView> view;
    QList<QUrl> opened;
};

} // namespace

TEST_F(BriefingViewTest, ShowsTheSectionsWithEntriesAndOpensOnlyWebLinks)
{
    // This release has a page of its own and a full breaking item, but its guide is a script link.
    // The next one has no page and a proper guide, so the two show which release each button takes
    // its link from.
    cache({u"1.1.0"_s, u"github_release"_s,
           summary({item(u"Drops Node 14"_s, u"Use Node 18 or later."_s, QStringList{u"pad"_s, u"padStart"_s})}, {},
                   {item(u"Faster padding"_s, u""_s, QStringList{})}, u"javascript:alert(1)"_s),
           u"https://example.com/left-pad/releases/1.1.0"_s});
    cache({u"1.2.0"_s, u"github_release"_s, summary({item(u"Renames the default export"_s)}, {}, {}, u"https://example.com/migrate"_s)});
    show(u"1.0.0"_s);
    ASSERT_TRUE(waitUntil([&] { return part(u"briefingSectionBREAKING"_s) != nullptr; }));
    EXPECT_EQ(view->findChild<StyledLabel*>(u"briefingCount"_s)->text(), u"2 of 2 releases with notes"_s);
    // A section without entries is left out altogether; no heading with a zero is shown.
    EXPECT_EQ(part(u"briefingSectionDEPRECATED"_s), nullptr);
    EXPECT_NE(part(u"briefingSectionNOTABLE"_s), nullptr);
    // With releases on show there is nothing to ask for.
    EXPECT_EQ(part(u"briefingAsk"_s), nullptr);

    QStringList texts;
    // Heading and count come first, then for each item its title, detail, version and symbols
    // joined by commas. The second item has no detail and no symbols, so its version follows
    // straight after its title.
    for (const StyledLabel* label : part(u"briefingSectionBREAKING"_s)->findChildren<StyledLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{u"BREAKING"_s, u"2"_s, u"Drops Node 14"_s, u"Use Node 18 or later."_s, u"1.1.0"_s,
                                  u"pad, padStart"_s, u"Renames the default export"_s, u"1.2.0"_s}));
    // The notable item has an empty detail and no symbols: only its title and version.
    texts.clear();
    for (const StyledLabel* label : part(u"briefingSectionNOTABLE"_s)->findChildren<StyledLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{u"NOTABLE"_s, u"1"_s, u"Faster padding"_s, u"1.1.0"_s}));
    // Notes for the two items of the release that has its own page, and the guide.
    EXPECT_EQ(buttonTitles(), (QStringList{u"notes"_s, u"notes"_s, u"Migration guide"_s}));
    render(panel, u"briefing-sections"_s);

    // The older release's guide comes first, and it is no web page: it stays shut.
    // The keyboard alone: the buttons take Return.
    auto* guide = part<QuietButton>(u"briefingMigration"_s);
    guide->setFocus(Qt::TabFocusReason);
    QTest::keyClick(guide, Qt::Key_Return);
    // Nothing may be recorded for the script link. The same key on the notes button then does
    // record one, which shows that Return reaches these buttons and that the guide was held back
    // because of its link.
    EXPECT_TRUE(opened.isEmpty());
    auto* notes = part<QuietButton>(u"briefingNotes"_s);
    notes->setFocus(Qt::TabFocusReason);
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://example.com/left-pad/releases/1.1.0"_s)});
}

TEST_F(BriefingViewTest, ALinkThatIsNoWebPageIsNotOpened)
{
    // A script, a local file, a path without a scheme and a text that is no address: four kinds of
    // link that must not reach the callback.
    for (const QString& link : {u"javascript:alert(1)"_s, u"file:///etc/passwd"_s, u"/etc/passwd"_s, u"not a url %%"_s}) {
        SCOPED_TRACE(link.toStdString());
        // Each link gets a new cache, so the guide found below cannot be the one of the link
        // before.
        caches = std::move(*ModelContext::open({StoreConfiguration{u"tavrin"_s, QString(), cacheSchema()}}));
        cache({u"1.2.0"_s, u"github_release"_s, summary({item(u"x"_s)}, {}, {}, link)});
        show(u"1.0.0"_s);
        auto* guide = part<QuietButton>(u"briefingMigration"_s);
        // The button is still offered for such a link; it is the click that has no effect.
        ASSERT_NE(guide, nullptr);
        QTest::mouseClick(guide, Qt::LeftButton);
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(BriefingViewTest, WithoutAVersionInUseNothingCanBeAsked)
{
    show(std::nullopt);
    EXPECT_EQ(view->findChild<StyledLabel*>(u"briefingCount"_s)->text(), u""_s);
    EXPECT_EQ(emptyText(), u"No briefing for this jump yet. Tavrin writes one the first time someone asks."_s);
    // A briefing covers a jump between two versions. With no lower end known, the empty text shows
    // but the button to ask for a briefing does not.
    EXPECT_EQ(part(u"briefingAsk"_s), nullptr);
}

TEST_F(BriefingViewTest, ARefusedAskShowsWhyInOrangeUntilTheNextAsk)
{
    show(u"1.0.0"_s);
    render(panel, u"briefing-empty"_s);
    // The refusal is arranged before the ask and applies to the next one only.
    standIn->webApi().refuseNextBriefing(429, std::nullopt);
    auto* ask = part<KitButton>(u"briefingAsk"_s);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->toolTip(), u"Ask Tavrin to write it"_s);
    // The keyboard alone: Space on the pen.
    ask->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ask, Qt::Key_Space);
    // Checked straight after the key: the waiting text replaces the empty one and the button goes
    // at once, so a second ask cannot start while the first is under way.
    EXPECT_EQ(emptyText(), u"Tavrin is reading the release notes. This fills in when it's done."_s);
    EXPECT_EQ(part(u"briefingAsk"_s), nullptr);
    ASSERT_TRUE(waitUntil([&] { return part(u"briefingRefusal"_s) != nullptr; }));
    auto* refusal = part<StyledLabel>(u"briefingRefusal"_s);
    EXPECT_EQ(refusal->text(), u"Asked too often. Try again in a minute."_s);
    EXPECT_EQ(refusal->colour(), StackColor::stackOrange);
    // Looked up again because the button went away during the ask; the pointer from before may
    // belong to a body that has been replaced.
    ask = part<KitButton>(u"briefingAsk"_s);
    ASSERT_NE(ask, nullptr);
    // The focus has to come back to the button, or the next Space from the keyboard would have
    // nowhere to go.
    EXPECT_TRUE(ask->hasFocus());
    render(panel, u"briefing-refused"_s);

    // The next ask clears the message; one that never reaches the service says so.
    auth->signOut();
    // Without a session the ask fails on this side, so the message gives that reason and not the
    // wording of the service's refusal.
    QTest::keyClick(ask, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return part(u"briefingRefusal"_s) != nullptr; }));
    EXPECT_EQ(part<StyledLabel>(u"briefingRefusal"_s)->text(),
              u"Couldn't reach Tavrin: Sign in to sync — Settings, then the Account tab."_s);
    // Neither failed ask may trigger a refresh, as neither produced anything new to read.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(BriefingViewTest, AfterASuccessfulAskTheJumpFillsInWithTheNextRead)
{
    show(u"1.0.0"_s);
    QTest::mouseClick(part(u"briefingAsk"_s), Qt::LeftButton);
    // Waits for both signs that the ask has ended: the refresh was requested and the button is
    // back. The cache is still empty at this point, so the view returns to its first text.
    ASSERT_TRUE(waitUntil([&] { return refreshes == 1 && part(u"briefingAsk"_s) != nullptr; }));
    EXPECT_EQ(emptyText(), u"No briefing for this jump yet. Tavrin writes one the first time someone asks."_s);
    EXPECT_EQ(part(u"briefingRefusal"_s), nullptr);
    // What the service wrote reaches the cache with the stack's next read.
    const QJsonArray written = rowsOf(u"tavrin_briefings"_s);
    ASSERT_EQ(written.size(), 1);
    // Uses the version the service wrote, so the test also fails if the briefing was written for a
    // version outside the jump.
    cache({written.first()["version"_L1].toString(), u"github_release"_s, summary({}, {}, {item(u"Release 1.3.0"_s)})});
    // show() is not called again: the view has to notice the new row in the cache by itself.
    ASSERT_TRUE(waitUntil([&] { return part(u"briefingSectionNOTABLE"_s) != nullptr; }));
    EXPECT_EQ(part(u"briefingAsk"_s), nullptr);
}
