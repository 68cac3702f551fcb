/*
 * Checks a profile store kept in an SQLite file: typed reads and writes, when changes reach the
 * disk, and what happens to files it can't use. Entries live in memory and a save commits them, so
 * persistence tests open a second store on the same path to see what has really been written.
 * Inner blocks close a store before the file is inspected or changed from outside, because closing
 * also commits. Damage cases make a broken file first, then expect it to be set aside and a fresh
 * profile to work in its place.
 */
#include "platform/store/ProfileStore.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <limits>
#include <regex>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"

namespace cb {
namespace {

using test::LogCapture;
using test::ScratchDir;

// Entries compared bit for bit, so NaN and -0.0f count as the values they are.
bool sameValue(const ProfileValue& a, const ProfileValue& b) {
  // The kinds must match before the float branch, where std::get<float>(b) would throw if b held
  // something else.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    // With == a NaN would differ from itself and -0.0f would equal 0.0f; comparing the 32 raw bits
    // avoids both.
    return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// Compares by position, so both lists must be in the same order.
void expectSameEntries(const std::vector<ProfileEntry>& actual,
                       const std::vector<ProfileEntry>& expected) {
  // ASSERT leaves this helper on a size mismatch, which keeps the loop from indexing past the end
  // of the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].key, expected[i].key);
    EXPECT_TRUE(sameValue(actual[i].value, expected[i].value)) << "entry " << i;
  }
}

// Runs SQL straight on a database file, the way a damaged or foreign file would be made.
void runSql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Opening creates the file if it is absent, which the damage cases that call this on an empty
  // folder rely on.
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The text is copied before sqlite3_free releases it, and the result is asserted last so that a
  // failing statement still closes the connection.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// ---- Reads, writes and kinds -----------------------------------------------------------------

TEST(ProfileStore, AbsentKeyReadsTheDefaultAndIsNotCreated) {
  auto store = ProfileStore::openInMemory();
  EXPECT_EQ(store->getInt("Coins", 500), 500);
  EXPECT_EQ(store->getFloat("MusicVolume", 0.75f), 0.75f);
  EXPECT_EQ(store->getString("PlayerName", "nobody"), "nobody");
  EXPECT_EQ(store->getInt("Coins"), 0);
  EXPECT_FALSE(store->hasKey("Coins"));
  // The reads with defaults above must not have inserted anything.
  EXPECT_TRUE(store->entries().empty());
}

TEST(ProfileStore, KeysAreCaseSensitiveAndAWriteReplacesTheKind) {
  auto store = ProfileStore::openInMemory();
  store->setInt("Coins", 7);
  EXPECT_FALSE(store->hasKey("coins"));
  EXPECT_EQ(store->getInt("coins", -1), -1);
  store->setString("Coins", "seven");
  EXPECT_EQ(store->getString("Coins"), "seven");
  EXPECT_EQ(store->entries().size(), 1u);
}

TEST(ProfileStore, WrongKindReadsTheDefaultWithOneWarningPerKey) {
  LogCapture log;
  auto store = ProfileStore::openInMemory();
  store->setString("Coins", "a lot");
  store->setFloat("Quality", 2.5f);

  EXPECT_EQ(store->getInt("Coins", 500), 500);
  // The same mismatch a second time: the default comes back again, but no second warning may
  // appear.
  EXPECT_EQ(store->getInt("Coins", 500), 500);
  EXPECT_EQ(store->getString("Quality", "x"), "x");
  const std::string text = log.text();
  EXPECT_NE(text.find("warning: profile entry 'Coins' holds a string but was read as int"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("'Quality' holds a float but was read as string"), std::string::npos);
  // First and last occurrence are at the same position, so the key is named exactly once in the
  // log.
  EXPECT_EQ(text.find("'Coins'"), text.rfind("'Coins'")) << "repeated reads warn once";

  // Rewriting the entry makes a later mismatch worth a warning again.
  store->setString("Coins", "still a lot");
  // Drops the earlier warning, so a match below can come from the new read and nothing else.
  log.clear();
  EXPECT_EQ(store->getFloat("Coins", 1.f), 1.f);
  EXPECT_NE(log.text().find("'Coins'"), std::string::npos);
}

// ---- Persistence -----------------------------------------------------------------------------

TEST(ProfileStore, EntriesOfAnyBytesSurviveARestartExactly) {
  ScratchDir dir;
  // Neither folder exists yet, so the store has to create the parents of its file.
  const auto file = dir / "nested" / "folders" / "profile.sqlite3";
  using namespace std::string_literals;
  // The s suffix keeps the whole literal; built from a plain char pointer, the key would end at
  // the zero byte and be just "k". The quote and SQL text would break any statement that pasted
  // the key in.
  const std::string binaryKey = "k\0\xff\x01'; DROP TABLE entries; --"s;
  const std::vector<ProfileEntry> expected = {
      {"", std::string("empty key")},
      {"Coins", std::numeric_limits<int>::min()},
      {"MusicVolume", 0.1f},
      {"PlayerName", std::string("Ana \xe6\x9d\x8e \"quoted\"\n")},
      {"Xp", std::numeric_limits<int>::max()},
      {"big", std::string(300000, 'x')},
      {"denormal", std::numeric_limits<float>::denorm_min()},
      {"emptyString", std::string()},
      {binaryKey, "\0\x80\xfe"s},
      {"inf", -std::numeric_limits<float>::infinity()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"negativeZero", -0.0f},
  };
  // entries() is expected in byte order of the keys, so capitals come before lower case. The list
  // above isn't quite in that order ("inf" follows the key starting with "k"), hence the sort.
  std::vector<ProfileEntry> sorted = expected;
  std::sort(sorted.begin(), sorted.end(),
            [](const ProfileEntry& a, const ProfileEntry& b) { return a.key < b.key; });
  {
    ProfileStore store(file);
    for (const ProfileEntry& entry : expected) store.set(entry.key, entry.value);
    store.save();
    EXPECT_EQ(store.lastSaveError(), "");
  }
  ProfileStore reopened(file);
  expectSameEntries(reopened.entries(), sorted);
  EXPECT_EQ(reopened.getString(binaryKey), "\0\x80\xfe"s);
}

// Two stores on one file: the second sees exactly what the first has committed.
class ProfileStoreCommit : public ::testing::Test {
 protected:
  // Opens a separate store for each call and closes it again, so it sees the file and not another
  // store's memory. The result -1 means no Coins entry has been committed.
  int committedCoins() { return ProfileStore(file).getInt("Coins", -1); }

  // Must be declared before file, whose initialiser uses it; members are initialised in
  // declaration order.
  ScratchDir dir;
  std::filesystem::path file = dir / "profile.sqlite3";
};

TEST_F(ProfileStoreCommit, SaveCommitsAtOnceWithoutFrameCoalescing) {
  ProfileStore store(file);
  store.setInt("Coins", 10);
  EXPECT_EQ(committedCoins(), -1) << "a write alone stays in memory";
  store.save();
  EXPECT_EQ(committedCoins(), 10);
}

TEST_F(ProfileStoreCommit, WithFrameCoalescingTheFrameEndCommitsAllSavesOfTheFrame) {
  ProfileStore store(file);
  store.setFrameCoalescing(true);
  for (int kill = 1; kill <= 16; ++kill) {
    store.setInt("Coins", kill);
    store.save();
  }
  // Sixteen saves have been requested, yet the file still has no Coins entry: the commit waits for
  // the end of the frame.
  EXPECT_EQ(committedCoins(), -1);
  store.frameEnded();
  EXPECT_EQ(committedCoins(), 16);

  // A frame without a save commits nothing, not even a plain write.
  store.setInt("Coins", 17);
  // The save request was used up by the previous frame end, so 17 stays in memory and the file
  // keeps 16.
  store.frameEnded();
  EXPECT_EQ(committedCoins(), 16);

  // Switching coalescing off does not strand a save requested in this frame.
  store.save();
  store.setFrameCoalescing(false);
  EXPECT_EQ(committedCoins(), 17);
}

TEST_F(ProfileStoreCommit, ClosingTheStoreCommitsUnsavedWrites) {
  {
    ProfileStore store(file);
    store.setInt("DontShowTutorial", 1);
  }
  EXPECT_EQ(ProfileStore(file).getInt("DontShowTutorial"), 1);
}

TEST_F(ProfileStoreCommit, DiscardUnsavedGoesBackToTheFile) {
  {
    ProfileStore store(file);
    store.setInt("Coins", 5);
    store.save();
  }
  {
    ProfileStore store(file);
    store.setInt("Coins", 99);
    store.setInt("Xp", 1);
    // Closing a store commits pending writes, so the discard must also clear those; otherwise 99
    // would reach the file at the end of this block.
    store.discardUnsaved();
    EXPECT_EQ(store.getInt("Coins"), 5);
    EXPECT_FALSE(store.hasKey("Xp"));
  }
  EXPECT_EQ(committedCoins(), 5);
}

TEST_F(ProfileStoreCommit, FailedSaveIsReportedKeepsTheEntriesAndIsRetried) {
  {
    ProfileStore store(file);
    store.setString("PlayerName", "Ana");
    store.save();
  }
  // A full disk, played by a file-size limit in a child process (the limit is per process).
  LogCapture log;  // keeps the child's expected error line out of the test output
  // The child can't report through gtest, since its failures would stay in its own copy of the
  // process; it uses exit codes instead. It leaves with _exit so that no destructors run and the
  // scratch folder the parent still uses isn't deleted.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing us
    ProfileStore store(file);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Lowers the soft limit to 64 KiB and keeps the hard one, so the process may raise it again
    // later. The 1 MiB name below can't fit.
    const rlimit full{64 * 1024, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    const std::string longName(1 << 20, 'n');
    store.setString("PlayerName", longName);
    store.save();
    if (store.lastSaveError().find("save failed") == std::string::npos) _exit(10);
    if (store.getString("PlayerName") != longName) _exit(11);
    // A separate store must still find the old name, which shows the failed save left the
    // committed data whole.
    if (ProfileStore(file).getString("PlayerName") != "Ana") _exit(12);
    setrlimit(RLIMIT_FSIZE, &limit);
    // Nothing is set again before this save, so it succeeds in storing the long name only if the
    // failed write was still pending.
    store.save();
    if (!store.lastSaveError().empty()) _exit(13);
    if (ProfileStore(file).getString("PlayerName") != longName) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // False if a signal killed the child, in which case the exit status below would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  // 10: not reported, 11: lost from memory, 12: half written, 13: not retried, 14: retry lost.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- Bad files -------------------------------------------------------------------------------

struct DamageCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores. The write-ahead log case is also recognised by it in the test body.
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*damage)(const std::filesystem::path& file);
};

// Writes 300 values of 100 bytes, about 30,000 bytes before overhead, so the file covers more than
// the five 4096-byte pages that the garbling case needs. The count of 300 is checked again when a
// set-aside copy is read.
void writeGoodProfile(const std::filesystem::path& file) {
  ProfileStore store(file);
  for (int i = 0; i < 300; ++i) store.setString("entry" + std::to_string(i), std::string(100, 'v'));
  store.save();
}

const DamageCase kDamageCases[] = {
    {"TextFile",
     [](const std::filesystem::path& file) {
       test::writeFile(file, "Coins=500\nXp=20\nthis was never a database\n");
     }},
    {"ZeroedHeader",
     [](const std::filesystem::path& file) {
       writeGoodProfile(file);
       std::string bytes = test::readFile(file);
       // An SQLite file starts with a 100-byte header; the pages behind it stay intact, but the
       // file no longer identifies itself as a database.
       std::fill(bytes.begin(), bytes.begin() + 100, '\0');
       test::writeFile(file, bytes);
     }},
    {"GarbledPages",
     [](const std::filesystem::path& file) {
       writeGoodProfile(file);
       std::string bytes = test::readFile(file);
       ASSERT_GT(bytes.size(), 5 * 4096u);
       // Starts at the second page, so the header stays valid and the damage lies in the content.
       // Every seventh byte is replaced by the low byte of i * 31: offset 4096 gets 0, offset 4103
       // gets 217.
       for (size_t i = 4096; i < 5 * 4096; i += 7) bytes[i] = static_cast<char>(i * 31);
       test::writeFile(file, bytes);
     }},
    {"Truncated",
     [](const std::filesystem::path& file) {
       writeGoodProfile(file);
       const std::string bytes = test::readFile(file);
       // The extra 1000 bytes make the cut fall inside a page. With 4096-byte pages, a file of
       // 40960 bytes is cut to 21480, which is five pages and 1000 bytes.
       test::writeFile(file, bytes.substr(0, bytes.size() / 2 + 1000));
     }},
    {"ForeignTableLayout",
     [](const std::filesystem::path& file) {
       // A sound database with a table of the expected name but other columns, so checking that
       // the table exists isn't enough.
       runSql(file, "CREATE TABLE entries (name TEXT, amount INTEGER); "
                    "INSERT INTO entries VALUES ('Coins', 5);");
     }},
    {"DatabaseOfAnotherProgram",
     [](const std::filesystem::path& file) {
       runSql(file, "CREATE TABLE scores (player TEXT, points INTEGER); "
                    "INSERT INTO scores VALUES ('Ana', 5);");
     }},
    {"MarkedAsAnotherProgramsFile",
     [](const std::filesystem::path& file) { runSql(file, "PRAGMA application_id = 1234"); }},
    {"StaleWriteAheadLogOfAnotherDatabase",
     [](const std::filesystem::path& file) {
       // The profile, closed cleanly (no log of its own), then the log of another database
       // left beside it under the profile's name: SQLite replays it over the profile on open.
       writeGoodProfile(file);
       const auto other = file.parent_path() / "other.sqlite3";
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open(other.string().c_str(), &db), SQLITE_OK);
       ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE scores (points INTEGER); "
                                  "INSERT INTO scores VALUES (5);",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
       // Copied while the connection is open: closing the last connection normally folds the log
       // into its database and deletes it.
       std::filesystem::copy_file(other.string() + "-wal", file.string() + "-wal");
       sqlite3_close(db);
       std::filesystem::remove(other);
     }},
};

class ProfileStoreDamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ProfileStoreDamagedFile, IsKeptAsideAndAFreshProfileStarts) {
  ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  GetParam().damage(file);
  // Read after the damage and before any store opens the file, as the reference for the copy set
  // aside.
  const std::string damagedBytes = test::readFile(file);

  LogCapture log;
  {
    ProfileStore store(file);
    EXPECT_TRUE(store.entries().empty());
    store.setInt("Coins", 550);
    store.save();
    EXPECT_EQ(store.lastSaveError(), "");
  }
  EXPECT_EQ(ProfileStore(file).getInt("Coins"), 550) << "the fresh profile is a working one";

  std::vector<std::filesystem::path> aside;
  for (const auto& item : std::filesystem::directory_iterator(dir.path)) {
    const std::string name = item.path().filename().string();
    // The whole name has to match: the prefix, eight digits, a dash and six digits. A companion
    // file ending in "-wal" is therefore not counted as a second copy.
    if (std::regex_match(name, std::regex(R"(profile\.sqlite3\.damaged-\d{8}-\d{6})"))) {
      aside.push_back(item.path());
    }
  }
  // Stops the test here if nothing was found, because aside[0] is used from now on.
  ASSERT_EQ(aside.size(), 1u) << "exactly one timestamped copy is kept";
  // Comparing inside EXPECT_TRUE keeps two binary files out of the failure message.
  EXPECT_TRUE(test::readFile(aside[0]) == damagedBytes) << "the damaged file is kept as it was";
  if (std::string(GetParam().name) == "StaleWriteAheadLogOfAnotherDatabase") {
    // The profile's own entries are still in the copy, with the stray log beside it.
    EXPECT_TRUE(std::filesystem::exists(aside[0].string() + "-wal"));
    // Left in place, the stray log would be replayed over the copy on opening and hide the 300
    // entries.
    std::filesystem::remove(aside[0].string() + "-wal");
    EXPECT_EQ(ProfileStore(aside[0], ProfileAccess::ReadOnly).entries().size(), 300u);
  }
  const std::string text = log.text();
  EXPECT_NE(text.find("error: profile " + file.string() + " is damaged"), std::string::npos)
      << text;
  EXPECT_NE(text.find(aside[0].string()), std::string::npos) << text;
}

// Names each run after its case, so a failure shows "Truncated" rather than an index.
INSTANTIATE_TEST_SUITE_P(, ProfileStoreDamagedFile, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileStore, FileDamagedWhileTheGameRunsIsReplacedFromMemoryAtTheNextSave) {
  ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  // At 2000 bytes each the values come to 6,000,000 bytes, so a save that touches them all has to
  // read pages back from the damaged file.
  constexpr int kEntries = 3000;  // several megabytes: more than SQLite keeps cached
  {
    ProfileStore store(file);
    for (int i = 0; i < kEntries; ++i) store.setString("k" + std::to_string(i), std::string(2000, 'x'));
  }
  // Opened while the file is still sound, so the entries are in memory before the damage is done.
  ProfileStore store(file);
  {
    // Something outside the game scribbles over the start of every page but the first.
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(0, std::ios::end);
    const auto size = static_cast<long>(io.tellp());
    // Begins at the second page, leaving the first one and its header readable.
    for (long page = 4096; page < size; page += 4096) {
      io.seekp(page);
      io.write("\x0d\xff\xff\xff\xff\xff\xff\xff", 8);
    }
  }
  LogCapture log;
  for (int i = 0; i < kEntries; ++i) store.setString("k" + std::to_string(i), "y");
  store.setInt("Coins", 1234);
  store.save();
  // The save that meets the damage must also recover from it, without leaving an error for the
  // caller.
  EXPECT_EQ(store.lastSaveError(), "");
  EXPECT_NE(log.text().find("is damaged (database disk image is malformed)"), std::string::npos)
      << log.text();

  ProfileStore reopened(file);
  // All 3000 rewritten entries plus Coins, 3001 in total, came from memory.
  EXPECT_EQ(reopened.entries().size(), kEntries + 1u);
  EXPECT_EQ(reopened.getString("k2999"), "y");
  EXPECT_EQ(reopened.getInt("Coins"), 1234);
}

TEST(ProfileStore, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
  ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  LogCapture log;
  for (int round = 0; round < 2; ++round) {
    // Overwrites the fresh profile that the previous round left at this path, so each round opens
    // a damaged file.
    test::writeFile(file, "damaged " + std::to_string(round));
    ProfileStore store(file);
  }
  int kept = 0;
  for (const auto& item : std::filesystem::directory_iterator(dir.path)) {
    // Looks for the marker alone, since the second name may need more than the timestamp to be
    // unique. Should the clock tick between rounds, the names differ anyway and the count still
    // holds.
    kept += item.path().filename().string().find(".damaged-") != std::string::npos;
  }
  EXPECT_EQ(kept, 2);
}

TEST(ProfileStore, RowThatDoesNotFitItsKindIsSkippedAndKept) {
  ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  {
    ProfileStore store(file);
    store.setInt("Coins", 5);
    store.setInt("Xp", 9);
  }
  // Keys are matched as blobs, because in SQLite a text value never equals a blob, even with the
  // same bytes. 4294967296 is 2 to the power 32: too wide for an int, and it would turn into 0 if
  // cut to its low 32 bits.
  runSql(file, "UPDATE entries SET value = 'lots' WHERE key = CAST('Coins' AS BLOB);"
               "INSERT INTO entries VALUES (CAST('Wide' AS BLOB), 'int', 4294967296);");
  LogCapture log;
  {
    ProfileStore store(file);
    EXPECT_FALSE(store.hasKey("Coins"));
    EXPECT_FALSE(store.hasKey("Wide"));
    EXPECT_EQ(store.getInt("Xp"), 9);
    // Gives the save something to write, so the test shows that saving one entry doesn't rewrite
    // the table without the skipped rows.
    store.setInt("Xp", 10);
    store.save();
  }
  EXPECT_NE(log.text().find("entry 'Coins' has kind 'int'"), std::string::npos) << log.text();
  // Counted with SQLite itself because the store doesn't show rows it skipped. The three are
  // Coins, Xp and Wide.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 3) << "the bad rows stay in the file";
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(ProfileStore, ProfileOfANewerVersionIsRefusedAndLeftAlone) {
  ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  { ProfileStore(file).setInt("Coins", 5); }
  runSql(file, "PRAGMA user_version = 2");
  // Taken after the version change, so any difference later comes from the attempt to open the
  // file.
  const std::string before = test::readFile(file);
  // Caught by hand rather than with EXPECT_THROW so that the message can be checked too.
  try {
    ProfileStore store(file);
    FAIL() << "a newer profile must not be opened";
  } catch (const ProfileStoreError& e) {
    EXPECT_NE(std::string(e.what()).find("newer version of the game"), std::string::npos);
  }
  EXPECT_TRUE(test::readFile(file) == before) << "the file was changed";
}

TEST(ProfileStore, FileThatCannotBeOpenedThrowsAndIsNotMoved) {
  ScratchDir dir;
  const auto file = dir / "profile.sqlite3";
  // Puts a folder where the file should be, which SQLite can't open. Unlike a damaged file, this
  // must raise an error and not be set aside.
  std::filesystem::create_directories(file / "inside");
  LogCapture log;
  EXPECT_THROW(ProfileStore store(file), ProfileStoreError);
  EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
}

// ---- Default location ------------------------------------------------------------------------

TEST(ProfileStore, DefaultPathFollowsXdgDataHomeThenHome) {
  {
    test::ScopedEnv data("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(ProfileStore::defaultPath(), "/data/home/castlebattle/profile.sqlite3");
  }
  // Stays set for the whole loop, while the other variable changes on each pass and is restored
  // after it.
  test::ScopedEnv home("HOME", "/home/ana");
  // The cast gives all three items one type; a bare nullptr beside string literals would stop the
  // list's type from being deduced. Unset, empty and relative values must all fall back to the
  // home folder.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    test::ScopedEnv data("XDG_DATA_HOME", ignored);
    EXPECT_EQ(ProfileStore::defaultPath(), "/home/ana/.local/share/castlebattle/profile.sqlite3")
        << (ignored ? ignored : "(unset)");
  }
}

}  // namespace
}  // namespace cb
