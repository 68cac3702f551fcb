#pragma once

// The profile as JSON, for backups, support and moving a profile between machines.
//
//   {
//     "format": "castlebattle-profile",
//     "version": 1,
//     "entries": [
//       { "key": "Coins", "kind": "int", "value": 1250 },
//       { "key": "MusicVolume", "kind": "float", "value": 0.75 },
//       { "key": "PlayerName", "kind": "string", "value": "Ana" },
//       { "keyHex": "ff00", "kind": "string", "valueHex": "c328" }
//     ]
//   }
//
// Entries are sorted by key. Keys and string values that are not valid UTF-8 cannot be JSON
// strings; they are written as "keyHex" / "valueHex" (two lowercase hex digits per byte)
// instead. A float that is not finite is written as the string "nan", "inf" or "-inf". Every
// value reads back exactly: float values are written with enough digits for that.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/ProfileStore.h"

namespace cb {

/// A file that is not a profile export; the message names the entry and what is wrong with it.
class ProfileJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string profileToJson(const std::vector<ProfileEntry>& entries);

/// Reads an export back. Checks the whole text before returning anything: a malformed file
/// throws ProfileJsonError and yields nothing.
std::vector<ProfileEntry> profileFromJson(std::string_view text);

}  // namespace cb
