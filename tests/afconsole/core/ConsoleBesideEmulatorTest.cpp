// The console program and the emulator program run side by side as a
// person runs them: the README's example as a script, and the emulator's
// log of a headless run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "afconsole/core/DebugYmLog.h"
#include "platform/base/Paths.h"
#include "tests/emulator/EmulatorProcess.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempSystemRoot.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// A bound for a hang, not a pause: every wait ends on the program's end.
constexpr int kBoundMs = 30000;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The README's fenced blocks after a heading: the first is the example, the
// next what it prints.
struct ReadmeExample {
    std::string script;
    std::vector<std::string> output;
};

ReadmeExample ExampleUnder(const std::string& readme, const std::string& heading) {
    ReadmeExample example;
    std::vector<std::string>* block = nullptr;
    std::vector<std::string> script;
    int blocks = 0;
    bool found = false;
    for (const std::string& line : Lines(readme)) {
        if (!found) {
            found = line == heading;
            continue;
        }
        if (line.starts_with("```")) {
            if (block != nullptr) {
                block = nullptr;
                if (++blocks == 2) break;
            } else {
                block = blocks == 0 ? &script : &example.output;
            }
            continue;
        }
        if (block != nullptr) block->push_back(line);
    }
    for (const std::string& line : script) example.script += line + "\n";
    return example;
}

// Whether an output line is one the README shows: "..." in it stands for any
// text (the start of a path, say).
bool Shows(const std::string& shown, const std::string& line) {
    std::string pattern;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown.compare(i, 3, "...") == 0) {
            pattern += ".*";
            i += 2;
            continue;
        }
        if (std::string_view(R"(\^$.|?*+()[]{})").find(shown[i]) != std::string_view::npos) pattern += '\\';
        pattern += shown[i];
    }
    return std::regex_match(line, std::regex(pattern));
}

bool IsElision(const std::string& line) {
    const std::size_t start = line.find_first_not_of(' ');
    return start != std::string::npos && line.compare(start, std::string::npos, "...") == 0;
}

// The output as the README shows it: its lines from the first on, in order;
// a line of "..." alone (indented or not) stands for any number of lines.
testing::AssertionResult OutputAsShown(const std::vector<std::string>& shown, const std::vector<std::string>& output) {
    std::size_t at = 0;
    bool skipping = false;
    for (const std::string& line : shown) {
        if (IsElision(line)) {
            skipping = true;
            continue;
        }
        while (skipping && at < output.size() && !Shows(line, output[at])) ++at;
        if (at >= output.size() || !Shows(line, output[at]))
            return testing::AssertionFailure() << "the README shows \"" << line << "\" at output line " << at + 1;
        ++at;
        skipping = false;
    }
    if (!skipping && at != output.size())
        return testing::AssertionFailure() << "the output goes on after what the README shows: \"" << output[at] << "\"";
    return testing::AssertionSuccess();
}

TEST(ConsoleBesideEmulator, TheReadmeExampleConnectsWhenRunAsAScript) {
    const ReadmeExample example = ExampleUnder(ReadFile(fs::path(QM_SOURCE_DIR) / "README.md"), "## The autofocus console");
    ASSERT_NE(example.script.find("qm-emulator"), std::string::npos) << example.script;
    ASSERT_FALSE(example.output.empty());

    // The example's paths are those of a clone with its build in build/.
    const fs::path clone = TestSystemRoot() / "clone";
    fs::create_directories(clone);
    fs::create_directory_symlink(BinDir().parent_path(), clone / "build");
    std::ofstream(clone / "example.sh") << example.script;
    // As a script runs it: no terminal, standard input at its end.
    const ProgramRun run = RunProgram("cd '" + clone.string() + "' && bash example.sh < /dev/null");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(OutputAsShown(example.output, Lines(run.output))) << run.output;

    // The script's end kills the emulator, which takes its device files along.
    EXPECT_FALSE(fs::exists(TestSystemRoot() / "devices" / "{B99AC712-281F-4398-982F-A646D968ECC4}" / "0000.sock"));
}

// The texts of the console's sends, from its own debug log: lines of the
// handle, the time, the operation right-aligned and "[text]<result>".
std::vector<std::string> ConsoleSends(const std::string& debugLog) {
    std::vector<std::string> sends;
    for (const std::string& line : Lines(debugLog)) {
        const std::size_t time = line.find(',');
        const std::size_t operation = time == std::string::npos ? time : line.find(',', time + 1);
        const std::size_t text = operation == std::string::npos ? operation : line.find(',', operation + 1);
        if (text == std::string::npos) continue;
        std::string name = line.substr(operation + 1, text - operation - 1);
        name.erase(0, name.find_first_not_of(' '));
        const std::size_t end = line.rfind("]<");
        if (name == "SendToDevice" && end != std::string::npos && end > text + 1)
            sends.push_back(line.substr(text + 2, end - text - 2));
    }
    return sends;
}

// The commands in the emulator's log, in the order they came.
std::vector<std::string> LoggedCommands(const std::string& log) {
    const std::string mark = " command ";
    std::vector<std::string> commands;
    for (const std::string& line : Lines(log))
        if (const std::size_t at = line.find(mark); at != std::string::npos)
            commands.push_back(line.substr(at + mark.size()));
    return commands;
}

TEST(ConsoleBesideEmulator, TheEmulatorLogShowsEveryCommandOfAHeadlessRun) {
    const fs::path debugLog = *HostPath(kDebugYmLogName);
    fs::create_directories(debugLog.parent_path());
    EmulatorProcess emulator({"--log", "-", "--type", "3"}, EmulatorProcess::Errors::ToOutput);
    ASSERT_FALSE(emulator.ReadServing().empty());

    Program console({(BinDir() / "QM-RMX").string()}, {"QM_HEADLESS=1"}, true);
    ASSERT_TRUE(console.Started());
    int status = 0;
    ASSERT_TRUE(console.WaitFor(kBoundMs, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(emulator.Signal(SIGTERM));
    std::string log;
    EXPECT_EQ(emulator.Wait(&log), 0);
    const std::vector<std::string> sends = ConsoleSends(ReadFile(debugLog));
    ASSERT_GT(sends.size(), 2u);
    EXPECT_EQ(sends.front(), "rPNM0");
    EXPECT_EQ(LoggedCommands(log), sends);
}

}  // namespace
}  // namespace qm::test
