// The WebCrypto phone works on a checkout's files through the user's relay
// channel on the stand-in backend: it lists, reads a file large enough to
// come back in many parts, saves it back in many parts, makes a file and
// searches. Every request it signs and seals is admitted and opened here,
// and every sealed reply opens on the phone. The files' work runs on the
// pool, so the phone's other requests are answered meanwhile.

#include "phone_peer.h"
#include "random_bytes.h"
#include "relay_channel_fixture.h"

#include "relay/phone_files.h"

#include "support/git_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <utility>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

class PhoneFilesOverTheChannel : public RelayOverTheChannel {
protected:
    void SetUp() override
    {
        RelayOverTheChannel::SetUp();
        if (IsSkipped())
            return;
        if (!phone.start())
            GTEST_SKIP() << "node is not on PATH";
        git.init(git.path(u"app"_s));
        git.write(git.path(u"app/README.md"_s), "# App\nfind the needle here\n");
        git.commit(git.path(u"app"_s));
        startRelay({}, {offered});
        relay->dispatcher().serveFiles(&files);
        // The phone is allowed already: pairing has its own test.
        const QJsonObject device =
            phone.ask({{u"cmd"_s, u"init"_s},
                       {u"macKey"_s, QString::fromLatin1(agreement.publicKey().x963().toBase64())},
                       {u"macId"_s, relayComputerID}});
        devices->setDevices({{.id = device.value(u"deviceId"_s).toString(),
                              .name = u"Ann's phone"_s,
                              .kind = u"phone"_s,
                              .key = device.value(u"key"_s).toString(),
                              .added = QDateTime::currentDateTimeUtc(),
                              .agreementKey = device.value(u"agreementKey"_s).toString()}});
    }

    // Sends the phone's sealed, signed request; answers its id.
    QString request(Op op, const QJsonObject& record)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        send(phone.sends({{u"cmd"_s, u"send"_s}, {u"id"_s, id}, {u"op"_s, enumName(op)},
                          {u"payload"_s, QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))},
                          {u"seal"_s, true}, {u"sign"_s, true}, {u"ts"_s, QDateTime::currentMSecsSinceEpoch()}}));
        return id;
    }

    // What the computer answers the request `id`, as the phone opens it; the
    // reply's parts are counted in `parts`.
    QJsonValue answerTo(const QString& id, qsizetype* parts = nullptr)
    {
        const QJsonArray reply = awaitReply(id);
        for (const QJsonValue& part : reply)
            EXPECT_TRUE(part[u"sealed"_s].toBool());
        if (parts)
            *parts = reply.size();
        const QByteArray payload = phone.ask({{u"cmd"_s, u"open"_s}, {u"envelopes"_s, reply}}).value(u"payload"_s).toString().toUtf8();
        const QJsonDocument document = QJsonDocument::fromJson(payload);
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }

    QJsonValue ask(Op op, const QJsonObject& record, qsizetype* parts = nullptr)
    {
        return answerTo(request(op, record), parts);
    }

    PhonePeer phone;
    GitFixture git;
    Checkout offered{.id = git.path(u"app"_s), .name = u"app"_s, .place = u"~/app"_s, .isMain = true};
    PhoneFiles files{Drafts(git.path(u"drafts"_s))};
};

// Keeps every thread of the application's pool busy until let go, so that
// work handed to the pool stays in flight for as long as a test needs.
class HeldPool {
public:
    HeldPool()
    {
        for (int thread = 0; thread < m_threads; ++thread)
            QThreadPool::globalInstance()->start([gates = m_gates] {
                gates->holding.release();
                gates->open.acquire();
                gates->left.release();
            });
        m_gates->holding.acquire(m_threads);
    }
    ~HeldPool()
    {
        letGo();
        m_gates->left.acquire(m_threads);
    }
    void letGo()
    {
        if (std::exchange(m_held, false))
            m_gates->open.release(m_threads);
    }

private:
    struct Gates {
        QSemaphore holding, open, left;
    };
    const int m_threads = QThreadPool::globalInstance()->maxThreadCount();
    std::shared_ptr<Gates> m_gates = std::make_shared<Gates>();
    bool m_held = true;
};

QString hexHash(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

TEST_F(PhoneFilesOverTheChannel, ThePhoneListsReadsSavesActsAndSearches)
{
    // Text that deflate cannot shrink much, right at the size the phone may edit.
    QByteArray large = randomBytes(PhoneFiles::readLimit).toBase64().first(PhoneFiles::readLimit - 1) + '\n';
    git.write(git.path(u"app/large.txt"_s), large);
    git.write(git.path(u"app/huge.txt"_s), QByteArray(5'000'000, 'x'));

    const auto tree = decodeRecord<Tree>(ask(Op::tree, {{u"checkout"_s, offered.id}}));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->branch, u"main"_s);
    EXPECT_EQ(tree->files.size(), 3);

    qsizetype parts = 0;
    const auto read = decodeRecord<File>(ask(Op::read, {{u"checkout"_s, offered.id}, {u"path"_s, u"large.txt"_s}}, &parts));
    ASSERT_TRUE(read);
    EXPECT_GT(parts, 10);
    EXPECT_EQ(read->text, QString::fromLatin1(large));
    EXPECT_EQ(read->hash, hexHash(large));
    const auto huge = decodeRecord<File>(ask(Op::read, {{u"checkout"_s, offered.id}, {u"path"_s, u"huge.txt"_s}}));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->unreadable, u"This file is over 4 MB — too large to edit on the phone."_s);

    // The edited text goes back in many parts too.
    const QString edited = u"edited\n"_s + read->text->sliced(7);
    const auto saved = decodeRecord<Saved>(ask(Op::save, {{u"checkout"_s, offered.id}, {u"path"_s, u"large.txt"_s},
                                                          {u"text"_s, edited}, {u"expected"_s, read->hash}}));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->saved);
    QFile onDisk(git.path(u"app/large.txt"_s));
    ASSERT_TRUE(onDisk.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved->hash, hexHash(onDisk.readAll()));

    const auto made = decodeRecord<FileActionDone>(ask(
        Op::fileAction,
        {{u"checkout"_s, offered.id}, {u"action"_s, u"newFile"_s}, {u"path"_s, u"docs"_s}, {u"name"_s, u"a.md"_s}}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->path, u"docs/a.md"_s);

    const auto found = decodeRecord<SearchResults>(ask(Op::search, {{u"checkout"_s, offered.id}, {u"query"_s, u"NEEDLE"_s},
                                                                    {u"matchCase"_s, false}, {u"wholeWord"_s, true},
                                                                    {u"regex"_s, false}}));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->files.size(), 1);
    EXPECT_EQ(found->files.front().path, u"README.md"_s);
    EXPECT_EQ(found->files.front().hits, (QList<SearchResults::Hit>{
                                             {.line = 2, .preview = u"find the needle here"_s, .start = 9, .length = 6}}));

    // A path out of the checkout is refused inside the seal.
    EXPECT_EQ(ask(Op::read, {{u"checkout"_s, offered.id}, {u"path"_s, u"../app/README.md"_s}})[u"error"_s].toString(),
              u"Tavrin won't open ../app/README.md for the phone."_s);
}

TEST_F(PhoneFilesOverTheChannel, OtherRequestsAreAnsweredWhileTheFilesAreListedAndSearched)
{
    HeldPool pool;
    // The search lists the checkout first; both wait on the pool.
    const QString search = request(Op::search, {{u"checkout"_s, offered.id}, {u"query"_s, u"needle"_s},
                                                {u"matchCase"_s, false}, {u"wholeWord"_s, false}, {u"regex"_s, false}});
    EXPECT_EQ(ask(Op::checkouts, {}), QJsonValue(QJsonArray{encodeRecord(offered)}));
    EXPECT_TRUE(repliesTo(search).isEmpty());

    pool.letGo();
    const auto found = decodeRecord<SearchResults>(answerTo(search));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->files.size(), 1);
    EXPECT_EQ(found->files.front().path, u"README.md"_s);
}

// What is kept of a checkout between requests goes when the relay turns off:
// a commit made meanwhile is the base of the next read, not the commit the
// listing from before knew.
TEST_F(PhoneFilesOverTheChannel, TurningTheRelayOffForgetsTheListings)
{
    git.write(git.path(u"app/README.md"_s), "# App\nedited\n");
    const auto before = decodeRecord<File>(ask(Op::read, {{u"checkout"_s, offered.id}, {u"path"_s, u"README.md"_s}}));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->base, u"# App\nfind the needle here\n"_s);

    git.commit(git.path(u"app"_s));
    git.write(git.path(u"app/README.md"_s), "# App\nedited again\n");
    defaults.setBool(DefaultsKeys::relayEnabled, false);
    ASSERT_EQ(relay->socket(), nullptr);
    defaults.setBool(DefaultsKeys::relayEnabled, true);
    ASSERT_TRUE(waitUntil([&] { return relay->socket() && relay->socket()->isConnected(); }));

    const auto after = decodeRecord<File>(ask(Op::read, {{u"checkout"_s, offered.id}, {u"path"_s, u"README.md"_s}}));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->text, u"# App\nedited again\n"_s);
    EXPECT_EQ(after->base, u"# App\nedited\n"_s);
}

// A device has at most 32 requests waiting for their answers: the next is
// refused at once, and once answers have gone out it is served again.
TEST_F(PhoneFilesOverTheChannel, ADeviceWithTooManyRequestsWaitingIsRefusedTheNext)
{
    const QJsonObject listing{{u"checkout"_s, offered.id}};
    std::optional<HeldPool> pool(std::in_place);
    QStringList waiting;
    for (int sent = 0; sent < 32; ++sent)
        waiting << request(Op::tree, listing);
    EXPECT_EQ(ask(Op::tree, listing)[u"error"_s].toString(),
              u"This device sent too many requests at once. Try again in a moment."_s);
    for (const QString& id : std::as_const(waiting))
        EXPECT_TRUE(repliesTo(id).isEmpty());

    pool.reset();
    for (const QString& id : std::as_const(waiting))
        EXPECT_TRUE(decodeRecord<Tree>(answerTo(id)));
    EXPECT_TRUE(decodeRecord<Tree>(ask(Op::tree, listing)));
}
