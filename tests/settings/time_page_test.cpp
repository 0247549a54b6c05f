/*
 * Checks two sections of the settings page: the clock's switches, and the import of tracked time
 * from a file. The clock tests compare each box with what lies behind it, the autostart entry on
 * disk or the app-wide setting. The import tests queue answers for the file panel, press the
 * button and then look at the result line, the failure line and the entries in the bench. Results
 * are checked right after each press, with no waiting.
 */
#include "settings/clock_section.h"
#include "settings/time_import_section.h"

#include "app/login_item.h"
#include "model/project.h"
#include "model/time_entry.h"
#include "platform/defaults_keys.h"
#include "settings_fixture.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>

namespace {

// Two projects with one entry each. A project called "Client Work" takes the first, as
// "client-work" matches it despite case and hyphen; "Gone" has no partner in the import test, so
// its entry is skipped.
const QByteArray timeFile = R"({"projects": [
    {"id": "a0000001-0000-4000-8000-000000000000", "name": "client-work"},
    {"id": "a0000002-0000-4000-8000-000000000000", "name": "Gone"}],
  "entries": [
    {"id": "b0000001-0000-4000-8000-000000000000", "projectID": "a0000001-0000-4000-8000-000000000000"},
    {"id": "b0000002-0000-4000-8000-000000000000", "projectID": "a0000002-0000-4000-8000-000000000000"}],
  "sessions": [
    {"id": "c0000001-0000-4000-8000-000000000000", "entryID": "b0000001-0000-4000-8000-000000000000",
     "start": "2026-03-14T09:00:00Z", "end": "2026-03-14T10:00:00Z"}]})";

class TimePageTest : public SettingsFixture {
protected:
    // The file is closed, and so fully written, when `file` goes out of scope at the return.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The section with an open panel that answers each press from `answers`.
    TimeImportSection* importSection()
    {
        return place(new TimeImportSection(*bench, [this](QWidget*) { return answers.takeFirst(); }));
    }

    void press(TimeImportSection& section)
    {
        QuietButton& button = section.chooseButton();
        button.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&button, Qt::Key_Space);
    }

    qsizetype entries() { return bench->fetch<TimeEntry>().value_or(QList<TimeEntry*>{}).size(); }

    // One answer for each press, in order; nullopt is a cancelled panel. takeFirst() needs a list
    // that is not empty, so a test must queue as many answers as it presses.
    QList<std::optional<QString>> answers;
};

TEST_F(TimePageTest, TheLoginItemIsTheDesktopsAutostartEntryReadBackAfterEachChange)
{
    auto* clock = place(new ClockSection(wide, u"/opt/tavrin/bin/tavrin"_qs));
    EXPECT_FALSE(clock->opensAtLogin().isChecked());
    clock->opensAtLogin().click();
    EXPECT_TRUE(LoginItem::isEnabled());
    EXPECT_TRUE(clock->opensAtLogin().isChecked());
    QFile entry(LoginItem::entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The path stands in quotes, apart from the flag that follows it.
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/tavrin/bin/tavrin\" --at-login"));
    clock->opensAtLogin().click();
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_FALSE(clock->opensAtLogin().isChecked());

    // A desktop that cannot take the entry: the box stays off and says why.
    ASSERT_TRUE(QDir(home.path(u"config/autostart"_qs)).removeRecursively());
    // An ordinary file now has the name of the autostart directory, so no entry can be created
    // below it. The directory left by the earlier switch had to be removed first.
    QFile blocker(home.path(u"config/autostart"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    clock->opensAtLogin().click();
    EXPECT_FALSE(clock->opensAtLogin().isChecked());
    EXPECT_FALSE(clock->problem().isHidden());
    EXPECT_EQ(clock->problem().text(), u"Tavrin could not set itself to start at login."_qs);
    render(u"clock-section-problem"_qs);
}

TEST_F(TimePageTest, TheTrayClockBoxIsTheAppWideSettingBothWays)
{
    auto* clock = place(new ClockSection(wide, u"/opt/tavrin/bin/tavrin"_qs));
    EXPECT_TRUE(clock->showsClock().isChecked());
    clock->showsClock().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&clock->showsClock(), Qt::Key_Space);
    EXPECT_FALSE(wide.showsMenuBarClock());
    EXPECT_EQ(defaults.boolValue(DefaultsKeys::showsMenuBarClock), false);
    // A second AppWide over the same defaults starts from the stored value, which shows that the
    // change was saved and not just held in `wide`.
    EXPECT_FALSE(AppWide(defaults).showsMenuBarClock());
    // The other direction: the box must follow a change made elsewhere, without a click.
    wide.setShowsMenuBarClock(true);
    EXPECT_TRUE(clock->showsClock().isChecked());
}

TEST_F(TimePageTest, ImportingSaysWhatCameAcrossAndIsSafeTwice)
{
    bench->insert(ModelObject::make<Project>(u"Client Work"_qs, nullptr, Stage::building, QString(),
                                             QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    ASSERT_TRUE(bench->save().has_value());
    const QString path = writeFile(u"data.json"_qs, timeFile);
    // The same file twice, then a cancel. The second import finds the first one's entry already
    // here, so it brings 0 and the total stays at 1.
    answers = {path, path, std::nullopt};
    TimeImportSection* section = importSection();

    press(*section);
    EXPECT_EQ(section->result().text(), u"Brought 1 entry \u00B7 skipped Gone."_qs);
    EXPECT_FALSE(section->result().isHidden());
    EXPECT_TRUE(section->failure().isHidden());
    EXPECT_EQ(entries(), 1);
    render(u"time-import-section"_qs);

    press(*section);
    EXPECT_EQ(section->result().text(), u"Brought 0 entries \u00B7 1 already here \u00B7 skipped Gone."_qs);
    EXPECT_EQ(entries(), 1);

    // Cancelling the panel clears what showed before.
    press(*section);
    EXPECT_TRUE(section->result().isHidden());
    EXPECT_TRUE(section->failure().isHidden());
}

TEST_F(TimePageTest, AFileThatIsNotTheTrackersSaysSoAndBringsNothing)
{
    // The first file is valid JSON but an array instead of an object; the second does not exist.
    // Both must end in the same kind of message.
    answers = {writeFile(u"data.json"_qs, "[1, 2]"), dir.filePath(u"missing.json"_qs)};
    TimeImportSection* section = importSection();
    for (int i = 0; i < 2; ++i) {
        press(*section);
        EXPECT_TRUE(section->result().isHidden());
        EXPECT_FALSE(section->failure().isHidden());
        EXPECT_TRUE(section->failure().text().startsWith(u"Could not read that file \u2014 "_qs));
    }
    EXPECT_EQ(entries(), 0);
    // A failed import must not leave half-made objects waiting for the next save.
    EXPECT_FALSE(bench->hasChanges());
}

} // namespace
