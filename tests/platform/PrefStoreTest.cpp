/*
 * Checks that saved preferences keep their kinds and exact values, and what is left of them after
 * damage, a failing disk or a killed process. Changes gather in memory, endFrame() hands a changed
 * frame to a writer thread, and flush() waits and tells whether the newest state is on disk;
 * destroying the store also makes it durable. On disk there are prefs.json and a backup of an
 * earlier save, with damaged files set aside under new names. Many tests therefore close one
 * store, edit the files by hand and open a second store on the same folder.
 */
#include "platform/PrefStore.h"
#include "platform/Log.h"
#include "platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lp {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates and rewrites the file in place, keeping the same file on disk, so a second hard link
// to it would change too.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The suffix must follow the base name directly, so the default base does not match
// "prefs.json.bak.damaged-..."; pass the backup's name to find those. A folder moved aside is
// listed as well, since only the name is looked at.
std::vector<fs::path> damagedFiles(const fs::path& dir, const std::string& base = "prefs.json") {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(base + ".damaged-", 0) == 0) out.push_back(e.path());
    return out;
}

// Compares bytes because == would call -0.0 and 0.0 equal, and a lost sign must show.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Gives each test an empty folder of its own and silences the log for its duration. Stores are
// locals of the tests, so they are gone, writer included, before TearDown() removes the folder.
class PrefStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setQuiet(true);
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lp-prefs-XXXXXX";
        // mkdtemp() replaces the XXXXXX in the string itself, so root_ is taken from it only
        // afterwards.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root_ = templ;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
        log::setQuiet(false);
    }
    // A profile with prefs.json at A = 2 and prefs.json.bak at A = 1.
    fs::path profileWithTwoSaves(const std::string& name) {
        const fs::path dir = root_ / name;
        PrefStore store(dir);
        store.setInt("A", 1);
        store.setString("NAME", "first");
        EXPECT_TRUE(store.flush());
        store.setInt("A", 2);
        // The second save turns the first into the backup. The store closes on return, so the
        // caller may then edit the files with no writer at work.
        EXPECT_TRUE(store.flush());
        return dir;
    }
    fs::path root_;
};

// ---- values in memory ------------------------------------------------------------------

TEST_F(PrefStoreTest, OperationsAndAbsentValues) {
    PrefStore store;
    log::Capture cap;
    EXPECT_EQ(store.getInt("TOTAL_XP"), 0);
    EXPECT_EQ(store.getInt("backclick", 1), 1);
    EXPECT_EQ(store.getFloat("VIDEO_COMPLETE_CHECK_NEW"), 0.0f);
    EXPECT_EQ(store.getFloat("F", 2.5f), 2.5f);
    EXPECT_EQ(store.getString("S"), "");
    EXPECT_EQ(store.getString("S", "none"), "none");
    EXPECT_FALSE(store.hasKey("TOTAL_XP"));

    store.setInt("TOTAL_XP", 25000);
    store.setInt("MIN", INT_MIN);
    store.setInt("MAX", INT_MAX);
    store.setInt("backclick", 0);
    store.setFloat("F", -3.25f);
    store.setString("S", "abc");
    EXPECT_EQ(store.getInt("TOTAL_XP"), 25000);
    EXPECT_EQ(store.getInt("MIN"), INT_MIN);
    EXPECT_EQ(store.getInt("MAX"), INT_MAX);
    EXPECT_EQ(store.getInt("backclick", 1), 0); // a stored 0 is not absent
    EXPECT_EQ(store.getFloat("F"), -3.25f);
    EXPECT_EQ(store.getString("S", "none"), "abc");
    EXPECT_TRUE(store.hasKey("S"));

    store.setInt("TOTAL_XP", 100);
    EXPECT_EQ(store.getInt("TOTAL_XP"), 100);

    store.deleteAll();
    EXPECT_FALSE(store.hasKey("TOTAL_XP"));
    EXPECT_FALSE(store.hasKey("S"));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.getInt("backclick", 1), 1);
    // An absent key is normal, so none of the reads above may warn; a key of another kind does.
    EXPECT_TRUE(cap.warnings().empty());

    // With no folder there is nothing to write, so flush() counts as a success and saving() stays
    // false.
    store.endFrame();
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.saving());
}

TEST_F(PrefStoreTest, KindMismatchReadsDefaultAndWriteReplaces) {
    PrefStore store;
    store.setInt("TRAIN_1_SPEED", 5);
    {
        log::Capture cap;
        EXPECT_EQ(store.getFloat("TRAIN_1_SPEED", 2.5f), 2.5f);
        EXPECT_EQ(store.getString("TRAIN_1_SPEED", "d"), "d");
        ASSERT_EQ(cap.warnings().size(), 2u);
        EXPECT_NE(cap.warnings()[0].find("\"TRAIN_1_SPEED\""), std::string::npos) << cap.warnings()[0];
        EXPECT_EQ(store.getInt("TRAIN_1_SPEED"), 5); // the stored value is untouched
    }
    {
        // Writing another kind also warns once, but the write wins: from here the key is a float,
        // and reading it as an int falls back to the default.
        log::Capture cap;
        store.setFloat("TRAIN_1_SPEED", 1.5f);
        ASSERT_EQ(cap.warnings().size(), 1u);
        EXPECT_NE(cap.warnings()[0].find("\"TRAIN_1_SPEED\""), std::string::npos) << cap.warnings()[0];
    }
    EXPECT_EQ(store.getFloat("TRAIN_1_SPEED"), 1.5f);
    log::Capture cap;
    EXPECT_EQ(store.getInt("TRAIN_1_SPEED", 7), 7);
    EXPECT_EQ(cap.warnings().size(), 1u);
}

// ---- on disk ----------------------------------------------------------------------------

TEST_F(PrefStoreTest, KindsAndExactValuesSurviveReopen) {
    const fs::path dir = root_ / "profile";
    // The edge values include a negative zero, the smallest and largest magnitudes, and infinities
    // and NaN, for which JSON has no number form.
    const std::vector<float> floats = {0.1f,
                                       1.0f / 3.0f,
                                       -0.0f,
                                       16777216.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    // The length is given for the last string because a plain literal would end at its NUL: 3 + 1
    // + 6 = 10 bytes.
    const std::vector<std::string> strings = {"",
                                              "abc",
                                              "quote \" back\\slash",
                                              "line\nbreak\ttab",
                                              "\xe0\xa4\xae\xe0\xa5\x81\xe0\xa4\x82\xe0\xa4\xac\xe0\xa4\x88",
                                              std::string("nul\0inside", 10)};
    {
        PrefStore store(dir);
        store.setInt("TOTAL_XP", 25000);
        store.setInt("MIN", INT_MIN);
        store.setInt("MAX", INT_MAX);
        for (std::size_t i = 0; i < floats.size(); ++i)
            store.setFloat("F" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < strings.size(); ++i)
            store.setString("S" + std::to_string(i), strings[i]);
        store.setString("odd/key~\"name\"", "x");
        store.setString("ZERO_LOOKS_INT", "0");
        store.endFrame();
    } // the destructor makes it durable
    log::Capture cap;
    PrefStore store(dir);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cap.warnings().empty()) << cap.warnings().front();
    EXPECT_EQ(store.size(), 3 + floats.size() + strings.size() + 2);
    EXPECT_EQ(store.getInt("TOTAL_XP"), 25000);
    EXPECT_EQ(store.getInt("MIN"), INT_MIN);
    EXPECT_EQ(store.getInt("MAX"), INT_MAX);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // 99 is none of the stored values, so a lost or mistyped entry shows instead of passing as
        // a match.
        const float back = store.getFloat("F" + std::to_string(i), 99.0f);
        // NaN gets its own test because its bits may differ after the trip.
        EXPECT_TRUE(sameBits(back, floats[i]) || (std::isnan(back) && std::isnan(floats[i])))
            << "float " << i << ": " << floats[i] << " came back as " << back;
    }
    for (std::size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(store.getString("S" + std::to_string(i), "?"), strings[i]) << "string " << i;
    EXPECT_EQ(store.getString("odd/key~\"name\""), "x");
    // Kinds are kept: an int read as a float or a string holding digits read as an int are defaults.
    EXPECT_EQ(store.getFloat("TOTAL_XP", -1.0f), -1.0f);
    EXPECT_EQ(store.getInt("ZERO_LOOKS_INT", -1), -1);
    EXPECT_EQ(store.getInt("F0", -1), -1);

    // The file is plain JSON that names each value's kind.
    const auto doc = nlohmann::json::parse(slurp(dir / "prefs.json"));
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["values"]["TOTAL_XP"]["int"], 25000);
    EXPECT_EQ(doc["values"]["S1"]["string"], "abc");
    EXPECT_EQ(static_cast<float>(doc["values"]["F0"]["float"].get<double>()), 0.1f);
}

TEST_F(PrefStoreTest, OnlyRealChangesAreWritten) {
    PrefStore store(root_ / "profile");
    store.endFrame();
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.writesCompleted(), 0u); // nothing changed yet

    store.setInt("TOTAL_XP", 5);
    store.setFloat("F", 0.5f);
    store.setString("S", "a");
    store.endFrame();
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.writesCompleted(), 1u);

    // Writing the values a key already holds is no change.
    for (int frame = 0; frame < 3; ++frame) {
        store.setInt("TOTAL_XP", 5);
        store.setFloat("F", 0.5f);
        store.setString("S", "a");
        store.endFrame();
    }
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.writesCompleted(), 1u);
    EXPECT_EQ(store.generation(), 1u);

    // A float of another sign is a change; so is the same number under another kind.
    store.setFloat("F", -0.5f);
    // No endFrame() here: flush() takes in the pending changes itself.
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.writesCompleted(), 2u);
    // 5 and 5.0f are equal as numbers, but the kind is part of the value, so this must reach the
    // disk.
    store.setFloat("TOTAL_XP", 5.0f);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(store.writesCompleted(), 3u);
    EXPECT_EQ(store.durableGeneration(), store.generation());
}

TEST_F(PrefStoreTest, DeleteAllThenNewKeysInOneFrameIsSaved) {
    const fs::path dir = root_ / "profile";
    {
        PrefStore store(dir);
        store.setInt("OLD_1", 1);
        store.setInt("OLD_2", 2);
        ASSERT_TRUE(store.flush());
        // This change is still pending when deleteAll() runs; neither it nor the saved OLD keys
        // may come back in the same frame's save.
        store.setInt("OLD_1", 3);
        store.deleteAll();
        store.setInt("NEW", 4);
        store.endFrame();
    }
    PrefStore store(dir);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.getInt("NEW"), 4);
    EXPECT_FALSE(store.hasKey("OLD_1"));
}

TEST_F(PrefStoreTest, FramesQueuedBehindTheWriterEndInTheNewestState) {
    const fs::path dir = root_ / "profile";
    {
        PrefStore store(dir);
        for (int frame = 1; frame <= 500; ++frame) {
            // FRAME differs in each frame, so each one is a new generation and the last is 500.
            // The writer may skip queued frames for the newest one, so the number of writes can be
            // smaller.
            store.setInt("FRAME", frame);
            store.setInt("K" + std::to_string(frame % 7), frame);
            store.endFrame();
        }
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(store.durableGeneration(), 500u);
        EXPECT_LE(store.writesCompleted(), 500u);
    }
    PrefStore store(dir);
    EXPECT_EQ(store.getInt("FRAME"), 500);
    // The last frame that wrote a key is the largest number up to 500 with remainder k: for k = 4,
    // (500 - 4) % 7 = 6 and 500 - 6 = 494, which is 7 * 70 + 4.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(store.getInt("K" + std::to_string(k)), 500 - (500 - k) % 7);
}

// ---- damage and recovery -----------------------------------------------------------------

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideReportedAndBackupUsed) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected; // part of the report saying what is wrong
    };
    // The cases go from broken JSON to sound JSON that breaks the format. 4294967296 is 2^32 and
    // fits no 32-bit int, 1e309 is beyond the largest double, about 1.8e308, and the last text is
    // a valid save padded with spaces, so only its size is wrong.
    const std::vector<Case> cases = {
        {"cut short", "{\n  \"version\": 1,\n  \"values\": {\n    \"A\": {\"int\": 2", "not valid JSON"},
        {"empty", "", "empty"},
        {"binary", std::string("\0\xff\x13garbage", 10), "not valid JSON"},
        {"not an object", "[1, 2]", "/: expected an object"},
        {"unknown kind", R"({"version":1,"values":{"A":{"double":2}}})", "/values/A"},
        {"two kinds", R"({"version":1,"values":{"A":{"int":2,"float":2}}})", "/values/A"},
        {"int out of range", R"({"version":1,"values":{"A":{"int":4294967296}}})",
         "/values/A/int: expected a 32-bit"},
        {"float as text", R"({"version":1,"values":{"A":{"float":"2.5"}}})", "/values/A/float"},
        {"newer version", R"({"version":2,"values":{}})", "/version"},
        {"no values", R"({"version":1})", "/values: expected an object"},
        {"int beyond a double", R"({"version":1,"values":{"A":{"int":1e309}}})", "number overflow"},
        {"float beyond a double", R"({"version":1,"values":{"A":{"float":-1e309}}})", "number overflow"},
        {"larger than a save may be",
         R"({"version":1,"values":{"A":{"int":3}}})" + std::string(preffile::kMaxFileBytes, ' '),
         "larger than a save may be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = profileWithTwoSaves(std::string("p-") + c.name);
        const fs::path file = dir / "prefs.json";
        spit(file, c.text); // damaged in place

        log::Capture cap;
        PrefStore store(dir);
        ASSERT_EQ(cap.warnings().size(), 1u);
        ASSERT_EQ(cap.lines().back().level, LogLevel::Error);
        const std::string line = cap.warnings()[0];
        EXPECT_NE(line.find(file.string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.expected), std::string::npos) << line;
        EXPECT_NE(line.find("moved aside to prefs.json.damaged-"), std::string::npos) << line;
        EXPECT_NE(line.find("backup"), std::string::npos) << line;

        // Nothing is lost: the damaged bytes are kept as they were.
        const auto aside = damagedFiles(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(slurp(aside[0]), c.text);

        // Play starts from the last good copy, which goes back into prefs.json.
        EXPECT_EQ(store.getInt("A"), 1);
        EXPECT_EQ(store.getString("NAME"), "first");
        // No setter runs here, so the state restored from the backup must itself count as unsaved,
        // or prefs.json would stay missing.
        store.endFrame();
        ASSERT_TRUE(store.flush());
        PrefMap onDisk;
        std::string error;
        ASSERT_TRUE(preffile::read(file, onDisk, error)) << error;
        EXPECT_EQ(std::get<std::int32_t>(onDisk.at("A")), 1);
    }
}

TEST_F(PrefStoreTest, BackupSurvivesDamageAfterTheFirstSave) {
    // After one save the backup must be a file of its own, not a second name for prefs.json.
    const fs::path dir = root_ / "profile";
    {
        PrefStore store(dir);
        store.setInt("TOTAL_XP", 25000);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(fs::exists(dir / "prefs.json.bak"));
    }
    // Were the backup a hard link to prefs.json, this rewrite in place would damage both.
    spit(dir / "prefs.json", "{\"version\":1,\"val");
    log::Capture cap;
    PrefStore store(dir);
    EXPECT_EQ(cap.warnings().size(), 1u);
    EXPECT_EQ(store.getInt("TOTAL_XP"), 25000);
}

TEST_F(PrefStoreTest, DamagedFileWithoutGoodBackupStartsEmpty) {
    {
        SCOPED_TRACE("no backup");
        const fs::path dir = root_ / "nobackup";
        fs::create_directories(dir);
        spit(dir / "prefs.json", "not json");
        log::Capture cap;
        PrefStore store(dir);
        ASSERT_EQ(cap.warnings().size(), 1u);
        EXPECT_NE(cap.warnings()[0].find("no backup"), std::string::npos) << cap.warnings()[0];
        EXPECT_EQ(store.size(), 0u);
        EXPECT_EQ(damagedFiles(dir).size(), 1u);
        EXPECT_FALSE(fs::exists(dir / "prefs.json"));
    }
    {
        SCOPED_TRACE("backup damaged too");
        const fs::path dir = profileWithTwoSaves("badbackup");
        spit(dir / "prefs.json", "{");
        spit(dir / "prefs.json.bak", R"({"version":1,"values":{"A":7}})");
        log::Capture cap;
        PrefStore store(dir);
        // One report for each damaged file: the first covers prefs.json and says the backup is no
        // help, the second names the backup and what is wrong in it.
        ASSERT_EQ(cap.warnings().size(), 2u);
        EXPECT_NE(cap.warnings()[0].find("backup is damaged too"), std::string::npos) << cap.warnings()[0];
        EXPECT_NE(cap.warnings()[1].find((dir / "prefs.json.bak").string()), std::string::npos)
            << cap.warnings()[1];
        EXPECT_NE(cap.warnings()[1].find("/values/A"), std::string::npos) << cap.warnings()[1];
        EXPECT_EQ(store.size(), 0u);
        // Both damaged files are kept aside; neither is overwritten by the next save.
        ASSERT_EQ(damagedFiles(dir).size(), 1u);
        ASSERT_EQ(damagedFiles(dir, "prefs.json.bak").size(), 1u);
        EXPECT_EQ(slurp(damagedFiles(dir, "prefs.json.bak")[0]), R"({"version":1,"values":{"A":7}})");
    }
}

TEST_F(PrefStoreTest, RepeatedDamageKeepsEveryDamagedFile) {
    const fs::path dir = root_ / "profile";
    fs::create_directories(dir);
    for (int i = 0; i < 3; ++i) {
        // The previous round's file has been moved away and its empty store saved nothing, so this
        // creates prefs.json anew. The stores open in quick succession, and still each damaged
        // file needs a name of its own.
        spit(dir / "prefs.json", "damage " + std::to_string(i));
        PrefStore store(dir);
    }
    const auto aside = damagedFiles(dir);
    ASSERT_EQ(aside.size(), 3u);
    std::set<std::string> texts;
    for (const auto& p : aside)
        texts.insert(slurp(p));
    EXPECT_EQ(texts, (std::set<std::string>{"damage 0", "damage 1", "damage 2"}));
}

TEST_F(PrefStoreTest, MissingFileWithBackupStartsFromBackup) {
    // As after a session that moved a damaged file aside and ended before its first save.
    const fs::path dir = profileWithTwoSaves("profile");
    fs::remove(dir / "prefs.json");
    log::Capture cap;
    PrefStore store(dir);
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("missing"), std::string::npos);
    EXPECT_EQ(store.getInt("A"), 1);
    // Nothing was set, yet the flush must write: the state came from the backup and prefs.json
    // does not exist.
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(fs::exists(dir / "prefs.json"));
}

TEST_F(PrefStoreTest, DamagedBackupWithoutFileIsMovedAside) {
    // The number error of the parser, not only its syntax error, marks a file damaged.
    const fs::path dir = root_ / "profile";
    fs::create_directories(dir);
    const std::string text = R"({"version":1,"values":{"A":{"float":1e309}}})";
    spit(dir / "prefs.json.bak", text);
    log::Capture cap;
    PrefStore store(dir);
    EXPECT_EQ(store.size(), 0u);
    ASSERT_EQ(cap.warnings().size(), 2u);
    EXPECT_NE(cap.warnings()[1].find("number overflow"), std::string::npos) << cap.warnings()[1];
    ASSERT_EQ(damagedFiles(dir, "prefs.json.bak").size(), 1u);
    EXPECT_EQ(slurp(damagedFiles(dir, "prefs.json.bak")[0]), text);
    EXPECT_FALSE(store.saveFailed());
}

// ---- links and folders planted in the profile ------------------------------------------------

TEST_F(PrefStoreTest, PlantedLinksAreNeverWrittenThrough) {
    struct Case {
        const char* name;
        bool twoSaves;    // a profile with a backup already, or a new one
        const char* link; // the name in the profile that is a symbolic link
        bool targetExists;
    };
    const std::vector<Case> cases = {
        {"temporary file", true, "prefs.json.tmp", true},
        {"temporary file, dangling", true, "prefs.json.tmp", false},
        {"first backup's temporary file", false, "prefs.json.bak.tmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("p-") + c.name;
        // The first two cases start with a backup in place; the third needs a new profile, because
        // there the first save also has to create the backup.
        const fs::path dir = c.twoSaves ? profileWithTwoSaves(name) : root_ / name;
        fs::create_directories(dir);
        const fs::path target = root_ / (name + "-outside");
        if (c.targetExists) spit(target, "not the game's");
        // The target lies outside the profile. Opening the link for writing would change it or,
        // for a dangling link, create it, and the checks below look for both.
        fs::create_symlink(target, dir / c.link);

        PrefStore store(dir);
        store.setInt("A", 5);
        ASSERT_TRUE(store.flush());
        if (c.targetExists)
            EXPECT_EQ(slurp(target), "not the game's");
        else
            EXPECT_FALSE(fs::exists(target));
        for (const char* f : {"prefs.json", "prefs.json.bak"}) {
            SCOPED_TRACE(f);
            // symlink_status() does not follow links, so a link left at either name would be
            // reported as a link and fail here.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / f)));
        }
        PrefMap onDisk;
        std::string error;
        ASSERT_TRUE(preffile::read(dir / "prefs.json", onDisk, error)) << error;
        EXPECT_EQ(std::get<std::int32_t>(onDisk.at("A")), 5);
    }
}

TEST_F(PrefStoreTest, FolderAtTheBackupIsMovedAsideAndSavingGoesOn) {
    const fs::path dir = profileWithTwoSaves("profile");
    fs::remove(dir / "prefs.json.bak");
    // The folder is not empty, so renaming a file over it cannot work and a plain remove would
    // fail too.
    fs::create_directories(dir / "prefs.json.bak" / "kept");
    log::Capture cap;
    {
        PrefStore store(dir);
        // Three saves in a row show that the folder is dealt with once: it is moved aside, after
        // which the backup is an ordinary file again and no further warning comes.
        for (int frame = 1; frame <= 3; ++frame) {
            store.setInt("A", 10 + frame);
            store.endFrame();
            ASSERT_TRUE(store.flush());
        }
        EXPECT_FALSE(store.saveFailed());
    }
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find("moved aside"), std::string::npos) << cap.warnings()[0];
    const auto aside = damagedFiles(dir, "prefs.json.bak");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(fs::is_directory(aside[0] / "kept"));
    EXPECT_TRUE(fs::is_regular_file(dir / "prefs.json.bak"));
    PrefStore store(dir);
    EXPECT_EQ(store.getInt("A"), 13);
}

// ---- a folder that cannot be written --------------------------------------------------------

TEST_F(PrefStoreTest, UnwritableFolderIsReportedOnceAndPlayGoesOn) {
    // A path below a regular file cannot be created, whoever runs the test.
    spit(root_ / "blocker", "x");
    const fs::path dir = root_ / "blocker" / "profile";
    log::Capture cap;
    PrefStore store(dir);
    for (int frame = 0; frame < 20; ++frame) {
        store.setInt("TOTAL_XP", frame);
        store.endFrame();
    }
    EXPECT_FALSE(store.flush());
    store.setString("S", "still here");
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.saveFailed());
    EXPECT_EQ(store.getInt("TOTAL_XP"), 19);
    EXPECT_EQ(store.getString("S"), "still here");
    // Twenty frames and two flushes could not be saved, but the report is made once; the values
    // stay readable in memory throughout.
    ASSERT_EQ(cap.warnings().size(), 1u);
    EXPECT_NE(cap.warnings()[0].find(dir.string()), std::string::npos) << cap.warnings()[0];
    EXPECT_EQ(store.writesCompleted(), 0u);
}

TEST_F(PrefStoreTest, FailedSavesAreReportedOnceAndRetriedAtFlush) {
    const fs::path dir = root_ / "profile";
    fs::create_directories(dir / "prefs.json.tmp"); // the temporary file cannot be created
    log::Capture cap;
    {
        PrefStore store(dir);
        // Opening needs no temporary file, so the trouble shows only at the first save.
        EXPECT_TRUE(cap.warnings().empty());
        for (int frame = 1; frame <= 10; ++frame) {
            store.setInt("TOTAL_XP", frame);
            store.endFrame();
        }
        EXPECT_FALSE(store.flush());
        store.setInt("TOTAL_XP", 11);
        EXPECT_FALSE(store.flush());
        ASSERT_EQ(cap.warnings().size(), 1u);
        EXPECT_NE(cap.warnings()[0].find("cannot save"), std::string::npos) << cap.warnings()[0];
        EXPECT_TRUE(store.saveFailed());

        // Once the disk is usable again, the quit flush saves the newest state without a new change.
        fs::remove(dir / "prefs.json.tmp");
        EXPECT_TRUE(store.flush());
        EXPECT_FALSE(store.saveFailed());
    }
    EXPECT_EQ(cap.warnings().size(), 1u);
    PrefStore store(dir);
    EXPECT_EQ(store.getInt("TOTAL_XP"), 11);
}

TEST_F(PrefStoreTest, ProgressLargerThanASaveMayHoldIsNotWritten) {
    // Never a file that the next start would refuse as damaged.
    const fs::path dir = profileWithTwoSaves("profile");
    const std::string before = slurp(dir / "prefs.json");
    PrefStore store(dir);
    // The string alone has the size of the limit, so with the JSON around it the save must exceed
    // it.
    store.setString("BIG", std::string(preffile::kMaxFileBytes, 'x'));
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.saveFailed());
    EXPECT_EQ(slurp(dir / "prefs.json"), before);
    store.setString("BIG", "small");
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.saveFailed());
}

// ---- the game's facade and the default folder ---------------------------------------------

TEST_F(PrefStoreTest, PlayerPrefsRoutesToTheInstalledStore) {
    // The default store is shared by the whole process, so it is emptied first and again at the
    // end.
    PlayerPrefs::DeleteAll();
    PrefStore game;
    PlayerPrefs::install(&game);
    EXPECT_EQ(&PlayerPrefs::store(), &game);
    PlayerPrefs::SetInt("TOTAL_XP", 25000);
    PlayerPrefs::SetFloat("VIDEO_COMPLETE_CHECK_NEW", 1.0f);
    PlayerPrefs::SetString("LAST_DATE", "2026-12-22");
    EXPECT_EQ(game.getInt("TOTAL_XP"), 25000);
    EXPECT_EQ(PlayerPrefs::GetFloat("VIDEO_COMPLETE_CHECK_NEW"), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("LAST_DATE"), "2026-12-22");
    EXPECT_TRUE(PlayerPrefs::HasKey("TOTAL_XP"));

    // PlayerPrefs refers to the installed store itself, as the address check above shows, so game
    // must be uninstalled before it goes out of scope. Null brings back the default store, which
    // has none of game's keys.
    PlayerPrefs::install(nullptr);
    EXPECT_NE(&PlayerPrefs::store(), &game);
    EXPECT_FALSE(PlayerPrefs::HasKey("TOTAL_XP"));
    EXPECT_EQ(PlayerPrefs::GetInt("backclick", 1), 1);
    PlayerPrefs::SetInt("backclick", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("backclick", 1), 2);
    EXPECT_FALSE(game.hasKey("backclick"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("backclick"));
}

TEST_F(PrefStoreTest, DefaultFolderFollowsTheUsersDataFolder) {
    // Copies the value, since the pointer from getenv() may not survive a later setenv(), and
    // keeps unset apart from empty.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    ::setenv("HOME", "/home/me", 1);
    EXPECT_EQ(PrefStore::defaultDir(), fs::path("/data/me/locopilot"));
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(PrefStore::defaultDir(), fs::path("/home/me/.local/share/locopilot"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PrefStore::defaultDir(), fs::path("/home/me/.local/share/locopilot"));
    // If it was unset before, nothing is left to do: the last unsetenv() already put it back.
    if (xdg) ::setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    if (home)
        ::setenv("HOME", home->c_str(), 1);
    else
        ::unsetenv("HOME");
}

// ---- killed at any moment ---------------------------------------------------------------------

constexpr int kCrashKeys = 40;

// Runs in the forked child: frame k sets every key k_i to k (and "s", "f" to match), and
// reports through the pipe each frame value once the store says it is on disk.
[[noreturn]] void crashChild(const fs::path& dir, int reportFd) {
    log::setQuiet(true);
    PrefStore store(dir); // its writer thread starts here, after the fork
    // Each round goes on from what the last one left on disk, so the value only grows over the
    // whole test.
    const int start = store.getInt("k_0", 0);
    std::uint64_t reported = 0;
    for (int frame = 1; frame <= 200000; ++frame) {
        const int k = start + frame;
        for (int i = 0; i < kCrashKeys; ++i)
            store.setInt("k_" + std::to_string(i), k);
        store.setString("s", std::to_string(k));
        store.setFloat("f", static_cast<float>(k) + 0.5f);
        store.endFrame();
        // The regular flush waits for the disk; between flushes the writer runs beside the loop,
        // so a kill can land in either situation.
        if (frame % 16 == 0) store.flush();
        const std::uint64_t durable = store.durableGeneration();
        if (durable != reported) {
            reported = durable;
            // Each frame changes every key, so generation n is frame n of this run: with start =
            // 120 and durable = 16, the keys stand at 136. This relies on a newly opened store
            // counting its generations from 0.
            const int value = start + static_cast<int>(durable);
            // Written only after the store vouches for the frame, so a kill in between loses a
            // report but does not make a false one.
            if (::write(reportFd, &value, sizeof value) != sizeof value) break;
        }
    }
    ::_exit(0);
}

// Checks one saved state: every key of one frame, all at the same value. Returns that value.
int checkWholeFrame(const PrefMap& values, const std::string& what) {
    // An empty map is the state before the first save and stands for value 0, which matches the
    // default of getInt().
    if (values.empty()) return 0;
    // 40 k_ keys plus s and f make 42; a save mixing two frames would show as a wrong count or as
    // a key that differs from k_0.
    EXPECT_EQ(values.size(), static_cast<std::size_t>(kCrashKeys + 2)) << what;
    const auto k0 = values.find("k_0");
    if (k0 == values.end() || !std::holds_alternative<std::int32_t>(k0->second)) {
        ADD_FAILURE() << what << ": no integer k_0";
        return -1;
    }
    const int k = std::get<std::int32_t>(k0->second);
    for (int i = 0; i < kCrashKeys; ++i) {
        const auto it = values.find("k_" + std::to_string(i));
        EXPECT_TRUE(it != values.end() && it->second == PrefValue(k))
            << what << ": k_" << i << " is not " << k;
    }
    EXPECT_TRUE(values.count("s") && values.at("s") == PrefValue(std::to_string(k))) << what;
    EXPECT_TRUE(values.count("f") && values.at("f") == PrefValue(static_cast<float>(k) + 0.5f)) << what;
    return k;
}

TEST_F(PrefStoreTest, CrashAtAnyMomentLeavesOneWholeFrameOnDisk) {
    const fs::path dir = root_ / "profile";
    constexpr int kKills = 300;
    // The fixed seed repeats the delays from run to run; where in a save each kill lands still
    // depends on the machine.
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int lastSeen = 0;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Only the calling thread exists in a forked child, so no store with a writer may be alive
        // here. The round's own store is declared inside the loop body and is gone by the next
        // fork.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            // crashChild() never returns, so the child runs none of the checks below, nor
            // TearDown(), which would remove the folder.
            crashChild(dir, fds[1]);
        }
        ::close(fds[1]);
        int reported = 0, value = 0;
        if (round % 10 == 0) {
            // Now and then, let the child get a frame onto disk first, so that every run saves
            // progress however slow the disk, and the kill may land on a later write.
            if (::read(fds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                FAIL() << "round " << round << ": the child ended without saving a frame";
            }
            reported = value;
        }
        // The delay may be 0, so a kill can come while the child is still opening its store.
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        // The files may be read only once the child is gone, as until then its writer could still
        // change them.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Values written before the kill stay in the pipe. The loop ends at end of file, which
        // comes only because the parent has closed its own write end.
        while (::read(fds[0], &value, sizeof value) == sizeof value)
            reported = std::max(reported, value);
        ::close(fds[0]);

        const std::string what = "after kill " + std::to_string(round);
        PrefMap backup;
        std::string error;
        if (fs::exists(dir / "prefs.json.bak")) {
            ASSERT_TRUE(preffile::read(dir / "prefs.json.bak", backup, error))
                << what << ": backup " << error;
            checkWholeFrame(backup, what + " (backup)");
        }
        log::Capture cap;
        PrefStore store(dir); // loads it as the next run of the game would; no new thread outlives it
        ASSERT_TRUE(cap.warnings().empty()) << what << ": " << cap.warnings().front();
        PrefMap loaded;
        // A kill before the first save leaves no file; loaded then stays empty and counts as 0.
        if (fs::exists(dir / "prefs.json")) {
            ASSERT_TRUE(preffile::read(dir / "prefs.json", loaded, error)) << what << ": " << error;
        }
        const int k = checkWholeFrame(loaded, what);
        ASSERT_EQ(store.getInt("k_0"), k);
        // The file may be ahead of the reports but not behind: with 136 reported, 137 on disk is
        // fine and 135 is a loss.
        ASSERT_GE(k, reported) << what << ": a frame reported on disk was lost";
        ASSERT_GE(k, lastSeen) << what << ": saved progress went back";
        lastSeen = k;
        if (HasFatalFailure()) return;
    }
    // Guards against a run in which no frame was ever saved and the checks passed on empty files.
    EXPECT_GT(lastSeen, 0);
    EXPECT_TRUE(damagedFiles(dir).empty());
}

} // namespace
} // namespace lp
