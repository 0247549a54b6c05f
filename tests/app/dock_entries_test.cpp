#include "app/tavrin_app_delegate.h"

#include "code/workspace/code_workspace.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The app's menu outside its windows lists the first live workspace's linked
// repositories in their order, the first twelve of fifteen; with no
// workspace it lists none.
TEST(DockEntries, TheFirstWorkspacesLinkedRepositoriesUpToTwelve)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(u"settings.ini"_s));
    QList<CodeRepoLink> links;
    for (int i = 1; i <= 15; ++i) {
        const QString name = u"repo-%1"_s.arg(i, 2, 10, QLatin1Char('0'));
        links.append({QUuid::createUuid(), name, folder.filePath(name), {}});
    }
    defaults.setData(DefaultsKeys::codeRepos, CodeRepoLink::encodeList(links));
    EXPECT_TRUE(TavrinAppDelegate::dockEntries().isEmpty());

    CodeWorkspace workspace(defaults, Drafts(folder.filePath(u"drafts"_s)));
    QList<TavrinAppDelegate::DockEntry> expected;
    for (const CodeRepoLink& link : links.first(TavrinAppDelegate::dockEntryLimit))
        expected.append({link.name, link.path});
    EXPECT_EQ(TavrinAppDelegate::dockEntries(), expected);
}

} // namespace
