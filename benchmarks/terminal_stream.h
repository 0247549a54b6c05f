#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The stream the terminal benchmarks flood a terminal with: lines of prose,
// some coloured from the palette, some in true colour, some bold or
// underlined, as build logs and listings are.
inline QByteArray terminalStreamLine(int number)
{
    QByteArray line = "line " + QByteArray::number(number) + ": ";
    switch (number % 4) {
    case 0:
        line += "\x1b[32mok\x1b[0m compiled src/terminal/terminal_screen.cpp in 1.2 s";
        break;
    case 1:
        line += "\x1b[38;2;200;120;40mwarning\x1b[0m: unused variable 'count' [-Wunused-variable]";
        break;
    case 2:
        line += "\x1b[1mbold\x1b[22m and \x1b[4munderlined\x1b[24m text with \x1b[38;5;75m256 colours\x1b[39m";
        break;
    default:
        line += "plain text that fills most of the width of an ordinary terminal window";
        break;
    }
    return line + "\r\n";
}

// Writes at least `bytes` of the stream to `path`; false when it could not.
inline bool writeTerminalStream(const QString& path, qsizetype bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    qsizetype written = 0;
    for (int number = 0; written < bytes; ++number)
        written += file.write(terminalStreamLine(number));
    return true;
}
