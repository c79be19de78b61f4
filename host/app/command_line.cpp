/*
 * Turns the program's arguments into one of three results: the options of a host to run, the
 * options of a token to print, or a help text to show. Options are registered with checks and
 * callbacks that write into two local structs while the parser runs, so a bad value ends the parse
 * with an error that quotes it. Once the parse is through, the presence of the subcommand decides
 * which struct is returned. The tables of settings and access sets feed both the checks and the
 * help texts, so what the help lists is what the checks accept.
 */
#include "host/app/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "common/guid.h"
#include "common/text/strings.h"
#include "common/text/utf8.h"
#include "host/components/agent_core.h"
#include "host/components/setting_keys.h"
#include "host/server/socket.h"
#include "host/store/seed.h"
#include "http/access/scopes.h"

namespace Host {
namespace {

// An option that takes one value each time it is given, and may be given again; `parse` turns the
// values into elements of `list`.
template <typename Element>
CLI::Option* AddList(CLI::App& app, const std::string& name, std::vector<Element>& list,
                     Element (*parse)(const std::string&), const std::string& description) {
  // Runs during the parse, after this function has returned: `list` is held by reference and must
  // live until then, while `parse` is copied because the parameter will be gone.
  const auto parseAll = [&list, parse](const std::vector<std::string>& texts) {
    for (const std::string& text : texts) list.push_back(parse(text));
  };
  // One value for each occurrence keeps the option from swallowing the arguments after it, and
  // TakeAll gathers the occurrences: "--set A=1 --set B=2" reaches parseAll as one call with two
  // texts.
  return app.add_option_function<std::vector<std::string>>(name, parseAll, description)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// A whole decimal number written out in full.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text) {
  std::int64_t number = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // The parse must end at the last character, so "12x", which stops at the x, gives nothing, as do
  // the empty text, a leading space or plus sign, and a number beyond 64 bits. A minus sign is
  // read.
  return error == std::errc() && stop == end ? std::optional(number) : std::nullopt;
}

// Accepts a number from `low` to `high` written out in full, a whole one if `whole`. The message
// reads "'abc' is not " followed by `what`.
CLI::Validator NumberFrom(double low, double high, bool whole, const std::string& what) {
  // Copies its bounds and text, since the validator outlives this call. An empty result means
  // accepted.
  const auto check = [=](const std::string& text) -> std::string {
    double number = NAN;
    const char* const end = text.data() + text.size();
    if (whole) {
      // Read as an integer first, so that "1.5" and "1e3" are refused where a whole number is
      // asked for.
      if (const auto value = ReadWholeNumber(text)) number = static_cast<double>(*value);
    } else {
      const auto [stop, error] = std::from_chars(text.data(), end, number);
      if (error != std::errc() || stop != end) number = NAN;
    }
    // A text that could not be read leaves NAN, for which both comparisons are false, so it is
    // refused without a case of its own.
    return number >= low && number <= high ? "" : "'" + text + "' is not " + what;
  };
  // The empty description keeps the help from printing one beside the option's type name.
  return {check, "", ""};
}

// The items, or what `text` reads of each, as "a, b, c".
template <typename Items, typename Text = std::identity>
std::string Listed(const Items& items, Text text = {}) {
  std::string list;
  for (const auto& item : items) {
    // std::invoke lets `text` be a pointer to a member, such as &SettingKey::key, as well as a
    // function.
    list.append(list.empty() ? "" : ", ").append(std::invoke(text, item));
  }
  return list;
}

// What a value of the kind is, for a person.
std::string_view KindName(SettingKind kind) {
  switch (kind) {
    case SettingKind::kFlag:
      return "a flag, 0 or 1";
    case SettingKind::kNumber:
      return "a whole number";
    case SettingKind::kGuid:
      return "a GUID";
    case SettingKind::kText:
      break;
  }
  return "a text";
}

// Expects a value that is not empty: the caller lets the empty one through beforehand, which the
// flag and number cases here would refuse.
bool IsValueOf(SettingKind kind, std::string_view value) {
  Common::Guid guid;
  switch (kind) {
    case SettingKind::kFlag:
      return value == "0" || value == "1";
    case SettingKind::kNumber:
      return ReadWholeNumber(value).has_value();
    case SettingKind::kGuid:
      // Only whether the conversion succeeds counts; the GUID itself is dropped.
      return Common::StringToGuid(guid, Common::WidenToString(value));
    case SettingKind::kText:
      break;
  }
  return true;
}

std::string SetHelp() {
  std::string help =
      "Stores a host setting; give --set once for each. The keys, and what their values take "
      "besides the empty value, which leaves a setting unset:";
  for (const SettingKey& setting : kSettingKeys)
    help.append("\n  ").append(setting.key).append(": ").append(KindName(setting.kind));
  return help;
}

// Splits at the first equals sign, so that a value may hold more of them: "K=a=b" is key K with
// value "a=b". "=b" has no key and "K" no sign, and both are refused.
std::pair<std::string, std::string> ParseSetting(const std::string& text) {
  const std::size_t equals = text.find('=');
  if (equals == 0 || equals == std::string::npos) {
    throw CLI::ValidationError("--set", "'" + text + "' is not KEY=VALUE");
  }
  std::string key = text.substr(0, equals);
  std::string value = text.substr(equals + 1);
  const auto* const setting = std::ranges::find(kSettingKeys, key, &SettingKey::key);
  if (setting == std::end(kSettingKeys)) {
    throw CLI::ValidationError("--set", "'" + key + "' is not a setting; the settings are " +
                                            Listed(kSettingKeys, &SettingKey::key));
  }
  // An empty value, which leaves the setting as if unset, is one of every kind.
  if (!value.empty() && !IsValueOf(setting->kind, value)) {
    throw CLI::ValidationError("--set", "'" + value + "' is not a value of " + key +
                                            ", which takes " +
                                            std::string(KindName(setting->kind)));
  }
  return {std::move(key), std::move(value)};
}

// "SERVICE:ROLE" of each pair that some route allows, once each, as the access sets list them.
std::vector<std::string> RouteScopes() {
  std::vector<std::string> scopes;
  for (const std::span<const Http::ScopeEntry> set : Http::kAccessSets) {
    for (const Http::ScopeEntry& entry : set) {
      std::string scope =
          Common::ConvertToUtf8(entry.service) + ':' + Common::ConvertToUtf8(entry.role);
      // A pair that several sets share is kept where it first appears, so the messages list the
      // scopes in the order of the sets.
      if (std::ranges::find(scopes, scope) == scopes.end()) scopes.push_back(std::move(scope));
    }
  }
  return scopes;
}

// A token whose every scope opens no route would be refused by each.
Scope ParseScope(const std::string& text) {
  // The parts are views into `text`, so the Scope below makes strings of its own. A resource that
  // holds a colon gives a fourth part and is refused.
  const std::vector<std::string_view> parts = Common::Split(text, ':');
  if (parts.size() < 2 || parts.size() > 3 || parts[1].empty()) {
    throw CLI::ValidationError("--scope", "'" + text + "' is not SERVICE:ROLE[:RESOURCE]");
  }
  Scope scope{std::string(parts[0]), std::string(parts[1]),
              std::string(parts.size() == 3 ? parts[2] : "")};
  const std::vector<std::string> known = RouteScopes();
  // Only service and role are compared: "a:b:c" is looked up as "a:b", and the resource is taken
  // as given.
  if (std::ranges::find(known, scope.service + ':' + scope.role) == known.end()) {
    throw CLI::ValidationError("--scope", "'" + text + "' opens no route; the scopes that do are " +
                                              Listed(known) + ", each with an optional :RESOURCE");
  }
  return scope;
}

// Binds the options to the fields of `options`, which must therefore outlive the parse. The values
// that the fields hold now are the defaults that the help shows.
void AddHostOptions(CLI::App& app, Options& options) {
  app.add_option("--listen", options.listen, "Where to listen; port 0 takes a free one")
      ->type_name("ADDRESS:PORT")
      ->check([](const std::string& text) -> std::string {
        return IsNumericEndpoint(text) ? ""
                                       : "'" + text +
                                             "' is not a numeric ADDRESS:PORT with a port from 0 "
                                             "to 65535, as 127.0.0.1:8700 or [::1]:0";
      });
  app.add_option("--log-level", options.logLevel, "1 verbose, 2 information, 3 warning, 4 error")
      ->check(NumberFrom(Common::kLogVerbose, Common::kLogError, /*whole=*/true,
                         "a level from 1 to 4"));
  // Read here, so that a seed that cannot be used is told before the port is taken.
  const auto readSeed = [&options](const std::filesystem::path& path) {
    try {
      options.seedObjects = ReadSeed(path);
    } catch (const Common::Error& error) {
      // Turned into the parser's own kind of error, so that ParseCommandLine catches it and adds
      // where the options are listed.
      throw CLI::ValidationError("--seed", Common::ConvertToUtf8(error.GetText()));
    }
    // Set only after the seed was read, so the path and the objects belong together.
    options.seed = path;
  };
  app.add_option_function<std::filesystem::path>(
         "--seed", readSeed,
         "What a new state folder holds in place of the sample machine: a file of typed JSON, or "
         "a folder of them such as host/store/sample")
      ->type_name("FILE|DIR");
  app.add_option("--ca-file", options.caFile, "The CA certificates that outbound requests trust")
      ->type_name("FILE")
      ->check(CLI::ExistingFile.description(""));
  app.add_option("--management-server", options.managementServer,
                 "The server that the agent core counts as registered with")
      ->type_name("URL")
      ->check([](const std::string& text) { return text.empty() ? "" : WhyNotAServerUrl(text); });
  app.add_option("--run-seconds", options.runSeconds, "How long a simulated backup takes")
      ->type_name("SECONDS")
      ->check(NumberFrom(0, 1e6, /*whole=*/false, "a number of seconds from 0 to 1000000"));
  // A limit of 0 would refuse every body.
  app.add_option("--body-limit", options.bodyLimit,
                 "The largest request body, 1 byte or more; a larger one gets 413")
      ->type_name("BYTES")
      ->check(NumberFrom(1, 1e15, /*whole=*/true, "a whole number of bytes, 1 or more"));
  app.add_option("--max-connections", options.connections,
                 "Connections open at once. Beyond them the one that has waited longest of those "
                 "whose last request had no accepted token, or one that has expired since, is "
                 "closed, unless the host works on its request; if none, the token holder's idle "
                 "longest; if none, the new one. 0 for what the descriptors and threads left "
                 "at the start allow, to which more is lowered")
      ->type_name("COUNT")
      ->check(NumberFrom(0, 1e6, /*whole=*/true, "a whole number from 0 to 1000000"));
  AddList(app, "--set", options.settings, ParseSetting, SetHelp())->type_name("KEY=VALUE");
}

// The required --scope binds only when the subcommand is given, so a plain start of the host does
// not ask for it.
void AddTokenOptions(CLI::App& app, TokenCommand& token) {
  AddList(app, "--scope", token.scopes, ParseScope,
          "One that some route takes: " + Listed(RouteScopes()) +
              ", each with an optional :RESOURCE; give --scope once for each")
      ->type_name("SERVICE:ROLE[:RESOURCE]")
      ->required();
  // The host refuses a token without a subject.
  app.add_option("--subject", token.subject, "Whom the token is for")
      ->check([](const std::string& text) {
        // Trimmed for the check alone; the subject is kept as typed.
        return Common::Trim(text).empty() ? "must not be empty or blank" : "";
      });
  // The upper bound is the most that the 32-bit field holds.
  app.add_option("--expires-in", token.expiresIn, "The token's lifetime")
      ->type_name("SECONDS")
      ->check(NumberFrom(1, INT32_MAX, /*whole=*/true, "a positive whole number of seconds"));
}

}  // namespace

Command ParseCommandLine(int argc, const char* const* argv) {
  CLI::App app("Loads the REST API plug-in and stands in for the backup service.", "zqm-host");
  // Has to come before the subcommand and the options are added, since each takes over these
  // defaults when it is made.
  app.option_defaults()->always_capture_default();
  CLI::App& tokenApp =
      *app.add_subcommand("token", "Prints a signed bearer token for scopes that the routes take");
  app.footer("zqm-host token --help lists the options of token.");

  Options options;
  TokenCommand token;
  for (CLI::App* const command : {&app, &tokenApp}) {
    // Both commands write the same field, so --state may stand before or after "token".
    command->add_option("--state", options.state, "The folder for all that the host writes")
        ->type_name("DIR")
        ->check([](const std::string& text) {
          return text.empty() ? "the empty text names no folder" : "";
        });
  }
  AddHostOptions(app, options);
  AddTokenOptions(tokenApp, token);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp is itself a ParseError, so this handler must come first. The help is that of the
    // subcommand if one was given.
    return HelpCommand{app.help()};
  } catch (const CLI::ParseError& error) {
    // A missing option is told after what was not understood, which may have been meant for it.
    const std::vector<std::string> unknown = app.remaining(/*recurse=*/true);
    // The parser reports a missing required option before it reports leftovers, so a misspelt
    // --scope would otherwise be told only as a missing one.
    const bool alsoUnknown = dynamic_cast<const CLI::RequiredError*>(&error) && !unknown.empty();
    // Each mistake says where the options are told.
    const std::string told =
        alsoUnknown ? std::string(CLI::ExtrasError(unknown).what()) + "; " : "";
    throw std::invalid_argument(told + error.what() + "; zqm-host " +
                                (tokenApp.parsed() ? "token " : "") + "--help lists the options");
  }
  if (!tokenApp.parsed()) return options;
  // No option writes token.state; it takes the folder that either command stored in `options`.
  token.state = options.state;
  return token;
}

}  // namespace Host
