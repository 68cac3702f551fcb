#pragma once

// The player profile store: the game's only saved data. A flat key-value store of int, float and
// string entries under case-sensitive keys, kept in memory and written to a SQLite database.
//
// Contract
// - Keys and string values are arbitrary bytes (embedded NULs and non-UTF-8 included); they are
//   stored as data through bound parameters only.
// - Reads are served from memory. A read of an absent key yields the caller's default and does
//   not create the key. A read of an entry of another kind (getInt on a string entry, ...) yields
//   the default as well and logs one warning per key until the entry is rewritten.
// - A write creates or replaces the entry in memory, whatever kind it had before. It reaches the
//   file with the next save (or when the store is closed).
// - All calls come from one thread (the engine's main thread).
//
// Durability (what is on stable storage when)
// - Frame coalescing off (the default, used by tools and tests): when save() returns, every entry
//   written before it is on stable storage.
// - Frame coalescing on (the running game): save() only marks the frame as needing a commit;
//   frameEnded() then commits once for all saves of the frame. When frameEnded() returns, every
//   entry written before any save() of that frame or of an earlier frame is on stable storage
//   (a frame without a save commits nothing). A process killed in the middle of a frame loses
//   at most the saves of that frame; every frame that has ended keeps its saves.
// - Closing the store (the destructor) commits every write, saved or not.
// - "Stable storage" means: it survives the process being killed at any moment (SIGKILL) and an
//   OS crash or power loss, on a disk that honours fsync. The file always opens again afterwards.
//   This follows from SQLite's write-ahead log with synchronous=FULL (see ProfileStore.cpp).
// - A commit that fails (disk full, I/O error) is logged, leaves the file as it was at the last
//   good commit, keeps every entry in memory and is retried at the next save; lastSaveError()
//   tells the caller. A database found damaged while committing is moved aside and the whole
//   profile is written to a fresh file from memory.
//
// Opening
// - The constructor creates missing folders. A file that is not a SQLite database, is damaged,
//   or has a table layout this game did not write is moved aside as
//   "<name>.damaged-YYYYMMDD-HHMMSS" (never deleted), an error naming both paths is logged and
//   the store starts with a fresh, empty profile at the original path. So is a database of
//   another program (tables, but none of ours), such as the profile after SQLite replayed a
//   write-ahead log left by another database: the store never writes into a file it did not
//   create.
// - A file that cannot be opened for another reason (no permission to write the file or its
//   folder, a folder in its place, a read-only disk) throws ProfileStoreError: moving such a file aside would not help, and
//   running on silently would lose the player's progress. So does a profile written by a newer
//   version of the game, which is left untouched.
// - Opened read-only (ProfileAccess::ReadOnly: listing, exporting), the store never writes to the
//   file, so it also reads a file or folder it may not write. It does not create a missing file
//   (it is then empty), and its save() fails with lastSaveError() saying so.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

static_assert(sizeof(int) == 4, "profile int entries are 32-bit");

/// The value of one entry: a 32-bit signed int, a 32-bit float or a string of bytes.
using ProfileValue = std::variant<int, float, std::string>;

enum class ProfileKind { Int, Float, String };

/// How a store opens its file; see "Opening" above.
enum class ProfileAccess { ReadWrite, ReadOnly };

ProfileKind kindOf(const ProfileValue& value);
/// "int", "float" or "string": the names the database, the command line and the JSON use.
std::string_view kindName(ProfileKind kind);
std::optional<ProfileKind> kindFromName(std::string_view name);

struct ProfileEntry {
  std::string key;
  ProfileValue value;
  bool operator==(const ProfileEntry&) const = default;
};

/// A profile file that cannot be opened or repaired; the message says which file and what to do.
class ProfileStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ProfileStore {
 public:
  /// Opens (or creates) the profile database at `file`. See "Opening" above.
  explicit ProfileStore(const std::filesystem::path& file,
                        ProfileAccess access = ProfileAccess::ReadWrite);
  /// A store that lives in memory only, for tests: nothing touches disk, save() always succeeds.
  static std::unique_ptr<ProfileStore> openInMemory();
  /// $XDG_DATA_HOME/castlebattle/profile.sqlite3, else ~/.local/share/castlebattle/profile.sqlite3.
  static std::filesystem::path defaultPath();

  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0.f) const;
  std::string getString(const std::string& key, const std::string& def = "") const;
  void setInt(const std::string& key, int v);
  void setFloat(const std::string& key, float v);
  void setString(const std::string& key, const std::string& v);
  void set(const std::string& key, const ProfileValue& v);
  bool hasKey(const std::string& key) const;

  /// Makes everything written so far durable (at once, or at the end of the frame when frame
  /// coalescing is on).
  void save();
  /// Called by the engine at the end of every frame, after the frame's hooks ran.
  void frameEnded();
  /// Turning coalescing off commits a pending frame save at once.
  void setFrameCoalescing(bool on);
  /// Forgets the writes not yet committed: memory goes back to what the file holds, and closing
  /// the store will not commit them. (An in-memory store has no file; its values stay.)
  void discardUnsaved();

  /// The entry under `key`, whatever its kind.
  std::optional<ProfileValue> find(const std::string& key) const;
  /// Every entry, sorted by key bytes.
  std::vector<ProfileEntry> entries() const;

  /// Empty when the last commit succeeded; otherwise what went wrong.
  const std::string& lastSaveError() const { return saveError; }
  /// The database file; empty for an in-memory store.
  const std::filesystem::path& path() const { return file; }

 private:
  ProfileStore() = default;

  void open();
  void openDatabase();
  void openReadOnly();
  void loadEntries();
  void closeDatabase();
  void closeDamagedDatabase();
  void moveDamagedFileAside(const std::string& reason);
  bool commit();
  template <class T>
  const T* entryAs(const std::string& key, const char* wanted) const;

  std::filesystem::path file;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;

  std::map<std::string, ProfileValue> values;
  std::set<std::string> dirty;          // written since the last good commit
  mutable std::set<std::string> warnedKind;  // keys already warned about a wrong-kind read
  bool memoryOnly = false;
  bool readOnly = false;
  bool hasEntriesTable = false;
  bool coalesce = false;
  bool savePending = false;
  std::string saveError;
};

}  // namespace cb
