#include "sheet_fixture.h"

#include "stackview/add_service.h"
#include "stackview/sheet_list.h"
#include "stackview/sunk_row.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Deliberately out of order, so the sorted result is the sheet's own work: Anthropic comes before
// AWS regardless of case, and Relay 9 before Relay 10 by number, where a plain text sort would put
// 10 first. Relay 9 is the one entry without an address.
const QList<ServiceDef> someCatalog{
    {u"aws"_s, u"AWS"_s, u"https://health.aws.amazon.com"_s},
    {u"google-cloud"_s, u"Google Cloud"_s, u"https://status.cloud.google.com"_s},
    {u"npm"_s, u"npm"_s, u"https://status.npmjs.org"_s},
    {u"cloudflare"_s, u"Cloudflare"_s, u"https://www.cloudflarestatus.com"_s},
    {u"anthropic"_s, u"Anthropic"_s, u"https://status.anthropic.com"_s},
    {u"relay9"_s, u"Relay 9"_s, std::nullopt},
    {u"relay10"_s, u"Relay 10"_s, u"https://status.relay10.example"_s},
};

class AddServiceTest : public SheetFixture {
protected:
    void open(QList<ServiceDef> catalog = someCatalog)
    {
        // The argument is a copy of the shared catalog, so moving it into the sheet leaves
        // someCatalog whole for the next call.
        sheet = std::make_unique<AddService>(environment(), std::move(catalog), dismisser(), &window);
        sheet->show();
        window.show();
        ASSERT_TRUE(waitUntil([&] { return filter()->hasFocus(); }));
    }

    QLineEdit* filter() const { return sheet->findChild<QLineEdit*>(u"addServiceFilter"_s); }
    StyledLabel* failure() const { return sheet->findChild<StyledLabel*>(u"sheetFailure"_s); }
    // A hidden list gives no rows, so the tests see what the user sees. The unchecked cast
    // requires every row of this list to be a SunkRow.
    QList<SunkRow*> rows() const
    {
        QList<SunkRow*> found;
        auto* list = sheet->findChild<SheetList*>(u"addServicePlatforms"_s);
        for (QWidget* row : list->rows())
            found.append(static_cast<SunkRow*>(row));
        return list->isVisible() ? found : QList<SunkRow*>{};
    }
    QStringList shown() const
    {
        QStringList names;
        for (const SunkRow* row : rows())
            names.append(row->accessibleName());
        return names;
    }
    bool showsNothingMatches() const
    {
        // The note is found by its opening words among all visible labels, so any text after them
        // may change freely.
        const auto labels = sheet->findChildren<StyledLabel*>();
        return std::ranges::any_of(labels, [](const StyledLabel* label) {
            return label->isVisible() && label->text().startsWith(u"Nothing matches."_s);
        });
    }

    std::unique_ptr<AddService> sheet;
};

} // namespace

TEST_F(AddServiceTest, TheFilterKeepsNamesAndIdsHoldingTheTrimmedQuery)
{
    open();
    struct Case {
        QString typed;
        QStringList shown;
    };
    // "google-cloud" matches through the id alone, since the name has a space where the id has a
    // hyphen. "  NPM " is trimmed and compared without case. "gcp" is in neither a name nor an id,
    // so it leaves the note in place of the rows.
    const QList<Case> cases{
        {u""_s, {u"Anthropic"_s, u"AWS"_s, u"Cloudflare"_s, u"Google Cloud"_s, u"npm"_s, u"Relay 9"_s, u"Relay 10"_s}},
        {u"cloud"_s, {u"Cloudflare"_s, u"Google Cloud"_s}},
        {u"google-cloud"_s, {u"Google Cloud"_s}},
        {u"  NPM "_s, {u"npm"_s}},
        {u"gcp"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        filter()->clear();
        QTest::keyClicks(filter(), c.typed);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(showsNothingMatches(), c.shown.isEmpty());
    }
    filter()->clear();
    QTest::keyClicks(filter(), u"relay"_s);
    // Collects the label texts in child order. Relay 9 has no address and so carries a second
    // label, which Relay 10 must not have.
    const auto labelsOf = [](const SunkRow* row) {
        QStringList texts;
        for (const StyledLabel* label : row->findChildren<StyledLabel*>())
            texts.append(label->text());
        return texts;
    };
    EXPECT_EQ(labelsOf(rows().at(0)), (QStringList{u"Relay 9"_s, u"server-read"_s}));
    EXPECT_EQ(labelsOf(rows().at(1)), QStringList{u"Relay 10"_s});
    filter()->clear();
    QTest::keyClicks(filter(), u"c"_s);
    render(*sheet, u"add-service-results"_s);
}

TEST_F(AddServiceTest, AClickedPlatformIsWatchedAndTheSheetCloses)
{
    open();
    render(*sheet, u"add-service-empty"_s);
    QTest::keyClicks(filter(), u"cloud"_s);
    // Both rows have to be visible before Tab is pressed, as a hidden widget is passed over in the
    // tab order.
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 2 && rows().at(1)->isVisible(); }));
    // The keyboard alone: Tab twice from the field to the second platform.
    QTest::keyClick(filter(), Qt::Key_Tab);
    // The first Tab has moved the focus to a row, so the second is sent to whatever holds the
    // focus now and not to the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return rows().at(1)->hasFocus(); }));
    QTest::keyClick(rows().at(1), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    EXPECT_EQ(refreshes, 1);
    const QJsonArray written = rowsOf(u"tavrin_services"_s);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first()["service_id"_L1].toString(), u"google-cloud"_s);
    // The sheet leaves sort_order unset and does not work out a position for the new row.
    EXPECT_TRUE(written.first()["sort_order"_L1].isNull());
}

// The one platform a filter leaves is added from the keyboard: Return in the
// field, or Down to its row and Return; several rows leave Return in the field
// doing nothing.
TEST_F(AddServiceTest, TheOnePlatformLeftIsAddedWithReturnOrDownAndReturn)
{
    const struct {
        const char* name;
        QList<int> keys;
    } cases[] = {
        {"Return in the field", {Qt::Key_Return}},
        {"Down, then Return on the row", {Qt::Key_Down, Qt::Key_Return}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dismissals = 0;
        // Both cases add cloudflare, so the first one's row has to go, or the second would meet a
        // duplicate. The dismissal count is reset for the same reason.
        ASSERT_TRUE(standIn->database().value("delete from tavrbench.tavrin_services"));
        sheet.reset();
        open();
        QTest::keyClicks(filter(), u"cloud"_s);
        // "cloud" leaves two rows, so Return has no single target: no add may start and no failure
        // may show.
        QTest::keyClick(filter(), Qt::Key_Return);
        EXPECT_TRUE(sheet->state().add().failure() == std::nullopt && !sheet->state().add().working());
        filter()->clear();
        QTest::keyClicks(filter(), u"flare"_s);
        ASSERT_EQ(shown(), QStringList{u"Cloudflare"_s});
        // Each key goes to the widget focused at that moment, so after Down the Return lands on
        // the row and not in the field.
        for (int key : c.keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
        const QJsonArray written = rowsOf(u"tavrin_services"_s);
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(written.first()["service_id"_L1].toString(), u"cloudflare"_s);
    }
}

TEST_F(AddServiceTest, ADuplicateIsShownAsAFailureAndTheSheetStays)
{
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_services", {QJsonObject{{"service_id"_L1, u"npm"_s}}}));
    open();
    QTest::keyClicks(filter(), u"npm"_s);
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return failure()->isVisible(); }));
    EXPECT_TRUE(failure()->text().startsWith(u"Supabase replied 409"_s));
    EXPECT_EQ(failure()->colour(), galleryLook(Theme::dark, 1.0).palette.danger);
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(refreshes, 0);
    // After a failure the row has to be usable again, so the user can try once more or pick
    // another.
    EXPECT_TRUE(rows().first()->isEnabled());
    render(*sheet, u"add-service-duplicate"_s);
}

TEST_F(AddServiceTest, WhileAnAddRunsTheRowsWaitAndTheOldMessageStays)
{
    auth->signOut();
    open();
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet->state().add().working(); }));
    EXPECT_EQ(failure()->text(), u"Sign in under Settings → Account first."_s);
    // Without a session the add is refused before any request is made.
    EXPECT_EQ(tableWrites("tavrin_services"), 0);
    render(*sheet, u"add-service-error"_s);

    auth = signedIn();
    sheet.reset();
    // environment() is called when a sheet is built, so a new one is opened to work with the new
    // session.
    open();
    standIn->inject("/rest/v1/tavrin_services", AccountStandIn::Fault::serverError);
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return failure()->isVisible(); }));
    const QString message = failure()->text();
    // Set only after the first failure is on show, so there is an old message that the hanging
    // second try could wrongly clear.
    standIn->inject("/rest/v1/tavrin_services", AccountStandIn::Fault::hang);
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    ASSERT_TRUE(sheet->state().add().working());
    // Every row is disabled, not just the clicked one, which is why the click on the second row
    // below starts nothing.
    EXPECT_TRUE(std::ranges::none_of(rows(), &QWidget::isEnabled));
    EXPECT_EQ(failure()->text(), message);
    QTest::mouseClick(rows().at(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet->state().add().working(); }, std::chrono::seconds(15)));
    // Two writes: the one that failed and the one that hung.
    EXPECT_EQ(tableWrites("tavrin_services"), 2);
}

// A start restores the session from the keychain, and it learns its user only
// with its first token: an add right after the start still goes through.
TEST_F(AddServiceTest, ASessionRestoredAtTheStartAddsBeforeItHasAToken)
{
    auth = makeAuth(u"ada@example.com"_s);
    ASSERT_TRUE(waitUntil([&] { return auth->phase().kind == SupabaseAuth::Phase::Kind::signedIn; }));
    // This is the state under test: the phase already says signed in, yet there is no user ID. An
    // add that took the missing ID for a signed-out user would refuse here.
    ASSERT_FALSE(auth->userID());
    open();
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    EXPECT_EQ(tableWrites("tavrin_services"), 1);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(AddServiceTest, WithEveryPlatformWatchedOnlyTheNoteShows)
{
    // The braces pass an empty list, which is not the same as leaving the argument out and getting
    // someCatalog.
    open({});
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(showsNothingMatches());
}
