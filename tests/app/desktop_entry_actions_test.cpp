#include "app/desktop_entry_actions.h"

#include "code/workspace/repo_links.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/program_output.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The entry as the set-up installs it, for the app at `program`.
QByteArray installedEntry(const QString& program = u"/opt/tavrin"_s)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavrin\n"
           "Exec=\"" +
           program.toUtf8() +
           "\" %U\n"
           "Terminal=false\n"
           "Categories=Development;\n"
           "MimeType=x-scheme-handler/tavrin;\n";
}

// Reads the entry through the desktop's own library, lists its actions by
// their names and launches each with `RECORD` naming the file its program
// writes its arguments to, one after another.
constexpr auto launchActions = R"(
import sys, time, os, json
import gi
gi.require_version('Gio', '2.0')
from gi.repository import Gio
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
names = []
for index, action in enumerate(info.list_actions()):
    record = os.path.join(sys.argv[2], str(index))
    context = Gio.AppLaunchContext()
    context.setenv('RECORD', record)
    info.launch_action(action, context)
    while not os.path.exists(record + '.done'):
        time.sleep(0.01)
    names.append(info.get_action_name(action))
print(json.dumps(names))
)";

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Paths and names that the entry's quoting and escapes must carry whole, as
// the desktop itself reads them and starts the app on them.
TEST(DesktopEntryActions, EachRepositoryStartsTheAppOnItsFolderAsTheDesktopReadsIt)
{
    const QList<TavrinAppDelegate::DockEntry> repositories{
        {u"plain"_s, u"/home/ada/plain"_s},
        {u"two words"_s, u"/home/ada/two words"_s},
        {u"quotes \"and\" 'these'"_s, u"/home/ada/it's \"quoted\""_s},
        {u"shell signs"_s, u"/home/ada/$HOME `date` ;&|<>*?"_s},
        {u"back\\slash"_s, u"/home/ada/back\\slash\\"_s},
        {u"100% done"_s, u"/home/ada/100%done %U %f"_s},
        {u"two\nlines\tand a tab"_s, u"/home/ada/caf\u00e9 \U0001F600"_s},
    };
    QTemporaryDir folder;
    // The program's own path needs its quoting as much as the folders do.
    const QString programFolder = folder.filePath(u"the app's $folder"_s);
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QString program = programFolder + u"/record"_s;
    QFile recorder(program);
    ASSERT_TRUE(recorder.open(QIODevice::WriteOnly));
    recorder.write("#!/bin/sh\nfor argument do printf '%s\\n' \"$argument\"; done > \"$RECORD\"\n"
                   ": > \"$RECORD.done\"\n");
    recorder.close();
    ASSERT_TRUE(recorder.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString entry = folder.filePath(u"com.brindlecove.Tavrin.desktop"_s);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The desktop reads an entry only when its own program is there.
    const QString plainProgram = folder.filePath(u"record"_s);
    ASSERT_TRUE(QFile::copy(program, plainProgram));
    file.write(DesktopEntryActions::withActions(installedEntry(plainProgram), repositories, program));
    file.close();

    QProcess validate;
    validate.start(u"desktop-file-validate"_s, {entry});
    ASSERT_TRUE(validate.waitForFinished(30'000)) << "desktop-file-validate is not installed";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    const QString records = folder.filePath(u"records"_s);
    ASSERT_TRUE(QDir().mkpath(records));
    const std::optional<QByteArray> names =
        output(u"/usr/bin/python3"_s, {u"-c"_s, QString::fromUtf8(launchActions), entry, records});
    ASSERT_TRUE(names) << "python3 with the desktop's library (gi) could not read the entry";
    const QJsonArray listed = QJsonDocument::fromJson(*names).array();
    ASSERT_EQ(listed.size(), repositories.size()) << names->toStdString();
    for (qsizetype index = 0; index < repositories.size(); ++index) {
        SCOPED_TRACE(repositories.at(index).path.toStdString());
        EXPECT_EQ(listed.at(index).toString(), repositories.at(index).name);
        EXPECT_EQ(readText(records + u'/' + QString::number(index)), repositories.at(index).path + u'\n');
    }
}

// The entry follows the links as they change, keeps its own lines, and is
// never made where the set-up did not install it.
TEST(DesktopEntryActions, FollowsTheLinkedRepositoriesInAnInstalledEntryOnly)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    RepoLinks links(defaults);
    const QString missing = folder.filePath(u"missing.desktop"_s);
    {
        DesktopEntryActions actions(links, missing, u"/opt/tavrin"_s);
        links.add(folder.filePath(u"first"_s));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString entry = folder.filePath(u"com.brindlecove.Tavrin.desktop"_s);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(installedEntry());
    file.close();
    DesktopEntryActions actions(links, entry, u"/opt/tavrin"_s);
    EXPECT_TRUE(readText(entry).contains(u"Actions=repository-1;\n"_s)) << readText(entry).toStdString();
    links.add(folder.filePath(u"second"_s));
    EXPECT_TRUE(readText(entry).contains(u"Actions=repository-1;repository-2;\n"_s));
    EXPECT_TRUE(readText(entry).contains(u"Exec=\"/opt/tavrin\" \""_s + folder.filePath(u"second"_s) + u"\"\n"_s));
    const QList<CodeRepoLink> linked = links.links();
    for (const CodeRepoLink& link : linked)
        links.remove(link.id);
    EXPECT_EQ(readText(entry).toStdString(), installedEntry().toStdString());
}

} // namespace
