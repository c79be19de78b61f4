#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/app/services.h"
#include "host/platform/logging.h"
#include "host/server/server.h"

namespace Host {

// A running host: it serves from the end of its constructor until it is destroyed.
// Made and destroyed on the thread that runs the host; the server's threads live inside it.
class Application : Common::NonCopyable {
 public:
  // Throws Common::Error.
  Application(Options options, const std::filesystem::path& plugin);

  // "ADDRESS:PORT"
  const std::string& Endpoint() const { return endpoint_; }
  // What the person who started it should know, a line each.
  const std::vector<std::string>& Notices() const { return notices_; }
  // Makes sure that nothing that only the host holds is lost when it stops, as the key of the
  // secrets: empty where nothing would be; otherwise the line that says what it could not write and
  // what to free. It goes on serving meanwhile.
  std::string PrepareStop() { return services_->KeepForStop(); }

 private:
  void BuildRoutes(const std::filesystem::path& plugin);

  struct AddonRelease {
    ~AddonRelease() { addons.Clear(); }
    AddonSet& addons;
  };

  // The server stops first, and once no request is left, the count of those held back since the
  // last line that counts them is written, so that every request without an accepted token that
  // ends during the stop is written whole or counted.
  struct Serving {
    ~Serving() {
      server.reset();
      WriteHeldBackCount();
    }
    std::optional<Server> server;
  };

  // The order is that of the shutdown, read from the bottom: requests end and those held back are
  // counted, the handlers go, then the plug-in's add-ons and with them its timers, then the
  // stand-ins, and only then the plug-in's code. What is above the plug-in, it may use until it is
  // unloaded.
  Options options_;  // Its seed's objects go to the store, which lets them go once it holds them.
  // Before the folder, so that a port that cannot be had leaves the folder as it was.
  Listener listener_;
  StateFolder state_;
  ComponentTable components_;
  AddonProvider provider_;
  AddonSet plugin_;
  std::optional<Services> services_;
  AddonRelease addonRelease_{plugin_};
  Router router_;
  std::string endpoint_;
  std::vector<std::string> notices_;
  Serving serving_;
};

// Where the build puts the plug-in, seen from the running program.
std::filesystem::path DefaultPluginPath();

}  // namespace Host
