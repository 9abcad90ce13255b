#include "platform/PrefStore.h"

#include "platform/Log.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lp {

static_assert(sizeof(int) == sizeof(std::int32_t), "the store keeps 32-bit integers");

namespace fs = std::filesystem;

namespace {

const char* withArticle(const char* kind) {
    return std::strcmp(kind, "int") == 0     ? "an int"
           : std::strcmp(kind, "float") == 0 ? "a float"
                                             : "a string";
}

std::string readAll(const fs::path& file, bool& ok) {
    ok = false;
    std::string text;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return text;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    ok = true;
    return text;
}

std::string sysError(const std::string& what, const fs::path& p) {
    return what + " " + p.string() + " (" + std::strerror(errno) + ")";
}

bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

} // namespace

// The one other thread of the game. It owns a copy of the map, applies the batches
// of changes it is handed in order, and writes the result.
class PrefStore::Writer {
  public:
    Writer(fs::path dir, PrefMap initial)
        : dir_(std::move(dir)), main_(dir_ / preffile::kFileName), backup_(dir_ / preffile::kBackupName),
          temp_(dir_ / preffile::kTempName), backupTemp_(dir_ / preffile::kBackupTempName),
          mirror_(std::move(initial)), backupExists_(present(backup_)) {
#ifndef LP_NO_THREADS
        thread_ = std::thread([this] { run(); });
#endif
    }

    ~Writer() {
#ifdef LP_NO_THREADS
        return;
#endif
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Frame path: a move into the queue under the lock. Hands back an emptied change
    // list with its capacity kept, so a steady game does not allocate for it.
    std::vector<Change> submit(Batch&& batch) {
        std::vector<Change> spare;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(batch));
            if (!spare_.empty()) {
                spare = std::move(spare_.back());
                spare_.pop_back();
            }
        }
#ifdef LP_NO_THREADS
        // Without threads (the browser) the batch is written now, to the page's file system,
        // which is in memory; the page makes it durable in its own storage afterwards.
        std::vector<Batch> work;
        work.swap(queue_);
        write(work);
#else
        wake_.notify_one();
#endif
        return spare;
    }

    // Waits until the batch of `generation` has been written or has failed; true when written.
    bool waitFor(std::uint64_t generation) {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return processed_ >= generation; });
        return durable_.load() >= generation;
    }

    // The newest failure not yet reported, if any.
    bool takeFailure(std::string& message) {
        if (!failurePending_.load(std::memory_order_relaxed)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        failurePending_.store(false, std::memory_order_relaxed);
        message = failure_;
        return true;
    }

    // What the writer worked around without failing the save (an unusable backup), not yet reported.
    bool takeNotice(std::string& message) {
        if (!noticePending_.load(std::memory_order_relaxed)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        noticePending_.store(false, std::memory_order_relaxed);
        message = notice_;
        return true;
    }

    std::uint64_t writes() const { return writes_.load(); }
    std::uint64_t durable() const { return durable_.load(); }
    // True when the newest write failed (none has succeeded since).
    bool failing() const { return failing_.load(); }

  private:
    void run() {
        std::vector<Batch> work;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return; // stopping, and everything is written
                work.swap(queue_);
            }
            write(work);
        }
    }

    void write(std::vector<Batch>& work) {
        {
            // Everything queued meanwhile is applied in order; only the newest state is written.
            std::uint64_t generation = 0;
            for (Batch& b : work) {
                if (b.clearAll) mirror_.clear();
                for (Change& c : b.changes)
                    mirror_.insert_or_assign(std::move(c.key), std::move(c.value));
                generation = b.generation;
            }
            std::string error;
            bool ok = false;
            std::string notice;
            try {
                ok = commit(preffile::serialize(mirror_), error, notice);
            } catch (const std::exception& e) {
                error = e.what();
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (Batch& b : work) {
                    if (spare_.size() >= 4) break;
                    b.changes.clear();
                    spare_.push_back(std::move(b.changes));
                }
                processed_ = generation;
                failing_.store(!ok);
                if (!notice.empty()) {
                    notice_ = std::move(notice);
                    noticePending_.store(true, std::memory_order_relaxed);
                }
                if (ok) {
                    durable_.store(generation);
                    writes_.fetch_add(1);
                } else {
                    failure_ = error;
                    failurePending_.store(true, std::memory_order_relaxed);
                }
            }
            work.clear();
            done_.notify_all();
        }
    }

    // Replaces prefs.json with `text` so that a crash at any moment leaves either the
    // old file or the new one, and keeps the file being replaced as prefs.json.bak. A backup
    // that cannot be made does not stop the save: what is wrong goes to `notice`.
    bool commit(const std::string& text, std::string& error, std::string& notice) {
        if (text.size() > preffile::kMaxFileBytes) {
            // It would be refused as damaged when read back.
            error = "the progress has grown to " + std::to_string(text.size()) +
                    " bytes, more than a save may hold";
            return false;
        }
        std::error_code ec;
        if (!fs::is_directory(dir_, ec)) {
            fs::create_directories(dir_, ec);
            if (ec) {
                error = "cannot create the folder " + dir_.string() + " (" + ec.message() + ")";
                return false;
            }
        }
        if (!preffile::writeSynced(temp_, text, error)) {
            ::unlink(temp_.c_str());
            return false;
        }
        struct stat st {};
        if (::lstat(main_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // The file about to be replaced is the last good state: it becomes the backup.
            std::string problem;
            ::unlink(backupTemp_.c_str());
            bool copied = ::link(main_.c_str(), backupTemp_.c_str()) == 0;
            if (!copied) {
                // No hard links on this file system: copy it.
                bool readOk = false;
                const std::string old = readAll(main_, readOk);
                if (!readOk)
                    problem = sysError("cannot read", main_);
                else
                    copied = preffile::writeSynced(backupTemp_, old, problem);
            }
            if (copied)
                installBackup(notice);
            else
                notice = "cannot keep a backup (" + problem + "); saving without one";
        }
        if (::rename(temp_.c_str(), main_.c_str()) != 0) {
            error = sysError("cannot rename to", main_);
            ::unlink(temp_.c_str());
            return false;
        }
        if (!backupExists_) {
            // The first file ever written: its backup is a copy of its own (not a second
            // name for the same file, which a damaging write would hit as well).
            std::string problem;
            if (preffile::writeSynced(backupTemp_, text, problem))
                installBackup(notice);
            else
                notice = "cannot keep a backup (" + problem + "); saving without one";
        }
        return preffile::syncFolder(dir_, error);
    }

    // Renames the backup's temporary file into place. Something there that a file cannot
    // replace (a folder) is moved aside first; when even that fails, the save goes on without.
    void installBackup(std::string& notice) {
        if (::rename(backupTemp_.c_str(), backup_.c_str()) == 0) {
            backupExists_ = true;
            return;
        }
        const std::string why = std::strerror(errno);
        const fs::path aside = preffile::damagedName(backup_);
        if (::rename(backup_.c_str(), aside.c_str()) == 0 &&
            ::rename(backupTemp_.c_str(), backup_.c_str()) == 0) {
            backupExists_ = true;
            notice = "[" + backup_.string() + "] cannot be replaced (" + why + "); moved aside to " +
                     aside.filename().string();
            return;
        }
        notice = "cannot keep the backup " + backup_.string() + " (" + why + "); saving without one";
        ::unlink(backupTemp_.c_str());
    }

    const fs::path dir_, main_, backup_, temp_, backupTemp_;
    PrefMap mirror_;
    bool backupExists_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Batch> queue_;
    std::vector<std::vector<Change>> spare_;
    bool stop_ = false;
    std::uint64_t processed_ = 0;
    std::string failure_;
    std::atomic<bool> failurePending_{false};
    std::string notice_;
    std::atomic<bool> noticePending_{false};
    std::atomic<bool> failing_{false};
    std::atomic<std::uint64_t> durable_{0};
    std::atomic<std::uint64_t> writes_{0};
    std::thread thread_;
};

PrefStore::PrefStore() = default;

PrefStore::PrefStore(fs::path dir)
    : dir_(std::move(dir)), file_(dir_ / preffile::kFileName), persistent_(true) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        log::warn("PREFS: cannot use the folder " + dir_.string() + " (" + ec.message() +
                  "); progress is kept in memory only");
        reportedUnwritable_ = true;
    }
    load();
}

PrefStore::~PrefStore() {
    if (writer_) flush();
}

fs::path PrefStore::defaultDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return fs::path(xdg) / "locopilot";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return fs::path(home) / ".local" / "share" / "locopilot";
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0')
        return fs::path(pw->pw_dir) / ".local" / "share" / "locopilot";
    return fs::path("locopilot");
}

// Loads dir/prefs.json, or recovers from the backup, then starts the writer (unless a
// damaged file could not be moved aside: then nothing is written, so it is not lost).
void PrefStore::load() {
    PrefMap loaded;
    std::string problem;
    bool canWrite = true;
    bool rewrite = false;
    if (present(file_)) {
        if (preffile::read(file_, loaded, problem)) {
            values_.insert(loaded.begin(), loaded.end());
        } else {
            const fs::path aside = preffile::damagedName(file_);
            const bool moved = ::rename(file_.c_str(), aside.c_str()) == 0;
            const std::string whyNot = moved ? "" : std::strerror(errno);
            std::string outcome, backupProblem;
            rewrite = recoverFromBackup(outcome, backupProblem);
            if (moved) {
                log::error("PREFS: [" + file_.string() + "] " + problem + "; moved aside to " +
                           aside.filename().string() + "; " + outcome);
            } else {
                log::error("PREFS: [" + file_.string() + "] " + problem + "; it cannot be moved aside (" +
                           whyNot + "), so it is left as it is and nothing is saved this session; " +
                           outcome);
                canWrite = false;
            }
            if (!backupProblem.empty()) log::error(backupProblem);
        }
    } else if (present(dir_ / preffile::kBackupName)) {
        std::string outcome, backupProblem;
        rewrite = recoverFromBackup(outcome, backupProblem);
        log::warn("PREFS: [" + file_.string() + "] is missing; " + outcome);
        if (!backupProblem.empty()) log::error(backupProblem);
    }
    if (!canWrite) return;
    writer_ = std::make_unique<Writer>(dir_, PrefMap(values_.begin(), values_.end()));
    if (rewrite) {
        // The recovered state goes back into prefs.json at the end of the first frame.
        pending_.rewrite = true;
        changed_ = true;
    }
}

// Starts from prefs.json.bak when it loads. A damaged backup is moved aside as well.
// Returns true when values were recovered.
bool PrefStore::recoverFromBackup(std::string& outcome, std::string& backupProblem) {
    const fs::path backup = dir_ / preffile::kBackupName;
    if (!present(backup)) {
        outcome = "there is no backup, so play starts from empty progress";
        return false;
    }
    PrefMap loaded;
    std::string problem;
    if (preffile::read(backup, loaded, problem)) {
        values_.insert(loaded.begin(), loaded.end());
        outcome = "starting from the backup " + backup.filename().string() + " (" +
                  std::to_string(loaded.size()) + " keys)";
        return true;
    }
    const fs::path aside = preffile::damagedName(backup);
    if (::rename(backup.c_str(), aside.c_str()) == 0) {
        backupProblem =
            "PREFS: [" + backup.string() + "] " + problem + "; moved aside to " + aside.filename().string();
    } else {
        // A backup that stays in place would be replaced by the first save.
        backupProblem = "PREFS: [" + backup.string() + "] " + problem + "; it cannot be moved aside (" +
                        std::strerror(errno) + ")";
    }
    outcome = "the backup is damaged too, so play starts from empty progress";
    return false;
}

template <class T> T PrefStore::get(const std::string& key, const T& defaultValue, const char* kind) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    log::warn("PREFS: key \"" + key + "\" holds " + withArticle(prefKindName(it->second)) + ", read as " +
              withArticle(kind) + "; giving the default");
    return defaultValue;
}

int PrefStore::getInt(const std::string& key, int defaultValue) const {
    return get<std::int32_t>(key, defaultValue, "int");
}
float PrefStore::getFloat(const std::string& key, float defaultValue) const {
    return get<float>(key, defaultValue, "float");
}
std::string PrefStore::getString(const std::string& key, const std::string& defaultValue) const {
    return get<std::string>(key, defaultValue, "string");
}

void PrefStore::set(const std::string& key, PrefValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(key, std::move(value)).first;
    } else {
        if (prefSame(it->second, value)) return;
        if (it->second.index() != value.index())
            log::warn("PREFS: key \"" + key + "\" held " + withArticle(prefKindName(it->second)) +
                      " and is now written as " + withArticle(prefKindName(value)) +
                      "; the old value is replaced");
        it->second = std::move(value);
    }
    changed_ = true;
    if (!writer_) return;
    if (!prefValidUtf8(key))
        log::warn("PREFS: key \"" + key + "\" is not valid UTF-8; it is saved with replacement characters");
    pending_.changes.push_back({key, it->second});
}

void PrefStore::setInt(const std::string& key, int value) {
    set(key, PrefValue(std::in_place_index<0>, value));
}
void PrefStore::setFloat(const std::string& key, float value) {
    set(key, PrefValue(std::in_place_index<1>, value));
}
void PrefStore::setString(const std::string& key, const std::string& value) {
    if (writer_ && !prefValidUtf8(value))
        log::warn("PREFS: the string given to key \"" + key +
                  "\" is not valid UTF-8; it is saved with replacement characters");
    set(key, PrefValue(std::in_place_index<2>, value));
}

bool PrefStore::hasKey(const std::string& key) const {
    return values_.find(key) != values_.end();
}

void PrefStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    changed_ = true;
    pending_.changes.clear();
    pending_.clearAll = true;
}

void PrefStore::submit() {
    pending_.generation = ++generation_;
    std::vector<Change> spare = writer_->submit(std::move(pending_));
    pending_ = Batch{};
    pending_.changes = std::move(spare);
    changed_ = false;
}

void PrefStore::endFrame() {
    if (!writer_) {
        changed_ = false;
        return;
    }
    reportWriteFailure();
    if (changed_) submit();
}

bool PrefStore::flush() {
    if (!writer_) return true;
    if (changed_) submit();
    bool ok = writer_->waitFor(generation_);
    if (!ok) {
        // One more try: the disk may have recovered since the last failed write.
        pending_.rewrite = true;
        submit();
        ok = writer_->waitFor(generation_);
    }
    reportWriteFailure();
    return ok;
}

void PrefStore::reportWriteFailure() {
    std::string message;
    // The same workaround, made at every save, is said once.
    if (writer_->takeNotice(message) && message != lastNotice_) {
        log::warn("PREFS: " + message);
        lastNotice_ = message;
    }
    if (!writer_->takeFailure(message) || reportedUnwritable_) return;
    reportedUnwritable_ = true;
    log::warn("PREFS: cannot save [" + file_.string() + "]: " + message +
              "; progress is kept in memory until saving works again");
}

std::uint64_t PrefStore::writesCompleted() const {
    return writer_ ? writer_->writes() : 0;
}
bool PrefStore::saveFailed() const {
    return persistent_ && (!writer_ || writer_->failing());
}
std::uint64_t PrefStore::durableGeneration() const {
    return writer_ ? writer_->durable() : 0;
}

} // namespace lp
