/*
 * Runs LanguageToolInstaller against canned downloads, canned npm steps and loopback servers, then
 * checks what lands in a temporary tools folder. Most tests build an installer from pins and two
 * callbacks, one turning a URL into bytes and one filling a folder, call ensure(), and compare the
 * path or failure message and the folder's listing. The download callback made by
 * typeScriptInstaller() counts into the fixture, so such an installer must not outlive it. npmCi()
 * and fetch() are also called directly, against shell scripts and local servers. The last two
 * tests join the real download and the real npm through installBoth().
 */
#include "lsp/language_tool_installer.h"
#include "lsp/tool_environment.h"

#include "support/loopback_http_server.h"
#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "npm_registry_stand_in.h"
#include "scratch_file.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace Qt::StringLiterals;
using Installer = LanguageToolInstaller;
using Tool = LanguageToolInstaller::Tool;
using Failure = LanguageToolInstaller::Failure;

namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

// Hidden entries are listed too, so a working folder such as ".fetching-typescript-LEFT-BEHIND"
// can't go unnoticed. Sorting by name lets tests compare the whole list, and a folder that doesn't
// exist gives an empty one.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty scratch folder
// and a zero download count. tools() only names a path: nothing here creates that folder, which
// lets a test see whether the installer left anything behind.
class LanguageToolInstallerTest : public testing::Test {
protected:
    QString tools() const { return m_scratch.filePath(u"LanguageServers"_s); }
    QString scratch(const QString& name) const { return m_scratch.filePath(name); }

    // A gzipped tarball of `files`, paths relative to the archive's root and
    // stored without a leading "./", as npm packs them.
    QByteArray tarball(const QMap<QString, QByteArray>& files) const
    {
        QTemporaryDir content;
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            EXPECT_TRUE(writeScratchFile(content.filePath(file.key()), file.value()));
        // Written beside the tools folder, not in it, so the archive doesn't show up in
        // entries(tools()).
        const QString archive = scratch(u"made.tgz"_s);
        QProcess tar;
        // Naming the top-level entries instead of "." is what keeps "./" out of the stored paths:
        // a file "package/lib/tsc" is packed under exactly that name. With no files, tar would get
        // no names to pack, so callers pass at least one.
        tar.start(u"/usr/bin/tar"_s, QStringList{u"-czf"_s, archive, u"-C"_s, content.path()} +
                                         QDir(content.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
        EXPECT_TRUE(tar.waitForFinished(30000));
        EXPECT_EQ(tar.exitCode(), 0);
        QFile made(archive);
        EXPECT_TRUE(made.open(QIODevice::ReadOnly));
        const QByteArray bytes = made.readAll();
        // The bytes are already in memory, so the file can go, and the next call starts without an
        // old archive.
        made.remove();
        return bytes;
    }

    // An installer whose TypeScript download gives `served` and whose pin is
    // the digest of `pinned`.
    std::unique_ptr<Installer> typeScriptInstaller(const QByteArray& pinned, const QByteArray& served)
    {
        // Only the digest is replaced. The version stays the shipped one, which is why these tests
        // expect a folder named "typescript-7.0.2".
        Installer::Pins pins = Installer::Pins::fromResources();
        pins.typescript.integrity = NpmRegistryStandIn::integrity(pinned);
        // The compiler comes by download, so the npm step isn't needed. It fails with "unused"
        // rather than succeeding, so that a stray call to it would show up in a test's result. The
        // served bytes are captured by value because the callback outlives this call.
        return std::make_unique<Installer>(
            tools(), pins,
            [this, served](const QUrl&) {
                ++downloads;
                return Installer::Result<QByteArray>(served);
            },
            [](const QString&) { return Installer::Result<void>(std::unexpected(Failure::install(u"unused"_s))); });
    }

    // Atomic because the installer works on its own threads, so the callback may count on one
    // thread while the test reads on another.
    std::atomic<int> downloads = 0;

private:
    QTemporaryDir m_scratch;
};

// The smallest package that passes as a compiler. The leading "package/" is dropped when
// unpacking, so "package/lib/tsc" ends up as "typescript-7.0.2/lib/tsc". The script prints the
// version that installBoth() looks for when it runs the compiler.
const QMap<QString, QByteArray> compilerPackage{{u"package/lib/tsc"_s, "#!/bin/sh\necho 7.0.2\n"},
                                                {u"package/package.json"_s, "{}"}};

TEST_F(LanguageToolInstallerTest, AnExecutableInPlaceIsGivenAtOnceWithoutInstalling)
{
    std::atomic<int> installs = 0;
    // The download callback can stay empty because the web tool is installed by the npm step, and
    // the count shows that even that step isn't reached here.
    Installer installer(tools(), Installer::Pins::fromResources(), {}, [&](const QString&) {
        ++installs;
        return Installer::Result<void>();
    });
    // executable() works out the path without needing an install, so the test can put a file there
    // first.
    const QString css = installer.executable(Tool::web, u"vscode-css-language-server"_s);
    ASSERT_TRUE(writeScratchFile(css, "#!/bin/sh\n", true));
    const QStringList before = entries(tools());

    QFuture<Installer::Result<QString>> ensured = installer.ensure(Tool::web, u"vscode-css-language-server"_s);
    // Checked before anything waits on the future: with the file in place, ensure() must hand back
    // a finished answer, not start work in the background.
    EXPECT_TRUE(ensured.isFinished());
    ASSERT_TRUE(ensured.result());
    EXPECT_EQ(*ensured.result(), css);
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(entries(tools()), before);
}

TEST_F(LanguageToolInstallerTest, FoldersAreNamedByToolAndPinnedVersion)
{
    Installer::Pins pins = Installer::Pins::fromResources();
    // Guards the removal below: it proves that the resources do hold an entry for all three npm
    // tools, so the missing one is missing only because the test took it out.
    ASSERT_EQ(pins.npm.size(), 3);
    pins.npm.remove(Tool::intelephense); // as when its lock file is missing
    // Both callbacks are empty, since only paths are worked out and nothing is installed.
    const Installer installer(u"/t"_s, pins, {}, {});
    EXPECT_EQ(installer.installFolder(Tool::typescript), u"/t/typescript-7.0.2"_s);
    EXPECT_EQ(installer.installFolder(Tool::typescriptLegacy), u"/t/typescript-legacy-6.0.2"_s);
    EXPECT_EQ(installer.installFolder(Tool::web), u"/t/web-4.10.0"_s);
    // A tool without an npm pin still gets a folder name, with "0" in place of the version.
    EXPECT_EQ(installer.installFolder(Tool::intelephense), u"/t/intelephense-0"_s);
    // The compiler is unpacked straight into its folder and sits in "lib", while the npm tools are
    // reached through "node_modules/.bin".
    EXPECT_EQ(installer.executable(Tool::typescript, u"tsc"_s), u"/t/typescript-7.0.2/lib/tsc"_s);
    EXPECT_EQ(installer.executable(Tool::web, u"vscode-html-language-server"_s),
              u"/t/web-4.10.0/node_modules/.bin/vscode-html-language-server"_s);
    EXPECT_EQ(Installer::tool(u"typescript-legacy"), Tool::typescriptLegacy);
    // Tool names are matched by exact letter case, and an unknown name gives no tool instead of a
    // default one.
    EXPECT_EQ(Installer::tool(u"TypeScript"), std::nullopt);
}

TEST_F(LanguageToolInstallerTest, PinnedTarballIsTheLinuxCompilerWithTheRegistrysDigest)
{
    const Installer::Download pin = Installer::Pins::fromResources().typescript;
    EXPECT_EQ(text(pin.url.toString()),
              "https://registry.npmjs.org/@typescript/typescript-linux-x64/-/typescript-linux-x64-7.0.2.tgz");
    EXPECT_EQ(pin.version, u"7.0.2"_s);
    EXPECT_TRUE(pin.integrity.startsWith(u"sha512-"_s));
    // "sha512-" is 7 characters and the 64 bytes of a SHA-512 digest take 88 in Base64, padding
    // included: 7 + 88 = 95. A shortened digest would fail here.
    EXPECT_EQ(pin.integrity.size(), 95);
}

TEST_F(LanguageToolInstallerTest, ATarballThatFailsItsDigestWritesNothing)
{
    const QByteArray genuine = tarball(compilerPackage);
    QByteArray tampered = genuine;
    // Flips a single bit in the middle and keeps the length, so only the digest can tell the two
    // archives apart. The cast is needed because ^ gives an int.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x20);
    auto installer = typeScriptInstaller(genuine, tampered);
    // An older install stays: nothing is removed before the new one is in hand.
    ASSERT_TRUE(writeScratchFile(tools() + u"/typescript-6.0.0/lib/tsc"_s, "old", true));

    // result() blocks until the install has ended, so the checks below see its final state.
    const auto ensured = installer->ensure(Tool::typescript, u"tsc"_s).result();
    ASSERT_FALSE(ensured);
    EXPECT_EQ(ensured.error(), Failure::fingerprint());
    EXPECT_EQ(text(ensured.error().message()), "what was downloaded wasn't what Tavrin expects, so it wasn't used.");
    // The listing includes hidden entries, so this also shows that no half-made folder stays. The
    // count after it shows that a wrong digest isn't answered with a second download.
    EXPECT_EQ(entries(tools()), QStringList{u"typescript-6.0.0"_s});
    EXPECT_EQ(downloads, 1);
}

TEST_F(LanguageToolInstallerTest, AGenuineTarballIsUnpackedAndReplacesOlderCompilers)
{
    const QByteArray genuine = tarball(compilerPackage);
    auto installer = typeScriptInstaller(genuine, genuine);
    ASSERT_TRUE(writeScratchFile(tools() + u"/typescript-6.0.0/lib/tsc"_s, "old", true));
    // "typescript-legacy-6.0.2" also begins with "typescript-", so a clean-up that went by that
    // prefix alone would delete another tool's install. The listing below expects it to survive.
    ASSERT_TRUE(writeScratchFile(tools() + u"/typescript-legacy-6.0.2/node_modules/.bin/typescript-language-server"_s,
                                 "", true));
    // A hidden folder left by an interrupted install is not an older compiler, and the clean-up
    // must leave it where it is.
    ASSERT_TRUE(QDir().mkpath(tools() + u"/.fetching-typescript-LEFT-BEHIND"_s));

    const auto ensured = installer->ensure(Tool::typescript, u"tsc"_s).result();
    ASSERT_TRUE(ensured) << text(ensured.error().message());
    EXPECT_EQ(*ensured, tools() + u"/typescript-7.0.2/lib/tsc"_s);
    // Owner, group and others (the user bits in between depend on who runs the test).
    EXPECT_EQ(QFile::permissions(*ensured) & 0x7077, QFile::Permissions(0x7055));
    EXPECT_EQ(entries(tools()), (QStringList{u".fetching-typescript-LEFT-BEHIND"_s, u"typescript-7.0.2"_s,
                                             u"typescript-legacy-6.0.2"_s}));
    // The downloaded archive must not stay inside the finished install.
    EXPECT_FALSE(QFileInfo::exists(tools() + u"/typescript-7.0.2/package.tgz"_s));
}

// One way for an archive to be broken although its digest is right. The name becomes the test's
// suffix, so it may hold only letters, digits and underscores.
struct BrokenTarballCase {
    std::string name;
    QMap<QString, QByteArray> files; // empty: bytes that are no archive at all
    std::string message;
};

class LanguageToolInstallerBrokenTarball : public LanguageToolInstallerTest,
                                           public testing::WithParamInterface<BrokenTarballCase> {};

TEST_P(LanguageToolInstallerBrokenTarball, FailsInsideTheInstallFrameAndLeavesNoFolder)
{
    // The empty map stands for bytes that aren't gzip, and it must not reach tarball(), which
    // needs at least one file to pack.
    const QByteArray bytes = GetParam().files.isEmpty() ? QByteArray("not gzip at all") : tarball(GetParam().files);
    // The same bytes are pinned and served, so the digest check passes and the failure has to come
    // from opening or searching the archive.
    auto installer = typeScriptInstaller(bytes, bytes);
    const auto ensured = installer->ensure(Tool::typescript, u"tsc"_s).result();
    ASSERT_FALSE(ensured);
    EXPECT_EQ(text(ensured.error().message()), GetParam().message);
    // The tools folder must hold nothing at all, hidden working folders included. On failure the
    // names left behind are printed.
    EXPECT_TRUE(entries(tools()).isEmpty()) << text(entries(tools()).join(u' '));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LanguageToolInstallerBrokenTarball,
    testing::Values(BrokenTarballCase{"NoCompiler",
                                      {{u"package/bin/tsc"_s, "x"}},
                                      "npm couldn't install it (its archive has no tsc in it)."},
                    BrokenTarballCase{"NotAnArchive", {}, "npm couldn't install it (its archive wouldn't open)."}),
    [](const auto& info) { return info.param.name; });

TEST_F(LanguageToolInstallerTest, TwoRequestsForOneToolShareOneInstall)
{
    std::atomic<int> installs = 0;
    // Holds the install inside its callback until both requests are made. Without it the first
    // install might finish before the second request, which would then find its executable in
    // place, and the test would pass without any sharing.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Installer installer(tools(), Installer::Pins::fromResources(), {}, [&](const QString& folder) {
        ++installs;
        released.wait();
        // One install supplies both commands, so each request can find its own executable although
        // the step ran once.
        for (const QString& command : {u"vscode-css-language-server"_s, u"vscode-html-language-server"_s})
            writeScratchFile(folder + u"/node_modules/.bin/"_s + command, "#!/bin/sh\n", true);
        return Installer::Result<void>();
    });

    auto css = installer.ensure(Tool::web, u"vscode-css-language-server"_s);
    auto html = installer.ensure(Tool::web, u"vscode-html-language-server"_s);
    // Must come before the calls to result() below: the callback waits for this, so asking for a
    // result first would block for good.
    release.set_value();

    ASSERT_TRUE(css.result());
    ASSERT_TRUE(html.result());
    EXPECT_EQ(*css.result(), tools() + u"/web-4.10.0/node_modules/.bin/vscode-css-language-server"_s);
    EXPECT_EQ(*html.result(), tools() + u"/web-4.10.0/node_modules/.bin/vscode-html-language-server"_s);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(entries(tools()), QStringList{u"web-4.10.0"_s});
    // The callback writes only under "node_modules", so the two JSON files come from the
    // installer, which puts them there for npm to work from.
    EXPECT_EQ(entries(tools() + u"/web-4.10.0"_s),
              (QStringList{u"node_modules"_s, u"package-lock.json"_s, u"package.json"_s}));
}

// The HTML server looks for TypeScript's library files under
// "node_modules/node_modules/typescript/lib" of the install: a fresh install
// links that path to the TypeScript the server runs with, whether npm nested
// it in the server's package or hoisted it, and an install made before the
// link gets it at its next use without installing again.
TEST_F(LanguageToolInstallerTest, TheWebToolFindsTheScriptLibraryOfItsTypeScript)
{
    const QString html = u"vscode-html-language-server"_s;
    const QString library = u"/node_modules/node_modules/typescript/lib/lib.dom.d.ts"_s;
    // Two passes, one with TypeScript nested inside the server's package and one with it hoisted
    // to the top of "node_modules".
    for (const QString& typeScript : {u"vscode-langservers-extracted/node_modules/typescript"_s, u"typescript"_s}) {
        SCOPED_TRACE(text(typeScript));
        // Without this the second pass would find the first pass's executable in place and install
        // nothing.
        QDir(tools()).removeRecursively();
        // Used in two ways: as the npm step of a fresh install, and called directly to imitate an
        // install made without the link.
        const auto layout = [&](const QString& folder) {
            writeScratchFile(folder + u"/node_modules/.bin/"_s + html, "#!/bin/sh\n", true);
            // The file holds its own layout's path as text, so reading it through the link proves
            // which TypeScript the link leads to.
            writeScratchFile(folder + u"/node_modules/"_s + typeScript + u"/lib/lib.dom.d.ts"_s, typeScript.toUtf8());
            return Installer::Result<void>();
        };
        std::atomic<int> installs = 0;
        Installer installer(tools(), Installer::Pins::fromResources(), {}, [&](const QString& folder) {
            ++installs;
            return layout(folder);
        });
        const QString installed = installer.installFolder(Tool::web);

        auto fresh = installer.ensure(Tool::web, html);
        ASSERT_TRUE(fresh.result()) << text(fresh.result().error().message());
        QFile linked(installed + library);
        ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
        EXPECT_EQ(linked.readAll(), typeScript.toUtf8());

        // Lays out the same files again without the installer. The check that follows makes sure
        // the link really is absent, so that finding it after ensure() means that ensure() made
        // it.
        QDir(tools()).removeRecursively();
        layout(installed);
        ASSERT_FALSE(QFileInfo::exists(installed + library));
        ASSERT_TRUE(installer.ensure(Tool::web, html).result());
        EXPECT_TRUE(QFileInfo::exists(installed + library));
        // The one install is the fresh one: the second ensure() found the executable in place and
        // only added the link.
        EXPECT_EQ(installs, 1);
    }
}

TEST_F(LanguageToolInstallerTest, TwoRequestsSharingAFailedInstallGetTheSameFailureAndTheNextStartsAfresh)
{
    std::atomic<int> installs = 0;
    // Keeps the failing install running until both requests have joined it, as in the test of the
    // shared success.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Installer installer(tools(), Installer::Pins::fromResources(), {}, [&](const QString&) {
        ++installs;
        released.wait();
        return Installer::Result<void>(std::unexpected(Failure::install(u"ETARGET no matching version"_s)));
    });

    auto first = installer.ensure(Tool::intelephense, u"intelephense"_s);
    auto second = installer.ensure(Tool::intelephense, u"intelephense"_s);
    release.set_value();
    ASSERT_FALSE(first.result());
    // Both callers get an equal failure from the one run, and the count of 1 below confirms that
    // the second didn't start its own.
    EXPECT_EQ(first.result().error(), second.result().error());
    EXPECT_EQ(text(first.result().error().message()), "npm couldn't install it (ETARGET no matching version).");
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(entries(tools()).isEmpty());

    // A failure isn't remembered, so this request runs the step again and the count goes from 1 to
    // 2. It doesn't hang, because the shared future stays ready once the promise is set.
    EXPECT_FALSE(installer.ensure(Tool::intelephense, u"intelephense"_s).result());
    EXPECT_EQ(installs, 2);
}

TEST_F(LanguageToolInstallerTest, AnInstallThatLeavesNoExecutableSaysSo)
{
    // The step reports success but writes nothing. The installer has to look for the executable
    // itself and not take npm's word for it.
    Installer installer(tools(), Installer::Pins::fromResources(), {},
                        [](const QString&) { return Installer::Result<void>(); });
    const auto ensured = installer.ensure(Tool::typescriptLegacy, u"typescript-language-server"_s).result();
    ASSERT_FALSE(ensured);
    EXPECT_EQ(text(ensured.error().message()),
              "npm couldn't install it (typescript-language-server isn't where it should be afterwards).");
}

TEST_F(LanguageToolInstallerTest, AToolWithoutLockFilesHasNoVersions)
{
    // The folder is never created, so there are no lock files to read and the npm pins come back
    // empty instead of failing.
    Installer::Pins pins = Installer::Pins::fromFolder(scratch(u"no-locks"_s));
    EXPECT_TRUE(pins.npm.isEmpty());
    // This step would report success, so the message below can't come from npm: the lack of
    // versions has to be noticed by the installer.
    Installer installer(tools(), pins, {}, [](const QString&) { return Installer::Result<void>(); });
    EXPECT_EQ(installer.installFolder(Tool::web), tools() + u"/web-0"_s);
    const auto ensured = installer.ensure(Tool::web, u"vscode-css-language-server"_s).result();
    ASSERT_FALSE(ensured);
    EXPECT_EQ(text(ensured.error().message()), "npm couldn't install it (Tavrin has no versions for it).");
}

TEST_F(LanguageToolInstallerTest, AnInstallAfterAnOlderVersionRemovesIt)
{
    ASSERT_TRUE(writeScratchFile(tools() + u"/typescript-legacy-5.9.0/x"_s, ""));
    // The reverse of the compiler's clean-up test: installing the legacy tools removes their own
    // 5.9.0 and must leave the compiler, whose folder name shares the first part.
    ASSERT_TRUE(writeScratchFile(tools() + u"/typescript-7.0.2/lib/tsc"_s, "", true));
    Installer installer(tools(), Installer::Pins::fromResources(), {}, [](const QString& folder) {
        writeScratchFile(folder + u"/node_modules/.bin/typescript-language-server"_s, "", true);
        return Installer::Result<void>();
    });
    ASSERT_TRUE(installer.ensure(Tool::typescriptLegacy, u"typescript-language-server"_s).result());
    EXPECT_EQ(entries(tools()), (QStringList{u"typescript-7.0.2"_s, u"typescript-legacy-6.0.2"_s}));
}

// The script is a whole shell program that plays npm, and the message is the complete text a user
// would see.
struct NpmCase {
    std::string name;
    QString script;
    std::string message;
};

class LanguageToolInstallerNpm : public LanguageToolInstallerTest, public testing::WithParamInterface<NpmCase> {};

TEST_P(LanguageToolInstallerNpm, ReportsHowNpmFailed)
{
    const QString npm = scratch(u"npm"_s);
    ASSERT_TRUE(writeScratchFile(npm, GetParam().script.toUtf8(), true));
    const auto ran = Installer::npmCi(npm, scratch(QString()));
    ASSERT_FALSE(ran);
    EXPECT_EQ(text(ran.error().message()), GetParam().message);
}

// The first script writes four lines to stderr: the code, the 404 text, one of only blanks and an
// empty one. The last two are passed over, and the 404 line is quoted with its surrounding spaces
// kept. The second script writes nothing, so its exit status is reported instead.
INSTANTIATE_TEST_SUITE_P(
    Table, LanguageToolInstallerNpm,
    testing::Values(
        NpmCase{"LastNonBlankErrorLine",
                u"#!/bin/sh\nprintf 'npm error code E404\\n  npm error 404 Not Found  \\n \\t \\n\\n' >&2\nexit 1\n"_s,
                "npm couldn't install it (  npm error 404 Not Found  )."},
        NpmCase{"SilentFailureGivesItsStatus", u"#!/bin/sh\nexit 1\n"_s,
                "npm couldn't install it (it stopped with status 1)."}),
    [](const auto& info) { return info.param.name; });

TEST_F(LanguageToolInstallerTest, NpmRunsCiWithoutScriptsInTheFolder)
{
    const QString npm = scratch(u"npm"_s);
    // Writes its working folder and arguments to a relative path, so finding "seen" inside "work"
    // already proves where npm was started.
    ASSERT_TRUE(writeScratchFile(npm, "#!/bin/sh\necho \"$PWD $*\" > seen\n", true));
    const QString folder = scratch(u"work"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(Installer::npmCi(npm, folder));
    QFile seen(folder + u"/seen"_s);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    // trimmed() drops the newline that echo adds. Of the arguments, --ignore-scripts matters most:
    // it stops npm from running the install scripts that packages bring along.
    EXPECT_EQ(seen.readAll().trimmed().toStdString(),
              (folder + u" ci --ignore-scripts --no-audit --no-fund --omit=dev --loglevel=error"_s).toStdString());
}

TEST_F(LanguageToolInstallerTest, AnHttpErrorIsADownloadFailure)
{
    QTcpServer server;
    // With no port given the system picks a free one, and serverPort() below puts it into the URL.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The server lives on the thread that calls fetch(), so it can answer only because events are
    // still handled on this thread while fetch() waits.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // Sent as soon as any bytes arrive, without reading the request properly, since the
            // answer is the same for every path. The zero length tells the client that no body
            // follows.
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    const auto fetched = Installer::fetch(QUrl(u"http://127.0.0.1:%1/x.tgz"_s.arg(server.serverPort())));
    ASSERT_FALSE(fetched);
    EXPECT_EQ(text(fetched.error().message()), "it couldn't be downloaded (the server said 404).");
}

// A server that would send more than any archive is refused at its first
// bytes, not read into memory to the end.
TEST_F(LanguageToolInstallerTest, AnArchivePastTheSizeCapIsADownloadFailure)
{
    LoopbackHttpServer::Answer endless{.status = 200, .headers = {}, .body = "\x1f\x8b"};
    // 1 << 32 is 4294967296 bytes, or 4 GiB, 16 times the 256 MiB limit, though the body itself is
    // only two bytes. The shift is done in qsizetype because 32 is too far for an int.
    endless.declaredLength = qsizetype(1) << 32;
    LoopbackHttpServer server([&endless](const LoopbackHttpServer::Request&) { return endless; });
    const auto fetched = Installer::fetch(server.baseAddress().resolved(QUrl(u"x.tgz"_s)));
    ASSERT_FALSE(fetched);
    EXPECT_EQ(text(fetched.error().message()), "it couldn't be downloaded (it is over 256 MiB).");
}

TEST(ToolEnvironment, PutsTheProgramNodeAndTheUsualFoldersFirstEachOnce)
{
    ScopedHome home;
    // Chosen for its edge cases: an empty entry between the two colons, folders that may also be
    // among the usual ones, and the program's own folder at the very end.
    home.set("PATH", u"/usr/bin::/opt/homebrew/bin:/custom:/tools/bin"_s);
    const Tools::Environment environment = toolEnvironment(u"/tools/bin/server"_s);
    const QStringList path = environment.value(u"PATH"_s).split(u':');

    QStringList expected{u"/tools/bin"_s};
    // Node may not be installed where the test runs, so its folder is expected only if it is
    // found.
    if (const auto node = Tools::locate(u"node"_s, QDateTime::currentDateTimeUtc()))
        expected.append(QFileInfo(*node).absolutePath());
    expected.append(Tools::usualFolders());
    // "/usr/bin" isn't added here, so the test counts on it being among the folders above. The
    // empty entry is expected to vanish.
    expected.append({u"/opt/homebrew/bin"_s, u"/custom"_s});
    // Keeps the first of each, so "/tools/bin" stays at the front and isn't repeated from the end
    // of PATH.
    expected.removeDuplicates();
    EXPECT_EQ(text(path.join(u':')), text(expected.join(u':')));
    EXPECT_EQ(environment.value(u"HOME"_s), home.root());
}

// Installs the compiler and the legacy TypeScript tools through the real
// download and the real `npm ci`, with npm's cache in `scratch`, and checks
// that the compiler says `version` and the legacy install holds `file`.
void installBoth(Installer& installer, ScopedHome& home, const QTemporaryDir& scratch, const char* version,
                 const QString& legacyCommand, const QString& file)
{
    // npm reads npm_config_* variables as settings, so these must be set before ensure() starts
    // it. A separate cache keeps packages cached on the machine from standing in for a download.
    home.set("npm_config_cache", scratch.filePath(u"npm-cache"_s));
    home.set("npm_config_update_notifier", u"false"_s);
    // The installer works on its own threads; the stand-in answers on this one.
    const auto finished = [](const QFuture<Installer::Result<QString>>& future) {
        EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, std::chrono::minutes(10)));
        return future.result();
    };

    const auto compiler = finished(installer.ensure(Tool::typescript, u"tsc"_s));
    // ASSERT_TRUE returns from this function only, so a caller's own later checks still run after
    // a failure here.
    ASSERT_TRUE(compiler) << text(compiler.error().message());
    QProcess tsc;
    // Starting the compiler shows that it was unpacked whole and may be executed, which a look at
    // the path alone would not.
    tsc.start(*compiler, {u"--version"_s});
    ASSERT_TRUE(tsc.waitForFinished(30000));
    EXPECT_TRUE(tsc.readAllStandardOutput().contains(version));

    const auto server = finished(installer.ensure(Tool::typescriptLegacy, legacyCommand));
    ASSERT_TRUE(server) << text(server.error().message());
    EXPECT_TRUE(QFileInfo(*server).isExecutable()) << text(*server);
    EXPECT_TRUE(QFileInfo::exists(installer.installFolder(Tool::typescriptLegacy) + file)) << text(file);
}

// npm's registry stands in on a loopback port: the compiler tarball comes by
// the real download, the legacy tools by the real `npm ci` from a lock file
// that names the stand-in's tarball, and nothing reaches the network.
TEST_F(LanguageToolInstallerTest, InstallsFromAStandInOfTheRegistry)
{
    NpmRegistryStandIn registry;
    ASSERT_TRUE(registry.isListening());
    const QByteArray compiler = tarball(compilerPackage);
    registry.publish(u"typescript-linux-x64"_s, u"7.0.2"_s, compiler);
    // Packed once and used for both publishing and the digest. Packing the same files again could
    // give other bytes, because tar records modification times.
    const QByteArray server = tarball(
        {{u"package/package.json"_s, R"({"name":"tiny-server","version":"1.0.0","bin":{"tiny-server":"cli.js"}})"},
         {u"package/cli.js"_s, "#!/usr/bin/env node\nconsole.log('tiny');\n"}});
    registry.publish(u"tiny-server"_s, u"1.0.0"_s, server);

    // Starts with empty pins, not the shipped ones, so only the two tools set below can be
    // installed.
    Installer::Pins pins;
    pins.typescript = {registry.tarballURL(u"typescript-linux-x64"_s, u"7.0.2"_s),
                       NpmRegistryStandIn::integrity(compiler), u"7.0.2"_s};
    const QByteArray lock =
        QStringLiteral(R"({"name":"tools","version":"1.0.0","lockfileVersion":3,"requires":true,
"packages":{"":{"name":"tools","version":"1.0.0","dependencies":{"tiny-server":"1.0.0"}},
"node_modules/tiny-server":{"version":"1.0.0","resolved":"%1","integrity":"%2","bin":{"tiny-server":"cli.js"}}}})")
            .arg(registry.tarballURL(u"tiny-server"_s, u"1.0.0"_s).toString(), NpmRegistryStandIn::integrity(server))
            .toUtf8();
    pins.npm.insert(Tool::typescriptLegacy,
                    {R"({"name":"tools","version":"1.0.0","private":true,"dependencies":{"tiny-server":"1.0.0"}})",
                     lock, u"1.0.0"_s});

    ScopedHome home;
    home.set("npm_config_registry", registry.url().toString());
    QTemporaryDir npmScratch;
    Installer installer(tools(), pins, &Installer::fetch, &Installer::npmInstall);
    installBoth(installer, home, npmScratch, "7.0.2", u"tiny-server"_s, u"/node_modules/tiny-server/cli.js"_s);
    EXPECT_TRUE(registry.requested().contains(u"/typescript-linux-x64/-/typescript-linux-x64-7.0.2.tgz"_s));
    EXPECT_TRUE(registry.requested().contains(u"/tiny-server/-/tiny-server-1.0.0.tgz"_s));
}

// Talks to the public registry, only when TAVRIN_REAL_NPM_REGISTRY=1: the
// pinned compiler must match its published digest, and npm must install the
// shipped lock file as it stands.
TEST(LanguageToolInstallerRegistry, InstallsThePinnedToolsFromTheRegistry)
{
    // GTEST_SKIP() returns from the test, so nothing is created or downloaded unless the variable
    // is exactly "1".
    if (qgetenv("TAVRIN_REAL_NPM_REGISTRY") != "1")
        GTEST_SKIP() << "set TAVRIN_REAL_NPM_REGISTRY=1 to install from the public npm registry";
    QTemporaryDir scratch;
    ScopedHome home;
    // Uses the shipped pins and the real functions throughout, so a pin that no longer matches the
    // registry fails here.
    Installer installer(scratch.filePath(u"LanguageServers"_s), Installer::Pins::fromResources(), &Installer::fetch,
                        &Installer::npmInstall);
    installBoth(installer, home, scratch, "7.0.2", u"typescript-language-server"_s,
                u"/node_modules/typescript/lib/tsserver.js"_s);
}

} // namespace
