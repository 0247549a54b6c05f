// libFuzzer target over the local agent API's request reader. The first byte of
// an input picks the reader, the rest is its input:
//   0  the bytes a connection received, read with the token check (token "T");
//      a complete request is taken apart into segments, query and token;
//   1  the same without the check;
//   2  a request body through the strict JSON reader; what it reads must
//      write back to bytes it reads to the same value.
// Fuzzed by run-api-fuzz beside this file; the tests replay its corpus.

#include "agentapi/http_request.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"

#include <cstddef>
#include <cstdint>

namespace {

void request(QByteArrayView input, const HTTPRequest::Authorize& authorize)
{
    const auto reading = HTTPRequest::read(input, authorize);
    const auto* complete = std::get_if<HTTPRequest::Complete>(&reading);
    if (!complete)
        return;
    if (complete->consumed > input.size())
        __builtin_trap();
    (void)complete->request.segments();
    (void)complete->request.query();
    (void)complete->request.bearerToken();
}

void body(QByteArrayView input)
{
    const JsonReader::Options options{.top = JsonReader::Top::ObjectOrArray};
    const auto read = JsonReader::read(input, options);
    if (!read)
        return;
    const auto written = JsonWriter::write(*read, {.nullMembers = JsonWriter::NullMembers::Keep});
    if (!written)
        __builtin_trap();
    const auto again = JsonReader::read(*written, options);
    if (!again || *again != *read)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    static const HTTPRequest::Authorize acceptsT = [](const std::optional<QString>& token) {
        return token == QStringLiteral("T");
    };
    switch (data[0] % 3) {
    case 0:
        request(input, acceptsT);
        break;
    case 1:
        request(input, {});
        break;
    default:
        body(input);
        break;
    }
    return 0;
}
