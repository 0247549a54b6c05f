// libFuzzer target over the language server client's JSON reader: any input
// either fails to parse, or parses to a value whose encoding parses back to
// the same value and encodes to the same bytes again.
// Fuzzed by run-lsp-fuzz beside this file; the tests replay its corpus.

#include "lsp/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto value = JSON::parse(input);
    if (!value)
        return 0;
    const QByteArray encoded = value->encoded();
    const auto again = JSON::parse(encoded);
    if (!again) {
        std::fprintf(stderr, "encoding does not parse: %s\n", encoded.constData());
        std::abort();
    }
    if (!(*again == *value)) {
        std::fprintf(stderr, "encoding parses to another value: %s\n", encoded.constData());
        std::abort();
    }
    if (again->encoded() != encoded) {
        std::fprintf(stderr, "encoding is not stable: %s\n", encoded.constData());
        std::abort();
    }
    if (const auto number = value->number(); number && value->integer() && double(*value->integer()) != *number)
        std::abort();
    return 0;
}
