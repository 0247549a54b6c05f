// The terminal: 50 MB of text and colour escapes through the pseudo-terminal
// to a painted screen, against the same stream through a detached tmux in the
// same run (medians of rounds that run the two in turn), and the same stream
// fed to the screen's model alone, with no pseudo-terminal and no view, against
// that tmux run; a key press to its
// echo painted, alone and with keys typed fast; the memory of ten terminals
// holding full scrollbacks of 10,000 lines, written three times over, in
// views of the bench's size and in views 220 columns wide; and a character
// with marks repeated against a plain one repeated, and cells in colours of
// their own against cells in a few, through the model; and a find through a
// full scrollback.

#include "terminal_stream.h"

#include "terminal/terminal.h"
#include "terminal/terminal_environment.h"
#include "terminal/terminal_find.h"
#include "terminal/terminal_screen.h"
#include "terminalview/terminal_view.h"
#include "widget_bench.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr double streamAim = 1.0;
constexpr double modelAim = 0.75;
constexpr double echoAim = 10;
constexpr double typingAim = 16;
constexpr double memoryAim = 100;
constexpr double repeatAim = 5;
constexpr double coloursAim = 4;
constexpr double findAim = 100;
constexpr double keptAim = 0.1;
constexpr int repeatMarks = 15;
constexpr qsizetype streamBytes = 50 * 1024 * 1024;
constexpr int streamRoundCount = 5;
constexpr int scrollbackTerminals = 10;
constexpr int wideColumns = 220;
const QSize viewSize{800, 480};

QTemporaryDir* folder = nullptr;
QWidget* host = nullptr;

QString streamFile()
{
    return folder->filePath(QStringLiteral("stream.txt"));
}

void writeStream()
{
    writeTerminalStream(streamFile(), streamBytes);
}

// The milliseconds from starting `cat` on the stream to its last byte
// painted; none when cat could not be started.
std::optional<double> streamOurs()
{
    Terminal terminal;
    TerminalView view(&terminal, host);
    view.resize(viewSize);
    view.show();
    const auto start = std::chrono::steady_clock::now();
    if (!terminal.start({.program = QStringLiteral("/bin/cat"),
                         .arguments = {streamFile()},
                         .environment = TerminalEnvironment::build(),
                         .folder = folder->path()}))
        return std::nullopt;
    while (!terminal.hasEnded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view.repaint();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The milliseconds the model takes for the stream alone, fed in pieces of a
// pseudo-terminal read, to a grid of the view's size.
double streamModel(const QByteArray& stream)
{
    const QSizeF cell = TerminalView(nullptr).cellSize();
    TerminalScreen screen(int(viewSize.height() / cell.height()), int(viewSize.width() / cell.width()));
    constexpr qsizetype readBytes = 64 * 1024;
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype at = 0; at < stream.size(); at += readBytes)
        screen.write(QByteArrayView(stream).sliced(at, std::min(readBytes, stream.size() - at)));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The same stream through a detached tmux of the view's size, to the moment
// cat has written it all; none when tmux is missing or fails.
std::optional<double> streamTmux()
{
    const QString tmux = QStandardPaths::findExecutable(QStringLiteral("tmux"));
    if (tmux.isEmpty())
        return std::nullopt;
    const QString socket = folder->filePath(QStringLiteral("tmux.socket"));
    const QSizeF cell = TerminalView(nullptr).cellSize();
    const QString columns = QString::number(int(viewSize.width() / cell.width()));
    const QString rows = QString::number(int(viewSize.height() / cell.height()));
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.start(tmux,
                      QStringList{QStringLiteral("-S"), socket, QStringLiteral("-f"), QStringLiteral("/dev/null")} +
                          arguments);
        process.waitForFinished(-1);
        return process.exitCode() == 0;
    };
    const auto start = std::chrono::steady_clock::now();
    const QString command = QStringLiteral("cat '%1'; tmux -S '%2' wait-for -S streamed").arg(streamFile(), socket);
    const bool streamed = run({QStringLiteral("new-session"), QStringLiteral("-d"), QStringLiteral("-x"), columns,
                               QStringLiteral("-y"), rows, command}) &&
                          run({QStringLiteral("wait-for"), QStringLiteral("streamed")});
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run({QStringLiteral("kill-server")});
    return streamed ? std::optional(elapsed) : std::nullopt;
}

// One round of the stream through each, in turn: a single pair swings with
// whatever else the machine does, so the figures are the rounds' medians.
struct StreamRound {
    double ours = 0;
    double tmux = 0;
    double model = 0;
};
std::vector<StreamRound> streamRounds;

void streamInTurn(benchmark::State& state)
{
    QFile file(streamFile());
    if (!file.open(QIODevice::ReadOnly))
        return state.SkipWithError("the stream could not be read");
    const QByteArray stream = file.readAll();
    for (auto _ : state) {
        std::optional<double> ours, tmux;
        if (streamRounds.size() % 2 == 0) {
            ours = streamOurs();
            tmux = streamTmux();
        } else {
            tmux = streamTmux();
            ours = streamOurs();
        }
        if (!ours || !tmux)
            return state.SkipWithError(ours ? "tmux is missing or failed" : "cat could not be started");
        streamRounds.push_back({*ours, *tmux, streamModel(stream)});
        state.SetIterationTime(*ours / 1e3);
    }
}

std::optional<double> streamMedian(double (*of)(const StreamRound&))
{
    std::vector<double> figures;
    for (const StreamRound& round : streamRounds)
        figures.push_back(of(round));
    return RunCollector::median(std::move(figures));
}

// cat on the pseudo-terminal in a view of the bench's size: the terminal's
// echo of what is typed moves the cursor.
// A benchmark it cannot start for is skipped.
struct EchoingTerminal {
    Terminal terminal;
    TerminalView view{&terminal, host};
    bool started = false;

    explicit EchoingTerminal(benchmark::State& state)
    {
        view.resize(viewSize);
        view.show();
        started = terminal
                      .start({.program = QStringLiteral("/bin/cat"),
                              .arguments = {},
                              .environment = TerminalEnvironment::build(),
                              .folder = folder->path()})
                      .has_value();
        if (!started)
            state.SkipWithError("cat could not be started");
    }
};

// Calls its function as each paint of the watched widget begins.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> painted) : m_painted(std::move(painted)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    std::function<void()> m_painted;
};

void keyToEcho(benchmark::State& state)
{
    EchoingTerminal echoing(state);
    if (!echoing.started)
        return;
    Terminal& terminal = echoing.terminal;
    TerminalView& view = echoing.view;
    for (auto _ : state) {
        const QPoint before = terminal.screen().cursor();
        const auto start = std::chrono::steady_clock::now();
        QTest::keyClick(&view, Qt::Key_X);
        while (terminal.screen().cursor() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        view.repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (terminal.screen().cursor().x() > 60)
            QTest::keyClick(&view, Qt::Key_Return);
    }
}

// Keys typed 5 ms apart, as key repeat and fast typing send them, into cat
// on the pseudo-terminal, whose echo moves the cursor: for each key, the
// milliseconds from its press to the first paint that shows its echo.
std::vector<double> typedEchoes;

void typingToEcho(benchmark::State& state)
{
    EchoingTerminal echoing(state);
    if (!echoing.started)
        return;
    Terminal& terminal = echoing.terminal;
    TerminalView& view = echoing.view;
    constexpr int keys = 40;
    using Clock = std::chrono::steady_clock;
    // Each paint shows the echoes up to the cursor's column.
    std::vector<Clock::time_point> pressed;
    std::vector<std::optional<Clock::time_point>> painted;
    int shown = 0;
    PaintWatch watch([&] {
        const int echoed = std::min(terminal.screen().cursor().x(), int(pressed.size()));
        for (; shown < echoed; ++shown)
            painted[std::size_t(shown)] = Clock::now();
    });
    view.installEventFilter(&watch);
    for (auto _ : state) {
        pressed.clear();
        painted.assign(keys, std::nullopt);
        shown = 0;
        QTimer typing;
        typing.setTimerType(Qt::PreciseTimer);
        QObject::connect(&typing, &QTimer::timeout, &view, [&] {
            pressed.push_back(Clock::now());
            QTest::keyClick(&view, Qt::Key_X);
            if (int(pressed.size()) == keys)
                typing.stop();
        });
        const auto start = Clock::now();
        typing.start(5);
        while (!painted.back())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        for (int key = 0; key < keys; ++key)
            typedEchoes.push_back(
                std::chrono::duration<double, std::milli>(*painted[std::size_t(key)] - pressed[std::size_t(key)])
                    .count());
        // A new line for the next round, its echo painted before it starts.
        QTest::keyClick(&view, Qt::Key_Return);
        while (terminal.screen().cursor().x() != 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Ten terminals with full scrollbacks, shown in views of `size` as the panel
// shows them; what they add to the process, in megabytes.
double scrollbackMemory(QSize size)
{
    // What the terminals measured before gave back is handed back to the
    // system first, or these would take it over unseen.
    malloc_trim(0);
    const double before = WidgetBenchApp::residentMegabytes();
    std::vector<std::unique_ptr<Terminal>> terminals;
    std::vector<std::unique_ptr<TerminalView>> views;
    for (int i = 0; i < scrollbackTerminals; ++i) {
        terminals.push_back(std::make_unique<Terminal>());
        views.push_back(std::make_unique<TerminalView>(terminals.back().get(), host));
        views.back()->resize(size);
        views.back()->show();
        QByteArray lines;
        // Three times the limit, so that most lines kept took the place of
        // lines the scrollback let go.
        for (int number = 0; number < 3 * TerminalScreen::defaultScrollback; ++number)
            lines += terminalStreamLine(number);
        terminals.back()->screen().write(lines);
    }
    QCoreApplication::processEvents();
    return WidgetBenchApp::residentMegabytes() - before;
}

// The milliseconds the model takes for the bytes, written to a grid 38 by
// 220 in pieces of a pseudo-terminal read; a median of rounds.
double modelMilliseconds(const QByteArray& bytes)
{
    constexpr qsizetype readBytes = 64 * 1024;
    std::vector<double> rounds;
    for (int round = 0; round < streamRoundCount; ++round) {
        TerminalScreen screen(38, wideColumns);
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype at = 0; at < bytes.size(); at += readBytes)
            screen.write(QByteArrayView(bytes).sliced(at, std::min(readBytes, bytes.size() - at)));
        rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return *RunCollector::median(std::move(rounds));
}

// 40,000 lines of a character with `marks` marks repeated to the line's end.
QByteArray repeatedCharacter(int marks)
{
    QByteArray line = "a";
    for (int i = 0; i < marks; ++i)
        line += "\xcc\x81";
    return (line + "\x1b[999b").repeated(40'000);
}

// 1,000,000 cells, each in the background of the next of the first `colours`
// of a true-colour gradient.
QByteArray colouredCells(int colours)
{
    QByteArray bytes;
    for (int i = 0; i < 1'000'000; ++i) {
        const int colour = i % colours;
        bytes += "\x1b[48;2;" + QByteArray::number(colour % 256) + ';' + QByteArray::number(colour / 256 % 256) + ';' +
                 QByteArray::number(colour / 65'536) + "m ";
    }
    return bytes;
}

// A screen given a million cells in distinct colours, then reset with its
// scrollback erased, as `reset` and `clear` do: the megabytes the colours
// took, and those the screen still holds after.
struct ResetMemory {
    double taken = 0;
    double kept = 0;
};
ResetMemory resetMemory()
{
    malloc_trim(0);
    const double before = WidgetBenchApp::residentMegabytes();
    TerminalScreen screen(38, wideColumns);
    screen.write(colouredCells(1'000'000));
    const double taken = WidgetBenchApp::residentMegabytes() - before;
    screen.write("\x1b" "c\x1b[3J");
    malloc_trim(0);
    return {.taken = taken, .kept = WidgetBenchApp::residentMegabytes() - before};
}

// The milliseconds a find takes through a full scrollback of the stream's
// lines at 220 columns, as the find bar looks again at each key typed.
double findMilliseconds()
{
    TerminalScreen screen(38, wideColumns);
    QByteArray lines;
    for (int number = 0; number < TerminalScreen::defaultScrollback + 38; ++number)
        lines += terminalStreamLine(number);
    screen.write(lines);
    TerminalFind find(screen);
    std::vector<double> rounds;
    for (int round = 0; round < streamRoundCount; ++round) {
        const auto start = std::chrono::steady_clock::now();
        find.find(QStringLiteral("warning"));
        rounds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return *RunCollector::median(std::move(rounds));
}

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    QWidget shown;
    WidgetBenchApp::showHost(shown, viewSize);
    host = &shown;
    QTemporaryDir temporary;
    folder = &temporary;
    writeStream();

    benchmark::RegisterBenchmark("stream/in_turn", streamInTurn)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(streamRoundCount);
    benchmark::RegisterBenchmark("key/echo", keyToEcho)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(200);
    benchmark::RegisterBenchmark("key/typing", typingToEcho)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
    RunCollector collector;
    WidgetBenchApp::run(argc, argv, collector);
    const double memory = scrollbackMemory(viewSize);
    const QSizeF cell = TerminalView(nullptr).cellSize();
    const double wideMemory = scrollbackMemory(QSize(int(std::ceil(wideColumns * cell.width())), viewSize.height()));
    const double marked = modelMilliseconds(repeatedCharacter(repeatMarks));
    const double plain = modelMilliseconds(repeatedCharacter(0));
    const double distinct = modelMilliseconds(colouredCells(1'000'000));
    const double few = modelMilliseconds(colouredCells(256));
    const double found = findMilliseconds();
    const ResetMemory reset = resetMemory();

    std::printf("\nthe terminal:\n");
    const bool streamed = collector.time("stream/in_turn").has_value();
    const auto streamFigure = [&](double (*of)(const StreamRound&)) {
        return RunCollector::figure(streamed ? streamMedian(of) : std::nullopt);
    };
    std::printf("  50 MB of text and colours to a painted screen: %s ms, ours / tmux = %s (aim: at most %.1f); "
                "medians of %d rounds of the two in turn\n",
                streamFigure([](const StreamRound& round) { return round.ours; }).c_str(),
                streamFigure([](const StreamRound& round) { return round.ours / round.tmux; }).c_str(), streamAim,
                streamRoundCount);
    std::printf("  the same stream to the model alone (no pseudo-terminal, no view): %s ms, model / tmux = %s (aim: at "
                "most %.2f)\n",
                streamFigure([](const StreamRound& round) { return round.model; }).c_str(),
                streamFigure([](const StreamRound& round) { return round.model / round.tmux; }).c_str(), modelAim);
    std::printf("  a key press to its echo painted: %s ms (aim: under %.0f ms)\n",
                RunCollector::figure(collector.time("key/echo")).c_str(), echoAim);
    const std::optional<double> typedMedian = RunCollector::median(typedEchoes);
    std::optional<double> typedWorst;
    if (!typedEchoes.empty())
        typedWorst = std::ranges::max(typedEchoes);
    std::printf("  keys typed 5 ms apart to their echoes painted: median %s ms, worst %s ms (aim: worst under %.0f "
                "ms)\n",
                RunCollector::figure(typedMedian).c_str(), RunCollector::figure(typedWorst).c_str(), typingAim);
    std::printf("  %d terminals with %d lines of scrollback each: %.1f MB (aim: under %.0f MB); %d columns wide: %.1f "
                "MB (aim: under %.0f MB)\n",
                scrollbackTerminals, TerminalScreen::defaultScrollback, memory, memoryAim, wideColumns, wideMemory,
                memoryAim);
    std::printf("  a character with %d marks repeated, to the model: %.1f ms, against a plain one repeated: %.1f ms, "
                "marked / plain = %.2f (aim: at most %.1f)\n",
                repeatMarks, marked, plain, marked / plain, repeatAim);
    std::printf("  a million cells in distinct colours, to the model: %.1f ms, against the same in 256 colours: %.1f ms, "
                "distinct / 256 = %.2f (aim: at most %.1f)\n",
                distinct, few, distinct / few, coloursAim);
    std::printf("  a find through %d lines of scrollback, %d columns wide: %.1f ms (aim: under %.0f ms)\n",
                TerminalScreen::defaultScrollback, wideColumns, found, findAim);
    std::printf("  a million cells in distinct colours, then a reset with the scrollback erased: %.1f MB of %.1f MB "
                "kept, kept / taken = %.2f (aim: at most %.1f)\n",
                reset.kept, reset.taken, reset.kept / reset.taken, keptAim);
    return collector.anyFailed() ? 1 : 0;
}
