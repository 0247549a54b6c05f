// The chat's transcript over a conversation of 5,000 events (replies in
// markdown with lists, code and tables, tool calls with their output, the
// user's messages):
//   - opened to its last row painted, from the events (aim: under 300 ms);
//   - one streamed event appended to the painted transcript and painted
//     (aim: under 16 ms);
//   - 1 MB of chat markdown parsed into blocks (aim: under 20 ms), against
//     only cutting the same text into lines;
//   - what the opened conversation adds to the process (aim: under 150 MB).

#include "chat/chat_transcript.h"
#include "run_collector.h"
#include "text/chat_markdown.h"
#include "widget_bench.h"

#include <QFile>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using namespace Qt::StringLiterals;

constexpr int eventCount = 5000;
// The aims are in milliseconds, the last in megabytes. They are printed beside the results, and
// missing one does not change the exit status.
constexpr double openAim = 300;
constexpr double appendAim = 16;
constexpr double parseAim = 20;
constexpr double memoryAim = 150;
// Compared with QString::size(), which counts UTF-16 units. The replies are plain ASCII, so each
// unit stands for one byte of UTF-8 text.
constexpr qsizetype markdownBytes = 1024 * 1024;
const QSize transcriptSize(460, 900);

// The inputs shared by the benchmark functions, which take only a State. main() fills all three
// before the run, the conversation by way of conversationMemory().
QWidget* host = nullptr;
QList<AgentEvent> conversation;
QString markdown;

QString benchReply(int turn)
{
    // `%1` stands in the text twice and one arg() call fills both: turn 7 gives the heading "Step
    // 7" and the table cell 7.
    return u"## Step %1\n\nI read the parser and the **fixtures**; `parseLine` drops lines that end in a tab, "
           "see [the notes](https://example.com/notes).\n\n"
           "1. Read the fixture\n2. Split it at blank lines\n    - keep the endings\n    - [x] drop the space\n\n"
           "```ts\nexport function parseLine(line: string): Entry | undefined {\n"
           "  if (line.trim() === '') return undefined;\n  return { text: line, width: measure(line) };\n}\n```\n\n"
           "| File | Lines |\n|---|--:|\n| src/parser.ts | %1 |\n| tests/parser.test.ts | 112 |\n\n"
           "> The old reader dropped lines that ended in a tab.\n\nAll tests pass."_s.arg(turn);
}

// Turns of a message, a reply, tool calls with results and status changes,
// numbered as a session numbers them.
QList<AgentEvent> makeConversation(int count)
{
    QList<AgentEvent> events;
    auto add = [&](AgentEvent event) {
        // The list's size before the append gives numbers from 1 without gaps, which appendEvent()
        // relies on to continue them.
        event.seq = events.size() + 1;
        events << event;
    };
    // A turn adds ten events: the message, two status changes, three calls with a result each, and
    // the reply. 5,000 events are thus 500 whole turns.
    for (int turn = 0; events.size() < count; ++turn) {
        add({.kind = AgentEvent::Kind::you, .text = u"Fix the parser, step %1, and run the tests."_s.arg(turn)});
        add({.kind = AgentEvent::Kind::status, .status = AgentSessionStatus::working});
        for (int call = 0; call < 3; ++call) {
            // The call and its result carry the same id, unique in the conversation: the second
            // call of turn 4 is "t4-1".
            const QString id = u"t%1-%2"_s.arg(turn).arg(call);
            add({.kind = AgentEvent::Kind::tool, .text = u"npm test -- --grep parser"_s, .id = id, .name = u"bash"_s});
            add({.kind = AgentEvent::Kind::result, .text = u"  ✓ keeps blank lines\n"_s.repeated(20), .id = id});
        }
        add({.kind = AgentEvent::Kind::claude, .text = benchReply(turn)});
        add({.kind = AgentEvent::Kind::status, .status = AgentSessionStatus::idle});
    }
    // Whole turns can overshoot the count: for 15 events two turns make 20, and the last five are
    // dropped here.
    events.resize(count);
    return events;
}

QString makeMarkdown()
{
    QString text;
    for (int turn = 0; text.size() < markdownBytes; ++turn)
        text += benchReply(turn) + u"\n\n"_s;
    // The loop ends only when the text is at least this long, as first() requires. The cut can
    // fall in the middle of a reply, even inside a table or code block.
    return text.first(markdownBytes);
}

// Opens the conversation in a new transcript and paints it at its end.
std::unique_ptr<ChatTranscript> openedTranscript()
{
    auto transcript = std::make_unique<ChatTranscript>(host);
    // The size is set before the rows, so they are laid out for the width they are painted at.
    transcript->setGeometry(QRect(QPoint(), transcriptSize));
    transcript->show();
    transcript->setRows(ChatRows::of(conversation));
    transcript->scrollTo(std::nullopt, ChatTranscript::Anchor::bottom);
    // Paints at once instead of queueing a paint for the event loop, so a caller's clock covers
    // the drawing.
    transcript->repaint();
    return transcript;
}

void openToEnd(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The time includes making the widget and turning the events into rows. The checks below
        // and the transcript's destruction fall outside it.
        const auto transcript = openedTranscript();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        if (!transcript->isAtEnd() || transcript->laidOutCount() == 0)
            state.SkipWithError("not painted at the end");
    }
}

void appendEvent(benchmark::State& state)
{
    // One transcript serves all iterations, so it grows by a reply each time and later appends
    // meet a slightly longer conversation.
    const auto transcript = openedTranscript();
    // A second set of rows built from the same events, so that it matches what the transcript
    // already shows when the next event is added.
    ChatRows rows;
    for (const AgentEvent& event : conversation)
        rows.add(event);
    // Continues the conversation's numbering: the first streamed event is 5,001, and its reply is
    // headed "Step 5001".
    qint64 seq = conversation.size();
    for (auto _ : state) {
        const AgentEvent event{.kind = AgentEvent::Kind::claude, .seq = ++seq, .text = benchReply(int(seq))};
        // The event and its text are made before the clock starts. Adding it to the rows, applying
        // the change, scrolling and painting are what is timed.
        const auto start = std::chrono::steady_clock::now();
        transcript->apply(rows.rows(), rows.add(event));
        transcript->scrollTo(std::nullopt, ChatTranscript::Anchor::bottom);
        transcript->repaint();
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        // The last row has to end within the transcript's 900 pixels. A lower bottom edge means
        // the scroll did not reach the reply, and the time would leave out its drawing.
        if (transcript->rowRect(transcript->rows().size() - 1).bottom() > transcriptSize.height())
            state.SkipWithError("the new reply is not on screen");
    }
}

void parseMarkdown(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto blocks = ChatMarkdown::parse(markdown);
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        // Keeps the compiler from dropping a parse whose result is otherwise unused. The blocks
        // are freed after the clock was read, so that is not counted.
        benchmark::DoNotOptimize(blocks);
    }
}

void splitLines(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The baseline for parse_1mb: it walks the same text and copies out each line, blank ones
        // included, but interprets nothing.
        const QStringList lines = markdown.split(u'\n');
        state.SetIterationTime(WidgetBenchApp::millisecondsSince(start) / 1e3);
        benchmark::DoNotOptimize(lines);
    }
}

// The conversation's events and its opened transcript, scrolled through from
// end to start so every row was laid out once.
double conversationMemory()
{
    const double before = WidgetBenchApp::residentMegabytes();
    auto events = std::make_unique<QList<AgentEvent>>(makeConversation(eventCount));
    // QList shares its data until one side changes, so this adds no second copy of the events, and
    // they outlive the local list for the benchmarks to use.
    conversation = *events;
    const auto transcript = openedTranscript();
    // Each step is one transcript height, so neighbouring screens meet without a gap: from 9,000
    // the next offsets are 8,100 and 7,200.
    for (double offset = transcript->offset(); offset > 0; offset -= transcriptSize.height()) {
        transcript->setOffset(offset);
        transcript->repaint();
    }
    // Read while the events and the transcript still exist, as locals are destroyed only after the
    // returned value is worked out.
    return WidgetBenchApp::residentMegabytes() - before;
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QWidget shown;
    WidgetBenchApp::showHost(shown, transcriptSize);
    host = &shown;
    // A paint reaches only a window on screen.
    if (!WidgetBenchApp::waitFor([&] { return shown.windowHandle() && shown.windowHandle()->isExposed(); }))
        return 1;
    // Comes first because it fills the conversation the benchmarks read, and because memory freed
    // by earlier work could be reused and hide part of the growth.
    const double memory = conversationMemory();
    markdown = makeMarkdown();

    // UseManualTime() makes the library report the times set in the loops. Otherwise the checks
    // and clean-up in each iteration would count too.
    benchmark::RegisterBenchmark("chat/open_to_end", openToEnd)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("chat/append_event", appendEvent)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("chat/parse_1mb", parseMarkdown)->Unit(benchmark::kMillisecond)->UseManualTime();
    benchmark::RegisterBenchmark("chat/split_1mb", splitLines)->Unit(benchmark::kMillisecond)->UseManualTime();
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);

    std::printf("\nthe chat over a conversation of %d events:\n", eventCount);
    std::printf("  opened to its last row painted: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("chat/open_to_end")).c_str(), openAim);
    std::printf("  a streamed reply appended and painted: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("chat/append_event")).c_str(), appendAim);
    std::printf("  1 MB of chat markdown parsed: %s ms (aim: under %.0f ms; cutting it into lines alone: %s ms, ratio "
                "%s)\n",
                RunCollector::figure(collector.time("chat/parse_1mb")).c_str(), parseAim,
                RunCollector::figure(collector.time("chat/split_1mb")).c_str(),
                RunCollector::figure(collector.ratio("chat/parse_1mb", "chat/split_1mb")).c_str());
    std::printf("  the conversation's memory, every row laid out once: %.1f MB (aim: under %.0f MB)\n", memory,
                memoryAim);
    return collector.anyFailed() ? 1 : 0;
}
