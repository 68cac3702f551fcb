/*
 * Parses one subcommand and runs it against the profile store, writing results to one stream and
 * messages to another. The looking commands (list, get, export) open the store read-only or use an
 * empty one in memory, while set and import open it for writing. Both writers check all their
 * input before opening the store, then make their changes and save once, reading lastSaveError to
 * learn whether the save worked. The two-argument entry point wraps this with a temporary logger
 * on stderr.
 */
#include "app/ProfileCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/core/JsonText.h"
#include "platform/store/ProfileJson.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileText.h"
#include "progression/ProfileKeys.h"

namespace cb {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadArguments = 2;

// An export of the whole profile is a few hundred kilobytes; a file far larger than any
// profile is refused before it is read into memory.
constexpr std::size_t kMaxImportBytes = 64u * 1024 * 1024;

// "an int", "a float", "a string".
std::string withArticle(ProfileKind kind) {
  return (kind == ProfileKind::Int ? "an " : "a ") + std::string(kindName(kind));
}

// The last line relies on the value being a string once int and float are ruled out; std::get
// would throw for another alternative.
std::string valueText(const ProfileValue& value) {
  if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&value)) return formatFloat(*f);
  return std::get<std::string>(value);
}

// Why the game could not use `kind` for `key`, or empty when it can.
std::string catalogueMismatch(const std::string& key, ProfileKind kind) {
  // A key the catalogue does not know is accepted with any kind. For a known key only the exact
  // kind passes: an int key given a float is a mismatch even when the number is whole.
  const std::optional<ProfileKind> expected = keys::catalogueKind(key);
  if (!expected || *expected == kind) return {};
  return "'" + displayBytes(key) + "' is " + withArticle(*expected) +
         " entry in the game, which would read " + withArticle(kind) + " there as absent";
}

// Nullopt means the text does not fit the kind. For the three named kinds this can happen only
// with int and float, as any text, even empty, is a valid string.
std::optional<ProfileValue> parseValue(ProfileKind kind, const std::string& text) {
  switch (kind) {
    case ProfileKind::Int:
      if (auto v = parseIntText(text)) return *v;
      return std::nullopt;
    case ProfileKind::Float:
      if (auto v = parseFloatText(text)) return *v;
      return std::nullopt;
    case ProfileKind::String:
      return text;
  }
  return std::nullopt;
}

}  // namespace

int runProfileCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Reads and edits the player profile (coins, levels, cards, settings). Close the "
               "game first: a running game keeps its own copy and saves over changed entries.",
               "castlebattle profile"};
  // Lets --profile also follow the subcommand, as in `list --profile PATH`. Subcommands inherit
  // this setting when they are added, so it has to come before the add_subcommand calls.
  app.fallthrough();
  app.require_subcommand(1);

  std::string profilePath;
  app.add_option("--profile", profilePath,
                 "profile database to use (default: $XDG_DATA_HOME/castlebattle/profile.sqlite3)");

  // get and set share `key`; this is unambiguous because exactly one subcommand is required.
  std::string key, kindArg, valueArg, importFile;
  CLI::App* listCommand = app.add_subcommand("list", "show every entry: key, kind, value");
  CLI::App* getCommand = app.add_subcommand("get", "print the value of one entry");
  getCommand->add_option("KEY", key, "the entry's key (case-sensitive)")->required();
  CLI::App* setCommand = app.add_subcommand("set", "create or replace one entry");
  setCommand->add_option("KEY", key, "the entry's key (case-sensitive)")->required();
  setCommand->add_option("KIND", kindArg, "int, float or string")->required();
  setCommand->add_option("VALUE", valueArg, "the new value")->required();
  CLI::App* exportCommand = app.add_subcommand("export", "write every entry as JSON to stdout");
  CLI::App* importCommand = app.add_subcommand(
      "import", "add or replace the entries of a JSON export; other entries are kept");
  importCommand->add_option("FILE", importFile, "JSON file written by export")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Replaces the library's general message when words were left over and no subcommand matched,
    // which usually means a mistyped command name.
    if (app.get_subcommands().empty() && !app.remaining().empty()) {
      err << "unknown command '" << displayBytes(app.remaining().front())
          << "'; use list, get, set, export or import (--help shows them all)\n";
      return kExitBadArguments;
    }
    // A request for help also arrives here as a ParseError, and exit() gives 0 for it. The
    // library's other codes are folded into 2 to keep the documented exit codes.
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitBadArguments;
  }

  try {
    const std::filesystem::path path =
        profilePath.empty() ? ProfileStore::defaultPath() : std::filesystem::path(profilePath);
    // Decides how openStore opens the file: anything but set and import is a look.
    const bool readOnly = !setCommand->parsed() && !importCommand->parsed();
    // Looking at a profile that does not exist yet shows an empty one; it does not create a file.
    // A look opens the file read-only, so it also works on a profile it may not write.
    const auto openStore = [&]() -> std::unique_ptr<ProfileStore> {
      if (readOnly) {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        // A missing file may be reported through ec too, so that one error is let through to the
        // exists() test below. Others, such as a folder that may not be searched, are thrown;
        // otherwise an unreachable profile would be shown as an empty one.
        if (ec && ec != std::errc::no_such_file_or_directory) {
          throw ProfileStoreError("profile " + path.string() + ": cannot look it up: " + ec.message());
        }
        if (!std::filesystem::exists(status)) return ProfileStore::openInMemory();
        return std::make_unique<ProfileStore>(path, ProfileAccess::ReadOnly);
      }
      return std::make_unique<ProfileStore>(path);
    };

    if (listCommand->parsed()) {
      const auto store = openStore();
      for (const ProfileEntry& entry : store->entries()) {
        out << displayBytes(entry.key) << '\t' << kindName(kindOf(entry.value)) << '\t'
            << displayBytes(valueText(entry.value)) << '\n';
      }
      return kExitOk;
    }

    if (getCommand->parsed()) {
      const auto store = openStore();
      const std::optional<ProfileValue> value = store->find(key);
      if (!value) {
        err << "profile " << path.string() << " has no entry '" << displayBytes(key)
            << "' (keys are case-sensitive; 'list' shows them all)\n";
        return kExitFailure;
      }
      // Printed without displayBytes, unlike in list, so a script receives the value itself.
      out << valueText(*value) << '\n';
      return kExitOk;
    }

    if (exportCommand->parsed()) {
      const auto store = openStore();
      out << profileToJson(store->entries());
      return kExitOk;
    }

    // The kind, the value and the catalogue are checked in this order before the store is opened,
    // so a refused command never touches the profile.
    if (setCommand->parsed()) {
      const std::optional<ProfileKind> kind = kindFromName(kindArg);
      if (!kind) {
        err << "set: KIND must be int, float or string, not '" << displayBytes(kindArg) << "'\n";
        return kExitBadArguments;
      }
      const std::optional<ProfileValue> value = parseValue(*kind, valueArg);
      if (!value) {
        // Two texts are enough, because parseValue never refuses a string.
        err << "set: '" << displayBytes(valueArg) << "' is not " << (*kind == ProfileKind::Int
                ? "an int: write a whole number from -2147483648 to 2147483647"
                : "a float: write a decimal number such as 0.75 or 1e-3")
            << '\n';
        return kExitBadArguments;
      }
      if (const std::string mismatch = catalogueMismatch(key, *kind); !mismatch.empty()) {
        // Reading the catalogue's kind without a test is valid here: a mismatch is reported only
        // for keys that have one. For an int key, `set KEY float 5` is answered with `use: set KEY
        // int VALUE`.
        err << "set: " << mismatch << "; use: set " << displayBytes(key) << ' '
            << kindName(*keys::catalogueKind(key)) << " VALUE\n";
        return kExitBadArguments;
      }
      const auto store = openStore();
      store->set(key, *value);
      store->save();
      // A failed save is reported through lastSaveError, so this test is what turns it into exit
      // code 1. The change is then discarded rather than left pending in the store.
      if (!store->lastSaveError().empty()) {
        err << store->lastSaveError() << '\n';
        store->discardUnsaved();
        return kExitFailure;
      }
      return kExitOk;
    }

    if (importCommand->parsed()) {
      std::string text;
      try {
        // The limit is 64 MiB, or 67108864 bytes.
        text = readTextFile(importFile, kMaxImportBytes);
      } catch (const JsonTextError& e) {
        err << "import: cannot read " << importFile << ": " << e.what() << "; nothing was changed\n";
        return kExitFailure;
      }
      std::vector<ProfileEntry> entries;
      try {
        entries = profileFromJson(text);
        // Every entry is checked before the first one is set. If the third of ten has the wrong
        // kind, none of the ten is written. Throwing ProfileJsonError sends a mismatch through the
        // same handler as malformed JSON.
        for (const ProfileEntry& entry : entries) {
          if (std::string mismatch = catalogueMismatch(entry.key, kindOf(entry.value));
              !mismatch.empty()) {
            throw ProfileJsonError(mismatch);
          }
        }
      } catch (const ProfileJsonError& e) {
        err << "import: " << importFile << ": " << e.what() << "; nothing was changed\n";
        return kExitFailure;
      }
      const auto store = openStore();
      // All entries are set first and saved together, which is why a failed save can be reported
      // as changing nothing.
      for (const ProfileEntry& entry : entries) store->set(entry.key, entry.value);
      store->save();
      if (!store->lastSaveError().empty()) {
        err << "import: " << store->lastSaveError() << "; nothing was changed\n";
        store->discardUnsaved();
        return kExitFailure;
      }
      // Counts the entries in the file, including those that replaced an existing one or held the
      // same value.
      out << "imported " << entries.size() << " entries into " << path.string() << '\n';
      return kExitOk;
    }
  } catch (const ProfileStoreError& e) {
    err << e.what() << '\n';
    return kExitFailure;
  } catch (const std::filesystem::filesystem_error& e) {
    // A path the system cannot follow: a symbolic link loop, a name longer than allowed.
    err << "profile " << (profilePath.empty() ? std::string("(default)") : profilePath) << ": "
        << e.code().message() << "; choose another file with --profile PATH\n";
    return kExitFailure;
  }
  return kExitBadArguments;
}

int runProfileCommand(int argc, char** argv) {
  // Store warnings and errors go to stderr so that stdout carries only the command's output.
  auto previous = spdlog::default_logger();
  // The new logger takes over the previous level, so the level set by the caller still applies.
  auto logger = std::make_shared<spdlog::logger>(
      "", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
  logger->set_pattern("%^%l%$: %v");
  logger->set_level(previous ? previous->level() : spdlog::level::info);
  spdlog::set_default_logger(logger);
  const int code = runProfileCommand(argc, argv, std::cout, std::cerr);
  // The store is local to the inner call and already closed here, so messages from closing it
  // still went to stderr.
  spdlog::set_default_logger(previous);
  return code;
}

}  // namespace cb
