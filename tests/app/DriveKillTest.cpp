// The whole program killed in the middle of drives: a drive of level 0 by the built-in driver
// is killed with SIGKILL at a random moment, again and again in one profile, and every next
// start must find the last durable save whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/PrefFile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Drive {
    bool killed = false;
    int exit = -1;
    std::string out, err;
    Clock::duration took{};
};

std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `locopilot drive --level 0 --autopilot --json` on `profile`, killed with SIGKILL once
// `killAfter` has passed (never, when it is zero).
Drive drive(const fs::path& profile, const fs::path& scratch, Clock::duration killAfter) {
    std::vector<std::string> args = {LP_LOCOPILOT_EXE, "drive",  "--level",   "0",
                                     "--autopilot",    "--json", "--profile", profile.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path outFile = scratch / "out.txt", errFile = scratch / "err.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Drive d;
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned != 0) return d;
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (killAfter != Clock::duration::zero() && Clock::now() - start >= killAfter) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    d.took = Clock::now() - start;
    d.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) d.exit = WEXITSTATUS(status);
    d.out = slurp(outFile);
    d.err = slurp(errFile);
    return d;
}

int savedCoins(const fs::path& profile) {
    lp::PrefMap values;
    std::string error;
    if (!lp::preffile::read(profile / lp::preffile::kFileName, values, error)) {
        ADD_FAILURE() << "the save does not load: " << error;
        return -1;
    }
    auto it = values.find("TOTAL_XP");
    if (it == values.end() || !std::holds_alternative<int32_t>(it->second)) {
        ADD_FAILURE() << "the save has no coin balance";
        return -1;
    }
    return std::get<int32_t>(it->second);
}

std::vector<std::string> damagedFiles(const fs::path& profile) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(profile))
        if (e.path().filename().string().find("damaged") != std::string::npos)
            names.push_back(e.path().filename().string());
    return names;
}

// A start that reports anything about the save file has found it damaged or unreadable.
void expectCleanStart(const Drive& d, int round) {
    EXPECT_EQ(d.err.find("PREFS:"), std::string::npos) << "start " << round << " reported:\n" << d.err;
}

// Under the sanitizers a drive is several times slower: fewer kills keep the test in its time.
#if defined(__SANITIZE_ADDRESS__)
#define LP_KILL_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LP_KILL_UNDER_SANITIZER 1
#endif
#endif
#ifdef LP_KILL_UNDER_SANITIZER
constexpr int kKills = 5;
#else
constexpr int kKills = 30;
#endif

// Seeded: LP_KILL_SEED picks another sequence of kill moments, LP_KILL_COUNT another count.
TEST(DriveKilled, EveryStartLoadsTheLastDurableSaveAndNoPaymentIsLost) {
    const char* seedText = std::getenv("LP_KILL_SEED");
    const char* countText = std::getenv("LP_KILL_COUNT");
    const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261224u;
    const int kills = countText ? std::atoi(countText) : kKills;
    std::mt19937 rng(seed);

    const fs::path scratch = fs::temp_directory_path() / ("lp_drive_kill_" + std::to_string(::getpid()));
    const fs::path profile = scratch / "profile";
    fs::remove_all(scratch);
    fs::create_directories(scratch);

    // One whole drive first: its balance is the first payment, and its length (in this build,
    // on this machine) spreads the kill moments over a whole drive and a little past it.
    Drive first = drive(profile, scratch, Clock::duration::zero());
    ASSERT_EQ(first.exit, 0) << first.err;
    expectCleanStart(first, 0);
    auto result = nlohmann::json::parse(first.out);
    int paid = result.at("coinsAfter").get<int>();
    const int fuel = result.at("fuel").get<int>();
    EXPECT_EQ(savedCoins(profile), paid);
    std::uniform_int_distribution<long long> moment(
        1, std::chrono::duration_cast<std::chrono::microseconds>(first.took * 11 / 10).count());

    int killed = 0, completed = 0;
    for (int round = 1; killed < kills && round <= 3 * kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
        Drive d = drive(profile, scratch, std::chrono::microseconds(moment(rng)));
        expectCleanStart(d, round);
        if (d.killed) {
            ++killed;
        } else {
            ASSERT_EQ(d.exit, 0) << d.err;
            ++completed;
            result = nlohmann::json::parse(d.out);
            EXPECT_GE(result.at("coinsBefore").get<int>(), paid - fuel) << d.out;
            paid = result.at("coinsAfter").get<int>();
        }
        // The save on disk is whole, nothing was moved aside, and at most the fuel of the drive
        // under way is out of the balance that the last completed drive left.
        EXPECT_EQ(damagedFiles(profile), std::vector<std::string>{});
        EXPECT_GE(savedCoins(profile), paid - fuel) << "after a paid balance of " << paid;
        if (testing::Test::HasFailure()) break;
    }
    // A last whole drive starts from what the kills left and pays in full.
    Drive last = drive(profile, scratch, Clock::duration::zero());
    ASSERT_EQ(last.exit, 0) << last.err;
    expectCleanStart(last, -1);
    result = nlohmann::json::parse(last.out);
    EXPECT_GE(result.at("coinsBefore").get<int>(), paid - fuel);
    EXPECT_EQ(savedCoins(profile), result.at("coinsAfter").get<int>());
    EXPECT_EQ(killed, kills);
    RecordProperty("completed_between_kills", completed);
    fs::remove_all(scratch);
}

} // namespace
