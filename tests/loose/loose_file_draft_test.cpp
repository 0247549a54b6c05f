#include "loose_fixture.h"

#include "loose/loose_file_draft.h"
#include "support/passed_time.h"

#include <chrono>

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

} // namespace
