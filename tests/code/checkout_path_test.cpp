#include "code/workspace/checkout_path.h"
#include "truncated_scan_fixture.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A checkout beside a folder of the user's that it must never reach.
class CheckoutPathTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        m_git.write(u"secret.txt"_s, "password\n");
        ASSERT_TRUE(QFile::link(m_git.path(u"secret.txt"_s), file(u"leak"_s)));
        ASSERT_TRUE(QFile::link(m_git.root(), file(u"outdir"_s)));
        ASSERT_TRUE(QFile::link(u"README.md"_s, file(u"readme-link"_s)));
        m_git.commit(u"repo"_s, u"links"_s);
    }

    QByteArray secret() const
    {
        QFile input(m_git.path(u"secret.txt"_s));
        return input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    }
};

TEST_F(CheckoutPathTest, PathsResolveOnlyInsideTheCheckout)
{
    const QByteArray root = QFile::encodeName(QFileInfo(checkout()).canonicalFilePath());
    const struct {
        QString path;
        std::optional<QByteArray> resolved;
    } cases[] = {
        {u"README.md"_s, root + "/README.md"},
        {u"src/../README.md"_s, root + "/README.md"},
        {u"readme-link"_s, root + "/README.md"},
        {u"src/new/file.c"_s, root + "/src/new/file.c"},
        {u"README.md/below"_s, root + "/README.md/below"},
        {u""_s, root},
        {u"../secret.txt"_s, std::nullopt},
        {u"src/../../secret.txt"_s, std::nullopt},
        {u"../missing/new.txt"_s, std::nullopt},
        {u"leak"_s, std::nullopt},
        {u"outdir/secret.txt"_s, std::nullopt},
        {u"outdir/new.txt"_s, std::nullopt},
        {m_git.path(u"secret.txt"_s), std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(CheckoutPath::resolveInside(checkout(), each.path), each.resolved) << each.path.toStdString();
}

TEST_F(CheckoutPathTest, LinksTellWhereTheyLead)
{
    const struct {
        QString path;
        std::optional<QString> target;
    } cases[] = {
        {u"readme-link"_s, u"README.md"_s},
        {u"leak"_s, QFileInfo(m_git.path(u"secret.txt"_s)).canonicalFilePath()},
        {u"README.md"_s, std::nullopt},
        {u"missing"_s, std::nullopt},
    };
    for (const auto& each : cases)
        EXPECT_EQ(CheckoutPath::symlinkTarget(each.path, checkout()), each.target) << each.path.toStdString();

    EXPECT_TRUE(CheckoutPath::samePath(checkout() + u"/src/../README.md"_s, checkout() + u"/README.md"_s));
    EXPECT_TRUE(CheckoutPath::samePath(file(u"outdir"_s), m_git.root()));
    EXPECT_FALSE(CheckoutPath::samePath(file(u"src"_s), file(u"src2"_s)));
}

TEST_F(CheckoutPathTest, ALinkOutOfTheCheckoutOpensInAWindowOfItsOwn)
{
    const auto workspace = openWorkspace();
    ASSERT_TRUE(workspace->checkoutScan().scannedFile(u"leak"_s).has_value());
    QStringList loose;
    workspace->openLooseFile = [&](const QString& target) { loose.append(target); };

    workspace->open(u"leak"_s, CodeWorkspace::TabKind::kept);
    EXPECT_EQ(workspace->openTabs().tab(u"leak"_s), nullptr);
    EXPECT_EQ(loose, QStringList{QFileInfo(m_git.path(u"secret.txt"_s)).canonicalFilePath()});

    // A link to a file of the checkout opens that file.
    workspace->open(u"readme-link"_s, CodeWorkspace::TabKind::kept);
    EXPECT_EQ(workspace->openTabs().selectedPath(), u"README.md"_s);
    EXPECT_EQ(workspace->openTabs().tab(u"readme-link"_s), nullptr);
}

// The checkout's own contents never open a file elsewhere: a link leading out
// that is the first changed file opens nothing when the checkout opens, nor
// when its tabs come back, and only the user's open of it shows the file.
TEST_F(CheckoutPathTest, OpeningTheCheckoutNeverFollowsALinkOutOfIt)
{
    ASSERT_TRUE(QFile::link(m_git.path(u"secret.txt"_s), file(u"changed-leak"_s)));
    QStringList loose;
    auto workspace = std::make_unique<CodeWorkspace>(m_defaults, Drafts(m_drafts.path()), timing());
    workspace->openLooseFile = [&](const QString& target) { loose.append(target); };
    workspace->openCheckout(checkout());
    ASSERT_TRUE(waitUntil([&] {
        const CheckoutScan& scan = workspace->checkoutScan();
        return scan.watcher()->isReady() && scan.scan().has_value() && !scan.isScanning();
    }));
    settle();
    ASSERT_EQ(workspace->checkoutScan().changedFiles().size(), 1);
    EXPECT_TRUE(loose.isEmpty());

    workspace->open(u"changed-leak"_s, CodeWorkspace::TabKind::kept);
    EXPECT_EQ(loose, QStringList{QFileInfo(m_git.path(u"secret.txt"_s)).canonicalFilePath()});
}

TEST_F(CheckoutPathTest, SavingNeverWritesThroughALinkTurnedOutwards)
{
    const auto workspace = openWorkspace();
    // Opened while it still led to a file of the checkout; an agent then
    // points it at a file of the user's.
    workspace->open(u"readme-link"_s, CodeWorkspace::TabKind::kept);
    OpenFile* tab = workspace->openTabs().tab(u"README.md"_s);
    ASSERT_NE(tab, nullptr);
    // The file it now leads to reads as the tab's own did, so nothing but
    // where it lies tells them apart.
    m_git.write(u"secret.txt"_s, "# Readme\n");
    ASSERT_TRUE(QFile::remove(file(u"README.md"_s)));
    ASSERT_TRUE(QFile::link(m_git.path(u"secret.txt"_s), file(u"README.md"_s)));

    tab->editor().edit(u"overwritten\n"_s);
    EXPECT_FALSE(workspace->save(tab));
    EXPECT_EQ(secret(), "# Readme\n");
}

class TruncatedPathTest : public TruncatedScanTest {};

TEST_F(TruncatedPathTest, NamesLeadingOutOfTheCheckoutOpenNothing)
{
    m_git.write(u"secret.txt"_s, "password\n");
    const auto workspace = openWorkspace();
    ASSERT_TRUE(workspace->checkoutScan().scan()->truncated);
    EXPECT_EQ(workspace->checkoutFiles().fileEntry(u"../secret.txt"_s), std::nullopt);
    workspace->open(u"../secret.txt"_s, CodeWorkspace::TabKind::kept);
    EXPECT_EQ(workspace->openTabs().tab(u"../secret.txt"_s), nullptr);
    // Files past the limit inside the checkout still open.
    EXPECT_NE(openTab(*workspace, u"zz/late.c"_s), nullptr);
}

} // namespace
