#pragma once

// `castlebattle profile`: reads and edits the player profile, for players and support.
//
//   castlebattle profile [--profile PATH] list              every entry: key, kind, value
//   castlebattle profile [--profile PATH] get KEY           the value of one entry
//   castlebattle profile [--profile PATH] set KEY int|float|string VALUE
//   castlebattle profile [--profile PATH] export            all entries as JSON on standard output
//   castlebattle profile [--profile PATH] import FILE       entries from such JSON
//
// Without --profile the game's own profile is used. `set` and `import` refuse a kind that the
// game uses differently for that key (the game would read such an entry as absent). `import`
// adds or replaces the file's entries and keeps the others; a malformed file changes nothing.
// Exit code 0 on success, 2 on bad arguments, 1 on any other failure, with the reason on stderr.

#include <ostream>

namespace cb {

/// argv[0] is "profile". Logs go to standard error, so `export` output stays clean JSON.
int runProfileCommand(int argc, char** argv);
/// The same, writing results to `out` and messages to `err` (logging is left as it is).
int runProfileCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace cb
