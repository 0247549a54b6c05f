// The command that runs a checkout's dev server: the package manager from the
// lockfiles, the host flags from the words of the "dev" script, and a shell
// line that hands every word over unchanged.

#include "relay/dev_plan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace MacLink;
using namespace Qt::StringLiterals;

TEST(DevPlan, ChoosesTheToolAndTheHostFlagsFromThePackageAndItsLockfiles)
{
    const QString host = u"192.168.1.20"_s;
    const struct {
        const char* name;
        QByteArray package;
        QSet<QString> lockfiles;
        std::optional<DevPlan> plan;
    } cases[] = {
        {"vite without a lockfile", R"({"scripts":{"dev":"vite"}})", {},
         DevPlan{u"npm"_s, {u"run"_s, u"dev"_s, u"--"_s, u"--host"_s, host}}},
        {"next with yarn, in capitals", R"({"scripts":{"dev":"NEXT dev"}})", {u"yarn.lock"_s},
         DevPlan{u"yarn"_s, {u"run"_s, u"dev"_s, u"-H"_s, host}}},
        {"pnpm wins over yarn", R"({"scripts":{"dev":"astro dev"}})", {u"yarn.lock"_s, u"pnpm-lock.yaml"_s},
         DevPlan{u"pnpm"_s, {u"run"_s, u"dev"_s, u"--host"_s, host}}},
        {"bun's text lockfile", R"({"scripts":{"dev":"node server.js"}})", {u"bun.lock"_s},
         DevPlan{u"bun"_s, {u"run"_s, u"dev"_s}}},
        {"words split at ampersands", R"({"scripts":{"dev":"nuxt dev&&echo done"}})", {},
         DevPlan{u"npm"_s, {u"run"_s, u"dev"_s, u"--"_s, u"--host"_s, host}}},
        {"a word is matched whole", R"({"scripts":{"dev":"next-dev --port 3000"}})", {},
         DevPlan{u"npm"_s, {u"run"_s, u"dev"_s}}},
        {"a blank script", R"({"scripts":{"dev":" \t "}})", {}, std::nullopt},
        {"a script that is not text", R"({"scripts":{"dev":1}})", {}, std::nullopt},
        {"no scripts", R"({"name":"app"})", {}, std::nullopt},
        {"not JSON", "{", {}, std::nullopt},
    };
    for (const auto& [name, package, lockfiles, plan] : cases)
        EXPECT_EQ(DevPlan::read(package, lockfiles, host), plan) << name;
}

TEST(DevPlan, ReadsTheCheckoutsOwnFilesOnly)
{
    QTemporaryDir top;
    QDir(top.path()).mkpath(u"app"_s);
    const QString app = top.filePath(u"app"_s);
    EXPECT_FALSE(DevPlan::of(app, u"127.0.0.1"_s));
    // A lockfile above the checkout names no tool; a dangling link beside it does.
    QFile(top.filePath(u"pnpm-lock.yaml"_s)).open(QIODevice::WriteOnly);
    QFile package(app + u"/package.json"_s);
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(R"({"scripts":{"dev":"vite"}})");
    package.close();
    ASSERT_TRUE(QFile::link(u"nowhere"_s, app + u"/yarn.lock"_s));
    const auto plan = DevPlan::of(app, u"127.0.0.1"_s);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->command(), u"yarn run dev --host 127.0.0.1"_s);
}

TEST(DevPlan, TheShellLineHandsEveryWordOverUnchanged)
{
    const DevPlan plan{u"printf"_s, {u"[%s]"_s, u"it's"_s, u"a  b"_s, u"$HOME"_s, u"`id`; exit 3"_s, u"\"q\""_s}};
    QProcess shell;
    shell.start(u"/bin/sh"_s, {u"-c"_s, plan.shellLine()});
    ASSERT_TRUE(shell.waitForFinished());
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_EQ(shell.readAllStandardOutput(), QByteArray("[it's][a  b][$HOME][`id`; exit 3][\"q\"]"));
}
