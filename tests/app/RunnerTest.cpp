/*
 * Checks the scene runner and its command line from the parsing of an input script to the exit
 * status, trace file and saved profile. Most tests go through the fixture, which writes a small
 * script into a directory of its own, calls runCli in this process and then reads what the probe
 * component recorded in its static fields. Those statics, the preferences, the game state and the
 * log's print level belong to the process, so a second run inside one test needs fresh() first.
 * The last test spawns the built program instead, to see its real exit status and output files.
 */
#include "app/Runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Cli.h"
#include "app/DriveCommand.h"
#include "app/GameSetup.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"
#include "platform/PrefStore.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/Watch.h"
#include "state/GameManager.h"

// POSIX leaves the declaration of this variable to the program; posix_spawn below hands it on so
// the child gets the same environment.
extern char** environ;

// Test-only script of the runner fixtures: records in which frame each input arrived.
class RunnerProbe : public lp::ComponentOf<RunnerProbe, lp::Behaviour> {
  public:
    // These fields are static so that a test can read them after runCli has returned, when the
    // test holds no pointer to the component or its scene. A frame of -1 means the event has not
    // happened.
    static inline int hits = 0;
    static inline int lastHitFrame = -1;
    static inline int escapeDownFrame = -1;
    static inline int escapeUpFrame = -1;
    static inline float lever = -1;
    static inline int leverFrame = -1;
    // Grows by the time step times (1 + hits), so a click that lands a frame early or late changes
    // each later value. That makes it a sensitive column when two traces are compared.
    static inline float clock = 0; // scaled time summed frame by frame
    // Frame of each click in order of arrival; unlike lastHitFrame it also shows a click that was
    // lost or came twice.
    static inline std::vector<int> hitFrames;

    // Has to cover each static above: one left out would carry its value from one run into the
    // next and make the result depend on the order of the tests.
    static void reset() {
        hits = 0;
        lastHitFrame = escapeDownFrame = escapeUpFrame = leverFrame = -1;
        lever = -1;
        clock = 0;
        hitFrames.clear();
    }
    static int frame() { return static_cast<int>(lp::Time::frameCount()); }

    void hit(int n) {
        hits += n;
        lastHitFrame = frame();
        hitFrames.push_back(frame());
    }
    // Writes through PlayerPrefs like game code does, so the value turns up both in a "pref:"
    // watch and in the profile on disk.
    void save(int v) { lp::PlayerPrefs::SetInt("RUNNER_PROBE", v); }
    void quit() { lp::Device::quit(); }
    void setLever(float v) {
        lever = v;
        leverFrame = frame();
    }
    void Update() override {
        clock += lp::Time::deltaTime() * (1 + hits);
        // Down and up are recorded separately because a "key" action is a whole tap: it goes down
        // in one frame and up in a later one.
        if (lp::Input::getKeyDown("Escape")) escapeDownFrame = frame();
        if (lp::Input::getKeyUp("Escape")) escapeUpFrame = frame();
    }
};

namespace lp::app {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(LP_TEST_FIXTURES) / "runner";
// Built from kFixtures, so it must stay below it: globals in one source file are initialised in
// the order they are defined. It is the path of a scene file, which lets the tests run it without
// --content.
const std::string kProbeScene = (kFixtures / "probe" / "scenes" / "probe.json").string();

// SetUp calls this before each test, but the registry and the watch list last as long as the
// process, so the guard lets the names in once.
void registerProbe() {
    static bool done = false;
    if (done) return;
    done = true;
    // The strings are the names by which the methods can be looked up, and they need not match the
    // C++ ones: "lever" calls setLever.
    Registry::add<RunnerProbe>("RunnerProbe")
        .method("hit", &RunnerProbe::hit)
        .method("save", &RunnerProbe::save)
        .method("quit", &RunnerProbe::quit)
        .method("lever", &RunnerProbe::setLever);
    // The watches are given addresses, which stay valid for the whole process only because the
    // fields are static.
    Watch::addInt("RunnerProbe.hits", &RunnerProbe::hits);
    Watch::addInt("RunnerProbe.lastHitFrame", &RunnerProbe::lastHitFrame);
    Watch::addFloat("RunnerProbe.clock", &RunnerProbe::clock);
    Watch::addFloat("RunnerProbe.lever", &RunnerProbe::lever);
}

// Binary mode keeps line ends as written, which the comparison of traces relies on. A file that
// cannot be opened reads as an empty string, so a missing trace shows up as a failed expectation
// later.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses one object per line; a line that is not JSON throws and so fails the test. The newline at
// the end of the file adds no extra entry.
std::vector<nlohmann::json> traceLines(const fs::path& p) {
    std::vector<nlohmann::json> out;
    std::istringstream in(slurp(p));
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter separates tests within one process and the process id separates test
        // processes running at the same time, so no two share a profile directory.
        static std::atomic<int> n{0};
        dir_ = fs::temp_directory_path() /
               ("lp_runner_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories(dir_);
        registerAllTypes();
        registerProbe();
        fresh();
    }
    void TearDown() override {
        // Detaches the store a run may have left installed before its directory is removed. The
        // error code overload keeps a failed clean-up from throwing.
        PlayerPrefs::install(nullptr);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The state a new process starts from.
    void fresh() {
        // Comes before DeleteAll, so that the wipe is not aimed at the profile store of an earlier
        // run.
        PlayerPrefs::install(nullptr);
        PlayerPrefs::DeleteAll();
        GameManager::resetAll();
        RunnerProbe::reset();
    }
    // Binary mode, so a "\r\n" or "\n" in the text reaches the parser exactly as the test spelled
    // it.
    fs::path file(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Runs "locopilot run ..." in this process with a profile of its own.
    int run(std::vector<std::string> args, const std::string& profile = "profile") {
        // Both streams live as long as the fixture; emptying them here means a message found
        // afterwards comes from this run.
        out_.str("");
        err_.str("");
        args.insert(args.begin(), "run");
        // The profile goes last, behind the arguments under test. A case that ends in a bare
        // "--input" is therefore followed by "--profile", which must not be swallowed as its
        // value.
        args.push_back("--profile");
        args.push_back((dir_ / profile).string());
        return runCli(args, out_, err_);
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(RunnerTest, InputFileErrorsNameTheFileAndLine) {
    struct Case {
        std::string text;
        std::string where;
        std::string what;
    };
    // The expected texts also fix how a number is quoted: one too big for a double appears as it
    // was written (1e309), while one that only overflows a float is printed from the parsed
    // double, so 1e39 comes out as 1e+39.
    const Case cases[] = {
        {"{\"t\": 0, \"click\": \"A\"}\n{\"t\": 1, \"click\": \"A\"", "in.jsonl:2:", "bad JSON"},
        {"{\"click\": \"A\"}", "in.jsonl:1:", "\"t\" is missing"},
        {"{\"t\": \"soon\", \"click\": \"A\"}", "in.jsonl:1:", "\"t\": expected number, got string"},
        {"[1, 2]", "in.jsonl:1:", "expected a JSON object, got array"},
        {"{\"t\": 1, \"tap\": \"A\"}", "in.jsonl:1:", "unknown action \"tap\""},
        {"{\"t\": 1}", "in.jsonl:1:", "no action"},
        {"{\"t\": 1, \"click\": \"A\", \"press\": \"B\"}", "in.jsonl:1:", "more than one action"},
        {"{\"t\": 1, \"click\": \"A\", \"value\": 3}", "in.jsonl:1:", "unexpected field \"value\""},
        {"{\"t\": 1, \"slider\": \"Lever\"}", "in.jsonl:1:", "\"value\" is missing"},
        {"{\"t\": 1, \"drag\": \"Pad\", \"dx\": 2}", "in.jsonl:1:", "\"dy\" is missing"},
        {"{\"t\": 1, \"click\": 5}", "in.jsonl:1:", "\"click\": expected object name (string), got integer"},
        {"{\"t\": 1, \"slider\": \"Lever\", \"value\": \"max\"}",
         "in.jsonl:1:", "\"value\": expected number, got string"},
        {"{\"t\": 1, \"key\": \"\"}", "in.jsonl:1:", "empty string"},
        {"{\"t\": -1, \"click\": \"A\"}", "in.jsonl:1:", "\"t\" must be"},
        // Numbers beyond any double, and beyond a float where a float is kept.
        {"{\"t\": 1e309, \"click\": \"A\"}", "in.jsonl:1:", "\"t\": 1e309 is out of range"},
        {"{\"t\": 1, \"slider\": \"L\", \"value\": -1e400}",
         "in.jsonl:1:", "\"value\": -1e400 is out of range"},
        {"{\"t\": 1, \"drag\": \"P\", \"dx\": 0, \"dy\": 1e39}",
         "in.jsonl:1:", "\"dy\": 1e+39 is out of range"},
        // Blank lines count: the third line is the one out of order.
        {"{\"t\": 2, \"click\": \"A\"}\n\n{\"t\": 1.5, \"click\": \"A\"}",
         "in.jsonl:3:", "before the 2 of line 1"},
    };
    for (const auto& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, "in.jsonl", s, error)) << c.text;
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the file and line.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }

    // Every action kind with its fields; blank and CRLF lines are fine.
    InputScript s;
    std::string error;
    ASSERT_TRUE(
        parseInputScript("{\"t\": 0, \"click\": \"A\"}\r\n\n"
                         "{\"t\": 0, \"press\": \"B\"}\n{\"t\": 0.5, \"release\": \"B\"}\n"
                         "{\"t\": 1, \"slider\": \"L\", \"value\": 40}\n{\"t\": 1, \"key\": \"Escape\"}\n"
                         "{\"t\": 2, \"drag\": \"P\", \"dx\": 3, \"dy\": -4.5}\n",
                         "in.jsonl", s, error))
        << error;
    // Two actions at t 0 and two at t 1 are accepted: times may repeat, they just may not go back.
    ASSERT_EQ(s.actions.size(), 6u);
    EXPECT_EQ(s.actions[3].kind, InputAction::Kind::Slider);
    EXPECT_EQ(s.actions[3].value, 40.0f);
    EXPECT_EQ(s.actions[3].line, 5);
    EXPECT_EQ(s.actions[5].dy, -4.5f);

    // Through the command: status 2 and the same message, before anything runs.
    fs::path bad =
        file("bad.jsonl", "{\"t\": 0, \"click\": \"HitBtn\"}\n{\"t\": 1, \"clack\": \"HitBtn\"}\n");
    EXPECT_EQ(run({kProbeScene, "--input", bad.string()}), kExitUsage);
    EXPECT_NE(err_.str().find(bad.string() + ":2: unknown action \"clack\""), std::string::npos)
        << err_.str();
    // No profile directory means the script was refused before the session opened its profile, so
    // a bad file leaves nothing behind.
    EXPECT_FALSE(fs::exists(dir_ / "profile"));
}

TEST_F(RunnerTest, ActionsArriveInTheFrameTheirTimeSays) {
    // An action lands in the first frame whose time, frame × 1/60 by default, has reached its t,
    // and not before frame 1. So 0.2 s gives 0.2 × 60 = 12, while 0.51 s gives 30.6 and waits for
    // frame 31.
    fs::path in = file("in.jsonl", "{\"t\": 0, \"click\": \"HitBtn\"}\n"                  // frame 1
                                   "{\"t\": 0.2, \"slider\": \"Lever\", \"value\": 40}\n" // 12
                                   "{\"t\": 0.5, \"click\": \"HitBtn\"}\n"                // 30 (= 30 × 1/60)
                                   "{\"t\": 0.51, \"click\": \"HitBtn\"}\n"               // 31
                                   "{\"t\": 1.0, \"key\": \"Escape\"}\n");                // down 60, up 61
    ASSERT_EQ(run({kProbeScene, "--seconds", "2", "--input", in.string()}), kExitOk) << err_.str();
    // The whole list is compared, so an extra click fails the test as well as a late one.
    EXPECT_EQ(RunnerProbe::hitFrames, (std::vector<int>{1, 30, 31}));
    EXPECT_EQ(RunnerProbe::leverFrame, 12);
    EXPECT_FLOAT_EQ(RunnerProbe::lever, 40);
    EXPECT_EQ(RunnerProbe::escapeDownFrame, 60);
    EXPECT_EQ(RunnerProbe::escapeUpFrame, 61);

    // A step whose multiples fall just short in binary (0.02 × 5 < 0.1) still lands on frame 5.
    fresh();
    // In exact arithmetic 0.1 / 0.02 is 5 and 0.3 / 0.02 is 15. A plain comparison in binary could
    // push either click one frame on, to 6 or 16.
    fs::path in2 =
        file("in2.jsonl", "{\"t\": 0.1, \"click\": \"HitBtn\"}\n{\"t\": 0.3, \"click\": \"HitBtn\"}\n");
    ASSERT_EQ(run({kProbeScene, "--frames", "20", "--dt", "0.02", "--input", in2.string()}, "p2"), kExitOk);
    EXPECT_EQ(RunnerProbe::hitFrames, (std::vector<int>{5, 15}));
}

TEST_F(RunnerTest, InputNamingAnObjectTheSceneLacksIsAnError) {
    // A hidden button is a tap on an empty spot: warned about, the run goes on. A name the scene
    // does not have at all is a mistake in the file: the run stops with status 2 and says where.
    struct Case {
        std::string target;
        int exit;
        std::string message;
        int hits; // the click at 0.1 s landed, and nothing after the stop
    };
    const Case cases[] = {
        {"HiddenBtn", kExitOk, ":2: no active object named 'HiddenBtn' for click at t=0.2", 2},
        {"NoSuchBtn", kExitUsage,
         ":2: the scene 'probe' has no object named 'NoSuchBtn' (for click at t=0.2)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        fresh();
        // The three clicks fall in frames 6, 12 and 18, all within the 30 that are run. Two hits
        // therefore mean that the third click still came after the doubtful one, and one hit means
        // the run stopped there.
        fs::path in = file("in.jsonl", "{\"t\": 0.1, \"click\": \"HitBtn\"}\n{\"t\": 0.2, \"click\": \"" +
                                           c.target + "\"}\n{\"t\": 0.3, \"click\": \"HitBtn\"}\n");
        // Collects the log's warnings, since the message may arrive there and not on the error
        // stream; both are searched below.
        log::Capture cap;
        EXPECT_EQ(run({kProbeScene, "--frames", "30", "--input", in.string()}, c.target), c.exit);
        const std::string said = err_.str() + (cap.warnings().empty() ? "" : cap.warnings().front());
        EXPECT_NE(said.find(in.string() + c.message), std::string::npos) << said;
        EXPECT_EQ(RunnerProbe::hits, c.hits);
    }
}

TEST_F(RunnerTest, SameInputGivesTheSameTrace) {
    fs::path in = file("in.jsonl", "{\"t\": 0.25, \"click\": \"HitBtn\"}\n"
                                   "{\"t\": 0.5, \"slider\": \"Lever\", \"value\": 12.5}\n"
                                   "{\"t\": 0.75, \"click\": \"SaveBtn\"}\n"
                                   "{\"t\": 1.0, \"click\": \"HitBtn\"}\n");
    // Runs the same script from a clean state with a profile of its own, so that nothing saved by
    // the first run can colour the second. It uses EXPECT because gtest's ASSERT macros return
    // without a value and cannot stand in a lambda that returns a string.
    auto once = [&](const std::string& name) {
        fresh();
        fs::path trace = dir_ / (name + ".jsonl");
        EXPECT_EQ(
            run({kProbeScene, "--seconds", "3", "--input", in.string(), "--trace", trace.string(), "--watch",
                 "RunnerProbe.hits,RunnerProbe.clock,RunnerProbe.lever,pref:RUNNER_PROBE,GameManager.speed"},
                name),
            kExitOk)
            << err_.str();
        return slurp(trace);
    };
    std::string a = once("a"), b = once("b");
    // Without --trace-every each frame gets a line: 3 s × 60 = 180.
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 180);
    // Compares the raw text, so the order of the fields and the printing of floats must agree too,
    // not just the values.
    EXPECT_EQ(a, b);
    // The input had its effect (the traces are not equal merely because nothing happened).
    EXPECT_NE(a.find("\"RunnerProbe.hits\":2"), std::string::npos);
}

TEST_F(RunnerTest, TraceEveryNthFrameWithItsFields) {
    fs::path in = file("in.jsonl", "{\"t\": 0.1, \"click\": \"SaveBtn\"}\n"); // frame 6
    fs::path trace = dir_ / "trace.jsonl";
    // Ten frames traced every third give frames 3, 6 and 9 and no line for the last one. The
    // second --watch adds to the first and does not replace it.
    ASSERT_EQ(
        run({kProbeScene, "--frames", "10", "--trace-every", "3", "--input", in.string(), "--trace",
             trace.string(), "--watch", "pref:RUNNER_PROBE", "--watch", "RunnerProbe.hits,pref:NEVER_SET"}),
        kExitOk)
        << err_.str();
    std::string text = slurp(trace);
    // Checked as text because parsing would lose the order of the fields, which follows the order
    // of the watches. A preference that is not set is written as null, not as 0.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "{\"t\":0.05,\"frame\":3,\"scene\":\"probe\",\"pref:RUNNER_PROBE\":null,\"RunnerProbe.hits\":0,"
              "\"pref:NEVER_SET\":null}");
    auto lines = traceLines(trace);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["frame"], 6);
    EXPECT_EQ(lines[1]["pref:RUNNER_PROBE"], 7); // saved in frame 6, traced after it
    EXPECT_EQ(lines[2]["frame"], 9);
    EXPECT_DOUBLE_EQ(lines[2]["t"].get<double>(), 0.15);
}

TEST_F(RunnerTest, PrefWatchReadsEveryKindWithoutWarnings) {
    PrefStore store;
    // The store is a local and PlayerPrefs keeps using it, so it has to be taken out again before
    // this test ends; TearDown would come too late, after the store is destroyed.
    PlayerPrefs::install(&store);
    store.setInt("I", -3);
    store.setFloat("F", 2.5f);
    store.setString("S", "CST");
    EXPECT_EQ(Watch::read("pref:I"), -3);
    EXPECT_EQ(Watch::read("pref:F"), 2.5);
    EXPECT_EQ(Watch::read("pref:S"), "CST");
    // A key that was never set gives null, which keeps it apart from a stored 0 or an empty text.
    EXPECT_TRUE(Watch::read("pref:NONE").is_null());
    // Values equal to the probe defaults are still read as what they are.
    store.setInt("MIN", INT_MIN);
    store.setFloat("NEG", -1.0f);
    EXPECT_EQ(Watch::read("pref:MIN"), INT_MIN);
    EXPECT_EQ(Watch::read("pref:NEG"), -1.0);
    // Once a key's kind has been seen, reading it again warns about nothing.
    log::Capture cap;
    for (int i = 0; i < 3; ++i)
        for (const char* k : {"pref:I", "pref:F", "pref:S", "pref:NEG"})
            Watch::read(k);
    // front() on an empty list would be undefined, but gtest evaluates the streamed message only
    // when the expectation fails, and then there is a warning to show.
    EXPECT_TRUE(cap.warnings().empty()) << cap.warnings().front();
    // A key that changes kind is followed.
    store.setString("I", "now text");
    EXPECT_EQ(Watch::read("pref:I"), "now text");
    PlayerPrefs::install(nullptr);
}

TEST_F(RunnerTest, GameQuitEndsTheRunAndSavesProgress) {
    fs::path in =
        file("in.jsonl", "{\"t\": 0.05, \"click\": \"SaveBtn\"}\n{\"t\": 0.1, \"click\": \"QuitBtn\"}\n");
    // Calls runScene directly because the frame count and the reason for stopping are in its
    // RunResult, which the command line does not return.
    RunOptions o;
    o.scene = kProbeScene;
    o.session.profileDir = dir_ / "profile";
    std::string error;
    // The script is optional in RunOptions, so it must be given a value before the load below can
    // write through it.
    o.input.emplace();
    ASSERT_TRUE(loadInputScript(in, *o.input, error)) << error;
    RunResult r = runScene(o, out_, err_);
    EXPECT_EQ(r.exitCode, kExitOk);
    EXPECT_TRUE(r.quitByGame);
    // No frame count was asked for, so only the game's quit ends this run. The click at 0.1 s
    // falls in frame 6, and that frame is counted.
    EXPECT_EQ(r.frames, 6);
    // Lets go of the run's store first; the 7 is then read through a new store opened on the same
    // directory, which shows that it reached the disk.
    PlayerPrefs::install(nullptr);
    PrefStore reopened(dir_ / "profile");
    EXPECT_EQ(reopened.getInt("RUNNER_PROBE"), 7);
}

TEST_F(RunnerTest, BadArgumentsAndScenesExitWithStatus2) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case breaks one rule and names a piece of the message that tells it from the others.
    // The 20-digit frame count is just under 10^20, more than a 64-bit integer can hold, and has
    // to be refused, not wrapped or cut off.
    const std::vector<Case> cases = {
        {{}, "no scene given"},
        {{kProbeScene, "other"}, "more than one scene"},
        {{kProbeScene, "--frames", "ten"}, "--frames: expected a whole number"},
        {{kProbeScene, "--seconds", "-1"}, "--seconds: expected"},
        {{kProbeScene, "--seconds", "1", "--frames", "2"}, "not both"},
        {{kProbeScene, "--dt", "0"}, "--dt: expected"},
        // Beyond these the frame count no longer fits.
        {{kProbeScene, "--dt", "1e-40"}, "--dt: expected a time step from 1e-06 to 1000000 seconds"},
        {{kProbeScene, "--dt", "2e6"}, "--dt: expected"},
        {{kProbeScene, "--seconds", "2e17"}, "--seconds: expected a number of seconds from 0 to 1000000000"},
        {{kProbeScene, "--seconds", "1e309"}, "--seconds: expected"},
        {{kProbeScene, "--frames", "99999999999999999999"}, "--frames: expected a whole number"},
        {{kProbeScene, "--trace-every", "0", "--trace", "x"}, "--trace-every: expected"},
        {{kProbeScene, "--input"}, "--input needs a value"},
        {{kProbeScene, "--speed", "3"}, "unknown option '--speed'"},
        {{kProbeScene, "--trace", "t.jsonl", "--watch", "GameManager.sped"},
         "unknown watch name 'GameManager.sped'"},
        {{kProbeScene, "--trace", "t.jsonl", "--watch", "nosuchprefix:X"}, "unknown watch name"},
        {{kProbeScene, "--input", "/nonexistent/in.jsonl"}, "cannot open the input file"},
        {{"no_such_scene_here"}, "no scene named 'no_such_scene_here'"},
        {{(kFixtures / "broken" / "scenes" / "broken.json").string()}, "[scenes/broken.json]"},
        {{(kFixtures / "missing.json").string()}, "no scene file"},
    };
    log::Capture quiet; // the engine logs failed loads too
    for (const auto& c : cases) {
        fresh();
        EXPECT_EQ(run(c.args), kExitUsage) << c.message;
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    }
}

TEST_F(RunnerTest, ValidateAndTheDefaultCommand) {
    std::ostringstream out, err;
    // Clean content: nothing at all, unless asked.
    EXPECT_EQ(runCli({"validate", (kFixtures / "probe").string()}, out, err), kExitOk)
        << out.str() << err.str();
    // Both streams are joined, so a stray word on either one fails.
    EXPECT_EQ(out.str() + err.str(), "");
    EXPECT_EQ(runCli({"validate", "--verbose", (kFixtures / "probe").string()}, out, err), kExitOk);
    // --verbose changes the print level for the whole process, not just for that call, so it is
    // put back for the tests that follow.
    log::setPrintLevel(LogLevel::Warning);
    EXPECT_NE(out.str().find("validate: OK, 1 scene, 1 prefab and 0 routes"), std::string::npos) << out.str();

    out.str("");
    {
        log::Capture quiet;
        // Content with problems ends in kExitFailed, while a folder that does not exist, further
        // down, is a mistake in the command and ends in kExitUsage.
        EXPECT_EQ(runCli({"validate", (kFixtures / "broken").string()}, out, err), kExitFailed);
    }
    EXPECT_NE(out.str().find("scenes/broken.json"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("1 problem"), std::string::npos) << out.str();

    EXPECT_EQ(runCli({"validate", (dir_ / "nowhere").string()}, out, err), kExitUsage);

    // Without a window the default command drives a level with a driving scene, and says which
    // there are when asked for one that has none.
    err.str("");
    EXPECT_EQ(runCli({"--level", "3", "--content", (kFixtures / "plain").string()}, out, err), kExitUsage);
    EXPECT_NE(err.str().find("there is no driving scene for level 3 (levels with one: none)"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(runCli({"--level", "x"}, out, err), kExitUsage);
    EXPECT_EQ(runCli({"fly"}, out, err), kExitUsage);
    out.str("");
    // No command and no level: with no window command set, this drives level 0 headless through to
    // its end.
    EXPECT_EQ(runCli({"--profile", (dir_ / "profile").string()}, out, err), kExitOk) << err.str();
    EXPECT_NE(out.str().find("Level 0, CST to KASARA"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("completed"), std::string::npos) << out.str();

    out.str("");
    EXPECT_EQ(runCli({"--help"}, out, err), kExitOk);
    // Goes through the command table itself, so a command added later is covered without touching
    // this test.
    for (const auto& c : commands())
        EXPECT_NE(out.str().find(c.usage()), std::string::npos) << c.name;
}

// The default command's help follows what the program has: the window's options when there is a
// window, the headless drive otherwise; both name the levels that have a driving scene.
TEST_F(RunnerTest, HelpSaysWhatThisProgramDoes) {
    // Worked out from the content on disk, so the expected text follows when a level gains or
    // loses its driving scene.
    const std::string levels =
        "levels with a driving scene: " + describeLevels(drivableLevels(defaultContentRoot()));
    struct Case {
        bool window;
        std::vector<std::string> says, never;
    };
    const Case cases[] = {
        {true,
         {levels, "--fullscreen", "--size WxH", "--mute", "--font FILE", "--screenshot FILE", "--verbose"},
         {"--seconds", "not built yet", "0 to 11"}},
        {false, {levels, "has no game window", "--seconds S", "--verbose"}, {"--fullscreen", "0 to 11"}},
    };
    std::vector<std::string> windowArgs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window ? "window" : "no window");
        // The window case comes first and is undone at the end of its turn, so the second case
        // sees a program without a window.
        if (c.window)
            setWindowCommand([&](const std::vector<std::string>& args, std::ostream&, std::ostream&) {
                windowArgs = args;
                return 0;
            });
        std::ostringstream all, out, err;
        EXPECT_EQ(runCli({"--help"}, all, err), kExitOk);
        EXPECT_EQ(runCli({"--level", "2", "--help"}, out, err), kExitOk);
        // The help of the default command must appear word for word inside the full help, so the
        // two cannot drift apart.
        EXPECT_NE(all.str().find(out.str()), std::string::npos);
        for (const auto& s : c.says)
            EXPECT_NE(out.str().find(s), std::string::npos) << s << "\n" << out.str();
        for (const auto& s : c.never)
            EXPECT_EQ(out.str().find(s), std::string::npos) << s << "\n" << out.str();
        if (c.window) {
            // Options go to the window as they were given, without the log's.
            EXPECT_EQ(runCli({"--level", "1", "--verbose", "--mute"}, out, err), kExitOk);
            EXPECT_EQ(windowArgs, (std::vector<std::string>{"--level", "1", "--mute"}));
            log::setPrintLevel(LogLevel::Warning);
            // The callback refers to windowArgs, a local of this test, and the setting outlives
            // the test. Left in place, it would be called by later default commands with a dead
            // reference.
            setWindowCommand(nullptr);
        }
    }
    // The wording depends on the count and on gaps: two levels are joined by "and", a run of three
    // without a gap becomes "0 to 2", and levels with gaps are listed one by one.
    EXPECT_EQ(describeLevels({}), "none");
    EXPECT_EQ(describeLevels({4}), "4");
    EXPECT_EQ(describeLevels({0, 1}), "0 and 1");
    EXPECT_EQ(describeLevels({0, 1, 2}), "0 to 2");
    EXPECT_EQ(describeLevels({0, 2, 5}), "0, 2 and 5");
}

// Runs the built program with `args`, stdout and stderr into files; returns the exit status.
int spawnLocopilot(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<std::string> all{LP_LOCOPILOT_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers reach into the strings of `all`, which must not change or go away until
    // posix_spawn has returned. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The files are opened in the child as descriptors 1 and 2, so the output of the test process
    // is untouched. O_TRUNC lets one pair of files serve several runs, each holding just the
    // latest.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns its error code directly and takes a path, without a search through PATH.
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(RunnerTest, TheProgramRunsTracesAndFails) {
    fs::path out = dir_ / "out.txt", err = dir_ / "err.txt", trace = dir_ / "trace.jsonl";
    fs::path content = kFixtures / "plain";
    fs::path in = file("in.jsonl", "{\"t\": 0.05, \"slider\": \"Lever\", \"value\": 75}\n");
    // Here the scene is given by name and looked up under --content, unlike the in-process tests,
    // which pass the path of the file.
    ASSERT_EQ(spawnLocopilot({"run", "plain", "--content", content.string(), "--frames", "5", "--input",
                              in.string(), "--trace", trace.string(), "--watch",
                              "GameManager.speed,pref:TOTAL_XP", "--profile", (dir_ / "profile").string()},
                             out, err),
              kExitOk)
        << slurp(err);
    auto lines = traceLines(trace);
    // One line per frame for the five frames; the slider moves at 0.05 s, in frame 3, so the run
    // covers frames on both sides of it.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4]["frame"], 5);
    EXPECT_EQ(lines[4]["scene"], "plain");
    EXPECT_EQ(lines[4]["GameManager.speed"], 0);

    fs::path bad = file(
        "bad.jsonl", "{\"t\": 0, \"slider\": \"Lever\", \"value\": 1}\n{\"t\": 1, \"slider\": \"Lever\"}\n");
    EXPECT_EQ(
        spawnLocopilot({"run", "plain", "--content", content.string(), "--input", bad.string()}, out, err),
        kExitUsage);
    EXPECT_NE(slurp(err).find(bad.string() + ":2:"), std::string::npos) << slurp(err);

    EXPECT_EQ(spawnLocopilot({"validate", content.string()}, out, err), kExitOk) << slurp(out);
    EXPECT_EQ(spawnLocopilot({"--help"}, out, err), kExitOk);
    EXPECT_NE(slurp(out).find("locopilot run SCENE"), std::string::npos);

    // Refusals come once, in the command's words, before any window opens.
    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    const Refusal refusals[] = {
        {{"--level", "12"}, "there is no driving scene for level 12"},
        {{"run", "no_such_scene", "--content", content.string()}, "no scene named 'no_such_scene'"},
    };
    for (const auto& c : refusals) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--profile", (dir_ / "refused").string()});
        EXPECT_EQ(spawnLocopilot(args, out, err), kExitUsage) << c.message;
        const std::string said = slurp(err);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        // The first and the last place of the message are the same, so it was printed exactly
        // once.
        EXPECT_EQ(said.find(c.message), said.rfind(c.message)) << said;
    }
}

} // namespace
} // namespace lp::app
