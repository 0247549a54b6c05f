/*
 * Checks how drafts of files' text are kept on disk, one JSON file per path in a folder per
 * checkout. The naming, encoding and decoding functions are tested on plain values, while saving,
 * loading, listing and removing run against real files below temporary folders. The fixture works
 * out a draft's location from the same folder and file name functions the store offers, so a test
 * can read permissions or plant damaged bytes exactly where the store will look.
 */
#include "code/workspace/drafts.h"

#include "platform/reference_date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DraftsTest : public testing::Test {
protected:
    QString checkout() const { return m_work.filePath(QStringLiteral("app")); }
    QString draftFile(const QString& path) const
    {
        // The hashed name has no slash in it, so a draft of "src/a.c" lies flat in the checkout's
        // folder.
        return m_drafts.folder(checkout()) + u'/' + Drafts::fileName(path) + QStringLiteral(".json");
    }
    void writeRaw(const QString& file, const QByteArray& bytes) const
    {
        // WriteOnly cuts an existing file to nothing first, so this also replaces a good draft.
        // The folder must already exist. A failed assertion leaves only this helper, and the test
        // goes on.
        QFile output(file);
        ASSERT_TRUE(output.open(QIODevice::WriteOnly));
        output.write(bytes);
    }

    QTemporaryDir m_work;
    QTemporaryDir m_root;
    // Members are set up in the order they are declared, so m_root has to stand above this line,
    // which reads its path.
    Drafts m_drafts{m_root.filePath(QStringLiteral("drafts"))};
    // A quarter of a second is exact both as a double and in whole milliseconds, so a loaded draft
    // can compare equal to the saved one.
    const QDateTime m_savedAt = ReferenceDate::date(800'000'000.25);
};

TEST_F(DraftsTest, NamesFilesByTheFirstTenBytesOfTheSHA256)
{
    // The SHA-256 of "abc" and of nothing begin with these bytes.
    EXPECT_EQ(Drafts::fileName(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea4141"));
    EXPECT_EQ(Drafts::fileName(QStringLiteral("")), QStringLiteral("e3b0c44298fc1c149afb"));
    // The length stays at 20 hex digits, two for each of ten bytes, for a path outside ASCII too.
    EXPECT_EQ(Drafts::fileName(QStringLiteral("é")).size(), 20);
}

TEST_F(DraftsTest, StoresCompactJSONThatReadsBack)
{
    struct Case {
        const char* name;
        Drafts::Draft draft;
        QByteArray json;
    };
    // The JSON is compared byte for byte: keys in alphabetical order, no spaces, and 2 written
    // without a fraction. In the raw strings \n is the two-character JSON escape, while the draft
    // holds a real line break. Without disk text the key is left out, not written as null.
    const QList<Case> cases{
        {"with disk text",
         {QStringLiteral("src/a.c"), QStringLiteral("old\n"), QStringLiteral("new\n"), ReferenceDate::date(1.5)},
         R"({"disk":"old\n","path":"src/a.c","savedAt":1.5,"text":"new\n"})"},
        {"without disk text",
         {QStringLiteral("b.c"), std::nullopt, QStringLiteral("x"), ReferenceDate::date(2)},
         R"({"path":"b.c","savedAt":2,"text":"x"})"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(Drafts::encode(each.draft), each.json);
        EXPECT_EQ(Drafts::decode(each.json), each.draft);
    }
}

TEST_F(DraftsTest, DecodesOnlyWhatHasTheKeysWithTheirTypes)
{
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    // The first row shows what is tolerated: a null disk text counts as none, and an unknown key
    // is ignored. A number given as text is not converted, so "3" fails as a date.
    const QList<Case> cases{
        {"disk null", R"({"path":"a","disk":null,"text":"t","savedAt":3,"other":1})", true},
        {"no path", R"({"text":"t","savedAt":3})", false},
        {"no text", R"({"path":"a","savedAt":3})", false},
        {"no date", R"({"path":"a","text":"t"})", false},
        {"date as text", R"({"path":"a","text":"t","savedAt":"3"})", false},
        {"disk as number", R"({"path":"a","text":"t","savedAt":3,"disk":4})", false},
        {"not JSON", "{\"path\":", false},
        {"a list", "[]", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(Drafts::decode(each.json).has_value(), each.decodes);
    }
}

TEST_F(DraftsTest, KeepsDraftsPrivatePerCheckout)
{
    const Drafts::Draft draft{QStringLiteral("src/a.c"), std::nullopt, QStringLiteral("x"), m_savedAt};
    m_drafts.save(draft, checkout());
    // Same path, other checkout: if the two shared a folder, this save would replace the first and
    // the load below would return "other".
    m_drafts.save({draft.path, std::nullopt, QStringLiteral("other"), m_savedAt}, m_work.filePath(QStringLiteral("b")));

    // Qt reports the owner's bits a second time as those of the current user, so mode 0700 appears
    // as six flags here, and the file's 0600 as four.
    EXPECT_EQ(QFileInfo(m_root.filePath(QStringLiteral("drafts"))).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFileInfo(m_drafts.folder(checkout())).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                        QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                                        QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFileInfo(draftFile(draft.path)).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(m_drafts.load(draft.path, checkout()), draft);
    // The folder is named by the checkout's standard path.
    EXPECT_EQ(m_drafts.load(draft.path, checkout() + QStringLiteral("/./src/..")), draft);
}

TEST_F(DraftsTest, ListsTheDraftsThatDecodeAndLeavesTheRest)
{
    m_drafts.save({QStringLiteral("a.c"), std::nullopt, QStringLiteral("x"), m_savedAt}, checkout());
    m_drafts.save({QStringLiteral("dir/é.c"), std::nullopt, QStringLiteral("y"), m_savedAt}, checkout());
    const QString folder = m_drafts.folder(checkout());
    // This text would decode, so only the file's suffix can keep it off the list. The next file
    // has the right suffix but broken contents.
    writeRaw(folder + QStringLiteral("/notes.txt"), R"({"path":"n","text":"t","savedAt":1})");
    writeRaw(folder + QStringLiteral("/broken.json"), "{");

    QStringList paths = m_drafts.loadAll(checkout());
    // The expected list is sorted, so the order in which drafts are found doesn't matter.
    paths.sort();

    EXPECT_EQ(paths, (QStringList{QStringLiteral("a.c"), QStringLiteral("dir/é.c")}));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/broken.json")));
}

TEST_F(DraftsTest, ADraftFileThatDoesNotDecodeIsSetAsideNotLost)
{
    const QString path = QStringLiteral("src/a.c");
    const QString file = draftFile(path);
    for (const char* step : {"save", "remove"}) {
        SCOPED_TRACE(step);
        writeRaw(file, "{\"path\": \"src/a.c\", \"text\": \"half");

        // The view compares characters; == between two plain char pointers would compare
        // addresses.
        if (QByteArrayView(step) == "save")
            m_drafts.save({path, std::nullopt, QStringLiteral("new"), m_savedAt}, checkout());
        else
            m_drafts.remove(path, checkout());
    }

    // Both rounds damage the same file, so the second one set aside needs a name of its own or it
    // would replace the first. The last * in the pattern leaves room for that.
    const QStringList aside = QDir(m_drafts.folder(checkout())).entryList({QStringLiteral("*.undecodable*")});
    ASSERT_EQ(aside.size(), 2);
    for (const QString& name : aside) {
        QFile kept(m_drafts.folder(checkout()) + u'/' + name);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "{\"path\": \"src/a.c\", \"text\": \"half");
    }
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
