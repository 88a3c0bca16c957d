#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fingerprint/engine/Image.h"

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int status = -1;
    std::string out;
};

CommandRun finger(const std::string& arguments)
{
    const std::string command = std::string(GATEPASS_FINGER_PATH) + " " + arguments + " 2>/dev/null";
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        run.out += buffer.data();
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// What the program writes to standard error when that is a pipe (standard output is thrown away).
std::string errorsOf(const std::string& arguments)
{
    const std::string command = std::string(GATEPASS_FINGER_PATH) + " " + arguments + " 2>&1 >/dev/null";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr)
        text += buffer.data();
    pclose(pipe);
    return text;
}

// Everything the program writes when both its outputs are a terminal (a pseudo-terminal here).
std::string onTerminal(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(GATEPASS_FINGER_PATH)};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return "forkpty failed";
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string text;
    std::array<char, 4096> buffer{};
    for (ssize_t n; (n = read(terminal, buffer.data(), buffer.size())) > 0;)
        text.append(buffer.data(), static_cast<std::size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// One synthetic set shared by the tests of this file: 3 fingers x 3 impressions.
class FingerCommand : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = fs::temp_directory_path() / ("gatepass-finger-test-" + std::to_string(::getpid()));
        fs::create_directories(s_dir);
        s_synth = finger("synth --seed 5 --fingers 3 --impressions 3 --out " + s_dir.string());
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static std::string image(int f, int k)
    {
        return (s_dir / (std::to_string(f) + "_" + std::to_string(k) + ".png")).string();
    }
    static std::string write(const std::string& name, const std::string& text)
    {
        const auto path = s_dir / name;
        std::ofstream(path) << text;
        return path.string();
    }

    static inline fs::path s_dir;
    static inline CommandRun s_synth;
};

TEST_F(FingerCommand, SynthWritesNumberedImagesDeterministically)
{
    ASSERT_EQ(s_synth.status, 0);
    for (int f = 1; f <= 3; ++f)
        for (int k = 1; k <= 3; ++k)
            EXPECT_TRUE(fs::exists(image(f, k)));
    const auto again = s_dir / "again";
    ASSERT_EQ(finger("synth --seed 5 --fingers 1 --impressions 1 --out " + again.string()).status, 0);
    auto bytes = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(again / "1_1.png"), bytes(image(1, 1)));
}

TEST_F(FingerCommand, ExtractEnrolVerifyAndIdentify)
{
    const CommandRun extracted = finger("extract " + image(1, 1));
    ASSERT_EQ(extracted.status, 0);
    const std::string hex = firstLine(extracted.out);
    EXPECT_EQ(hex.rfind("464D5200", 0), 0u) << hex.substr(0, 16);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    const CommandRun enrolled = finger("enrol " + image(2, 1) + " " + image(2, 2));
    ASSERT_EQ(enrolled.status, 0);
    const std::string templateFile = write("finger2.hex", enrolled.out);

    const CommandRun same = finger("verify " + templateFile + " " + image(2, 3));
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out.rfind("match ", 0), 0u) << same.out;
    const CommandRun other = finger("verify " + templateFile + " " + image(3, 1));
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.out.rfind("no match ", 0), 0u) << other.out;

    // Line 0 is another finger, line 1 is damaged, line 2 holds finger 2: the decision, then the best line with its
    // score and the runner-up's.
    const std::string gallery = write("gallery.txt", hex + "\nZZ\n" + firstLine(enrolled.out) + "\n");
    const CommandRun found = finger("identify " + gallery + " " + image(2, 3));
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(firstLine(found.out), "2");
    std::istringstream detail(found.out.substr(found.out.find('\n') + 1));
    std::string bestWord, runnerUpWord;
    int bestLine = -1;
    double bestScore = 0, runnerUp = -1;
    detail >> bestWord >> bestLine >> bestScore >> runnerUpWord >> runnerUp;
    EXPECT_EQ(bestWord, "best") << found.out;
    EXPECT_EQ(bestLine, 2);
    EXPECT_EQ(runnerUpWord, "runner-up") << found.out;
    EXPECT_GT(bestScore, runnerUp);
    EXPECT_GE(runnerUp, 0.0);
    EXPECT_NE(found.out.find(" ms"), std::string::npos);
    const CommandRun none = finger("identify " + gallery + " " + image(3, 2));
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(firstLine(none.out), "none");

    // Finger 2 under two lines: neither is clearly the one, so nobody is identified though line 2 scores best.
    const std::string twice = write("twice.txt", firstLine(enrolled.out) + "\n" + firstLine(enrolled.out) + "\n");
    const CommandRun ambiguous = finger("identify " + twice + " " + image(2, 3));
    EXPECT_EQ(ambiguous.status, 1);
    EXPECT_EQ(firstLine(ambiguous.out), "none");
    EXPECT_EQ(ambiguous.out.find("best 0 "), ambiguous.out.find('\n') + 1) << ambiguous.out;
}

// Fingers 1 and 2 enrolled from impressions 1 and 2, touched with impression 3; finger 3 is the stranger.
TEST_F(FingerCommand, OpenSetCountsTheStationsOutcomes)
{
    const CommandRun run = finger("openset --threads 2 --enrolled 2 --enrol 1,2 --probe 3 " + s_dir.string());
    ASSERT_EQ(run.status, 0) << run.out;
    const auto figure = [&](const std::string& name) {
        const auto at = run.out.find("\n" + name + " ");
        return at == std::string::npos ? -1 : std::stoi(run.out.substr(at + name.size() + 2));
    };
    EXPECT_EQ(figure("genuine"), 2) << run.out;
    EXPECT_EQ(figure("missed"), 0) << run.out;
    EXPECT_EQ(figure("wrong finger"), 0) << run.out;
    EXPECT_EQ(figure("strangers"), 3) << run.out;
    EXPECT_EQ(figure("false accepts"), 0) << run.out;

    const std::string dir = " " + s_dir.string();
    for (const std::string& bad : std::vector<std::string>{
             "openset --enrol 1,2 --probe 3" + dir, "openset --enrolled 3 --enrol 1,2 --probe 3" + dir,
             "openset --enrolled 1 --enrol 1,x --probe 3" + dir,
             "openset --enrolled 1 --enrol 1,2,3,4,5 --probe 3" + dir, "openset --enrolled 1 --enrol 1" + dir,
             "openset --enrolled 1 --enrol 1 --probe 2 /nonexistent"})
        EXPECT_EQ(finger(bad).status, 2) << bad;
}

TEST_F(FingerCommand, ScoresThresholdAndEval)
{
    const CommandRun scores = finger("scores --threads 2 " + image(1, 1) + " " + image(1, 2) + " " + image(2, 1));
    ASSERT_EQ(scores.status, 0);
    std::istringstream lines(scores.out);
    int i = 0, j = 0;
    double s01 = 0, s02 = 0, s12 = 0;
    lines >> i >> j >> s01 >> i >> j >> s02 >> i >> j >> s12;
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 2);
    const CommandRun threshold = finger("threshold");
    ASSERT_EQ(threshold.status, 0);
    const double t = std::stod(threshold.out);
    EXPECT_GE(s01, t);
    EXPECT_LT(s02, t);

    // A loose bound: the tiny set has 9 genuine and 27 impostor pairs.
    const CommandRun eval = finger("eval " + s_dir.string());
    ASSERT_EQ(eval.status, 0) << eval.out;
    const auto at = eval.out.find("EER ");
    ASSERT_NE(at, std::string::npos) << eval.out;
    EXPECT_LE(std::stod(eval.out.substr(at + 4)), 15.0) << eval.out;
}

// Long runs show their progress on a terminal only: rewritten in place and erased before the results, so a terminal
// ends up with the results alone, and a pipe or a log never sees it.
TEST_F(FingerCommand, ProgressOnlyOnATerminal)
{
    struct Run {
        std::vector<std::string> words;
        std::string result; // a piece of the results
    };
    const Run runs[] = {
        {{"scores", image(1, 1), image(1, 2), image(2, 1)}, "0 1 "},
        {{"eval", s_dir.string()}, "EER "},
        {{"openset", "--enrolled", "2", "--enrol", "1,2", "--probe", "3", s_dir.string()}, "false accepts "},
    };
    for (const Run& run : runs) {
        std::string line;
        for (const std::string& word : run.words)
            line += word + " ";
        EXPECT_EQ(errorsOf(line), "") << line;
        const std::string shown = onTerminal(run.words);
        const std::size_t first = shown.find("\rextracting ");
        ASSERT_NE(first, std::string::npos) << line << shown;
        EXPECT_NE(shown.find(" 0 %", first), std::string::npos) << line << shown;
        // The last progress line is erased (blanks, then a carriage return) before the results.
        const std::size_t erased = shown.rfind(" \r");
        ASSERT_NE(erased, std::string::npos) << line << shown;
        const std::string after = shown.substr(erased);
        EXPECT_NE(after.find(run.result), std::string::npos) << line << shown;
        for (const char* step : {"extracting", "comparing", "searching"})
            EXPECT_EQ(after.find(step), std::string::npos) << line << shown;
    }
}

// Two folders (here the same set twice, the second with its own dpi): the pairs across them are impostor pairs
// except those with the same finger number, which may be the same finger (3 fingers x 3 x 3 of the 9 x 9).
TEST_F(FingerCommand, EvalPoolsPairsAcrossFoldersAndLeavesEachOut)
{
    const CommandRun eval = finger("eval --threads 2 " + s_dir.string() + " " + s_dir.string() + ":500");
    ASSERT_EQ(eval.status, 0) << eval.out;
    EXPECT_NE(eval.out.find("pooled, with 54 impostor pairs across folders: genuine 18, impostor 108"),
              std::string::npos)
        << eval.out;
    EXPECT_NE(eval.out.find("FNMR at FMR <= 0.001 %"), std::string::npos) << eval.out;
    // The station's thresholds: a one-view touch against 1,000 records of four views asks 22.85.
    EXPECT_NE(eval.out.find("at the station's threshold for 1,000 records (22.85): FNMR "), std::string::npos)
        << eval.out;
    const auto out = eval.out.find("leave one folder out");
    ASSERT_NE(out, std::string::npos) << eval.out;
    std::istringstream lines(eval.out.substr(out));
    std::string line;
    int folders = 0;
    while (std::getline(lines, line))
        folders += line.find(": threshold ") != std::string::npos && line.find("across folders ") != std::string::npos;
    EXPECT_EQ(folders, 2) << eval.out;

    EXPECT_EQ(finger("eval " + s_dir.string() + ":100").status, 2);
}

TEST_F(FingerCommand, ExitStatusesForPoorUnreadableAndBadUsage)
{
    gp::engine::Image blank;
    blank.pixels = cv::Mat(400, 300, CV_8U, cv::Scalar(255));
    const std::string blankPath = (s_dir / "blank.png").string();
    gp::engine::saveImage(blank, blankPath);
    const CommandRun poor = finger("extract " + blankPath);
    EXPECT_EQ(poor.status, 3);
    EXPECT_EQ(poor.out.rfind("poor: ", 0), 0u) << poor.out;
    EXPECT_EQ(finger("enrol " + image(1, 1) + " " + blankPath).status, 3);
    // Images of different fingers make no template: the first one not linked to the first image is named.
    const CommandRun mixed = finger("enrol " + image(1, 1) + " " + image(1, 2) + " " + image(2, 1) + " " + image(3, 1));
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, "not one finger: " + image(2, 1) + " matches none of the other images\n");

    const std::string junk = write("junk.png", "not an image");
    const std::vector<std::string> usage = {
        "",
        "frobnicate",
        "extract",
        "extract " + junk,
        "extract /nonexistent/x.png",
        "extract --dpi abc " + image(1, 1),
        "extract --bogus 1 " + image(1, 1),
        "enrol " + image(1, 1) + " " + image(1, 2) + " " + image(1, 3) + " " + image(2, 1) + " " + image(2, 2),
        "verify " + junk + " " + image(1, 1),
        "synth --seed 1 --fingers 1",
        "threshold extra",
    };
    for (const std::string& args : usage)
        EXPECT_EQ(finger(args).status, 2) << args;
}

} // namespace
