// A whole chain through the launcher: three small programs (tests/chain/chain_step.cpp) hand the
// session from one to the next by exec, each checking what the others left in screen memory, far
// memory and the session record, while the key script carries on.  Plus the launcher's own error
// paths.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/chain_programs.h"
#include "tests/session_helper.h"

namespace qb::testing {
namespace {

namespace fs = std::filesystem;

// A program folder where QXMAIN is the first step of the chain.
class ChainSession : public Session {
  public:
    // The chain folder lies under the session's root, so it goes when the root is removed.
    // program_dir() is remembered, and each later start() passes the folder as --program-dir.
    ChainSession() {
        fs::path folder = root() / "chain";
        link_chain_programs(folder);
        program_dir(folder);
    }
};

// Counts newline characters, so a last line without one is not counted: a message has to end its
// line to count as 1.
int count_lines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// One key script and how the session must end. The first three keys feed steps 1 to 3, one each; a
// fourth, if given, tells step 3 how to end.
struct ChainCase {
    const char* keys;
    int exit_code;
    const char* stderr_part;  // "" = stderr stays empty
};

// The exit code tells the endings apart: 0 for a normal end, 3 when the script has no key left,
// and 128 plus the signal number when a program is killed, so an abort (signal 6) gives 134.
TEST(ProgramChain, SessionScreenAndFarMemorySurviveEveryChange) {
    const ChainCase cases[] = {
        {"abcq", 0, ""},
        {"abc", 3, ""},  // the script runs out at the last key wait
        {"abcx", 128 + SIGABRT,
         "quillbase: QXTEST3 was killed by signal 6 (Aborted); data written before the last "
         "commit is on disk."},
    };
    // A session per case gives each chain an empty machine block and folders of its own; step 1
    // fails if it finds the session record or the screen already used.
    for (const ChainCase& c : cases) {
        ChainSession s;
        s.type(c.keys);
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, c.exit_code) << c.keys << "\n" << r.error_text << r.screen_text();
        // Steps write their failed checks on row 20, so blanks there mean that no step complained.
        // An absent screen dump fails here too, because row() then gives an empty string and not
        // four blanks.
        EXPECT_EQ(r.row(20).substr(0, 4), "    ") << r.row(20);
        EXPECT_EQ(r.row(1).substr(0, 10), "step 1 key") << c.keys;
        EXPECT_EQ(r.row(2).substr(0, 12), "step 2 key b") << c.keys;
        EXPECT_EQ(r.row(3).substr(0, 12), "step 3 key c") << c.keys;
        if (*c.stderr_part == '\0') {
            EXPECT_EQ(r.error_text, "") << c.keys;
        } else {
            EXPECT_NE(r.error_text.find(c.stderr_part), std::string::npos) << r.error_text;
            EXPECT_EQ(count_lines(r.error_text), 1) << r.error_text;
        }
    }
}

// Step 3 expects c, reads z, writes the failure on row 20 and ends with code 9. The launcher must
// hand that code on as its own and name QXTEST3, the program running at the end, not QXMAIN, which
// it started.
TEST(ProgramChain, AFailingProgramIsNamedWithItsExitCode) {
    ChainSession s;
    s.type("abz");  // step 3 wants c
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 9);
    EXPECT_EQ(r.row(20).substr(0, 18), "FAIL step 3: key z");
    EXPECT_EQ(r.error_text,
              "quillbase: QXTEST3 ended with exit code 9; data written before the last commit is "
              "on disk.\n");
}

// A launcher started with the ending signals ignored (nohup, a service manager) still gives its
// programs their default handling; each step checks it at its start.
TEST(ProgramChain, EveryProgramGetsDefaultHandlingOfTheEndingSignals) {
    // An ignored signal stays ignored through fork and exec, unlike a caught one, which exec
    // resets. Ignoring the two signals in the test process is therefore enough to start the
    // launcher with them ignored.
    struct sigaction ignore {
    }, term{}, hup{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTERM, &ignore, &term);
    sigaction(SIGHUP, &ignore, &hup);
    ChainSession s;
    s.type("abcq");
    SessionResult r = s.run();
    // The dispositions belong to the whole test process, so the saved ones go back before the
    // checks, and later tests start from the usual state.
    sigaction(SIGTERM, &term, nullptr);
    sigaction(SIGHUP, &hup, nullptr);
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    EXPECT_EQ(r.row(20).substr(0, 4), "    ") << r.row(20);
    EXPECT_EQ(r.row(3).substr(0, 12), "step 3 key c");
}

// A first program the system cannot run is told as a start that ended at once with 127.
TEST(ProgramChain, AFirstProgramThatCannotRunEndsTheSessionWith127) {
    Session s;
    const fs::path folder = s.root() / "broken";
    fs::create_directories(folder);
    // The file gets execute permission but has neither a program header nor a #! line, so exec
    // refuses it with "Exec format error" and not for lack of permission.
    std::ofstream(folder / "QXMAIN") << "not a program";
    fs::permissions(folder / "QXMAIN", fs::perms::owner_all);
    s.program_dir(folder);
    s.type("a");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 127);
    // The message names QXMAIN under the home folder, although the file was written to the program
    // folder. Two lines are expected: the failed start, then the end with 127 under the name
    // quillbase, since no program ever took over.
    EXPECT_EQ(r.error_text, "quillbase: cannot start " + (s.home_dir() / "QXMAIN").string() +
                                ": Exec format error\nquillbase: quillbase ended with exit code "
                                "127; data written before the last commit is on disk.\n");
}

// A launcher start that must be refused: `options` holds one command-line word per element, so an
// option and its value are two elements, and `stderr_part` must occur somewhere in the message.
struct LauncherError {
    const char* name;
    std::vector<std::string> options;
    const char* keys;
    const char* stderr_part;
};

// Each case must be refused before a program runs: exit code 2, one line on stderr that begins
// with the launcher's name, and no screen dump.
TEST(Launcher, BadStartsSayOneLineAndExitWithTwo) {
    const LauncherError cases[] = {
        {"unknown option", {"--colour"}, "a", "unknown option"},
        {"missing data folder", {"--data", "/nonexistent/qb"}, "a", "is not an existing folder"},
        {"unknown key name", {}, "ab<Bogus>", "line 1: unknown key name <Bogus>"},
        {"bad database name", {"--db", "../ETC"}, "a", "--db wants a database name"},
        {"database name QXMAIN refuses", {"--db", "MY_DB"}, "a", "--db wants a database name"},
        {"bad drive", {"--drive", "Q=/nonexistent/qb"}, "a", "folder of drive Q:"},
        {"missing program files", {"--program-dir", "/nonexistent/qb"}, "a", "program files"},
    };
    for (const LauncherError& c : cases) {
        ChainSession s;
        // start() puts these words after the helper's own options, so a second --data or
        // --program-dir follows the valid one, and the case counts on the later one taking effect.
        for (const std::string& word : c.options) s.option(word);
        s.type(c.keys);
        SessionResult r = s.run();
        EXPECT_EQ(r.exit_code, 2) << c.name << ": " << r.error_text;
        EXPECT_NE(r.error_text.find(c.stderr_part), std::string::npos)
            << c.name << ": " << r.error_text;
        EXPECT_EQ(r.error_text.rfind("quillbase: ", 0), 0u) << c.name;
        EXPECT_EQ(count_lines(r.error_text), 1) << c.name << ": " << r.error_text;
        EXPECT_TRUE(r.screen.empty()) << c.name << ": no program may have started";
    }
}

TEST(Launcher, AProgramStartedWithoutTheLauncherSaysSoAndStops) {
    // The process id in the name keeps test processes running at the same time from sharing a log.
    fs::path log = fs::temp_directory_path() / ("qb_nolauncher_" + std::to_string(getpid()));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The variable could be inherited from the environment the tests run in; without it the
        // program has no launcher to find.
        unsetenv("QB_MACHINE_FD");
        std::freopen(log.c_str(), "w", stderr);
        std::string program = (chain_programs() / "QXTEST1").string();
        execl(program.c_str(), "QXTEST1", static_cast<char*>(nullptr));
        // Reached when exec fails. _exit leaves without running the test framework's cleanup a
        // second time in the child. The code 127 would pass the non-zero check below, but the text
        // check would still fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(count_lines(text), 1) << text;
    EXPECT_NE(text.find("quillbase launcher"), std::string::npos) << text;
    fs::remove(log);
}

// Runs the launcher itself without the helper's options, stdin and stdout from /dev/null.
int run_bare(const std::vector<std::string>& words, std::string* errors) {
    fs::path log = fs::temp_directory_path() / ("qb_bare_" + std::to_string(getpid()));
    pid_t child = fork();
    // The streams are redirected before exec because the launcher inherits the descriptors. With
    // /dev/null on both standard input and output, it sees no terminal on either side.
    if (child == 0) {
        std::freopen("/dev/null", "r", stdin);
        std::freopen("/dev/null", "w", stdout);
        std::freopen(log.c_str(), "w", stderr);
        std::vector<char*> argv;
        // A named copy, because argv needs writable characters that stay alive until execv.
        std::string launcher = Session::launcher_path();
        argv.push_back(launcher.data());
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ifstream in(log);
    errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Launcher, WithoutATerminalItAsksForHeadless) {
    // Never started; it just supplies existing data and home folders, so that the missing terminal
    // is what the launcher objects to.
    ChainSession s;
    std::string errors;
    int code =
        run_bare({"--data", s.data_dir().string(), "--home", s.home_dir().string()}, &errors);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(errors,
              "quillbase: no terminal: standard input and output must be a terminal (or give "
              "--headless)\n");
}

TEST(Launcher, AnEndRequestGoesToTheRunningProgram) {
    ChainSession s;
    fs::path waiting = s.root() / "waiting";
    // Set before start(), since the launcher and its programs take their environment from this
    // process at the fork.
    setenv("QB_CHAIN_WAITING", waiting.c_str(), 1);
    s.type("abcw");
    s.start();
    // Waits up to about 10 seconds (10000 turns of 1 ms) for the file step 3 creates just before
    // it pauses. A signal sent sooner could meet an earlier step, and the message would then name
    // another program.
    for (int i = 0; i < 10000 && !fs::exists(waiting); ++i) usleep(1000);
    // Cleared before the assertion, which leaves the test when it fails; the session's destructor
    // then ends the launcher that is still running.
    unsetenv("QB_CHAIN_WAITING");
    ASSERT_TRUE(fs::exists(waiting)) << "the last step never got to its wait";
    // The signal goes to the launcher's own process id, not to its group, so QXTEST3 dying of it
    // shows that the launcher passed it on. The exit code is 128 + 15 = 143.
    kill(s.pid(), SIGTERM);
    SessionResult r = s.wait();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 128 + SIGTERM);
    EXPECT_EQ(r.error_text,
              "quillbase: QXTEST3 was killed by signal 15 (Terminated); data written before the "
              "last commit is on disk.\n");
}

TEST(Launcher, HelpAndVersionGoToStdout) {
    ChainSession s;
    s.option("--version");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.error_text, "");
    EXPECT_EQ(r.output_text.rfind("quillbase ", 0), 0u) << r.output_text;
    EXPECT_TRUE(r.screen.empty());
    // Options stay in the session between runs, so the second launcher gets --version and --help
    // together and must still print the help.
    s.option("--help");
    r = s.run();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output_text.find("--keys FILE"), std::string::npos) << r.output_text;
}

}  // namespace
}  // namespace qb::testing
