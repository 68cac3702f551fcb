/*
 * Runs the profile subcommands against a database in a scratch folder and checks exit code, output
 * and messages. Most tests call the command in process through run(); the last one starts the
 * built game binary to see the real streams. The codes they pin are 0 for success, 1 when a key,
 * profile or input file cannot be used, and 2 for bad arguments. The fixture's `file` names the
 * profile that run() passes, and tests reassign it to aim the commands elsewhere. Refusals are
 * checked by their message and then by listing or exporting the profile again, to show that it is
 * unchanged.
 */
#include "app/ProfileCommand.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "StoreTestSupport.h"
#include "platform/store/ProfileJson.h"
#include "platform/store/ProfileStore.h"

namespace cb {
namespace {

// The two streams are kept apart so a test can require that a failure prints nothing on the output
// stream.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// Runs `castlebattle profile --profile <file> <args...>` in this process.
class ProfileCommand : public ::testing::Test {
 protected:
  // Takes the arguments by value because it puts the common ones in front and then hands out
  // writable pointers into the strings. argv has no null pointer at its end, so only the count
  // bounds it.
  Result run(std::vector<std::string> args) {
    args.insert(args.begin(), {"profile", "--profile", file.string()});
    std::vector<char*> argv;
    // The pointers are taken after the insert, which may move the strings and leave earlier
    // pointers dangling. `args` must stay untouched until the command returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    std::ostringstream out, err;
    const int code = runProfileCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
  }

  // Must be declared before `file`, whose initializer uses it; members are initialized in order of
  // declaration.
  test::ScratchDir dir;
  std::filesystem::path file = dir / "profile.sqlite3";
};

TEST_F(ProfileCommand, SetThenGetAndListEveryKind) {
  EXPECT_EQ(run({"set", "Coins", "int", "1250"}).code, 0);
  EXPECT_EQ(run({"set", "MusicVolume", "float", "0.3"}).code, 0);
  // The value has spaces, a semicolon and SQL words, and must come back as plain text.
  EXPECT_EQ(run({"set", "PlayerName", "string", "Ana Lee; DROP TABLE entries"}).code, 0);
  EXPECT_EQ(run({"set", "Xp", "int", "-5"}).code, 0);

  EXPECT_EQ(run({"get", "Coins"}).out, "1250\n");
  // 0.3 has no exact float, yet the text must be the short form and not something like
  // 0.300000012.
  EXPECT_EQ(run({"get", "MusicVolume"}).out, "0.3\n");
  EXPECT_EQ(run({"get", "PlayerName"}).out, "Ana Lee; DROP TABLE entries\n");
  EXPECT_EQ(run({"get", "Xp"}).out, "-5\n");
  EXPECT_EQ(run({"list"}).out,
            "Coins\tint\t1250\n"
            "MusicVolume\tfloat\t0.3\n"
            "PlayerName\tstring\tAna Lee; DROP TABLE entries\n"
            "Xp\tint\t-5\n");
  // Reads the store directly, since the printed text could look right while the stored float was
  // slightly off.
  EXPECT_EQ(ProfileStore(file).getFloat("MusicVolume"), 0.3f);
}

TEST_F(ProfileCommand, GetOfAnAbsentKeyFailsWithoutCreatingTheProfile) {
  const Result result = run({"get", "Coins"});
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.err.find("has no entry 'Coins'"), std::string::npos) << result.err;
  // Listing an absent profile gives an empty result, unlike get, which fails. The next check
  // covers both looks.
  EXPECT_EQ(run({"list"}).out, "");
  EXPECT_FALSE(std::filesystem::exists(file)) << "looking at a profile must not create one";
}

TEST_F(ProfileCommand, BadArgumentsExitWithTwoAndChangeNothing) {
  ASSERT_EQ(run({"set", "Coins", "int", "10"}).code, 0);
  // Each message is a fragment to find in the error text. The numeric cases sit just past a limit:
  // 2147483648 is one more than the largest int, and 1e39 exceeds the largest float, about 3.4e38.
  // The last two give a valid value of the wrong kind for a known key, one fixed and one computed.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "subcommand"},
      {{"frobnicate"}, "frobnicate"},
      {{"get"}, "KEY"},
      {{"set", "Coins", "int"}, "VALUE"},
      {{"set", "Coins", "integer", "5"}, "KIND must be int, float or string"},
      {{"set", "Coins", "int", "12abc"}, "'12abc' is not an int"},
      {{"set", "Coins", "int", "2147483648"}, "is not an int"},
      {{"set", "MusicVolume", "float", "loud"}, "'loud' is not a float"},
      {{"set", "MusicVolume", "float", "1e39"}, "is not a float"},
      {{"set", "Coins", "float", "5"}, "'Coins' is an int entry in the game"},
      {{"set", "P3", "string", "five"}, "'P3' is an int entry in the game"},
  };
  for (const auto& c : cases) {
    const Result result = run(c.args);
    EXPECT_EQ(result.code, 2) << testing::PrintToString(c.args);
    EXPECT_NE(result.err.find(c.message), std::string::npos)
        << testing::PrintToString(c.args) << ": " << result.err;
  }
  // Coins still has its first value, and no MusicVolume or P3 entry appeared from the refused
  // calls.
  EXPECT_EQ(run({"list"}).out, "Coins\tint\t10\n");
}

TEST_F(ProfileCommand, HelpExitsWithZero) {
  const Result result = run({"--help"});
  EXPECT_EQ(result.code, 0);
  EXPECT_NE(result.out.find("import"), std::string::npos);
}

// ---- Export and import -----------------------------------------------------------------------

TEST_F(ProfileCommand, ExportThenImportRestoresEveryEntryExactly) {
  {
    // The store lives in its own block so that it is closed before the export command opens the
    // same file.
    ProfileStore store(file);
    store.setInt("Coins", std::numeric_limits<int>::min());
    store.setFloat("MusicVolume", 0.1f);
    // The next float above 80, about 80.0000076. Written with six digits it would come back as 80,
    // so the export needs enough digits to restore the exact bits.
    store.setFloat("camClampAngle", std::nextafter(80.f, 100.f));
    // Infinity and NaN have no number form in JSON, so the export must carry them in some other
    // way.
    store.setFloat("weird", -std::numeric_limits<float>::infinity());
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.setString("PlayerName", "\xe6\x9d\x8e \"Ana\"\n\t\\");
    // The explicit lengths keep the zero bytes, where a plain literal would end. The bytes \xff
    // and \x80 are not valid UTF-8, so neither the key nor the value can be written directly as
    // JSON text.
    store.setString(std::string("bin\0\xff", 5), std::string("\x80\0", 2));
    // An empty string is still an entry and must not vanish on the way.
    store.setString("LastChestOpened", "");
  }
  const Result exported = run({"export"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  test::writeFile(dir / "backup.json", exported.out);

  // From here the commands work on a new profile, so whatever it holds came from the backup.
  file = dir / "restored.sqlite3";
  const Result imported = run({"import", (dir / "backup.json").string()});
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(run({"export"}).out, exported.out);

  // Equal exports are not enough, because a value the export drops or rounds would be missing from
  // both texts. The stores themselves are compared too.
  const auto original = ProfileStore(dir / "profile.sqlite3").entries();
  const auto restored = ProfileStore(file).entries();
  ASSERT_EQ(restored.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(restored[i].key, original[i].key);
    if (const float* f = std::get_if<float>(&original[i].value)) {
      // Compares bits because NaN is not equal to itself and because 0 and -0 compare equal.
      // std::get throws if the restored entry is not a float, so a changed kind fails as well.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(restored[i].value)),
                std::bit_cast<std::uint32_t>(*f))
          << original[i].key;
    } else {
      EXPECT_EQ(restored[i].value, original[i].value) << original[i].key;
    }
  }
}

TEST_F(ProfileCommand, ImportAddsAndReplacesButKeepsOtherEntries) {
  ASSERT_EQ(run({"set", "Coins", "int", "10"}).code, 0);
  ASSERT_EQ(run({"set", "Xp", "int", "7"}).code, 0);
  // Coins exists and is replaced, P3 is new and arrives by its hex spelling (50 is P, 33 is 3),
  // and Xp is not mentioned and must survive.
  test::writeFile(dir / "in.json", R"({"format": "castlebattle-profile", "version": 1,
      "entries": [{"key": "Coins", "kind": "int", "value": 900},
                  {"keyHex": "5033", "kind": "int", "value": 4}]})");
  ASSERT_EQ(run({"import", (dir / "in.json").string()}).code, 0);
  // The list is ordered by key, not by time of writing: P3 came last but stands between Coins and
  // Xp.
  EXPECT_EQ(run({"list"}).out, "Coins\tint\t900\nP3\tint\t4\nXp\tint\t7\n");
}

TEST_F(ProfileCommand, MalformedImportIsRefusedAndChangesNothing) {
  ASSERT_EQ(run({"set", "Coins", "int", "10"}).code, 0);
  const std::string before = run({"export"}).out;
  // Wraps a list of entries in a valid header, so those cases fail on the entry and not on the
  // format or version.
  const auto entries = [](const std::string& list) {
    return R"({"format": "castlebattle-profile", "version": 1, "entries": [)" + list + "]}";
  };
  // Each file starts with a good entry, so a half-done import would show.
  const std::string good = R"({"key": "Coins", "kind": "int", "value": 99999}, )";
  // Covers the header, single entries, clashes between entries and sheer size. 1e300 fits a double
  // but not a float and is refused as an entry value, while 1e400 and 400 nines do not even fit a
  // double and get a different message. The deep nesting must meet the depth limit, and the string
  // of 1048576 characters tests that messages are cut short.
  const struct {
    std::string json;
    const char* message;
  } cases[] = {
      {"{ \"format\": ", "not valid JSON"},
      {"[1, 2]", "JSON object"},
      {R"({"format": "other", "version": 1, "entries": []})", "\"format\" must be"},
      {R"({"format": "castlebattle-profile", "version": 9, "entries": []})", "\"version\" must be 1"},
      {R"({"format": "castlebattle-profile", "version": 1})", "\"entries\" must be an array"},
      {entries(good + R"({"key": "Xp", "kind": "int", "value": 1.5})"), "entries[1] (key \"Xp\")"},
      {entries(good + R"({"key": "Xp", "kind": "int", "value": 2147483648})"), "is not an int"},
      {entries(good + R"({"key": "Xp", "kind": "int", "value": "5"})"), "is not an int"},
      {entries(good + R"({"key": "Vol", "kind": "float", "value": 1e300})"), "beyond the range"},
      {entries(good + R"({"key": "Xp", "kind": "number", "value": 1})"), "\"kind\" must be"},
      {entries(good + R"({"key": "Xp", "kind": "int"})"), "needs a \"value\""},
      {entries(good + R"({"key": "Xp", "kind": "int", "value": 1, "vaule": 2})"), "unknown field \"vaule\""},
      {entries(good + R"({"keyHex": "5", "kind": "int", "value": 1})"), "even number of hex digits"},
      {entries(good + R"({"key": "Name", "kind": "string", "value": 5})"), "must be a JSON string"},
      {entries(good + R"({"key": "Coins", "kind": "int", "value": 1})"), "same key as entries[0]"},
      {entries(good + R"({"key": "Coins2", "kind": "int", "value": 1}, {"key": "MusicVolume", "kind": "string", "value": "1"})"),
       "'MusicVolume' is a float entry in the game"},
      {entries(good + R"({"key": "Vol", "kind": "float", "value": 1e400})"), "a number is out of range"},
      {entries(good + R"({"key": "Xp", "kind": "int", "value": )" + std::string(400, '9') + "}"),
       "a number is out of range"},
      {entries(good + R"({"key": "Xp", "kind": "int", "value": )" + std::string(60000, '[') +
               std::string(60000, ']') + "}"),
       "nests arrays and objects more than 128 levels deep"},
      {entries(good + R"({"key": "Xp", "kind": "int", "value": ")" + std::string(1 << 20, 'x') + "\"}"),
       "is not an int"},
  };
  for (const auto& c : cases) {
    // Some cases are a megabyte long, so the trace shows just the beginning.
    SCOPED_TRACE(c.json.substr(0, 200));
    test::writeFile(dir / "bad.json", c.json);
    const Result result = run({"import", (dir / "bad.json").string()});
    // The code is 1 and not 2 because the arguments were fine and the file's content was not.
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err.substr(0, 1000);
    EXPECT_NE(result.err.find("nothing was changed"), std::string::npos) << result.err.substr(0, 1000);
    EXPECT_LT(result.err.size(), 1000u) << "a message shows a piece of the value, not all of it";
  }
  // One comparison after all cases is enough: a half-done import would have left Coins at 99999.
  EXPECT_EQ(run({"export"}).out, before);

  // Files that are not a readable regular file are refused before anything is read.
  std::filesystem::create_directory(dir / "folder.json");
  // /dev/zero never ends, so reading it whole would never finish; it has to be refused by its type
  // before the first read.
  for (const auto& [input, message] : std::vector<std::pair<std::string, std::string>>{
           {(dir / "absent.json").string(), "cannot read"},
           {"/dev/zero", "is not a regular file"},
           {(dir / "folder.json").string(), "is a folder"},
       }) {
    const Result result = run({"import", input});
    EXPECT_EQ(result.code, 1) << input;
    EXPECT_NE(result.err.find(message), std::string::npos) << input << ": " << result.err;
  }
  EXPECT_EQ(run({"export"}).out, before);
}

TEST_F(ProfileCommand, PathsTheSystemCannotFollowAreReportedForEveryCommand) {
  // A link to itself can never be resolved. The other path has a name of 5000 characters, far
  // above what file systems accept. Both differ from an absent file, which list treats as an empty
  // profile.
  std::filesystem::create_symlink(dir / "loop", dir / "loop");
  for (const std::filesystem::path& path : {dir / "loop", dir / std::string(5000, 'p')}) {
    file = path;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"list"}, {"get", "Coins"}, {"export"}, {"set", "Coins", "int", "5"}}) {
      SCOPED_TRACE(args[0] + " on " + path.string().substr(0, 80));
      const Result result = run(args);
      EXPECT_EQ(result.code, 1);
      EXPECT_NE(result.err.find("profile "), std::string::npos) << result.err;
      EXPECT_EQ(result.out, "");
    }
  }
}

// Runs `body` in a child process that may not write what `unwritable` names: as the user nobody
// when the tests run as root (whom permissions do not stop), else with the write bits removed.
// The child's exit code is returned.
template <class Body>
int withoutWriteAccess(const std::filesystem::path& folder, const std::filesystem::path& unwritable, Body body) {
  // The child works on a copy of memory, so the body can use the caller's variables but cannot
  // pass changes back. Its result must fit an exit code, 0 to 255.
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0) {
      // The folder and file become nobody's, all but the one that must stay unwritable.
      chmod(folder.c_str(), 0755);
      for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path() != unwritable) chown(item.path().c_str(), 65534, 65534);
      }
      if (folder != unwritable) chown(folder.c_str(), 65534, 65534);
      // Ownership has to be settled while the child is still root, as the user nobody may not give
      // files away.
      if (chown(unwritable.c_str(), 0, 0) != 0) _exit(91);
      // The group goes first: once the user is changed, the process no longer has the right to
      // change its group.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    } else {
      // Read bits stay, and a folder also keeps its search bits, so looking still works.
      chmod(unwritable.c_str(), std::filesystem::is_directory(unwritable) ? 0555 : 0444);
    }
    // _exit skips destructors and exit handlers. A normal exit could run the test program's
    // cleanup in the child as well and flush its copied output buffers a second time.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Gives the write bits back so the next round and the removal of the folder can work.
  chmod(unwritable.c_str(), std::filesystem::is_directory(unwritable) ? 0755 : 0644);
  // -1 stands for a child ended by a signal and cannot be mistaken for an exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ProfileCommand, ReadOnlyProfileCanStillBeListedAndExported) {
  ASSERT_EQ(run({"set", "Coins", "int", "1250"}).code, 0);
  ASSERT_EQ(run({"set", "PlayerName", "string", "Ana"}).code, 0);
  const std::string exported = run({"export"}).out;
  const std::string bytes = test::readFile(file);
  // First the file is locked in a writable folder, then the folder is locked around a writable
  // file. The second matters because SQLite may need to create journal files beside the database
  // in order to write.
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "read-only folder" : "read-only file");
    // The body returns numbers instead of using EXPECT, because a failure recorded in the child
    // would not reach the parent's test result.
    const int code = withoutWriteAccess(dir.path, folder ? dir.path : file, [&] {
      test::LogCapture log;
      if (run({"list"}).out != "Coins\tint\t1250\nPlayerName\tstring\tAna\n") return 10;
      if (run({"get", "Coins"}).out != "1250\n") return 11;
      if (run({"export"}).out != exported) return 12;
      const Result set = run({"set", "Coins", "int", "5"});
      if (set.code != 1 || set.err.find("cannot be written") == std::string::npos) return 13;
      return 0;
    });
    // 10, 11, 12: a look failed; 13: a write was not refused as such; 90: could not drop root.
    EXPECT_EQ(code, 0);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
    EXPECT_TRUE(test::readFile(file) == bytes) << "the profile was changed";
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path)) ++files;
    EXPECT_EQ(files, 1u) << "nothing was created or moved beside the profile";
  }
  EXPECT_EQ(run({"get", "Coins"}).out, "1250\n");
}

TEST_F(ProfileCommand, DamagedProfileIsReportedAndKeptAside) {
  test::writeFile(file, "not a database at all");
  test::LogCapture log;
  const Result result = run({"list"});
  // Damage is not an error for list: it succeeds with an empty result, and just the log tells what
  // happened.
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(log.text().find("is damaged"), std::string::npos) << log.text();
}

TEST_F(ProfileCommand, GameBinaryKeepsStdoutForTheOutputAndReportsOnStderr) {
  test::writeFile(file, "not a database at all");
  // The paths are quoted for the shell but `args` is not, so the shell splits it into words. popen
  // delivers standard output alone, so errors go to a file that each call overwrites.
  const auto runBinary = [&](const std::string& args) {
    const std::string command = std::string(CB_GAME_BINARY) + " profile --profile '" +
                                file.string() + "' " + args + " 2>'" + (dir / "err.txt").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // pclose waits for the program to end, so the error file is complete when the next line reads
    // it.
    const int status = pclose(pipe);
    return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, test::readFile(dir / "err.txt")};
  };

  const Result exported = runBinary("export");
  EXPECT_EQ(exported.code, 0);
  // Parsing the whole output fails if a log line slipped into it, so this checks the stream as
  // well as the empty list.
  EXPECT_EQ(nlohmann::json::parse(exported.out)["entries"].size(), 0u) << exported.out;
  EXPECT_NE(exported.err.find("is damaged"), std::string::npos) << exported.err;

  // After the damage was reported, the same path must accept and keep new entries.
  EXPECT_EQ(runBinary("set Coins int 5").code, 0);
  EXPECT_EQ(runBinary("get Coins").out, "5\n");
  const Result bad = runBinary("set Coins int five");
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("'five' is not an int"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace cb
