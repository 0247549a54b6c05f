// libFuzzer target over the terminal's screen: a program's output of random
// bytes and escape fragments, written in pieces as a pseudo-terminal hands
// them over. The first byte gives the piece size (1 to 256, or with
// TERMINAL_FUZZ_LARGE set 16 KiB to 4 MiB, for inputs of megabytes) and the
// second the grid (rows and columns); the rest is the output. Whatever it
// holds, the screen must take it without a crash, a sanitizer's report or a
// hang (the run script gives each input a time limit), keep a cursor on the
// grid, and never hand the engine more than its bound in one call (the
// linker's wrapper around the engine's input sees every call).
// Fuzzed by run-terminal-fuzz beside this file; the tests replay its corpus.

#include "terminal/engine_calls.h"
#include "terminal/terminal_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const bool large = qEnvironmentVariableIsSet("TERMINAL_FUZZ_LARGE");
    const qsizetype piece = (qsizetype(data[0]) + 1) * (large ? 16 * 1024 : 1);
    const int rows = 1 + (data[1] & 0x0f);
    const int columns = 1 + (data[1] >> 4) * 9;
    const QByteArrayView output(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    TerminalScreen screen(rows, columns, 50);
    EngineCalls::reset();
    // The answers to queries go back to the program; here they are only taken.
    QByteArray answers;
    screen.setOutput([&answers](QByteArrayView bytes) { answers.append(bytes); });
    for (qsizetype at = 0; at < output.size(); at += piece) {
        screen.write(output.sliced(at, std::min(piece, output.size() - at)));
        // A grid that changes size in the middle of a stream, as a window does.
        if ((at / piece) % 7 == 6)
            screen.resize(columns % 5 + 1, rows * 3);
    }
    if (EngineCalls::largestInput() > std::size_t(EscapeGuard::pieceBytes))
        std::abort();
    const QPoint cursor = screen.cursor();
    if (cursor.x() < 0 || cursor.y() < 0 || cursor.x() > screen.columns() || cursor.y() >= screen.rows())
        std::abort();
    for (int line = -screen.scrollbackSize(); line < screen.rows(); ++line)
        (void)screen.lineText(line);
    return 0;
}
