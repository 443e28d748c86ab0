// Labels through a real print queue: the test starts its own CUPS daemon in a private folder
// (a Unix socket, no network), makes a text queue that writes into a file, and prints labels to
// it with `lp` as the session's printer command.  Skipped where cupsd cannot run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "demo/demo_database.h"
#include "tests/session_helper.h"

namespace qb::label::testing {
namespace {

namespace fs = std::filesystem;
using qb::testing::read_text;
using qb::testing::Session;
using qb::testing::SessionResult;

constexpr const char* kCupsd = "/usr/sbin/cupsd";

// Runs a command with an argument vector (no shell); its exit status, -1 when it did not start.
int run(const std::vector<std::string>& words, const fs::path& output = "/dev/null") {
    pid_t child = fork();
    if (child == 0) {
        FILE* out = std::fopen(output.c_str(), "w");
        if (out != nullptr) {
            dup2(fileno(out), STDOUT_FILENO);
            dup2(fileno(out), STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The last line of a log, so that a skip says why in one line.
std::string last_line(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

class PrivateCups {
  public:
    PrivateCups() {
        std::string pattern = (fs::temp_directory_path() / "qb-cups-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        for (const char* sub : {"root", "state", "cache", "spool", "tmp", "log", "out"}) {
            fs::create_directory(folder_ / sub);
        }
        // Filters run as the daemon's user (lp when started as root): every folder is open.
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            fs::permissions(entry.path(), fs::perms::all);
        }
        fs::permissions(folder_, fs::perms::all);
        std::ofstream(folder_ / "cupsd.conf")
            << "Listen " << socket().string() << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
            << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream files(folder_ / "cups-files.conf");
        files << "ServerRoot " << (folder_ / "root").string() << "\nStateDir "
              << (folder_ / "state").string() << "\nCacheDir " << (folder_ / "cache").string()
              << "\nRequestRoot " << (folder_ / "spool").string() << "\nTempDir "
              << (folder_ / "tmp").string() << "\nErrorLog " << (folder_ / "log/error_log").string()
              << "\nAccessLog " << (folder_ / "log/access_log").string() << "\nPageLog "
              << (folder_ / "log/page_log").string()
              << "\nDataDir /usr/share/cups\nServerBin /usr/lib/cups\nFileDevice Yes\n"
              << "Sandboxing Relaxed\n";
        if (getuid() != 0) files << "SystemGroup " << getgid() << "\n";
        files.close();
    }
    ~PrivateCups() {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
        if (!folder_.empty()) fs::remove_all(folder_);
    }

    // Starts cupsd in the foreground as our child; "" when it serves, else why not.
    std::string start() {
        if (!fs::exists(kCupsd)) return std::string(kCupsd) + " is not installed";
        if (folder_.empty()) return "no temporary folder";
        daemon_ = fork();
        if (daemon_ == 0) {
            std::string config = (folder_ / "cupsd.conf").string();
            std::string files = (folder_ / "cups-files.conf").string();
            execl(kCupsd, kCupsd, "-f", "-c", config.c_str(), "-s", files.c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 100; ++i) {
            if (run({"lpstat", "-h", socket().string(), "-r"}) == 0) return "";
            int status = 0;
            if (waitpid(daemon_, &status, WNOHANG) == daemon_) {
                daemon_ = -1;
                return "cupsd ended at start: " + last_line(read_text(folder_ / "log/error_log"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "cupsd did not answer on its socket within 10 s";
    }

    // A queue with the text-only driver (printing Latin-1) that writes each job into
    // out/<name>.txt.
    // Gives lpadmin's words when it fails.  A daemon just started may still refuse for a moment.
    std::string add_text_queue(const std::string& name) {
        fs::path said = folder_ / "lpadmin.txt";
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (run({"lpadmin", "-h", socket().string(), "-p", name, "-E", "-v",
                     "file://" + output(name).string(), "-m", "drv:///cupsfilters.drv/textonly.ppd",
                     "-o", "PrinterEncoding-default=ISO-8859-1"},
                    said) == 0) {
                return "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return read_text(said);
    }

    // Waits until no job is pending and the queue's file has content.
    bool wait_for_output(const std::string& name) {
        for (int i = 0; i < 300; ++i) {
            fs::path probe = folder_ / "jobs.txt";
            run({"lpstat", "-h", socket().string(), "-o"}, probe);
            if (read_text(probe).empty() && fs::exists(output(name)) &&
                fs::file_size(output(name)) > 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    fs::path socket() const { return folder_ / "cups.sock"; }
    fs::path output(const std::string& name) const { return folder_ / "out" / (name + ".txt"); }
    std::string log() const { return read_text(folder_ / "log/error_log"); }

  private:
    fs::path folder_;
    pid_t daemon_ = -1;
};

constexpr const char* kCustomers =
    "CUSTNO,LASTNAME,FIRSTNAME,COMPANY,ADDRESS,CITY,STATE,ZIP,PHONE,SINCE,BALANCE,ACTIVE,NOTES\n"
    "1,Smith,Ann,Caf\x82 Acme,1 Main St,Springfield,IL,62704,555-0101,03/05/1990,1234.5,T,\n"
    "2,Brown,bob,,22 Oak Ave,Dover,DE,19901,555-0102,,0,F,\n"
    "3,Zeta,Carl,Zeta Corp,9 Elm Rd,Austin,TX,73301,555-0103,12/25/2001,-17.25,T,\n"
    "4,Adams,Dee,,,Boise,ID,83702,,,99,T,\n";

void prepare(Session& s, const std::string& printer) {
    ASSERT_EQ(demo::write_demo_database(kCustomers, s.data_dir().string()), "");
    ASSERT_EQ(demo::copy_demo_definitions(QB_DEMO_DEFINITIONS, s.data_dir().string()), "");
    s.option("--db").option("CUSTOMER").option("--printer").option(printer);
    s.option("--printer-text").option("utf8");
}

TEST(LabelCups, LabelsReachATextQueue) {
    PrivateCups cups;
    std::string why = cups.start();
    if (!why.empty()) GTEST_SKIP() << "cupsd cannot run here: " << why;
    std::string refused = cups.add_text_queue("labels");
    ASSERT_EQ(refused, "") << cups.log();
    Session s;
    prepare(s, "|lp -h " + cups.socket().string() + " -d labels");
    // Label A to the printer: setup F10, no test pattern, then the end-of-session screen.
    s.type("PMA<F10>P<F10>N<F10>Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    ASSERT_TRUE(cups.wait_for_output("labels")) << cups.log();
    std::string printed = read_text(cups.output("labels"));
    // The company's code page 437 e-acute went out as UTF-8; the Latin-1 queue printed it as E9.
    for (const char* text : {"Dee Adams", "Boise, ID  83702", "Bob Brown", "Caf\xe9 Acme",
                             "Springfield, IL  62704", "Austin, TX  73301"}) {
        EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
    }
}

TEST(LabelCups, AQueueThatRefusesGivesTheDeviceErrorAndExitLeavesForTheMainMenu) {
    PrivateCups cups;
    std::string why = cups.start();
    if (!why.empty()) GTEST_SKIP() << "cupsd cannot run here: " << why;
    Session s;
    prepare(s, "|lp -h " + cups.socket().string() + " -d nosuchqueue");
    s.type("PMA<F10>P<F10>N" + s.snap("error.txt") + "E");
    s.type(s.snap("back.txt") + "Q");
    SessionResult r = s.run();
    EXPECT_EQ(r.exit_code, 0) << r.error_text << r.screen_text();
    std::string error = read_text(s.root() / "error.txt");
    EXPECT_NE(error.find("Print device ERROR."), std::string::npos) << error;
    EXPECT_NE(error.find("Re-try"), std::string::npos) << error;
    EXPECT_NE(read_text(s.root() / "back.txt").find("M A I N   M E N U"), std::string::npos);
}

}  // namespace
}  // namespace qb::label::testing
