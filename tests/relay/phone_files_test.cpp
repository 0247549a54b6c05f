// The phone's work on a checkout's files against a real repository: paths
// that lead out of the checkout or through a link are refused and change
// nothing, saves write only over the version the phone read and keep the
// file as it was, and the search reads the files on disk.

#include "relay/payload.h"
#include "relay/phone_files.h"
#include "relay/phone_path.h"
#include "relay/request_dispatcher.h"

#include "code/workspace/code_workspace.h"
#include "code/workspace/open_file.h"
#include "platform/defaults.h"

#include "support/git_fixture.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

// Everything under a folder, links as links: path, kind, mode, owner and
// content or destination.
QStringList filesSnapshot(const QString& root)
{
    QStringList seen;
    // Hidden brings in dot folders such as .git, and System brings in links whose destination is
    // gone. Links to folders are listed but not entered, as FollowSymlinks is not given, so files
    // behind them are seen once, at their real place.
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // lstat looks at the link itself, so a link swapped for the file it points to changes the
        // entry. A failed call leaves the zeroes, which no existing item's mode equals.
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        // The mode is kept whole, with its file type bits: a plain file with mode 0644 reads
        // 100644.
        QString entry = path + u' ' + QString::number(info.st_mode, 8) + u' ' + QString::number(info.st_uid);
        if (S_ISLNK(info.st_mode)) {
            entry += u" -> "_s + QFileInfo(path).symLinkTarget();
        } else if (S_ISREG(info.st_mode)) {
            QFile file(path);
            (void)file.open(QIODevice::ReadOnly);
            // A file that can't be opened is hashed as empty. Its path, mode and owner still count
            // in the comparison.
            entry += u' ' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        seen.append(entry);
    }
    // The walk gives no fixed order, so two snapshots of the same files compare equal only once
    // sorted.
    seen.sort();
    return seen;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A fresh repository for each test, with a folder beside it that the phone must not reach and
// links leading both out of the checkout and back into it. The helpers turn calls that answer
// through a callback into plain return values.
class PhoneFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        git.init(git.path(u"app"_s));
        git.write(git.path(u"app/src/main.cpp"_s), "int main() { return needle; }\n");
        // Committed with CRLF, so tests can tell the bytes on disk, which are hashed, from the
        // text the phone gets, which has plain line feeds.
        git.write(git.path(u"app/notes.txt"_s), "one\r\ntwo\r\n");
        git.commit(git.path(u"app"_s));
        // This holds the same word as main.cpp, so a search that followed a link would give itself
        // away with a second file.
        git.write(git.path(u"outside/secret.txt"_s), "needle in the secret\n");
        // A relative destination is resolved from the folder that holds the link: ../outside in
        // app leads to the outside folder beside app. The links are made after the commit, so git
        // does not track them.
        link(u"../outside"_s, u"app/link-out"_s);
        link(u"../outside/secret.txt"_s, u"app/secret-link"_s);
        link(u"src"_s, u"app/link-in"_s);
    }

    void link(const QString& destination, const QString& at) const
    {
        // The destination is written into the link as given, while the link's own place is taken
        // under the fixture's root. A failed assertion leaves this helper but not the SetUp that
        // called it.
        ASSERT_EQ(::symlink(QFile::encodeName(destination).constData(), QFile::encodeName(git.path(at)).constData()), 0);
    }

    QByteArray bytesAt(const QString& path) const
    {
        QFile file(git.path(path));
        // A missing file and an empty one both give empty bytes, so a check for absence has to ask
        // the file system instead.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A success turns into text that matches no refusal, so an unexpected success shows up in the
    // failed comparison.
    static QString errorOf(const auto& result) { return result ? u"(no error)"_s : result.error().message(); }

    // What a call that answers through a callback gave, once it has.
    template <typename Record> static std::expected<Record, LinkError> awaited(const auto& call)
    {
        // The outer optional means "not answered yet" and the inner expected means "answered, well
        // or badly". The wait ends on either answer, not on success alone.
        std::optional<std::expected<Record, LinkError>> answer;
        call([&answer](std::expected<Record, LinkError> given) { answer = std::move(given); });
        EXPECT_TRUE(waitUntil([&answer] { return answer.has_value(); }));
        // If the wait runs out, the caller gets an ordinary error to check, rather than an empty
        // optional to read from.
        return answer.value_or(std::unexpected(LinkError(LinkError::Kind::refused, u"(no answer)"_s)));
    }

    std::expected<Tree, LinkError> tree(const Checkout& on)
    {
        return awaited<Tree>([&](const auto& done) { files.tree(on, done); });
    }
    std::expected<File, LinkError> read(const Checkout& on, const QString& path)
    {
        return awaited<File>([&](const auto& done) { files.read(on, path, done); });
    }
    std::expected<Saved, LinkError> save(const Checkout& on, const SaveRequest& request)
    {
        return awaited<Saved>([&](const auto& done) { files.save(on, request, done); });
    }
    std::expected<SearchResults, LinkError> search(const Checkout& on, const SearchRequest& request)
    {
        return awaited<SearchResults>([&](const auto& done) { files.search(on, request, done); });
    }

    // Members are built in the order they are declared: checkout takes its path from git, and
    // files takes its drafts folder from home, so both sources must come first.
    ScopedHome home;
    GitFixture git;
    // The id is the checkout's path. Two checkouts can share a name, as the worktree test below
    // does, and still be told apart by id.
    Checkout checkout{.id = git.path(u"app"_s), .name = u"app"_s};
    PhoneFiles files{Drafts(home.path(u"drafts"_s))};
};

} // namespace

TEST_F(PhoneFilesTest, PathsThatLeaveTheCheckoutOrPassALinkAreRefusedAndChangeNothing)
{
    // The expected text comes from the same function the code under test uses, so the cases pin
    // which refusal is given and for which path, not its wording.
    const auto refusedText = [](const QString& path) { return PhonePath::refusal(path).message(); };
    struct Case {
        const char* name;
        QString path;
        QString refusal;
    };
    // 300 characters is more than the 255 bytes common file systems allow for one name. The
    // refusal expected for it is the system's own error text, not the one for a path out of
    // bounds.
    const QString tooLong(300, u'a');
    // The NUL case works because the literal keeps its full length: the string goes on past the
    // NUL, while a C call given the same bytes would stop at src/main.cpp, a file that exists.
    const QList<Case> cases{
        {"a parent piece", u"../outside/secret.txt"_s, refusedText(u"../outside/secret.txt"_s)},
        {"absolute", u"/etc/passwd"_s, refusedText(u"/etc/passwd"_s)},
        {"absolute into the outside", git.path(u"outside/secret.txt"_s), refusedText(git.path(u"outside/secret.txt"_s))},
        {"a linked folder leading out", u"link-out/secret.txt"_s, refusedText(u"link-out/secret.txt"_s)},
        {"a linked folder leading back in", u"link-in/main.cpp"_s, refusedText(u"link-in/main.cpp"_s)},
        {"a link to a file outside", u"secret-link"_s, refusedText(u"secret-link"_s)},
        {"a NUL", u"src/main.cpp\u0000x"_s, refusedText(u"src/main.cpp\u0000x"_s)},
        {"a name too long", tooLong, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))},
        {"a folder name too long", tooLong + u"/x"_s, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))},
        {"empty", QString(), refusedText(QString())},
        {"git's own files", u".GIT/config"_s, refusedText(u".GIT/config"_s)},
        {"an empty piece", u"src//main.cpp"_s, refusedText(u"src//main.cpp"_s)},
        {"a dot piece", u"src/./main.cpp"_s, refusedText(u"src/./main.cpp"_s)},
        {"a trailing slash", u"src/"_s, refusedText(u"src/"_s)},
    };
    // The search reads no file through a link.
    const auto found = search(checkout, {.checkout = checkout.id, .query = u"needle"_s});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->files.size(), 1);
    EXPECT_EQ(found->files.front().path, u"src/main.cpp"_s);

    // Taken from the fixture's root rather than the checkout, so a write that lands in the outside
    // folder shows up too.
    const QStringList before = filesSnapshot(git.root());
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(errorOf(read(checkout, each.path)), each.refusal);
        // No expected hash is given, which for an existing file would otherwise come back as a
        // conflict. Getting the refusal shows the path is judged before the versions are compared.
        EXPECT_EQ(errorOf(save(checkout, {.checkout = checkout.id, .path = each.path, .text = u"pwned"_s})),
                  each.refusal);
        using Action = FileActionRequest::Action;
        // A new file at the top is no harm: an empty folder path names the top.
        for (const Action action : {Action::trash, Action::rename, Action::duplicate, Action::newFile}) {
            if (action != Action::newFile || !each.path.isEmpty()) {
                // Just the failure is checked, as the message can differ by action: renaming an
                // empty path, for one, asks for a file or folder to be named.
                EXPECT_FALSE(files.fileAction(
                    checkout, {.checkout = checkout.id, .action = action, .path = each.path, .name = u"renamed"_s}));
            }
        }
    }
    // A new item's name is guarded joined to its folder.
    EXPECT_EQ(errorOf(files.fileAction(checkout, {.checkout = checkout.id, .action = FileActionRequest::Action::newFile,
                                                  .path = u"src"_s, .name = u"../../outside/planted"_s})),
              refusedText(u"src/../../outside/planted"_s));
    // Joined into one string, so that a failure is printed as a line by line difference.
    EXPECT_EQ(filesSnapshot(git.root()).join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

TEST_F(PhoneFilesTest, ReadsGiveTheTextItsCommittedBaseAndTheHashOfTheBytesOnDisk)
{
    // Written over the committed file without a commit: the text must come from disk with three
    // lines, and the base from the commit with two.
    git.write(git.path(u"app/notes.txt"_s), "one\r\ntwo\r\nthree\r\n");
    const auto notes = read(checkout, u"notes.txt"_s);
    ASSERT_TRUE(notes) << errorOf(notes).toStdString();
    EXPECT_EQ(notes->text, u"one\ntwo\nthree\n"_s);
    EXPECT_EQ(notes->base, u"one\ntwo\n"_s);
    // The hash is of the CRLF bytes, not of the text above. The phone hands it back as the
    // expected version when it saves, so it has to match what is on disk.
    EXPECT_EQ(notes->hash, sha256("one\r\ntwo\r\nthree\r\n"));
    EXPECT_FALSE(notes->unreadable);
    EXPECT_FALSE(notes->macUnsaved);
    // Unsaved text the Code tab keeps for the file.
    Drafts(home.path(u"drafts"_s))
        .save({.path = u"notes.txt"_s, .text = u"unsaved"_s, .savedAt = QDateTime::currentDateTimeUtc()}, checkout.id);
    // The draft goes in through a second Drafts on the same folder. The same read gave false
    // before it was there, so the flag follows the drafts on disk for this checkout's id.
    EXPECT_TRUE(read(checkout, u"notes.txt"_s)->macUnsaved);

    // A file the last listing did not hold is listed first, and has no base.
    git.write(git.path(u"app/fresh.txt"_s), "new\n");
    const auto fresh = read(checkout, u"fresh.txt"_s);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->text, u"new\n"_s);
    // No base at all is different from an empty one, which would mean the file was committed
    // empty.
    EXPECT_FALSE(fresh->base);

    // The length is given because the bytes hold a NUL, where a plain C string would end.
    git.write(git.path(u"app/blob.bin"_s), QByteArray("\x01\x00\x02", 3));
    const auto binary = read(checkout, u"blob.bin"_s);
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->unreadable, u"This file isn't text."_s);
    EXPECT_FALSE(binary->text);
    // A file that isn't text still gets its hash, while the one over the limit below gets an empty
    // one.
    EXPECT_EQ(binary->hash, sha256(QByteArray("\x01\x00\x02", 3)));

    // Exactly the limit is read; one byte more is not.
    git.write(git.path(u"app/edge.txt"_s), QByteArray(PhoneFiles::readLimit, 'x'));
    git.write(git.path(u"app/over.txt"_s), QByteArray(PhoneFiles::readLimit + 1, 'x'));
    const auto edge = read(checkout, u"edge.txt"_s);
    ASSERT_TRUE(edge);
    // The text is plain ASCII, so its count of characters equals the file's count of bytes.
    EXPECT_EQ(edge->text->size(), PhoneFiles::readLimit);
    const auto over = read(checkout, u"over.txt"_s);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->unreadable, u"This file is over 4 MB — too large to edit on the phone."_s);
    EXPECT_EQ(over->hash, QString());
    EXPECT_FALSE(over->text);

    EXPECT_TRUE(read(checkout, u"gone.txt"_s).error().message().contains(u"No such file"_s));
}

TEST_F(PhoneFilesTest, ASaveWritesOnlyOverTheVersionThePhoneRead)
{
    // A new file, in folders that are not there yet.
    const auto made = save(checkout, {.checkout = checkout.id, .path = u"docs/new/a.md"_s, .text = u"héllo\n"_s});
    // With no expected hash the phone says it knows of no such file. The save goes ahead because
    // there is none.
    ASSERT_TRUE(made) << errorOf(made).toStdString();
    EXPECT_TRUE(made->saved);
    // The text is written as UTF-8, where é takes the two bytes c3 a9.
    EXPECT_EQ(bytesAt(u"app/docs/new/a.md"_s), "h\xc3\xa9llo\n");
    // The hash a save answers equals the one a fresh read gives, so the phone can save again
    // without reading in between.
    EXPECT_EQ(made->hash, read(checkout, u"docs/new/a.md"_s)->hash);

    // The file changed since: nothing is written, the phone gets it back.
    const auto conflict = save(checkout, {.checkout = checkout.id, .path = u"notes.txt"_s, .text = u"x"_s});
    ASSERT_TRUE(conflict);
    // A conflict is a successful answer with saved set to false, not an error. It carries the hash
    // of the bytes on disk and their text with plain line feeds, so the phone has the version it
    // missed.
    EXPECT_EQ(*conflict, (Saved{.saved = false, .hash = sha256("one\r\ntwo\r\n"), .current = u"one\ntwo\n"_s}));
    EXPECT_EQ(bytesAt(u"app/notes.txt"_s), "one\r\ntwo\r\n");

    // Over the version read, in the file's own line breaks.
    const auto saved = save(checkout, {.checkout = checkout.id, .path = u"notes.txt"_s, .text = u"one\n2\n"_s,
                                             .expected = sha256("one\r\ntwo\r\n")});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->saved);
    // The phone sent one\n2\n. As the file on disk breaks its lines with CRLF, each \n is written
    // as \r\n, and the hash answered is of those written bytes.
    EXPECT_EQ(bytesAt(u"app/notes.txt"_s), "one\r\n2\r\n");
    EXPECT_EQ(saved->hash, sha256("one\r\n2\r\n"));

    // The lone byte e9 is é in Latin-1 and is not valid UTF-8. The euro sign has no Latin-1 byte,
    // and since the expected hash is right, the encoding is the one reason to refuse.
    git.write(git.path(u"app/latin.txt"_s), "caf\xe9\n");
    EXPECT_EQ(errorOf(save(checkout, {.checkout = checkout.id, .path = u"latin.txt"_s, .text = u"5 €\n"_s,
                                            .expected = sha256("caf\xe9\n")})),
              u"latin.txt is Latin-1 text, and something typed has no Latin-1 form. Nothing was saved."_s);
    EXPECT_EQ(bytesAt(u"app/latin.txt"_s), "caf\xe9\n");

    const QByteArray binary("\x01\x00\x02", 3);
    git.write(git.path(u"app/blob.bin"_s), binary);
    EXPECT_EQ(errorOf(save(checkout, {.checkout = checkout.id, .path = u"blob.bin"_s, .text = u"x"_s,
                                            .expected = sha256(binary)})),
              u"That file isn't text any more."_s);
    // The same save without the hash is a conflict instead of an error, so a version that doesn't
    // match is answered as such even for a file that isn't text. There is no current text to send
    // along.
    const auto binaryConflict = save(checkout, {.checkout = checkout.id, .path = u"blob.bin"_s, .text = u"x"_s});
    ASSERT_TRUE(binaryConflict);
    EXPECT_EQ(*binaryConflict, (Saved{.saved = false, .hash = sha256(binary)}));
    EXPECT_EQ(bytesAt(u"app/blob.bin"_s), binary);

    // A save is held to the read limit: exactly the limit is written, one
    // byte more is not, new or over a file.
    const auto edge = save(checkout, {.checkout = checkout.id, .path = u"edge.txt"_s,
                                      .text = QString(PhoneFiles::readLimit, u'x')});
    ASSERT_TRUE(edge) << errorOf(edge).toStdString();
    EXPECT_TRUE(edge->saved);
    // The new file expects nothing and the existing one gets its right hash, so neither can fail
    // as a conflict and the size alone decides.
    for (const auto& [path, expected] : {std::pair(u"big.txt"_s, QString()), std::pair(u"edge.txt"_s, edge->hash)}) {
        const auto over = save(checkout, {.checkout = checkout.id, .path = path,
                                          .text = QString(PhoneFiles::readLimit + 1, u'x'), .expected = expected});
        EXPECT_EQ(errorOf(over), path + u" would be over 4 MB — too large to save from the phone. Nothing was saved."_s);
    }
    EXPECT_FALSE(QFileInfo::exists(git.path(u"app/big.txt"_s)));
    EXPECT_EQ(bytesAt(u"app/edge.txt"_s).size(), PhoneFiles::readLimit);
}

TEST_F(PhoneFilesTest, ASavedFileKeepsItsModeAndOwner)
{
    const QByteArray file = QFile::encodeName(git.path(u"app/src/main.cpp"_s));
    // A newly created file would not normally get 0751, so a save that replaced the file without
    // carrying its mode over would be noticed.
    ASSERT_EQ(::chmod(file.constData(), 0751), 0);
    // Another owner can be given only by the superuser.
    const bool otherOwner = ::geteuid() == 0 && ::chown(file.constData(), 65534, 65534) == 0;
    const auto saved = save(checkout, {.checkout = checkout.id, .path = u"src/main.cpp"_s, .text = u"changed\n"_s,
                                             .expected = sha256(bytesAt(u"app/src/main.cpp"_s))});
    ASSERT_TRUE(saved) << errorOf(saved).toStdString();
    // A conflict also counts as a value, so the flag has to be checked apart from the result.
    ASSERT_TRUE(saved->saved);
    struct stat info {};
    ASSERT_EQ(::stat(file.constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits along with setuid, setgid and
    // sticky.
    EXPECT_EQ(info.st_mode & 07777, 0751u);
    if (otherOwner) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
    EXPECT_EQ(bytesAt(u"app/src/main.cpp"_s), "changed\n");
}

TEST_F(PhoneFilesTest, FileActionsAnswerTheItemTheyMadeAndMakeTheNextSearchListTheCheckoutAgain)
{
    using Action = FileActionRequest::Action;
    // Both outcomes become one string, the path answered or the refusal's text, so each step below
    // is a single comparison.
    const auto act = [&](Action action, const QString& path, std::optional<QString> name = std::nullopt) {
        const auto done = files.fileAction(checkout, {.checkout = checkout.id, .action = action, .path = path, .name = name});
        return done ? done->path : u"refused: "_s + done.error().message();
    };
    // Space and line breaks around the name are trimmed, while the space inside it stays.
    EXPECT_EQ(act(Action::newFile, u"src"_s, u"  two words.txt \n"_s), u"src/two words.txt"_s);
    EXPECT_TRUE(QFileInfo(git.path(u"app/src/two words.txt"_s)).isFile());
    // An empty path stands for the top of the checkout, and slashes in the name make the folders
    // in between.
    EXPECT_EQ(act(Action::newFolder, QString(), u"a/b/c"_s), u"a/b/c"_s);
    EXPECT_TRUE(QFileInfo(git.path(u"app/a/b/c"_s)).isDir());
    EXPECT_EQ(act(Action::newFile, QString(), u"   "_s), u"refused: Type a name."_s);
    EXPECT_EQ(act(Action::duplicate, u"src"_s), u"src copy"_s);
    EXPECT_EQ(bytesAt(u"app/src copy/main.cpp"_s), bytesAt(u"app/src/main.cpp"_s));
    // A rename answers the new path, and the trash below answers the path the item had.
    EXPECT_EQ(act(Action::rename, u"src copy"_s, u"lib"_s), u"lib"_s);
    EXPECT_EQ(act(Action::trash, u"lib"_s), u"lib"_s);
    EXPECT_FALSE(QFileInfo::exists(git.path(u"app/lib"_s)));
    // The trash lies under the test's own home, so nothing reaches the real one of whoever runs
    // the tests.
    EXPECT_TRUE(QFileInfo::exists(home.path(u"data/Trash/files/lib"_s)));
    EXPECT_EQ(act(Action::trash, u"a/gone.txt"_s), u"refused: “gone.txt” isn't there any more."_s);
    EXPECT_EQ(act(Action::rename, QString(), u"x"_s), u"refused: Name a file or folder to rename."_s);

    // The search goes by the last listing until an action drops it.
    const auto finds = [&] {
        const auto found = search(checkout, {.checkout = checkout.id, .query = u"planted"_s});
        // A failed search gives -1, which can't be taken for a search that found nothing.
        return found ? found->matchCount : -1;
    };
    // The actions above dropped the listing, so this search makes a new one, before planted.txt
    // exists. The next two go by it and still find nothing, as a refused rename does not drop it.
    // The new folder does, and the file is found.
    EXPECT_EQ(finds(), 0);
    git.write(git.path(u"app/planted.txt"_s), "planted\n");
    EXPECT_EQ(finds(), 0);
    EXPECT_EQ(act(Action::rename, u"missing"_s, u"x"_s), u"refused: “missing” isn't there any more."_s);
    EXPECT_EQ(finds(), 0);
    EXPECT_EQ(act(Action::newFolder, QString(), u"more"_s), u"more"_s);
    EXPECT_EQ(finds(), 1);
}

TEST_F(PhoneFilesTest, SearchFollowsItsSwitchesAndLimits)
{
    git.write(git.path(u"app/src/main.cpp"_s), "int main() {}\n");
    // The fourth line has 58 characters before its match: 8 spaces and 50 z.
    git.write(git.path(u"app/text/a.txt"_s), "a.b axb\nCase case\ncat or dog, catalog\n"
                                             "        " + QByteArray(50, 'z') + "target tail\n");
    git.write(git.path(u"app/text/lines.txt"_s), "one\rtwo\xe2\x80\xa8three hit\n");
    struct Case {
        const char* name;
        SearchRequest request;
        QList<SearchResults::Hit> hits;
    };
    // For whole words the alternation must be treated as one group: \bcat|dog\b would also hit the
    // start of "catalog". In the cut preview 40 characters are kept before the match and the
    // ellipsis takes position 0, so the match starts at 41.
    const QList<Case> cases{
        {"a dot is a dot", {.query = u"a.b"_s}, {{.line = 1, .preview = u"a.b axb"_s, .start = 0, .length = 3}}},
        {"case folds", {.query = u"CASE"_s},
         {{.line = 2, .preview = u"Case case"_s, .start = 0, .length = 4},
          {.line = 2, .preview = u"Case case"_s, .start = 5, .length = 4}}},
        {"case kept", {.query = u"Case"_s, .matchCase = true}, {{.line = 2, .preview = u"Case case"_s, .start = 0, .length = 4}}},
        {"whole words of an alternation", {.query = u"cat|dog"_s, .wholeWord = true, .regex = true},
         {{.line = 3, .preview = u"cat or dog, catalog"_s, .start = 0, .length = 3},
          {.line = 3, .preview = u"cat or dog, catalog"_s, .start = 7, .length = 3}}},
        {"a far match is cut before",
         {.query = u"target"_s},
         {{.line = 4, .preview = u"…"_s + QString(40, u'z') + u"target tail"_s, .start = 41, .length = 6}}},
        {"every line break counts", {.query = u"hit"_s}, {{.line = 3, .preview = u"three hit"_s, .start = 6, .length = 3}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        SearchRequest request = each.request;
        request.checkout = checkout.id;
        const auto found = search(checkout, request);
        ASSERT_TRUE(found) << errorOf(found).toStdString();
        QList<SearchResults::Hit> hits;
        // Hits from all files are put together, so a stray match in a file the case doesn't
        // mention fails it too.
        for (const SearchResults::File& file : found->files)
            hits += file.hits;
        EXPECT_EQ(hits, each.hits);
    }
    EXPECT_EQ(errorOf(search(checkout, {.checkout = checkout.id, .query = u"(unclosed"_s, .regex = true})),
              u"That isn't a pattern the search can read."_s);
    // An empty query is no error: it answers an empty result, unlike the broken pattern above.
    EXPECT_EQ(*search(checkout, {.checkout = checkout.id}), SearchResults{});
}

TEST_F(PhoneFilesTest, SearchSkipsWhatIsNoUtf8TextAndStopsAtItsLimits)
{
    // The search passes over this file although the phone can save to Latin-1 files, as the save
    // test shows.
    git.write(git.path(u"app/skip/latin.txt"_s), "hit caf\xe9\n");
    git.write(git.path(u"app/skip/nul.txt"_s), QByteArray("hit\0", 4));
    // Four bytes of "hit\n" and the filling make exactly 2,000,000, a size the search already
    // skips.
    git.write(git.path(u"app/skip/large.txt"_s), "hit\n" + QByteArray(2'000'000 - 4, 'x'));
    git.write(git.path(u"app/skip/deleted.txt"_s), "hit\n");
    git.commit(git.path(u"app"_s));
    // Committed and then removed from disk, so git still tracks a file that can't be read. The
    // search must go on without an error.
    QFile::remove(git.path(u"app/skip/deleted.txt"_s));
    git.write(git.path(u"app/many.txt"_s), QByteArray("hit\n").repeated(50));
    const auto one = search(checkout, {.checkout = checkout.id, .query = u"hit"_s});
    ASSERT_TRUE(one);
    ASSERT_EQ(one->files.size(), 1);
    EXPECT_EQ(one->files.front().path, u"many.txt"_s);
    EXPECT_EQ(one->matchCount, 30);
    EXPECT_FALSE(one->truncated);

    // Fourteen files of thirty: thirteen whole, ten from the last, in path order.
    for (int file = 0; file < 14; ++file)
        git.write(git.path(u"app/full/%1.txt"_s.arg(file, 2, 10, QChar(u'0'))), QByteArray("full\n").repeated(30));
    // The search before this left a listing without the new files. Asking for the tree lists the
    // checkout again, so the next search knows them.
    tree(checkout);
    const auto capped = search(checkout, {.checkout = checkout.id, .query = u"full"_s});
    ASSERT_TRUE(capped);
    EXPECT_TRUE(capped->truncated);
    // There are 14 times 30, or 420, matches to find. Thirteen files give 390, and the last gives
    // the 10 that remain up to 400.
    EXPECT_EQ(capped->matchCount, 400);
    ASSERT_EQ(capped->files.size(), 14);
    // The names are padded to two digits, so sorting them as text gives the order of their
    // numbers.
    EXPECT_EQ(capped->files.first().path, u"full/00.txt"_s);
    EXPECT_EQ(capped->files.last().path, u"full/13.txt"_s);
    EXPECT_EQ(capped->files.last().hits.size(), 10);
}

TEST_F(PhoneFilesTest, OnlyTheCodeTabsOnTheSameCheckoutAreToldOrCountAsUnsaved)
{
    // The worktree starts from the last commit, so it has its own notes.txt at the same relative
    // path as the first checkout.
    git.git(git.path(u"app"_s), {u"worktree"_s, u"add"_s, u"-b"_s, u"other"_s, git.path(u"app-other"_s)});
    const Checkout other{.id = git.path(u"app-other"_s), .name = u"app"_s};
    Defaults defaults(home.path(u"settings.ini"_s));
    const auto showing = [&](const Checkout& shown) {
        // These drafts are kept apart from the folder that files reads, so an unsaved mark seen
        // below has to come from the open tab and not from a draft on disk.
        auto workspace = std::make_unique<CodeWorkspace>(defaults, Drafts(home.path(u"tab-drafts"_s)));
        workspace->openCheckout(shown.id);
        // The scan runs on after openCheckout returns. Waiting until there is a result and no scan
        // is under way gives the steps below a settled workspace.
        EXPECT_TRUE(waitUntil([&] { return workspace->checkoutScan().scan() && !workspace->checkoutScan().isScanning(); }));
        return workspace;
    };
    const auto onCheckout = showing(checkout);
    const auto onOther = showing(other);
    onOther->open(u"notes.txt"_s, CodeWorkspace::TabKind::kept);
    OpenFile* tab = onOther->openTabs().tab(u"notes.txt"_s);
    ASSERT_NE(tab, nullptr);
    // The edit stays in the tab and is not written to the file, which is what makes the document
    // dirty.
    tab->editor().edit(u"edited on the computer\n"_s);
    ASSERT_TRUE(tab->document().isDirty);

    // Both reads ask for the same relative path, so the checkout's id is what tells them apart.
    EXPECT_TRUE(read(other, u"notes.txt"_s)->macUnsaved);
    EXPECT_FALSE(read(checkout, u"notes.txt"_s)->macUnsaved);

    ASSERT_TRUE(files.fileAction(checkout, {.checkout = checkout.id, .action = FileActionRequest::Action::newFolder,
                                            .path = QString(), .name = u"made"_s}));
    EXPECT_TRUE(onCheckout->madeFolders().contains(u"made"_s));
    EXPECT_FALSE(onOther->madeFolders().contains(u"made"_s));
}

TEST_F(PhoneFilesTest, RequestsWithWrongFieldsOrCheckoutsAreRefusedBeforeAnyFileWork)
{
    // One checkout is offered. The outside folder and the first checkout's path with a slash added
    // are not on the list.
    RequestDispatcher dispatcher([this] { return QList<Checkout>{checkout}; });
    dispatcher.serveFiles(&files);
    const QString unreadable = u"The message couldn't be read: "_s;
    struct Case {
        const char* name;
        Op op;
        QJsonObject record;
        QString refusal;
    };
    // Each record is wrong in one way, so the refusal can't come from another field. The id with a
    // slash added leads to the same folder on disk and is still refused: ids are compared as text,
    // not as places.
    const QList<Case> cases{
        {"an action with no name", Op::fileAction,
         {{u"checkout"_s, checkout.id}, {u"action"_s, u"explode"_s}, {u"path"_s, u"notes.txt"_s}},
         unreadable + u"“action” names no case"_s},
        {"a file action without a path", Op::fileAction, {{u"checkout"_s, checkout.id}, {u"action"_s, u"trash"_s}},
         unreadable + u"“path” is missing"_s},
        {"a hash that is a number", Op::save,
         {{u"checkout"_s, checkout.id}, {u"path"_s, u"notes.txt"_s}, {u"text"_s, u"x"_s}, {u"expected"_s, 7}},
         unreadable + u"“expected” has the wrong type"_s},
        {"a search without a switch", Op::search,
         {{u"checkout"_s, checkout.id}, {u"query"_s, u"x"_s}, {u"matchCase"_s, false}, {u"wholeWord"_s, false}},
         unreadable + u"“regex” is missing"_s},
        {"a checkout not offered", Op::save,
         {{u"checkout"_s, checkout.id + u"/"_s}, {u"path"_s, u"notes.txt"_s}, {u"text"_s, u"x"_s}, {u"expected"_s, u""_s}},
         RequestDispatcher::notOffered()},
        {"a checkout outside the offered ones", Op::tree, {{u"checkout"_s, git.path(u"outside"_s)}},
         RequestDispatcher::notOffered()},
        {"a path out of the checkout", Op::fileAction,
         {{u"checkout"_s, checkout.id}, {u"action"_s, u"newFile"_s}, {u"path"_s, u"../outside"_s}, {u"name"_s, u"x"_s}},
         PhonePath::refusal(u"../outside"_s).message()},
    };
    const QStringList before = filesSnapshot(git.root());
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const Message opened = writeMessage(each.record, {.id = u"r"_s, .to = u"computer"_s, .from = u"phone"_s, .op = each.op}, {}).value();
        // The dispatcher answers through a callback as the file calls do, so the same helper waits
        // for it. A request let through would read "(no error)" and fail the comparison.
        EXPECT_EQ(errorOf(awaited<QJsonValue>([&](const auto& done) { dispatcher.respond(each.op, opened, done); })),
                  each.refusal);
    }
    // The snapshot covers the outside folder too, where the last case would have left a file named
    // x.
    EXPECT_EQ(filesSnapshot(git.root()).join(u'\n').toStdString(), before.join(u'\n').toStdString());
}
