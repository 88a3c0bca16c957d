/*
 * Turns the command line words of the finger tool into checked Arguments and holds the helpers its
 * subcommands share. A typical run splits a folder argument with folderAndDpi(), lists its images
 * with fingerImages(), and calls extractFile() for each of them from parallelFor(). Malformed text
 * is reported as UsageError, while a missing folder is an EngineError. Nothing is kept between
 * calls; the worker threads of one parallelFor() call share just its counter and the caller's work
 * function.
 */
#include "tools/finger/Cli.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <regex>
#include <thread>
#include <tuple>

#include "fingerprint/engine/Extractor.h"

#include <QCommandLineParser>
#include <QStringList>

namespace gp::finger {

namespace {

// The whole text must be the number. from_chars() stops at the "x" of "12x", so the end test
// refuses it; empty text, a leading blank or "+", and a value outside T's range are refused too,
// as is "-1" for an unsigned T.
template <typename T> T number(const std::string& text, const std::string& option)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError("invalid value for " + option + ": " + text);
    return value;
}

std::vector<int> numberList(const std::string& text, const std::string& option)
{
    std::vector<int> values;
    std::size_t from = 0;
    // Uses <= so that the empty item after a trailing comma, or an empty text, still reaches
    // number() and is refused. For "1,2,3" the items start at 0, 2 and 4; then from becomes 6,
    // past the size of 5, and the loop ends.
    while (from <= text.size()) {
        const std::size_t comma = std::min(text.find(',', from), text.size());
        values.push_back(number<int>(text.substr(from, comma - from), option));
        from = comma + 1;
    }
    return values;
}

} // namespace

// Each entry of allowed must begin with "--", since its first two characters are cut off to get
// the parser's name, and each option takes a value. Options not given keep the defaults of
// Arguments.
Arguments parseArguments(const std::vector<std::string>& args, const std::vector<std::string>& allowed)
{
    // The words go through Latin-1 both ways, which keeps every byte of a file name whatever its encoding.
    const auto word = [](const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); };
    const auto bytes = [](const QString& text) { return text.toLatin1().toStdString(); };
    QCommandLineParser parser;
    // Makes "-dpi 500" mean the same as "--dpi 500" instead of a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const std::string& option : allowed)
        parser.addOption(QCommandLineOption(word(option.substr(2)), QString(), QStringLiteral("value")));
    // The parser skips the first word as the program's name; without this one the first real
    // argument would be lost.
    QStringList words{QStringLiteral("gatepass-finger")};
    for (const std::string& arg : args)
        words << word(arg);
    if (!parser.parse(words)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const std::string name = bytes(parser.unknownOptionNames().constFirst());
            // The parser reports names without dashes, so the original words are searched to
            // repeat the option with the dashes the user typed.
            const bool single = std::find(args.begin(), args.end(), "-" + name) != args.end();
            throw UsageError("unknown option " + std::string(single ? "-" : "--") + name);
        }
        // An option as the last word, such as a closing "--dpi", has nothing after it to serve as
        // its value.
        if (!args.empty() && args.back().rfind("-", 0) == 0)
            throw UsageError("missing value for " + args.back());
        throw UsageError(parser.errorText().toStdString());
    }
    Arguments a;
    for (const QString& positional : parser.positionalArguments())
        a.positional.push_back(bytes(positional));
    // Where an option is given more than once, the last value counts.
    for (const std::string& option : allowed) {
        const QString name = word(option.substr(2));
        if (!parser.isSet(name))
            continue;
        const std::string value = bytes(parser.value(name));
        if (option == "--dpi")
            a.dpi = number<int>(value, option);
        else if (option == "--threads")
            a.threads = number<int>(value, option);
        else if (option == "--seed")
            a.seed = number<std::uint64_t>(value, option);
        else if (option == "--fingers")
            a.fingers = number<int>(value, option);
        else if (option == "--impressions")
            a.impressions = number<int>(value, option);
        else if (option == "--out")
            a.out = value;
        else if (option == "--enrolled")
            a.enrolled = number<int>(value, option);
        else if (option == "--enrol")
            a.enrol = numberList(value, option);
        else if (option == "--probe")
            a.probe = numberList(value, option);
    }
    // Checked after the loop, so the limits hold for each subcommand; the default of 500 lies
    // within them.
    if (a.dpi < 125 || a.dpi > 2000)
        throw UsageError("--dpi must be between 125 and 2000");
    if (a.threads < 0)
        throw UsageError("--threads must not be negative");
    return a;
}

std::vector<FingerImage> fingerImages(const std::string& dir)
{
    if (!std::filesystem::is_directory(dir))
        throw engine::EngineError("not a folder: " + dir);
    // The whole file name has to match: "12_3.png" is finger 12, impression 3, while "a12_3.png"
    // and "12_3.tar.gz" are passed over.
    const std::regex name(R"((\d+)_(\d+)\.[A-Za-z0-9]+)");
    std::vector<FingerImage> images;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::smatch m;
        // Needs to be a named string, because the match results point into it.
        const std::string file = entry.path().filename().string();
        if (entry.is_regular_file() && std::regex_match(file, m, name))
            images.push_back({entry.path().string(), std::stoi(m[1]), std::stoi(m[2])});
    }
    // A directory is read in no particular order, so sorting makes runs repeatable. It compares
    // numbers, not names: finger 2 comes before finger 10.
    std::sort(images.begin(), images.end(), [](const FingerImage& x, const FingerImage& y) {
        return std::tie(x.finger, x.impression) < std::tie(y.finger, y.impression);
    });
    return images;
}

// Writes two upper-case digits per byte, so the bytes 10 and 255 become "0AFF"; fromHex() reads
// that back.
std::string toHex(const std::vector<std::uint8_t>& bytes)
{
    const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return raw.toHex().toUpper().toStdString();
}

// Blanks and line ends are dropped before the digits are counted, so wrapped or spaced hex is
// accepted: "0a FF" gives the bytes 10 and 255. Empty text gives no bytes.
std::vector<std::uint8_t> fromHex(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            digits.push_back(c);
    if (digits.size() % 2 != 0)
        throw UsageError("template hex has an odd number of digits");
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        throw UsageError(std::string("template hex has a non-hex character '") + c + "'");
    };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    // The first digit of a pair is the high half: "3F" is 3 * 16 + 15 = 63.
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(value(digits[i]) << 4 | value(digits[i + 1])));
    return bytes;
}

engine::Extraction extractFile(const std::string& path, int dpi)
{
    return engine::extract(engine::loadImage(path, dpi));
}

// Items are started in index order but may finish in any order, so work must guard what its calls
// share. With several threads it must also catch its own exceptions, since one leaving a
// std::thread ends the program.
void parallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& work)
{
    // hardware_concurrency() may return 0 when the number is unknown, hence the minimum of one.
    std::size_t n = threads > 0 ? static_cast<std::size_t>(threads) : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than items: 8 threads for 3 items become 3. A count of 0 leaves one, which
    // finds nothing to do.
    n = std::min(n, std::max<std::size_t>(count, 1));
    std::atomic<std::size_t> next{0};
    auto loop = [&] {
        // The atomic increment gives each index to exactly one thread, and a thread that finishes
        // early takes the next one.
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    if (n <= 1) {
        loop();
        return;
    }
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < n; ++t)
        pool.emplace_back(loop);
    // The threads use next, count and work by reference, so all must have ended before this
    // function returns.
    for (auto& t : pool)
        t.join();
}

// Only digits after the last colon count as a resolution: "prints:1000" gives "prints" and 1000,
// while "C:\prints" stays whole and gets the dpi passed in.
std::pair<std::string, int> folderAndDpi(const std::string& arg, int dpi)
{
    const std::size_t colon = arg.rfind(':');
    // The test for a colon at the very end is needed because all_of() is true for an empty range,
    // and stoi() would then throw on empty text.
    if (colon == std::string::npos || colon + 1 == arg.size() ||
        !std::all_of(arg.begin() + static_cast<std::ptrdiff_t>(colon) + 1, arg.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return {arg, dpi};
    const int own = std::stoi(arg.substr(colon + 1));
    if (own < 125 || own > 2000)
        throw UsageError("dpi must be between 125 and 2000: " + arg);
    return {arg.substr(0, colon), own};
}

} // namespace gp::finger
