#include "host/components/stored_profiles.h"

#include <cstring>

#include "common/text/format_message.h"
#include "host/errors.h"

namespace Host {
namespace {

using Common::Error;
using Common::Guid;

constexpr std::string_view kCredentials = "credentials";
constexpr std::string_view kBlobs = "blobs";

std::string NameOf(std::string_view shelf, const Guid& scope, StoredProfiles::Kind kind,
                   const Common::String& name) {
  return Common::FormatMessage("{0}/{1}/{2}/{3}", shelf, Common::GuidToString(scope),
                               static_cast<std::uint32_t>(kind), name);
}

// The user name up to any NUL, a NUL and the password as UTF-16, which keeps a password that holds
// a NUL itself.
std::string Pack(const Common::Credentials& credentials) {
  const Common::String& user = credentials.UserName;
  const Common::String text = user.substr(0, user.find(u'\0')) + u'\0' + credentials.Password;
  return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)};
}

Common::Credentials Unpack(const std::string& bytes) {
  Common::String text(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  const std::size_t end = text.find(u'\0');
  return {text.substr(0, end), text.substr(end + 1)};
}

}  // namespace

void StoredProfiles::ReadSecret(Caller, Kind kind, Name name, bool& found,
                                Common::Credentials& out) {
  const auto bytes = secrets_.Get(NameOf(kCredentials, {}, kind, name));
  found = bytes.has_value();
  if (found) out = Unpack(*bytes);
}

void StoredProfiles::ReadBlob(Caller, Kind kind, Name name, bool& found, std::string& out) {
  auto bytes = secrets_.Get(NameOf(kBlobs, {}, kind, name));
  found = bytes.has_value();
  if (found) out = std::move(*bytes);
}

Error StoredProfiles::WriteSecret(Caller, const ScopeKey& key, const CredentialsEntry& entry,
                                  StoredCredentials& out) {
  return ErrorOf([&] {
    secrets_.Set(NameOf(kCredentials, key.scope, entry.kind, entry.name), Pack(entry.credentials));
    out = {entry.name, entry.kind, Common::GenerateGuid(), entry.credentials};
  });
}

Error StoredProfiles::EraseSecret(Caller, const ScopeKey& key, Kind kind, Name name) {
  return ErrorOf([&] { secrets_.Erase(NameOf(kCredentials, key.scope, kind, name)); });
}

Error StoredProfiles::WriteBlob(Caller, const Guid& scope, const BlobEntry& entry,
                                SecretReference& out) {
  return ErrorOf([&] {
    secrets_.Set(NameOf(kBlobs, scope, entry.kind, entry.name), entry.data);
    out = {entry.name, entry.kind, Common::GenerateGuid()};
  });
}

Error StoredProfiles::EraseBlob(Caller, const Guid& scope, Kind kind, Name name) {
  return ErrorOf([&] { secrets_.Erase(NameOf(kBlobs, scope, kind, name)); });
}

}  // namespace Host
