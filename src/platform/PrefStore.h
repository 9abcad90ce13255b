#pragma once
// The preference store: the player's whole saved progress, a flat map from keys
// to one 32-bit integer, 32-bit float or string each.
//
// Reads and writes act on memory at once. The engine calls endFrame() once at the
// end of every frame; when a value changed during the frame, the changes are handed
// to a writer thread, which replaces <dir>/prefs.json atomically (temporary file,
// fsync, rename, fsync of the folder) and keeps the previous good file as
// prefs.json.bak. The frame never waits for the disk: while the writer is busy,
// later frames queue behind it and it writes only the newest state. flush() waits
// until everything written so far is on disk (the game calls it at quit; the
// destructor does too).
//
// A damaged or unreadable prefs.json found at start is reported, moved aside as
// prefs.json.damaged-<time>, and play starts from the backup when that loads, else
// empty; so is one larger than a save may be (preffile::kMaxFileBytes). When the folder
// cannot be written, that is reported once and play goes on in memory (saveFailed() says
// so to the front ends). A backup that cannot be replaced is moved aside, or the save goes
// on without it; it never stops saving.
//
// Every call belongs to the main thread; the writer thread never touches the map
// the game reads.
#include "platform/PrefFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lp {

class PrefStore {
  public:
    // A store that lives in memory only.
    PrefStore();
    // A store kept in dir/prefs.json; the folder is created when missing.
    explicit PrefStore(std::filesystem::path dir);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // $XDG_DATA_HOME/locopilot, else $HOME/.local/share/locopilot.
    static std::filesystem::path defaultDir();

    // A key that is absent, or holds another kind (a warning names it), reads as the default.
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    // Writing a key that holds another kind replaces it (with a warning).
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    // The stored value whatever its kind, or nullptr when absent (tools and traces).
    const PrefValue* find(const std::string& key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }
    void deleteAll();

    // End of a frame: hands the frame's changes, if any, to the writer.
    void endFrame();
    // Hands over any changes and waits until the newest state is on disk (or its
    // write has failed). True when it is on disk; an in-memory store returns true.
    bool flush();

    // True while changes are being saved to disk.
    bool saving() const { return writer_ != nullptr; }
    // True when progress could not be saved: the newest write failed (and none has worked
    // since), or saving is off for the session. An in-memory store never fails.
    bool saveFailed() const;
    // dir/prefs.json; empty for an in-memory store.
    const std::filesystem::path& file() const { return file_; }
    std::size_t size() const { return values_.size(); }
    // Files written successfully so far.
    std::uint64_t writesCompleted() const;
    // Frames whose changes were handed to the writer, and how many of them are on disk.
    std::uint64_t generation() const { return generation_; }
    std::uint64_t durableGeneration() const;

  private:
    struct Change {
        std::string key;
        PrefValue value;
    };
    struct Batch {
        bool clearAll = false;
        bool rewrite = false; // write even without changes (after a recovery, or a retry)
        std::vector<Change> changes;
        std::uint64_t generation = 0;
    };
    class Writer;

    void load();
    bool recoverFromBackup(std::string& outcome, std::string& backupProblem);
    void set(const std::string& key, PrefValue value);
    template <class T> T get(const std::string& key, const T& defaultValue, const char* kind) const;
    void submit();
    void reportWriteFailure();

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::unordered_map<std::string, PrefValue> values_;
    Batch pending_;
    bool changed_ = false;
    bool persistent_ = false;
    bool reportedUnwritable_ = false;
    std::string lastNotice_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<Writer> writer_;
};

} // namespace lp
