// zqm-host: the development host.

#include <semaphore.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>

#include "common/diagnostics/log.h"
#include "common/diagnostics/log_bind.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "host/app/application.h"
#include "host/app/command_line.h"
#include "host/app/hardening.h"
#include "host/app/memory.h"
#include "host/errors.h"

namespace {

constexpr char kProgram[] = "zqm-host";

// One line of the program's own on standard error, which a control character in a path it names
// cannot split or turn into a terminal's command: it is escaped as the log escapes it.
void Say(std::string_view line) {
  std::cerr << kProgram << ": " << Common::EscapeForLog(line) << '\n';
}

sem_t stopRequested;

// The next SIGINT or SIGTERM asks for a stop. Handlers, unlike a signal mask, are not passed on to
// the plug-in's child processes. Repeating a signal ends the process at once, for when a request
// will not finish.
void CatchStopSignal() {
  struct sigaction action {};
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  action.sa_handler = [](int) { sem_post(&stopRequested); };
  for (const int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

void CatchSignals() {
  sem_init(&stopRequested, 0, 0);
  struct sigaction action {};
  action.sa_flags = SA_RESTART;
  action.sa_handler = [](int) {};
  sigaction(SIGPIPE, &action, nullptr);
  CatchStopSignal();
}

void WaitForStop() {
  while (sem_wait(&stopRequested) != 0) {
  }
}

// Serves until a stop that loses nothing of what only the host holds, or else until the next
// SIGINT or SIGTERM, which stops it whatever it would lose then. What that stop lost, or nothing.
std::string Serve(Host::Options options) {
  // Taken whole, so that no copy here keeps what the seed holds while the host serves.
  Host::Application application(std::move(options), Host::DefaultPluginPath());
  // Before the line that tells a caller to go on, so that the caller finds them.
  for (const std::string& notice : application.Notices()) Say(notice);
  std::cout << "listening on http://" << application.Endpoint() << std::endl;
  WaitForStop();
  const std::string loss = application.PrepareStop();
  if (loss.empty()) return "";
  CatchStopSignal();
  ZQM_LOG(Common::kLogError, kProgram,
          "%s; the host goes on serving, and the next SIGINT or SIGTERM stops it whatever it "
          "would lose then",
          loss.c_str());
  WaitForStop();
  return application.PrepareStop();
}

// The lines of a stop go to the log, among those of the requests still served, and the last after
// them all.
int Run(Host::Options options) {
  CatchSignals();
  const Logging::Bind traces;
  const std::string lost = Serve(std::move(options));
  if (lost.empty()) return EXIT_SUCCESS;
  ZQM_LOG(Common::kLogError, kProgram, "%s; the host stopped as asked again", lost.c_str());
  return EXIT_FAILURE;
}

// A host that serves the folder signs with the key that it read at its start, so another key would
// make a token that it refuses: only the key whose fingerprint it marked will do.
void RefuseAnotherKeyThanTheServingHosts(const std::filesystem::path& keyFile,
                                         const std::optional<Host::SecretKey>& key) {
  const std::filesystem::path folder = keyFile.parent_path();
  std::string why;
  if (!key) {
    why =
        " is missing, and the host that serves its folder still signs with the key it started with";
  } else if (const std::optional<bool> served = Host::IsServedTokenKey(folder, *key); !served) {
    why =
        " may not hold the key that the host that serves its folder signs with: that host holds no "
        "mark of its key in " +
        Host::ShellPath(folder / Host::kServedTokenKeyFile);
  } else if (!*served) {
    why =
        " holds another key than the one that the host that serves its folder started with and "
        "still signs with";
  }
  if (!why.empty()) {
    throw Host::Failure(Host::ShellPath(keyFile) + why +
                        "; restart that host, then make the token");
  }
}

// A token made in a new folder, or with a new key, passes only where that folder serves.
int Run(const Host::TokenCommand& token) {
  namespace fs = std::filesystem;
  std::error_code unseen;  // What cannot be looked at, the folder's checks refuse.
  const bool newFolder = !fs::exists(fs::symlink_status(token.state, unseen));
  const fs::path folder = Host::MakeStateFolder(token.state);
  const fs::path keyFile = folder / Host::kTokenKeyFile;
  const std::optional<Host::SecretKey> key = Host::LoadKey(keyFile);
  if (!newFolder && Host::IsServed(folder)) RefuseAnotherKeyThanTheServingHosts(keyFile, key);
  const Host::TokenAuthority tokens(key ? *key : Host::LoadOrCreateKeyFile(keyFile));
  std::cout << tokens.Issue(token.subject, token.scopes, token.expiresIn) << '\n';
  if (newFolder) {
    Say("made the new state folder " + folder.string() +
        "; only a host started with it accepts this token");
  } else if (!key) {
    Say("made a new token key in " + folder.string() + "; tokens made before it are refused");
  }
  return EXIT_SUCCESS;
}

int Run(const Host::HelpCommand& help) {
  std::cout << help.text;
  return EXIT_SUCCESS;
}

int Fail(std::string_view reason) {
  Say(reason);
  return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) try {
  Host::MakeUndumpable();
  Host::KeepFilesPrivate();
  Host::ReturnLargeBlocks();
  return std::visit([](auto&& command) { return Run(std::forward<decltype(command)>(command)); },
                    Host::ParseCommandLine(argc, argv));
} catch (const Common::Error& error) {
  return Fail(Common::ConvertToUtf8(error.GetText()));
} catch (const std::exception& error) {
  return Fail(error.what());
}
