#include "sized_checkout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr double medianBytes = 3000;
// The spread of a project's file sizes: a mean of about 7 KB for the median
// of 3 KB.
constexpr double sizeSpread = 1.3;
constexpr qint64 largestFile = 2 * 1024 * 1024;

QByteArray codeText(qint64 size, std::mt19937_64& random, bool marked)
{
    static constexpr std::array<const char*, 16> words{"int",    "value",  "return", "const", "struct", "buffer",
                                                       "length", "if",     "else",   "for",   "index",  "status",
                                                       "result", "config", "handle", "update"};
    std::uniform_int_distribution<int> word(0, int(words.size()) - 1);
    std::uniform_int_distribution<int> wordsPerLine(3, 12);
    QByteArray text;
    text.reserve(size + 128);
    if (marked)
        text += "/* " + SizedCheckout::marker.toUtf8() + " */\n";
    while (text.size() < size) {
        text += "    ";
        for (int count = wordsPerLine(random); count > 0; --count)
            text.append(words[size_t(word(random))]).append(count > 1 ? " " : ";\n");
    }
    return text;
}

} // namespace

namespace SizedCheckout {

QString filePath(int index)
{
    return u"lib%1/sub%2/unit%3.c"_s.arg(index / 500).arg(index / 50 % 10).arg(index);
}

Made make()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    Made made{.folder = cache + u"/tavrin-benchmarks/sized-checkout-%1"_s.arg(fileCount), .paths = {}, .bytes = 0};
    for (int index = 0; index < fileCount; ++index)
        made.paths.append(filePath(index));
    const QString complete = made.folder + u"/.complete"_s;
    if (!QFileInfo::exists(complete)) {
        QDir(made.folder).removeRecursively();
        std::mt19937_64 random(20'240'501);
        std::lognormal_distribution<double> size(std::log(medianBytes), sizeSpread);
        for (int index = 0; index < fileCount; ++index) {
            const QString path = made.folder + u'/' + made.paths[index];
            if (index % 50 == 0)
                QDir().mkpath(QFileInfo(path).absolutePath());
            const qint64 bytes = std::min(largestFile, qint64(size(random)));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(codeText(bytes, random, index == firstMarked || index == lastMarked)) < 0)
                qFatal("could not write %s", qPrintable(path));
        }
        QFile stamp(complete);
        if (!stamp.open(QIODevice::WriteOnly))
            qFatal("could not write %s", qPrintable(complete));
    }
    for (const QString& path : made.paths)
        made.bytes += QFileInfo(made.folder + u'/' + path).size();
    return made;
}

} // namespace SizedCheckout
