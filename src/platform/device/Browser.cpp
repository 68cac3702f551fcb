/*
 * Vets a web address and hands it to an opener program as a child process, without waiting for it.
 * openUrl first collects openers that have finished, then refuses the address, only logs it, or
 * launches the opener and remembers its process id for a later call to collect. The program name
 * and the id list are process-wide and have no lock, so calls must not overlap on different
 * threads.
 */
#include "platform/device/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include <spdlog/spdlog.h>

#include "platform/core/Engine.h"
#include "platform/store/ProfileText.h"

// Passed to the opener so that it inherits this process's environment.
extern char** environ;

namespace cb {

namespace {

std::string& openerProgram() {
  static std::string program = "xdg-open";
  return program;
}

// Openers started and not yet collected.
std::vector<pid_t>& children() {
  static std::vector<pid_t> pids;
  return pids;
}

void collectFinished() {
  auto& pids = children();
  std::erase_if(pids, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // With WNOHANG, 0 means the child has not finished. A result of -1, such as for a child
    // collected elsewhere, falls through and drops the id, so it is not retried forever.
    if (done == 0) return false;  // still running
    if (done == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
      spdlog::warn("browser: {} exited with status {}; is a web browser installed?", openerProgram(),
                   WEXITSTATUS(status));
    return true;
  });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Only the text is lowered, so the prefix must be given in lower case.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::string Browser::refusal(std::string_view url) {
  std::string_view rest;
  if (startsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (startsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return "only http:// and https:// addresses are opened";
  for (const char c : url) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return "the address holds a space or a control character";
  }
  // The host ends at the first slash, question mark or hash, or at the end of the text. If "/page"
  // directly follows the scheme, the host is empty and the address is refused.
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) return "the address names no host";
  return {};
}

const std::string& Browser::opener() { return openerProgram(); }

void Browser::setOpener(std::string program) { openerProgram() = std::move(program); }

pid_t Browser::launch(const std::string& program, const std::string& url, std::string& error) {
  // The argument vector needs writable char pointers, hence the copies; they only have to last
  // until the spawn call returns.
  std::string arg0 = program, arg1 = url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  // The error comes back as the return value, not through errno, so rc is what strerror gets
  // below.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    error = "cannot start " + program + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

Browser::Result Browser::openUrl(const std::string& url) {
  // Runs before any early return, so even a refused address clears finished children away.
  collectFinished();
  if (const std::string why = refusal(url); !why.empty()) {
    spdlog::error("browser: not opening '{}': {}", displayBytes(url), why);
    return Result::Refused;
  }
  // The headless question is asked only once an engine exists.
  if (Engine::exists() && Application::isHeadless()) {
    spdlog::info("browser: would open {} (headless run)", url);
    return Result::Logged;
  }
  std::string error;
  const pid_t pid = launch(opener(), url, error);
  if (pid < 0) {
    spdlog::error("browser: {}; install xdg-utils to open web pages", error);
    return Result::Failed;
  }
  children().push_back(pid);
  spdlog::info("browser: opening {}", url);
  return Result::Opened;
}

}  // namespace cb
