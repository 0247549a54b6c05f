#include "loose_fixture.h"

#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "loose/loose_file_draft.h"
#include "loose/loose_file_view.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "support/passed_time.h"

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using LooseDraftTest = LooseFolder;

// Typing that never pauses long enough for the draft's delay still reaches
// the disk: at every moment the draft holds all but the last two delays'
// typing, so an ending nothing can catch loses no more.
TEST_F(LooseDraftTest, SteadyTypingIsWrittenWhileItGoesOn)
{
    const QString path = write(u"notes.txt"_s, "on disk\n");
    const auto file = open(path);
    const Drafts drafts(m_dir.filePath(u"drafts"_s));
    PassedTime time;
    LooseFileDraft draft(*file, drafts, time.sleep());
    const auto onDisk = [&]() -> QString {
        Drafts::finishWrites();
        const std::optional<Drafts::Draft> kept = drafts.load(u"notes.txt"_s, m_dir.path());
        return kept ? kept->text : QString();
    };

    constexpr auto every = 300ms;
    QString typed = u"on disk\n"_s;
    // The text as it was after each key, by the time the key was typed.
    QList<std::pair<std::chrono::milliseconds, QString>> keys;
    for (std::chrono::milliseconds now{}; now < 5s; now += every) {
        typed += u'x';
        edit(*file, typed);
        keys.append({now, typed});
        time.pass(every);
        const std::chrono::milliseconds after = now + every;
        // Every key older than twice the delay is in the draft.
        const QString kept = onDisk();
        for (const auto& [at, text] : std::as_const(keys)) {
            if (after - at >= 2 * LooseFileDraft::delay) {
                EXPECT_TRUE(kept.startsWith(text)) << "at " << after.count() << " ms the draft lacks the key typed at "
                                                   << at.count() << " ms";
            }
        }
    }
    EXPECT_FALSE(onDisk().isEmpty()) << "no draft was written while the typing went on";
    // The burst's end is written a delay after its last key.
    time.pass(LooseFileDraft::delay);
    EXPECT_EQ(onDisk(), typed);
}

// A draft of a large text lets go of the editor's text at once, though the
// writer is still busy with an earlier draft: while it shares the text, the
// editor's next key would copy all of it on the interface thread. The busy
// writer is one held reading a file that is a pipe nobody writes yet.
TEST_F(LooseDraftTest, ADraftLetsGoOfTheEditorsTextWhileTheWriterIsBusy)
{
    const Drafts drafts(m_dir.filePath(u"drafts"_s));
    const QString blocking = drafts.folder(m_dir.path()) + u'/' + Drafts::fileName(u"busy.txt"_s) + u".json"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(blocking).constData(), 0600), 0);
    drafts.saveLater({u"busy.txt"_s, std::nullopt, u"earlier\n"_s, QDateTime::currentDateTimeUtc()}, m_dir.path());

    LooseFileWindows windows(m_defaults, LooseFileWindows::Remembering::no);
    LooseFileWindow* window = windows.open(write(u"large.txt"_s, "small\n"));
    edit(window->file(), QString(8 * 1024 * 1024, u'x'));
    const QString& text = window->view().editor()->view()->textView().text();
    ASSERT_TRUE(text.isDetached());
    std::optional<Drafts::Draft> draft = window->file().draft(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(draft);
    drafts.saveLater(std::move(*draft), m_dir.path());
    draft.reset();
    EXPECT_TRUE(waitUntil([&] { return text.isDetached(); })) << "the draft still shares the editor's text";

    // The writer reads the pipe to its end and goes on.
    const int end = ::open(QFile::encodeName(blocking).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(end, 0);
    ::close(end);
    Drafts::finishWrites();
    EXPECT_EQ(drafts.load(u"large.txt"_s, m_dir.path())->text.size(), 8 * 1024 * 1024);
}

} // namespace
