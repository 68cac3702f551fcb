#pragma once
// The system browser: opens a web page (a store page) in whatever application
// the desktop uses for web pages, through `xdg-open`.
//
// Addresses come from settings, so they are treated as outside input: only an
// http or https address is opened, and the opener is started directly with
// the address as its single argument (posix_spawn with an argument vector),
// never through a shell, so nothing in an address is ever run. Headless runs
// only log the address. Opening does not wait for the browser; the opener's
// exit is collected on a later call.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace cb {

class Browser {
 public:
  enum class Result {
    Opened,   ///< The opener was started.
    Logged,   ///< Headless: the address was logged instead.
    Refused,  ///< Not an http or https address (logged).
    Failed,   ///< The opener could not be started (logged).
  };

  /// Why an address is not opened, or an empty string when it is an http or https address
  /// with a host and no spaces or control characters.
  static std::string refusal(std::string_view url);

  /// Opens a page in the system browser (headless: logs it). Refusals and failures are logged.
  static Result openUrl(const std::string& url);

  /// The program that opens addresses, looked up on PATH like a command. [Default: "xdg-open"]
  static const std::string& opener();
  static void setOpener(std::string program);

  /// Starts `program url` as a child process without a shell. Returns its process id, or -1
  /// with `error` saying why. The caller collects the child (openUrl does so itself).
  static pid_t launch(const std::string& program, const std::string& url, std::string& error);
};

}  // namespace cb
