#include "sheet_fixture.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "stack/registry_search.h"
#include "stackview/add_package.h"
#include "stackview/sheet_list.h"
#include "stackview/sunk_choice.h"
#include "stackview/sunk_field.h"
#include "stackview/sunk_row.h"
#include "support/stand_in_registry.h"
#include "ui/look_scope.h"
#include "ui/outline_button.h"
#include "ui/styled_label.h"

#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One hit has a description and the other has none, so the sheet must cope with a package that
// lacks one. Tests compare the names in this order.
const QByteArray npmHits =
    R"({"objects":[{"package":{"name":"left-pad","description":"String left pad"}},{"package":{"name":"left-pad-cli"}}]})";

// The fixture answers searches itself; the account, the window and the dismissal and refresh
// counts come from SheetFixture.
class AddPackageTest : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before anything is built on the half-made fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const QStringView key : {DefaultsKeys::npmSearchURL, DefaultsKeys::cargoSearchURL})
            defaults.setString(key, registry.base());
        registry.body = npmHits;
        open();
    }

    void open()
    {
        // The search is handed the addresses of transport and defaults, so both have to stay alive
        // as long as the sheet uses them.
        sheet = std::make_unique<AddPackage>(
            environment(), AddPackageState::Search{.transport = &transport, .defaults = &defaults}, dismisser(), [] {},
            &window);
        window.show();
        // Focus reaches the field through the event loop, after the window is shown. Tests that
        // press Tab or Shift+Tab count on starting from here.
        ASSERT_TRUE(waitUntil([&] { return name()->hasFocus(); }));
    }

    // The widgets are looked up by object name on every call. The names are therefore a contract
    // with the sheet: after a rename there, findChild returns null here.
    QLineEdit* name() const { return sheet->findChild<QLineEdit*>(u"addPackageName"_s); }
    SunkChoice* picker() const { return sheet->findChild<SunkChoice*>(u"addPackageRegistry"_s); }
    OutlineButton* addButton() const { return sheet->findChild<OutlineButton*>(u"addPackageAdd"_s); }
    StyledLabel* status() const { return sheet->findChild<StyledLabel*>(u"addPackageStatus"_s); }
    StyledLabel* failure() const { return sheet->findChild<StyledLabel*>(u"sheetFailure"_s); }
    // Gives the hits the user can see. A hidden list counts as no hits even if it still holds
    // rows, so an empty result means "nothing shown" and not "nothing stored".
    QList<SunkRow*> hitRows() const
    {
        QList<SunkRow*> rows;
        auto* list = sheet->findChild<SheetList*>(u"addPackageHits"_s);
        // The cast is unchecked and holds only as long as every row put into this list is a
        // SunkRow.
        for (QWidget* row : list->rows())
            rows.append(static_cast<SunkRow*>(row));
        return list->isVisible() ? rows : QList<SunkRow*>{};
    }
    QStringList hitNames() const
    {
        QStringList names;
        for (const SunkRow* row : hitRows())
            names.append(row->accessibleName());
        return names;
    }

    // Sends one key press per character, so the sheet sees each intermediate text: "left" passes
    // through "l", "le" and "lef".
    void type(const QString& text) { QTest::keyClicks(name(), text); }

    // The keyboard alone: Space on the picker opens its menu, the arrows walk
    // it to the title and Return takes it.
    void chooseRegistry(const QString& title)
    {
        picker()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker(), Qt::Key_Space);
        // The picker's menu pointer is null again once the menu has closed, so both the pointer
        // and its visibility are awaited before any key is sent to it.
        ASSERT_TRUE(waitUntil([&] { return picker()->menu() && picker()->menu()->isVisible(); }));
        QMenu* menu = picker()->menu();
        // The highlighted entry is checked before each press, so a title already highlighted costs
        // no key. The bound allows one press more than there are entries, for a menu that opens
        // with nothing highlighted: three entries allow up to four presses. It also ends the walk
        // when the title is not in the menu.
        for (qsizetype step = 0; step <= menu->actions().size(); ++step) {
            if (menu->activeAction() && menu->activeAction()->text() == title)
                break;
            QTest::keyClick(menu, Qt::Key_Down);
        }
        // Catches a title the walk never reached. Like any ASSERT in a helper, it leaves only this
        // function and the calling test runs on.
        ASSERT_EQ(menu->activeAction()->text(), title);
        QTest::keyClick(menu, Qt::Key_Return);
        // Waits for the old menu to go, so that a second call cannot take it for the one it has
        // just opened.
        ASSERT_TRUE(waitUntil([&] { return picker()->menu() == nullptr; }));
    }

    // The order of these members matters: defaults builds its file path from folder, so folder has
    // to be constructed first and destroyed last.
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(u"settings.ini"_s)};
    StandInRegistry registry;
    // The sheet also has the window as its parent. Being a member of the derived fixture, it is
    // destroyed before the base's window and takes itself off the parent, so it is not deleted
    // twice.
    std::unique_ptr<AddPackage> sheet;
};

} // namespace

TEST_F(AddPackageTest, SearchesOnceTheNameHasTwoCharactersAndAddsThePickedHit)
{
    EXPECT_EQ(picker()->currentTitle(), u"NPM"_s);
    EXPECT_FALSE(status()->isVisible());
    EXPECT_TRUE(hitRows().isEmpty());
    EXPECT_FALSE(addButton()->isVisible());
    render(*sheet, u"add-package-empty"_s);

    type(u"l"_s);
    // One character is below the minimum, so no search may be under way straight after the key
    // press.
    EXPECT_FALSE(sheet->state().searching());
    EXPECT_FALSE(status()->isVisible());
    type(u"e"_s);
    ASSERT_TRUE(waitUntil([&] { return sheet->state().searching(); }));
    EXPECT_EQ(status()->text(), u"Searching npm…"_s);
    ASSERT_TRUE(waitUntil([&] { return !hitRows().isEmpty(); }));
    EXPECT_EQ(hitNames(), (QStringList{u"left-pad"_s, u"left-pad-cli"_s}));
    // The single entry proves two things: "l" alone sent nothing, and "le" sent one request,
    // asking for at most ten hits.
    EXPECT_EQ(registry.targets, QList<QByteArray>{"/-/v1/search?text=le&size=10"});
    render(*sheet, u"add-package-results"_s);

    // The keyboard alone: Tab from the field reaches the first hit, Space picks it.
    QTest::keyClick(name(), Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return hitRows().first()->hasFocus(); }));
    QTest::keyClick(hitRows().first(), Qt::Key_Space);
    // Picking a hit is the whole add: no further confirmation is pressed before the sheet asks to
    // be closed.
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    EXPECT_EQ(refreshes, 1);
    const QJsonArray rows = rowsOf(u"tavrin_packages"_s);
    ASSERT_EQ(rows.size(), 1);
    // The hit's name goes into both package_name and name. The registry is stored as the key
    // "npm", not as the picker's title "NPM".
    EXPECT_EQ(rows.first()["package_name"_L1].toString(), u"left-pad"_s);
    EXPECT_EQ(rows.first()["name"_L1].toString(), u"left-pad"_s);
    EXPECT_EQ(rows.first()["registry"_L1].toString(), u"npm"_s);
}

// A registry that does not answer is not a registry without the package: the
// sheet says which it was, and Return still adds the name as typed.
TEST_F(AddPackageTest, ARegistryThatDoesNotAnswerIsToldApartFromOneWithoutHits)
{
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        QString text;
    };
    // The first answer is a valid reply with an empty list, the second an error with a body that
    // is not JSON. Both leave the sheet without hits, so only the status text can tell them apart.
    const Case cases[] = {
        {"answered without hits", 200, R"({"objects":[]})",
         u"Nothing found. It can still be added by name if you know it exists."_s},
        {"refused", 503, "Service Unavailable",
         u"npm did not answer, so nothing could be looked up. Check the connection and type again, or add the name "
         u"as typed."_s},
    };
    for (const Case& test : cases) {
        registry.status = test.status;
        registry.body = test.body;
        name()->clear();
        // Each case types a query of its own, "zz-ans" and then "zz-ref", so the second is not a
        // repeat of the first. The latter is still in the field when Return is pressed below.
        type(u"zz-"_s + QString::fromLatin1(test.what).left(3));
        ASSERT_TRUE(waitUntil([&] { return !sheet->state().searching() && status()->isVisible(); })) << test.what;
        // The wording is awaited apart from the end of the search, so a failure tells a search
        // that never settled from one that settled on another text, and prints that text.
        ASSERT_TRUE(waitUntil([&] { return status()->text() == test.text; }))
            << test.what << ": " << status()->text().toStdString();
    }
    render(*sheet, u"add-package-unanswered"_s);
    QTest::keyClick(name(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).size(), 1);
}

TEST_F(AddPackageTest, ARegistryWithoutSearchTakesTheExactNameOnReturn)
{
    type(u"left"_s);
    ASSERT_TRUE(waitUntil([&] { return !hitRows().isEmpty(); }));
    // Back to one character: the hits go at once and nothing is asked.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(name(), Qt::Key_Backspace);
    // Three Backspaces turn "left" into "l". The hits have to be gone without a wait, since no
    // answer is coming that could clear them later.
    EXPECT_TRUE(hitRows().isEmpty());
    EXPECT_FALSE(sheet->state().searching());
    // Completes "left" again, which is a second request for the same text and puts hits back on
    // show for the registry change to clear.
    type(u"eft"_s);
    ASSERT_TRUE(waitUntil([&] { return !hitRows().isEmpty(); }));
    const QList<std::pair<QString, QString>> cases{{u"pypi"_s, u"PYPI"_s}, {u"go"_s, u"GO"_s}};
    for (const auto& [key, label] : cases) {
        SCOPED_TRACE(key.toStdString());
        chooseRegistry(label);
        EXPECT_EQ(sheet->state().registry(), key);
        EXPECT_TRUE(hitRows().isEmpty());
        // The hint replaces the hits as soon as the registry changes, even though the field still
        // holds "left", a text long enough to search npm.
        EXPECT_EQ(status()->text(), label + u" has no search endpoint. Type the exact name and press return."_s);
    }
    name()->clear();
    // With go chosen, the hint stays even for an empty query. With npm, an empty field shows no
    // status, as the first test checks.
    sheet->state().setQuery({});
    EXPECT_TRUE(status()->isVisible());
    type(u"  requests "_s);
    // The spaces around the name are dropped both in the button's title and in the row written
    // below.
    EXPECT_EQ(addButton()->title(), u"Add requests"_s);
    QTest::keyClick(name(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    const QJsonArray rows = rowsOf(u"tavrin_packages"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()["package_name"_L1].toString(), u"requests"_s);
    EXPECT_EQ(rows.first()["registry"_L1].toString(), u"go"_s);
    // Two requests in all: one for each time "left" was completed on npm. Quick typing asks
    // nothing for "le" or "lef", and neither pypi nor go is asked.
    EXPECT_EQ(registry.targets.size(), 2);
}

TEST_F(AddPackageTest, HitsStayWhileTheNextRegistrySearchesAndAddUnderIt)
{
    type(u"left"_s);
    ASSERT_TRUE(waitUntil([&] { return !hitRows().isEmpty(); }));
    // Set only after the npm hits have arrived, so those are on show while the next search gets no
    // answer and stays under way.
    registry.mode = StandInRegistry::Answer::silence;
    // The keyboard alone: Shift+Tab from the field to the picker, then down to CARGO.
    QTest::keyClick(name(), Qt::Key_Backtab);
    ASSERT_TRUE(waitUntil([&] { return picker()->hasFocus(); }));
    // Down on the closed picker changes the choice directly, without opening the menu. The number
    // of registries bounds the loop, so a missing cargo ends in the ASSERT below and not in an
    // endless walk.
    for (qsizetype step = 0; step < RegistrySearch::registries.size() && picker()->currentKey() != u"cargo"_s; ++step)
        QTest::keyClick(picker(), Qt::Key_Down);
    ASSERT_EQ(sheet->state().registry(), u"cargo"_s);
    ASSERT_TRUE(waitUntil([&] { return status()->text() == u"Searching cargo…"_s; }));
    EXPECT_EQ(hitNames(), (QStringList{u"left-pad"_s, u"left-pad-cli"_s}));
    render(*sheet, u"add-package-searching"_s);
    // Typing on drops the search under way, whose empty answer must not wipe the hits.
    type(u"-"_s);
    EXPECT_EQ(hitNames(), (QStringList{u"left-pad"_s, u"left-pad-cli"_s}));

    QTest::mouseClick(hitRows().at(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    const QJsonArray rows = rowsOf(u"tavrin_packages"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()["package_name"_L1].toString(), u"left-pad-cli"_s);
    // The add uses the registry chosen at the moment of the click, not the one the hit was found
    // in: left-pad-cli came from the npm search.
    EXPECT_EQ(rows.first()["registry"_L1].toString(), u"cargo"_s);
}

// The registry picker is the sheets' own control: on the field's sunk ground,
// exactly as tall as the field beside it in either look and at any text
// scale, and its title never cut.
TEST_F(AddPackageTest, TheRegistryPickerStandsAsTallAsTheFieldBesideIt)
{
    auto* field = sheet->findChild<SunkField*>();
    ASSERT_NE(field, nullptr);
    for (const double scale : {1.0, 1.6}) {
        for (const Theme theme : {Theme::dark, Theme::light}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (theme == Theme::dark ? " dark" : " light"));
            LookScope::set(&window, galleryLook(theme, scale));
            // A new look changes sizes through posted layout requests. They are delivered inside
            // the poll, so each round measures the widgets after the layout has caught up. A width
            // of at least the size hint is what keeps the title from being cut.
            ASSERT_TRUE(waitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                return picker()->height() == field->height() && picker()->width() >= picker()->sizeHint().width();
            })) << picker()->height()
                << " beside " << field->height();
            EXPECT_EQ(picker()->geometry().top(), field->geometry().top());
            const QImage shown = picker()->grab().toImage();
            // Samples halfway across and two pixels down, where the ground should show and not the
            // title or a corner.
            const QColor ground = shown.pixelColor(shown.width() / 2, 2);
            EXPECT_EQ(ground, galleryLook(theme, scale).palette.sunk);
        }
    }
}

TEST_F(AddPackageTest, ABlankNameOffersNoAddAndReturnDoesNothing)
{
    // Three spaces are long enough to pass a bare length check, so this covers the name being
    // judged after trimming.
    type(u"   "_s);
    EXPECT_FALSE(addButton()->isVisible());
    QTest::keyClick(name(), Qt::Key_Return);
    // Checked directly after the key press: an add that had started would already be reported as
    // working.
    EXPECT_FALSE(sheet->state().add().working());
    EXPECT_FALSE(failure()->isVisible());
    EXPECT_EQ(tableWrites("tavrin_packages"), 0);
}

TEST_F(AddPackageTest, WithNobodySignedInNothingIsSent)
{
    // The session ends after the sheet was opened, so the sheet has to look at it when the add
    // starts and not when it is built.
    auth->signOut();
    type(u"left-pad"_s);
    QTest::keyClick(name(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !sheet->state().add().working(); }));
    EXPECT_TRUE(failure()->isVisible());
    EXPECT_EQ(failure()->text(), u"Sign in under Settings → Account first."_s);
    EXPECT_EQ(failure()->colour(), galleryLook(Theme::dark, 1.0).palette.danger);
    EXPECT_EQ(tableWrites("tavrin_packages"), 0);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(AddPackageTest, APackageAlreadyWatchedClosesTheSheetAsAFirstAddDoes)
{
    // The row is there before the add, so the write meets a duplicate. This sheet treats that as
    // done, whereas the service sheet shows the 409 and stays open.
    ASSERT_TRUE(standIn->insertRows(userID, "tavrin_packages",
                                    {QJsonObject{{"package_name"_L1, u"left-pad"_s}, {"registry"_L1, u"npm"_s}}}));
    type(u"left-pad"_s);
    QTest::keyClick(name(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(tableWrites("tavrin_packages"), 1);
}

TEST_F(AddPackageTest, AFailedWriteStaysOpenAndTheMessageOutlivesTheNextTry)
{
    // The fault is tied to the table's path, so searches go on working and can supply the hits
    // awaited further down.
    standIn->inject("/rest/v1/tavrin_packages", AccountStandIn::Fault::serverError);
    type(u"left-pad"_s);
    QTest::keyClick(name(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return failure()->isVisible(); }));
    const QString message = failure()->text();
    EXPECT_EQ(message, u"Supabase replied 503: The service is unavailable, try again later"_s);
    EXPECT_FALSE(sheet->state().add().working());
    EXPECT_EQ(name()->text(), u"left-pad"_s);
    ASSERT_TRUE(waitUntil([&] { return !hitRows().isEmpty(); }));
    render(*sheet, u"add-package-error"_s);

    // While the next try hangs, nothing else can start and the old message stays.
    standIn->inject("/rest/v1/tavrin_packages", AccountStandIn::Fault::hang);
    QTest::keyClick(name(), Qt::Key_Return);
    // Needs no wait: the add counts as working within the key press, and the disabled controls
    // checked next depend on that.
    ASSERT_TRUE(sheet->state().add().working());
    EXPECT_FALSE(addButton()->isEnabled());
    EXPECT_FALSE(hitRows().first()->isEnabled());
    EXPECT_EQ(failure()->text(), message);
    QTest::keyClick(name(), Qt::Key_Return);
    QTest::mouseClick(hitRows().first(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet->state().add().working(); }, std::chrono::seconds(15)));
    // One write failed and one hung. The Return and the click made in between would have raised
    // the count to three or more had they got through.
    EXPECT_EQ(tableWrites("tavrin_packages"), 2);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(AddPackageTest, AnAddOutlivesTheSheetItCameFrom)
{
    type(u"left-pad"_s);
    QTest::keyClick(name(), Qt::Key_Return);
    // Destroys the sheet straight after Return, without running the event loop in between. The
    // write therefore has to finish, and report its dismissal and refresh, without touching the
    // sheet.
    sheet.reset();
    ASSERT_TRUE(waitUntil([&] { return dismissals == 1; }));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(rowsOf(u"tavrin_packages"_s).size(), 1);
}
