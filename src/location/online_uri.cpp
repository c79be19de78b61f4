/*
 * Converts between online storage URIs, which keep their data in the query, and typed records.
 * GetOnlineProviderKind decides from the place and the provider parameter which record fits. For
 * the object stores, QueryOfProvider checks that kind, ReadEntries fills the record from constant
 * tables, and WriteEntries uses the same tables to build the query again, so a parameter added to
 * a table is both read and written. The account functions serve the remaining provider through
 * AccountQuery and ApplyAccount. NormalizeOnlineUriText chains reading and writing to bring a URI
 * into one form.
 */
#include "location/online_uri.h"

#include <algorithm>
#include <span>
#include <utility>

#include "common/diagnostics/assert.h"
#include "common/diagnostics/trace.h"
#include "common/text/numbers.h"
#include "common/text/wide_forms.h"
#include "location/errors.h"
#include "location/messages.h"
#include "location/schemes.h"
#include "uri/utils.h"

namespace LocationManagement {
namespace {

using Common::GetQueryValue;
using Common::LineTag;
using Common::QueryMap;
using Common::String;
using Common::StringView;
using Common::Uri;

constexpr StringView kProviderKey = u"provider";
constexpr StringView kStorageKey = u"storage";
constexpr StringView kStreamKey = u"stream";
constexpr StringView kAuthVersionKey = u"authProtoVersion";
constexpr StringView kProtocolKey = u"default_endpoints_protocol";
constexpr StringView kCertVerifyKey = u"cert_verify";
constexpr StringView kPlainHttp = u"http";
constexpr std::uint16_t kLatestAuthVersion = 2;

// In the order of OnlineProviderKind.
constexpr StringView kProviderNames[] = {u"",       u"Brenvik",  u"MicrosoftAzure",
                                         u"Google", u"AmazonS3", u"S3Compatible"};

// Always writes the key even with an empty value; WhenSet leaves out an empty or implied one.
enum class Written { Always, WhenSet };

// A text of an object store's record and the query key that carries it.
template <typename Info>
struct Entry {
  StringView key;
  // A pointer to member lets one loop in ReadEntries and one in WriteEntries serve each record
  // type.
  String Info::*member;
  Written written = Written::WhenSet;
  StringView implied = {};  // A value that is left out like the empty one.
};

// The default endpoint suffix is not written, and GetMicrosoftAzureInfo puts it back when reading.
constexpr Entry<MicrosoftAzureInfo> kAzureEntries[] = {
    {kAccountKey, &MicrosoftAzureInfo::Account, Written::Always},
    {u"container", &MicrosoftAzureInfo::Container, Written::Always},
    {.key = u"endpoint_suffix",
     .member = &MicrosoftAzureInfo::EndpointSuffix,
     .implied = DefaultEndpointSuffix},
    {u"blob_endpoint", &MicrosoftAzureInfo::BlobEndpoint},
    {u"connection_id", &MicrosoftAzureInfo::ConnectionId},
    {u"vault_id", &MicrosoftAzureInfo::VaultId},
    {u"access_tier", &MicrosoftAzureInfo::AccessTier},
};

// Shared by the three bucket stores, so their records must have members with these names. Each
// store passes its own table, if it has one, after this.
template <typename Info>
constexpr Entry<Info> kBucketEntries[] = {
    {u"bucket", &Info::Bucket, Written::Always},
    {.key = u"path", .member = &Info::Path, .implied = kBucketRoot},
    {u"connection_id", &Info::ConnectionId},
    {u"vault_id", &Info::VaultId},
};

constexpr Entry<AmazonS3Info> kAmazonS3Entries[] = {
    {u"region", &AmazonS3Info::Region, Written::Always},
    {u"storage_class", &AmazonS3Info::StorageClass},
};

constexpr Entry<S3CompatibleInfo> kS3CompatibleEntries[] = {
    {u"endpoint", &S3CompatibleInfo::Endpoint, Written::Always},
    {u"s3_subtype", &S3CompatibleInfo::S3Subtype},
    {u"s3_auth_flavour", &S3CompatibleInfo::S3AuthFlavour},
};

// Traces the error before throwing it. `where` comes from the caller, so that the error points at
// the check that failed and not at this helper.
[[noreturn]] void TraceAndThrow(Common::ErrorCode code, const Common::MessageKey& key,
                                const Uri& uri, LineTag where) {
  const Common::Error error(
      code, Common::FormatMessageWithArgument(GetLocalizedText(key), uri.ToText().c_str()), where);
  Common::Trace(Common::kLogVerbose, error);
  error.ThrowErrorCopy();
}

void RequireOwnCloud(const Uri& uri, LineTag where = LineTag::Here()) {
  if (GetOnlineProviderKind(uri) != OnlineProviderKind::Brenvik) {
    TraceAndThrow(kInvalidOnlineUri, InvalidOnlineUriKey, uri, where);
  }
}

// Refuses a URI of another kind before its query is read, since keys such as "bucket" and
// "connection_id" are common to several stores and would fill the wrong record without complaint.
QueryMap QueryOfProvider(const Uri& uri, OnlineProviderKind kind, LineTag where = LineTag::Here()) {
  if (GetOnlineProviderKind(uri) != kind) {
    TraceAndThrow(kOtherProvider, OtherProviderKey, uri, where);
  }
  return Common::ParseQueryString(uri.GetQuery());
}

// Goes through the tables in the order given. An absent or empty parameter leaves the member as
// the record's own initialisation set it.
template <typename Info>
Info ReadEntries(const QueryMap& query, const auto&... tables) {
  Info info;
  const auto read = [&](std::span<const Entry<Info>> entries) {
    for (const auto& entry : entries) {
      if (String value = GetQueryValue(query, entry.key); !value.empty()) {
        info.*entry.member = std::move(value);
      }
    }
  };
  (read(tables), ...);
  return info;
}

template <typename Info>
QueryMap WriteEntries(OnlineProviderKind kind, const Info& info, const auto&... tables) {
  QueryMap query;
  // The kind serves as index into kProviderNames, so the enum and that array must keep the same
  // order.
  query.emplace(kProviderKey, kProviderNames[static_cast<std::size_t>(kind)]);
  const auto write = [&](std::span<const Entry<Info>> entries) {
    for (const auto& entry : entries) {
      const String& value = info.*entry.member;
      // An empty container is still written, because its entry says Always; a bucket path equal to
      // kBucketRoot is not, because it is implied.
      if (entry.written == Written::Always || (!value.empty() && value != entry.implied)) {
        query.emplace(entry.key, value);
      }
    }
  };
  (write(tables), ...);
  return query;
}

Uri WithQuery(Uri uri, const QueryMap& query) {
  uri.SetQuery(Common::MakeQueryString(query));
  return uri;
}

Uri OnlineUri(const QueryMap& query) { return WithQuery(Uri(kOnlinePlace.ToText()), query); }

// An empty account leaves the one in the query alone, and a given one replaces it. Version 0
// removes the version entry; another version is added only if the query has none, as emplace does
// not overwrite.
void ApplyAccount(QueryMap& query, const OnlineAccountInfo& account) {
  if (!account.Account.empty()) query[String(kAccountKey)] = account.Account;
  if (account.AuthProtoVersion != 0) {
    query.emplace(kAuthVersionKey, Common::WidenToString(std::to_string(account.AuthProtoVersion)));
  } else {
    query.erase(String(kAuthVersionKey));
  }
}

// Starts from an empty query, so nothing but provider, storage, account and version can get into
// the result.
QueryMap AccountQuery(const OnlineProviderInfo& provider, const OnlineAccountInfo& account) {
  QueryMap query;
  query.emplace(kProviderKey, provider.ProviderName);
  if (!provider.Storage.empty()) query.emplace(kStorageKey, provider.Storage);
  ApplyAccount(query, account);
  return query;
}

String WithParameter(StringView text, StringView key, StringView value) {
  Uri uri(text);
  uri.SetQuery(AddOnlineQueryParameter(uri.GetQuery(), key, value));
  return uri.ToText();
}

}  // namespace

OnlineProviderKind GetOnlineProviderKind(const Uri& uri) {
  // The place is tested first, so a provider parameter in some other URI has no effect.
  if (!kOnlinePlace.Matches(uri)) return OnlineProviderKind::None;
  // The position in the array is the enum value: "Google" is found at 3 and becomes kind 3. The
  // comparison is exact, so "google" gives None, as an unknown name does.
  const auto* name = std::ranges::find(kProviderNames, GetOnlineQueryParameter(uri, kProviderKey));
  return name != std::end(kProviderNames) ? static_cast<OnlineProviderKind>(name - kProviderNames)
                                          : OnlineProviderKind::None;
}

OnlineProviderKind GetOnlineProviderKind(StringView text) {
  // Empty text is answered here, without making a Uri of it.
  return text.empty() ? OnlineProviderKind::None : GetOnlineProviderKind(Uri(text));
}

String GetOnlineQueryParameter(const Uri& uri, StringView key) {
  return GetQueryValue(Common::ParseQueryString(uri.GetQuery()), key);
}

String GetOnlineQueryParameter(StringView text, StringView key) {
  return GetOnlineQueryParameter(Uri(text), key);
}

// A parameter that is present with an empty value counts as absent.
bool HasOnlineQueryParameter(const Uri& uri, StringView key) {
  return !GetOnlineQueryParameter(uri, key).empty();
}

String GetOnlineStream(StringView text) { return GetOnlineQueryParameter(text, kStreamKey); }

// An empty value adds nothing, and a key that the query already has keeps its old value, because
// emplace does not overwrite. SetOnlineComputer and SetOnlineStream inherit both rules through
// WithParameter.
String AddOnlineQueryParameter(StringView query, StringView key, StringView value) {
  QueryMap entries = Common::ParseQueryString(query);
  if (!value.empty()) entries.emplace(key, value);
  return Common::MakeQueryString(entries);
}

String SetOnlineComputer(StringView text, StringView computer) {
  return WithParameter(text, kComputerKey, computer);
}

String SetOnlineStream(StringView text, StringView stream) {
  return WithParameter(text, kStreamKey, stream);
}

// Reads the URI into its record and writes it anew, which drops parameters that the record does
// not know and values that are implied.
String NormalizeOnlineUriText(StringView text) {
  const Uri uri(text);
  switch (GetOnlineProviderKind(uri)) {
    case OnlineProviderKind::MicrosoftAzure:
      return MakeMicrosoftAzureUri(GetMicrosoftAzureInfo(uri)).ToText();
    case OnlineProviderKind::Google:
      return MakeGoogleUri(GetGoogleInfo(uri)).ToText();
    case OnlineProviderKind::AmazonS3:
      return MakeAmazonS3Uri(GetAmazonS3Info(uri)).ToText();
    case OnlineProviderKind::S3Compatible:
      return MakeS3CompatibleUri(GetS3CompatibleInfo(uri)).ToText();
    default:
      // NormalizeOnlineAccountUri drops the computer, so it is taken from the original URI and
      // added again. The stream is not carried over.
      return SetOnlineComputer(NormalizeOnlineAccountUri(text),
                               GetOnlineQueryParameter(uri, kComputerKey));
  }
}

OnlineProviderInfo GetOnlineProviderInfo(const Uri& uri) {
  OnlineProviderInfo provider{GetOnlineQueryParameter(uri, kProviderKey),
                              GetOnlineQueryParameter(uri, kStorageKey)};
  // Callers must pass a URI that names a provider; the storage may be empty.
  ZQM_ASSERT(!provider.ProviderName.empty());
  return provider;
}

OnlineProviderInfo GetOnlineProviderInfo(StringView text) {
  return GetOnlineProviderInfo(Uri(text));
}

OnlineAccountInfo GetOnlineAccountInfo(const Uri& uri) {
  const auto version =
      Common::ConvertValue<std::uint16_t>(GetOnlineQueryParameter(uri, kAuthVersionKey));
  // A version above the latest known one is reported as -1: 2 stays 2, but 3 gives -1.
  return {GetOnlineQueryParameter(uri, kAccountKey), version <= kLatestAuthVersion ? version : -1};
}

OnlineAccountUriInfo GetOnlineAccountUriInfo(StringView text) {
  const Uri uri(text);
  return {GetOnlineAccountInfo(uri), GetOnlineProviderInfo(uri)};
}

// An empty account and version 0 add no entries, so only provider and storage remain.
String MakeOnlineProviderUri(const OnlineProviderInfo& provider) {
  return MakeOnlineAccountUri(provider, {}).ToText();
}

Uri MakeOnlineAccountUri(const OnlineProviderInfo& provider, const OnlineAccountInfo& account) {
  return OnlineUri(AccountQuery(provider, account));
}

Uri MakeOnlineComputerUri(const OnlineProviderInfo& provider, const OnlineAccountInfo& account,
                          StringView computer) {
  QueryMap query = AccountQuery(provider, account);
  // Unlike AddOnlineQueryParameter, this adds the entry even when the computer is empty.
  query.emplace(kComputerKey, computer);
  return OnlineUri(query);
}

// Other parameters of the URI, such as computer and stream, stay in place, because the existing
// query is edited and not rebuilt.
String SetOnlineAccountInfo(StringView text, const OnlineAccountInfo& account) {
  const Uri uri(text);
  QueryMap query = Common::ParseQueryString(uri.GetQuery());
  ApplyAccount(query, account);
  return WithQuery(uri, query).ToText();
}

// Builds a new URI from provider, account and computer instead of deleting the rest, so a stream
// or an unknown parameter cannot slip through.
Uri ExtractBoxUri(const Uri& uri) {
  RequireOwnCloud(uri);
  return MakeOnlineComputerUri(GetOnlineProviderInfo(uri), GetOnlineAccountInfo(uri),
                               GetOnlineQueryParameter(uri, kComputerKey));
}

Uri ExtractAccountUri(const Uri& uri) {
  RequireOwnCloud(uri);
  return MakeOnlineAccountUri(GetOnlineProviderInfo(uri), GetOnlineAccountInfo(uri));
}

// Making the provider URI first discards the remaining parameters; the account and version read
// beforehand are then put on top.
String NormalizeOnlineAccountUri(StringView text) {
  const OnlineAccountUriInfo info = GetOnlineAccountUriInfo(text);
  return SetOnlineAccountInfo(MakeOnlineProviderUri(info.Provider), info.Account);
}

MicrosoftAzureInfo GetMicrosoftAzureInfo(const Uri& uri) {
  const QueryMap query = QueryOfProvider(uri, OnlineProviderKind::MicrosoftAzure);
  auto info = ReadEntries<MicrosoftAzureInfo>(query, kAzureEntries);
  // Only the exact text "http" selects plain HTTP; an absent or different value leaves it off.
  info.UseHttp = GetQueryValue(query, kProtocolKey) == kPlainHttp;
  // The default suffix is filled in only when there is no blob endpoint either, so a URI with an
  // endpoint of its own keeps an empty suffix.
  if (info.EndpointSuffix.empty() && info.BlobEndpoint.empty()) {
    info.EndpointSuffix = DefaultEndpointSuffix;
  }
  return info;
}

GoogleInfo GetGoogleInfo(const Uri& uri) {
  return ReadEntries<GoogleInfo>(QueryOfProvider(uri, OnlineProviderKind::Google),
                                 kBucketEntries<GoogleInfo>);
}

AmazonS3Info GetAmazonS3Info(const Uri& uri) {
  return ReadEntries<AmazonS3Info>(QueryOfProvider(uri, OnlineProviderKind::AmazonS3),
                                   kBucketEntries<AmazonS3Info>, kAmazonS3Entries);
}

S3CompatibleInfo GetS3CompatibleInfo(const Uri& uri) {
  const QueryMap query = QueryOfProvider(uri, OnlineProviderKind::S3Compatible);
  auto info =
      ReadEntries<S3CompatibleInfo>(query, kBucketEntries<S3CompatibleInfo>, kS3CompatibleEntries);
  const String verify = GetQueryValue(query, kCertVerifyKey);
  // An absent value is accepted and means that certificates are verified, like "1". Only "0" turns
  // that off; a text such as "false" throws instead of being taken for either.
  if (!verify.empty() && verify != u"0" && verify != u"1") {
    TraceAndThrow(kInvalidOnlineUri, InvalidOnlineUriKey, uri, LineTag::Here());
  }
  info.CertVerify = verify != u"0";
  return info;
}

Uri MakeMicrosoftAzureUri(const MicrosoftAzureInfo& info) {
  QueryMap query = WriteEntries(OnlineProviderKind::MicrosoftAzure, info, kAzureEntries);
  // Written only for plain HTTP, which matches the reader, where a missing entry means that it is
  // off.
  if (info.UseHttp) query.emplace(kProtocolKey, kPlainHttp);
  return OnlineUri(query);
}

Uri MakeGoogleUri(const GoogleInfo& info) {
  return OnlineUri(WriteEntries(OnlineProviderKind::Google, info, kBucketEntries<GoogleInfo>));
}

Uri MakeAmazonS3Uri(const AmazonS3Info& info) {
  return OnlineUri(WriteEntries(OnlineProviderKind::AmazonS3, info, kBucketEntries<AmazonS3Info>,
                                kAmazonS3Entries));
}

Uri MakeS3CompatibleUri(const S3CompatibleInfo& info) {
  QueryMap query = WriteEntries(OnlineProviderKind::S3Compatible, info,
                                kBucketEntries<S3CompatibleInfo>, kS3CompatibleEntries);
  // Only the switched-off state is written, since GetS3CompatibleInfo reads a missing entry as on.
  if (!info.CertVerify) query.emplace(kCertVerifyKey, u"0");
  return OnlineUri(query);
}

}  // namespace LocationManagement
