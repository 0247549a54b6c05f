#include "settings/files_section.h"

#include "platform/default_apps.h"
#include "platform/defaults_keys.h"
#include "settings/new_button.h"
#include "settings/ruled_list.h"
#include "settings_fixture.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>

namespace {

const QString ownId = QString::fromLatin1(DefaultOpeners::ownDesktopId);
const QString editorId = u"org.example.Editor.desktop"_qs;
const QString viewerId = u"org.example.Viewer.desktop"_qs;

QString typeOf(const QString& extension)
{
    return QMimeDatabase().mimeTypeForFile(u"file."_qs + extension, QMimeDatabase::MatchExtension).name();
}

int kindIndex(const QString& name)
{
    const QList<FileKind>& kinds = FileKind::all();
    return int(std::ranges::find(kinds, name, &FileKind::name) - kinds.begin());
}

// A desktop of the test's own: Tavrin's entry and two other applications
// installed, the system's list making the editor the opener of Markdown, and
// the user's list, with a line of its own, making the viewer Python's and the
// editor YAML's.
class FilesSectionTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        // The system's data folder stays for its MIME database; the test's
        // own comes first.
        home.set("XDG_DATA_DIRS", home.path(u"system-data"_qs) + u":/usr/share"_qs);
        home.set("XDG_CONFIG_DIRS", home.path(u"system-config"_qs));
        install(home.path(u"data/applications"_qs), ownId, u"Tavrin"_qs);
        install(home.path(u"data/applications"_qs), editorId, u"Editor"_qs);
        install(home.path(u"system-data/applications"_qs), viewerId, u"Viewer"_qs);
        write(home.path(u"system-data/applications/mimeapps.list"_qs),
              u"[Default Applications]\n%1=%2;\n"_qs.arg(typeOf(u"md"_qs), editorId));
        write(DefaultApps::userListPath(),
              u"[Added Associations]\ntext/plain=%1;\n\n[Default Applications]\n%2=%3;\n%4=%1;\n"_qs.arg(
                  editorId, typeOf(u"py"_qs), viewerId, typeOf(u"yaml"_qs)));
    }

    static void install(const QString& folder, const QString& id, const QString& name)
    {
        write(folder + u'/' + id, u"[Desktop Entry]\nType=Application\nName=%1\nExec=true\n"_qs.arg(name));
    }

    static void write(const QString& path, const QString& text)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    FilesSection* section(const QString& executable = u"/usr/bin/tavrin"_qs)
    {
        return place(new FilesSection(DefaultOpeners(defaults), executable));
    }

    template <class Button> static Button* button(QWidget* row, const QString& title)
    {
        for (Button* found : row->findChildren<Button*>())
            if (found->title() == title)
                return found;
        return nullptr;
    }

    static QStringList texts(QWidget* row)
    {
        QStringList all;
        for (StyledLabel* label : row->findChildren<StyledLabel*>())
            all.append(label->text());
        for (QuietButton* quiet : row->findChildren<QuietButton*>())
            all.append(quiet->title());
        return all;
    }

    QWidget* row(FilesSection& files, const QString& kind) { return files.list().row(kindIndex(kind)); }
};

TEST_F(FilesSectionTest, EachKindSaysWhichApplicationOpensItNow)
{
    FilesSection* files = section();
    ASSERT_EQ(files->list().rowCount(), 20);
    EXPECT_TRUE(texts(row(*files, u"Markdown"_qs)).contains(u"Editor"_qs));
    EXPECT_TRUE(texts(row(*files, u"Python"_qs)).contains(u"Viewer"_qs));
    // One of YAML's types opens in the editor, TOML's not.
    EXPECT_TRUE(texts(row(*files, u"YAML and TOML"_qs)).contains(u"Several apps"_qs));
    EXPECT_NE(button<NewButton>(row(*files, u"Python"_qs), u"USE TAVRIN"_qs), nullptr);
    ASSERT_NE(files->useForAll(), nullptr);
    EXPECT_FALSE(files->useForAll()->isHidden());
    render(u"files-section"_qs);
}

TEST_F(FilesSectionTest, TakingAKindAndGivingItBackRestoresTheFormerOpener)
{
    FilesSection* files = section();
    const QString markdown = typeOf(u"md"_qs);
    QTest::mouseClick(button<NewButton>(row(*files, u"Markdown"_qs), u"USE TAVRIN"_qs), Qt::LeftButton);
    EXPECT_EQ(DefaultApps::defaultFor(markdown), ownId);
    EXPECT_EQ(DefaultOpeners(defaults).formerDefaultApps().value(markdown), editorId);
    QuietButton* back = button<QuietButton>(row(*files, u"Markdown"_qs), u"Back to Editor"_qs);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(texts(row(*files, u"Markdown"_qs)).contains(u"TAVRIN"_qs));

    // Taking it again records nothing new: Tavrin is not its own former opener.
    DefaultOpeners(defaults).makeDefault({FileKind::all()[kindIndex(u"Markdown"_qs)]});
    EXPECT_EQ(DefaultOpeners(defaults).formerDefaultApps().value(markdown), editorId);

    back = button<QuietButton>(row(*files, u"Markdown"_qs), u"Back to Editor"_qs);
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Space);
    EXPECT_EQ(DefaultApps::defaultFor(markdown), editorId);
    EXPECT_FALSE(DefaultOpeners(defaults).formerDefaultApps().contains(markdown));
    EXPECT_TRUE(texts(row(*files, u"Markdown"_qs)).contains(u"Editor"_qs));
    // The user's list keeps what it held of its own.
    QFile list(DefaultApps::userListPath());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains(u"[Added Associations]\ntext/plain=%1;"_qs.arg(editorId).toUtf8()));
}

TEST_F(FilesSectionTest, UseForAllTakesEveryKindAndRemembersEachFormerOpener)
{
    FilesSection* files = section();
    QTest::mouseClick(files->useForAll(), Qt::LeftButton);
    for (const FileKind& kind : FileKind::all()) {
        SCOPED_TRACE(kind.name.toStdString());
        if (!kind.contentTypes().isEmpty()) {
            EXPECT_TRUE(DefaultOpeners(defaults).opensHere(kind));
        }
    }
    const QHash<QString, QString> former = DefaultOpeners(defaults).formerDefaultApps();
    EXPECT_EQ(former.value(typeOf(u"md"_qs)), editorId);
    EXPECT_EQ(former.value(typeOf(u"py"_qs)), viewerId);
    EXPECT_EQ(former.value(typeOf(u"yaml"_qs)), editorId);
    EXPECT_NE(button<QuietButton>(row(*files, u"Python"_qs), u"Back to Viewer"_qs), nullptr);
    render(u"files-section-taken"_qs);
}

TEST_F(FilesSectionTest, ARefusedChangeSaysWhichTypeAndWhyAndKeepsTheFormerOpener)
{
    QFile::remove(home.path(u"data/applications/"_qs + ownId));
    FilesSection* files = section(home.path(u"build/tavrin"_qs));
    QTest::mouseClick(button<NewButton>(row(*files, u"Markdown"_qs), u"USE TAVRIN"_qs), Qt::LeftButton);
    EXPECT_FALSE(files->failure().isHidden());
    EXPECT_EQ(files->failure().text(), u"The desktop wouldn't make Tavrin the app for .md: Tavrin's desktop entry is "
                                       "not installed on this computer."_qs);
    EXPECT_EQ(DefaultApps::defaultFor(typeOf(u"md"_qs)), editorId);
    EXPECT_EQ(DefaultOpeners(defaults).formerDefaultApps().value(typeOf(u"md"_qs)), editorId);
}

TEST_F(FilesSectionTest, AStoredListOfFormerOpenersThatIsNotTextsCountsAsEmpty)
{
    defaults.setData(DefaultsKeys::formerDefaultApps, R"({"text/markdown": 3})");
    EXPECT_TRUE(DefaultOpeners(defaults).formerDefaultApps().isEmpty());
    defaults.setData(DefaultsKeys::formerDefaultApps, "not json");
    EXPECT_TRUE(DefaultOpeners(defaults).formerDefaultApps().isEmpty());
}

} // namespace
