// Runs a fuzz target without the fuzzing engine, as the test command does:
// every input in the folders given (the inputs that once crashed or hung a
// target are kept there, with a few seeds), then inputs made from them by a
// seeded generator, a number of them or for a number of seconds, whichever
// ends first. The same seed makes the same inputs: to get back the one that
// failed, run again with `--save-each FILE`, which writes each input to FILE
// before it runs; what FILE holds when the run dies is the input.
//
//   TARGET [--seed N] [--runs N] [--seconds N] [--save-each FILE] FOLDER...

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// Longer inputs find little more and slow every run.
constexpr std::size_t replayLongest = 64 * 1024;

struct ReplayOptions {
    std::uint64_t seed = 1;
    long runs = 10'000;
    double seconds = 30;
    std::string saveEach;
    std::vector<std::filesystem::path> folders;
};

[[noreturn]] void replayUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--seed N] [--runs N] [--seconds N] [--save-each FILE] FOLDER...\n", program);
    std::exit(2);
}

ReplayOptions replayOptions(int argc, char** argv)
{
    ReplayOptions options;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        const bool valued = argument == "--seed" || argument == "--runs" || argument == "--seconds" ||
                            argument == "--save-each";
        if (!valued) {
            if (argument.starts_with("--"))
                replayUsage(argv[0]);
            options.folders.emplace_back(argument);
            continue;
        }
        if (++at == argc)
            replayUsage(argv[0]);
        const char* value = argv[at];
        if (argument == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else if (argument == "--runs")
            options.runs = std::strtol(value, nullptr, 10);
        else if (argument == "--seconds")
            options.seconds = std::strtod(value, nullptr);
        else
            options.saveEach = value;
    }
    return options;
}

Input readInput(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void runInput(const Input& input, const ReplayOptions& options)
{
    if (!options.saveEach.empty()) {
        std::ofstream file(options.saveEach, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

// A byte that control sequences, frames and documents turn on more often
// than a random one.
std::uint8_t replayByte(std::mt19937_64& random)
{
    static constexpr std::uint8_t telling[] = {0x00, 0x07, 0x0a, 0x0d, 0x1b, 0x18, ';', ':', '[', ']', '"', '{',
                                               '}', '\\', '0', '9', 0x7f, 0x80, 0x9c, 0xc2, 0xcc, 0xe4, 0xf0, 0xff};
    if (random() % 2 == 0)
        return telling[random() % std::size(telling)];
    return std::uint8_t(random());
}

// One input changed a few times: a byte set, a run cut out, repeated, or a
// piece of another input put in or over it.
Input mutated(const std::vector<Input>& pool, std::mt19937_64& random)
{
    Input input = pool.empty() ? Input() : pool[random() % pool.size()];
    const int changes = 1 + int(random() % 8);
    for (int change = 0; change < changes; ++change) {
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        const std::size_t length = 1 + random() % 16;
        switch (random() % 6) {
        case 0:
            if (at < input.size())
                input[at] = replayByte(random);
            break;
        case 1:
            input.insert(input.begin() + std::ptrdiff_t(at), replayByte(random));
            break;
        case 2:
            input.erase(input.begin() + std::ptrdiff_t(at),
                        input.begin() + std::ptrdiff_t(std::min(input.size(), at + length)));
            break;
        case 3: {
            const Input run(input.begin() + std::ptrdiff_t(at),
                            input.begin() + std::ptrdiff_t(std::min(input.size(), at + length)));
            for (std::size_t times = random() % 64; times > 0; --times)
                input.insert(input.begin() + std::ptrdiff_t(at), run.begin(), run.end());
            break;
        }
        default: {
            if (pool.empty())
                break;
            const Input& other = pool[random() % pool.size()];
            const std::size_t from = other.empty() ? 0 : random() % other.size();
            const auto piece = std::span(other).subspan(from, std::min(other.size() - from, length * 4));
            if (random() % 2 == 0) {
                input.insert(input.begin() + std::ptrdiff_t(at), piece.begin(), piece.end());
            } else {
                input.resize(std::max(input.size(), at + piece.size()));
                std::ranges::copy(piece, input.begin() + std::ptrdiff_t(at));
            }
            break;
        }
        }
        if (input.size() > replayLongest)
            input.resize(replayLongest);
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    const ReplayOptions options = replayOptions(argc, argv);
    std::vector<Input> pool;
    for (const std::filesystem::path& folder : options.folders) {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                paths.push_back(entry.path());
        std::ranges::sort(paths);
        for (const std::filesystem::path& path : paths) {
            std::fprintf(stderr, "replaying %s\n", path.c_str());
            pool.push_back(readInput(path));
            runInput(pool.back(), options);
        }
    }
    std::mt19937_64 random(options.seed);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(options.seconds);
    long runs = 0;
    for (; runs < options.runs && std::chrono::steady_clock::now() < deadline; ++runs)
        runInput(mutated(pool, random), options);
    std::fprintf(stderr, "%zu inputs replayed, %ld made with seed %llu in %.1f s\n", pool.size(), runs,
                 static_cast<unsigned long long>(options.seed),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return 0;
}
