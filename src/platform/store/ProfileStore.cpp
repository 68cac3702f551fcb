#include "platform/store/ProfileStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include <spdlog/spdlog.h>

#include "platform/store/ProfileText.h"

// Storage choices
//
// Journal mode WAL with synchronous=FULL. A commit appends the changed pages to the write-ahead
// log and fsyncs the log once before COMMIT returns; the main file is only changed by
// checkpoints, which SQLite fsyncs as well. So a commit that returned survives a kill, an OS
// crash and a power loss, and a commit cut short at any point (even mid-write) is simply not in
// the log on the next open, leaving the previous state. WAL costs one fsync per commit, where the
// rollback journal needs several (journal, main file, folder). synchronous=NORMAL would skip
// the commit fsync and could drop the last commits on power loss, which a profile must not do.
//
// That fsync is most of a commit's cost: about 0.2 ms on a desktop SSD (bench/profile_save.cpp)
// and several milliseconds on slow flash. The battle saves after every kill, so a thousand kills
// a second would cost 16 commits a frame; the running game therefore turns on frame coalescing,
// which makes it one commit per frame whatever the number of saves.
//
// Layout: one table, one row per entry. Keys and string values are BLOBs so that any bytes,
// embedded NULs and broken UTF-8 included, come back exactly. The value column has no type, so
// SQLite keeps each value's storage class (INTEGER for int, REAL for float, BLOB for string); the
// kind column names the kind for anyone looking at the file with the sqlite3 shell.

namespace cb {

namespace {

constexpr int kSchemaVersion = 1;
// "CBPF" in ASCII: marks the file as a Castle Battle profile for tools such as file(1).
constexpr int kApplicationId = 0x43425046;
// The command line may hold the file while the game commits (or the other way round); a commit
// takes milliseconds, so waiting this long only matters when something is stuck.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS entries ("
    " key BLOB NOT NULL PRIMARY KEY,"
    " kind TEXT NOT NULL,"
    " value"
    ") WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM entries";

// Raised inside the store when the file turns out not to be a usable profile database; open()
// and commit() answer it by moving the file aside.
class DamagedProfile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool isDamageCode(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string localTimestamp(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const std::string& suffix) {
  return std::filesystem::path(path.string() + suffix);
}

// Whether something is at `path`; an error (a symlink loop, a name too long) counts as nothing.
bool existsAt(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !ec;
}

// The file as an SQLite URI, for the options that only a URI can carry.
std::string fileUri(const std::string& path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kDigits[c >> 4];
      uri += kDigits[c & 0xF];
    }
  }
  return uri;
}

// A read-only connection that could not set up the write-ahead log's shared index, for want of
// write access to the file or its folder.
bool isNoWriteAccess(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN;
}

}  // namespace

ProfileKind kindOf(const ProfileValue& value) {
  return static_cast<ProfileKind>(value.index());
}

std::string_view kindName(ProfileKind kind) {
  switch (kind) {
    case ProfileKind::Int: return "int";
    case ProfileKind::Float: return "float";
    case ProfileKind::String: return "string";
  }
  return "?";
}

std::optional<ProfileKind> kindFromName(std::string_view name) {
  for (ProfileKind kind : {ProfileKind::Int, ProfileKind::Float, ProfileKind::String}) {
    if (kindName(kind) == name) return kind;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Opening

ProfileStore::ProfileStore(const std::filesystem::path& file, ProfileAccess access)
    : readOnly(access == ProfileAccess::ReadOnly) {
  // An absolute path always starts with '/', so SQLite never reads it as a "file:" URI with
  // options of its own, and a relative --profile keeps meaning the same file after a chdir.
  std::error_code ec;
  this->file = std::filesystem::absolute(file, ec);
  if (ec) this->file = file;
  open();
}

std::unique_ptr<ProfileStore> ProfileStore::openInMemory() {
  std::unique_ptr<ProfileStore> store(new ProfileStore());
  store->memoryOnly = true;
  return store;
}

std::filesystem::path ProfileStore::defaultPath() {
  // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (dataHome && *dataHome && std::filesystem::path(dataHome).is_absolute()) {
    base = dataHome;
  } else {
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
      home = env;
    } else {
      passwd entry{};
      passwd* found = nullptr;
      std::vector<char> buffer(16384);
      if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
          found->pw_dir) {
        home = found->pw_dir;
      }
    }
    if (home.empty()) {
      throw ProfileStoreError(
          "cannot find where to keep the player profile: neither XDG_DATA_HOME nor HOME is set "
          "and the user has no home folder; set one of them or pass --profile PATH");
    }
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / "castlebattle" / "profile.sqlite3";
}

void ProfileStore::open() {
  std::error_code ec;
  if (!readOnly && file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      throw ProfileStoreError("profile " + file.string() + ": cannot create its folder: " +
                              ec.message() +
                              "; check the permissions or choose another file with --profile PATH");
    }
  }
  if (!readOnly) {
    // Found out here rather than half-way through a save, which would leave the log's files
    // behind in a folder we may write but beside a file we may not.
    const auto refuse = [&](const std::string& what) {
      throw ProfileStoreError("profile " + file.string() + ": " + what + " (" + std::strerror(errno) +
                              "); 'profile list', 'get' and 'export' can still read it; give write "
                              "access or choose another file with --profile PATH");
    };
    if (existsAt(file) && ::access(file.c_str(), W_OK) != 0) refuse("the file cannot be written");
    if (file.has_parent_path() && ::access(file.parent_path().c_str(), W_OK) != 0) {
      refuse("its folder cannot be written");
    }
  }
  try {
    openDatabase();
    loadEntries();
    return;
  } catch (const DamagedProfile& damage) {
    closeDamagedDatabase();
    values.clear();
    moveDamagedFileAside(damage.what());
  }
  // A look at the profile does not create one: the fresh file comes with the first save.
  if (readOnly) return;
  try {
    openDatabase();
    loadEntries();
  } catch (const DamagedProfile& damage) {
    closeDatabase();
    throw ProfileStoreError("profile " + file.string() +
                            ": a fresh profile could not be started either: " + damage.what());
  }
}

void ProfileStore::openDatabase() {
  const std::string name = file.string();
  const auto fail = [&](int rc, const std::string& what) -> void {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (isDamageCode(rc)) throw DamagedProfile(what + ": " + message);
    closeDatabase();
    throw ProfileStoreError("profile " + name + ": " + what + ": " + message +
                            "; check that the file is a regular file you may write, on a disk "
                            "with free space, or choose another file with --profile PATH");
  };
  const auto exec = [&](const char* sql, const std::string& what) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(rc, what);
  };
  const auto tryQuery = [&](const char* sql, std::string& result) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        if (const auto* text = sqlite3_column_text(stmt, 0)) result = reinterpret_cast<const char*>(text);
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return rc;
  };
  const auto queryText = [&](const char* sql, const std::string& what) {
    std::string result;
    if (const int rc = tryQuery(sql, result); rc != SQLITE_OK) fail(rc, what);
    return result;
  };
  const auto connect = [&](const std::string& target, int flags) {
    if (const int rc = sqlite3_open_v2(target.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        rc != SQLITE_OK) {
      fail(rc, "cannot open the database");
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
  };

  // A look at a profile that no one has open (no log or journal beside it: the file alone is the
  // whole profile) reads it as a file that nobody changes, which creates nothing beside it and
  // needs no write access; a read-only connection would create the log's shared index.
  const bool quiet = !existsAt(withSuffix(file, "-wal")) && !existsAt(withSuffix(file, "-journal"));
  if (readOnly && quiet) {
    connect(fileUri(name) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  } else {
    connect(name, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  }

  // 1. Read-only checks come first, so that a file found damaged or foreign is kept exactly as
  //    it was. The first statement reads the file header: a file that is not a database shows
  //    itself here (SQLITE_NOTADB).
  std::string check;
  if (const int rc = tryQuery("PRAGMA integrity_check(1)", check); rc != SQLITE_OK) {
    // Reading through the write-ahead log needs its shared index, which a folder we may not
    // write cannot hold; read as a plain file, the profile would miss the saves in the log.
    if (readOnly && !quiet && isNoWriteAccess(rc)) {
      const std::string message = sqlite3_errmsg(db);
      closeDatabase();
      throw ProfileStoreError("profile " + name + ": cannot be read without write access to its "
                              "folder while its write-ahead log " + name + "-wal holds saves (" +
                              message + "); start the game once, or read it where you may write");
    }
    fail(rc, "cannot check the database");
  }
  if (check != "ok") throw DamagedProfile("the integrity check failed: " + check);

  const int version = std::atoi(queryText("PRAGMA user_version", "cannot read the version").c_str());
  if (version > kSchemaVersion) {
    closeDatabase();
    throw ProfileStoreError("profile " + name + " was written by a newer version of the game "
                            "(profile format " + std::to_string(version) + ", this game reads up "
                            "to " + std::to_string(kSchemaVersion) + "); update the game");
  }

  // A table with other columns, or without the key as its primary key, was not written by this
  // game (or was changed by hand): the upsert does not compile against it.
  const auto prepareUpsert = [&] {
    const int rc =
        sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc == SQLITE_OK) return;
    if (isDamageCode(rc)) fail(rc, "cannot read the entries");
    throw DamagedProfile(std::string("the entries table has an unexpected layout: ") +
                         sqlite3_errmsg(db));
  };
  const bool hasTable =
      queryText("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'entries'",
                "cannot read the database") != "0";
  // Tables without ours belong to another program, or to another database whose stale
  // write-ahead log SQLite has just replayed over the profile. Adding our table to such a file
  // would write into a database we did not create (and, for the stale log, check the other
  // database's pages into the profile, losing it).
  if (!hasTable) {
    const std::string objects =
        queryText("SELECT count(*) FROM sqlite_schema", "cannot read the database");
    if (objects != "0") {
      throw DamagedProfile("it is not a profile of this game: it holds " + objects +
                           " tables or indexes of another database and no entries table");
    }
  }
  if (const long id = std::atol(queryText("PRAGMA application_id", "cannot read the database").c_str());
      id != 0 && id != kApplicationId) {
    throw DamagedProfile("it is not a profile of this game: it is marked as a file of another "
                         "program (application id " + std::to_string(id) + ")");
  }
  hasEntriesTable = hasTable;
  if (hasTable) prepareUpsert();
  if (readOnly) return;

  // 2. Set up durable saving and, for a new file, the table.
  const std::string mode = queryText("PRAGMA journal_mode = WAL", "cannot set up saving");
  if (mode != "wal") {
    // Only happens where the file system cannot share memory between processes; the rollback
    // journal with synchronous=FULL is just as safe, only slower.
    spdlog::warn("profile {}: write-ahead log not available (journal mode is '{}'); saving "
                 "with the rollback journal instead",
                 name, mode);
  }
  exec("PRAGMA synchronous = FULL", "cannot set up durable saving");

  if (version < kSchemaVersion || !hasTable) {
    exec("BEGIN IMMEDIATE", "cannot set up the profile");
    exec(kCreateTable, "cannot set up the profile");
    exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(),
         "cannot set up the profile");
    exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(),
         "cannot set up the profile");
    exec("COMMIT", "cannot set up the profile");
  }
  if (!upsert) prepareUpsert();
  hasEntriesTable = true;
}

void ProfileStore::loadEntries() {
  if (!hasEntriesTable) return;  // a new file opened read-only: nothing in it yet
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &select, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db);
    if (isDamageCode(rc)) throw DamagedProfile("cannot read the entries: " + message);
    throw DamagedProfile("the entries table has an unexpected layout: " + message);
  }
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* keyBytes = static_cast<const char*>(sqlite3_column_blob(select, 0));
    std::string key(keyBytes ? keyBytes : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
    const std::optional<ProfileKind> kind = kindFromName(kindText ? kindText : "");
    const int type = sqlite3_column_type(select, 2);

    std::optional<ProfileValue> value;
    if (kind == ProfileKind::Int && type == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(select, 2);
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        value = static_cast<int>(v);
      }
    } else if (kind == ProfileKind::Float && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      value = static_cast<float>(sqlite3_column_double(select, 2));
    } else if (kind == ProfileKind::Float && type == SQLITE_NULL) {
      // SQLite stores a NaN bound as a REAL as NULL; NaN is the only float we write that way.
      value = std::numeric_limits<float>::quiet_NaN();
    } else if (kind == ProfileKind::String && (type == SQLITE_BLOB || type == SQLITE_TEXT)) {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 2));
      value = std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
    }
    if (!value) {
      // One bad row is not worth throwing the profile away for. It stays in the file as it is
      // until the game writes that key again.
      spdlog::warn("profile {}: entry '{}' has kind '{}' and a value of SQLite type {} that does "
                   "not fit it; the entry is ignored and its key reads as absent",
                   file.string(), displayBytes(key), displayBytes(kindText ? kindText : ""), type);
      continue;
    }
    values.insert_or_assign(std::move(key), std::move(*value));
  }
  const std::string message = sqlite3_errmsg(db);
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) {
    if (isDamageCode(rc)) throw DamagedProfile("cannot read the entries: " + message);
    closeDatabase();
    throw ProfileStoreError("profile " + file.string() + ": cannot read the entries: " + message);
  }
}

void ProfileStore::closeDatabase() {
  if (upsert) {
    sqlite3_finalize(upsert);
    upsert = nullptr;
  }
  if (db) {
    sqlite3_close_v2(db);
    db = nullptr;
  }
}

void ProfileStore::closeDamagedDatabase() {
  // Closing normally would checkpoint the write-ahead log into the damaged file and delete the
  // log; both are kept as they are for whoever looks into the damage.
  if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  closeDatabase();
}

void ProfileStore::moveDamagedFileAside(const std::string& reason) {
  const std::string stamp = localTimestamp("%Y%m%d-%H%M%S");
  std::filesystem::path aside = withSuffix(file, ".damaged-" + stamp);
  for (int n = 2; existsAt(aside) || existsAt(withSuffix(aside, "-wal")); ++n) {
    aside = withSuffix(file, ".damaged-" + stamp + "-" + std::to_string(n));
  }
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    throw ProfileStoreError("profile " + file.string() + " is damaged (" + reason +
                            ") and could not be moved aside to " + aside.string() + ": " +
                            ec.message() + "; move or delete it by hand to start a fresh profile");
  }
  // The write-ahead log belongs to the damaged file (it may hold its latest commits), so it goes
  // along under the matching name; the shared-memory index is rebuilt from it when needed.
  std::string companions;
  for (const char* companion : {"-wal", "-journal"}) {
    if (existsAt(withSuffix(file, companion))) {
      std::filesystem::rename(withSuffix(file, companion), withSuffix(aside, companion), ec);
      if (!ec) companions += ", its " + std::string(companion + 1) + " as " + aside.string() + companion;
    }
  }
  std::filesystem::remove(withSuffix(file, "-shm"), ec);
  spdlog::error("profile {} is damaged ({}); it was kept as {}{} and a fresh profile was started",
                file.string(), reason, aside.string(), companions);
}

ProfileStore::~ProfileStore() {
  if (!dirty.empty()) commit();
  closeDatabase();
}

// ---------------------------------------------------------------------------------------------
// Reads and writes

template <class T>
const T* ProfileStore::entryAs(const std::string& key, const char* wanted) const {
  const auto it = values.find(key);
  if (it == values.end()) return nullptr;
  if (const T* v = std::get_if<T>(&it->second)) return v;
  // A screen that reads a key every frame would repeat this line sixty times a second.
  if (warnedKind.insert(key).second) {
    spdlog::warn("profile entry '{}' holds a {} but was read as {}; the reader's default is used",
                 displayBytes(key), kindName(kindOf(it->second)), wanted);
  }
  return nullptr;
}

int ProfileStore::getInt(const std::string& key, int def) const {
  const int* v = entryAs<int>(key, "int");
  return v ? *v : def;
}

float ProfileStore::getFloat(const std::string& key, float def) const {
  const float* v = entryAs<float>(key, "float");
  return v ? *v : def;
}

std::string ProfileStore::getString(const std::string& key, const std::string& def) const {
  const std::string* v = entryAs<std::string>(key, "string");
  return v ? *v : def;
}

void ProfileStore::set(const std::string& key, const ProfileValue& v) {
  values.insert_or_assign(key, v);
  dirty.insert(key);
  warnedKind.erase(key);
}

void ProfileStore::setInt(const std::string& key, int v) { set(key, v); }
void ProfileStore::setFloat(const std::string& key, float v) { set(key, v); }
void ProfileStore::setString(const std::string& key, const std::string& v) { set(key, v); }

bool ProfileStore::hasKey(const std::string& key) const { return values.contains(key); }

std::optional<ProfileValue> ProfileStore::find(const std::string& key) const {
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::vector<ProfileEntry> ProfileStore::entries() const {
  std::vector<ProfileEntry> out;
  out.reserve(values.size());
  for (const auto& [key, value] : values) out.push_back({key, value});
  return out;
}

// ---------------------------------------------------------------------------------------------
// Saving

void ProfileStore::save() {
  if (coalesce) {
    savePending = true;
  } else {
    commit();
  }
}

void ProfileStore::frameEnded() {
  if (!savePending) return;
  savePending = false;
  commit();
}

void ProfileStore::setFrameCoalescing(bool on) {
  coalesce = on;
  if (!on) frameEnded();
}

void ProfileStore::discardUnsaved() {
  dirty.clear();
  saveError.clear();
  savePending = false;
  if (memoryOnly || !db) return;
  values.clear();
  warnedKind.clear();
  try {
    loadEntries();
  } catch (const std::exception& e) {
    spdlog::error("profile {}: cannot read the entries back: {}", file.string(), e.what());
  }
}

bool ProfileStore::commit() {
  if (memoryOnly) {
    dirty.clear();
    return true;
  }
  if (dirty.empty()) return true;
  if (readOnly) {
    saveError = "profile " + file.string() + " was opened read-only; the changes are not saved";
    return false;
  }
  if (!db) {
    // An earlier recovery failed; try the file again, since the cause may have gone away.
    try {
      openDatabase();
      for (const auto& entry : values) dirty.insert(entry.first);
    } catch (const std::exception& e) {
      closeDatabase();
      saveError = e.what();
      return false;
    }
  }

  // Writes every dirty entry in one transaction; any failure rolls the whole commit back.
  std::string failure;  // SQLite's message, taken before the rollback replaces it
  const auto attempt = [&]() -> int {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    for (const std::string& key : dirty) {
      const ProfileValue& value = values.at(key);
      const std::string_view kind = kindName(kindOf(value));
      sqlite3_bind_blob(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
      if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert, 3, *i);
      } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(upsert, 3, *f);
      } else {
        const auto& s = std::get<std::string>(value);
        // data() is never null, so an empty string is stored as an empty BLOB, not as NULL.
        sqlite3_bind_blob(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
      rc = sqlite3_step(upsert);
      sqlite3_reset(upsert);
      sqlite3_clear_bindings(upsert);
      if (rc != SQLITE_DONE) break;
      rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      failure = sqlite3_errmsg(db);
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
  };

  int rc = attempt();
  if (rc != SQLITE_OK && isDamageCode(rc)) {
    // The file went bad under us. Everything the player has is still in memory, so the whole
    // profile goes into a fresh file and the damaged one is kept for inspection.
    const std::string reason = failure;
    try {
      closeDamagedDatabase();
      moveDamagedFileAside(reason);
      openDatabase();
      for (const auto& entry : values) dirty.insert(entry.first);
      rc = attempt();
    } catch (const std::exception& e) {
      closeDatabase();
      saveError = e.what();
      spdlog::error("profile {}: could not recover from a damaged file: {}; the profile is kept "
                    "in memory only until the game ends",
                    file.string(), saveError);
      return false;
    }
  }
  if (rc != SQLITE_OK) {
    std::string message = "profile " + file.string() + ": save failed: " + failure +
                          "; the changes are kept and saved again at the next save";
    if (message != saveError) spdlog::error("{}", message);
    saveError = std::move(message);
    return false;
  }
  if (!saveError.empty()) spdlog::info("profile {}: saving works again", file.string());
  saveError.clear();
  dirty.clear();
  return true;
}

}  // namespace cb
