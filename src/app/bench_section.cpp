#include "app/bench_section.h"

QString label(BenchSection section)
{
    switch (section) {
    case BenchSection::planning:
    case BenchSection::code:
        return rawText(section).toUpper();
    case BenchSection::dashboard:
        return QStringLiteral("STACK");
    }
    return {};
}
