#include <gmock/gmock.h>

#include "common/text/utf8.h"
#include "json/strict.h"
#include "location/archive_uri.h"
#include "location/errors.h"
#include "location/location_from_json.h"
#include "location/name_parser.h"
#include "location/online_uri.h"
#include "location/storage_location.h"
#include "location/volume_name.h"
#include "location/volume_uri.h"
#include "por/handle/value_getter.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "uri/errors.h"

namespace LocationManagement {
namespace {

using namespace Backup::Utils;
using Common::ConvertToUtf8;
using Common::String;
using Common::StringView;
using Common::Uri;

constexpr char16_t kId[] = u"1A2B3C4D-00E1-F002-8899-AABBCCDDEE0F";
constexpr char16_t kNullId[] = u"00000000-0000-0000-0000-000000000000";

String Normalized(StringView location, bool lowerCaseAuthority = false) {
  return NormalizeLocationUri(StorageUriNormalizer(), location, lowerCaseAuthority);
}

TEST(StorageLocation, EachSchemeHasItsKindAndCanonicalText) {
  using enum LocationKind;
  const std::tuple<StringView, LocationKind, const char*> kCases[] = {
      {u"/backups/Archive.KZR", Local, "/backups/"},
      {uR"(file:C:\My%20Data)", Local, "C:/My Data/"},
      {u"ovds:/local?file:/mnt/b", Local, "/mnt/b/"},
      {u"other:x", Local, "other:x"},
      {u"file://Server/Share", NetworkShare, "//server/Share/"},
      {uR"(smb://Server/Share\Dir)", NetworkShare, "//Server/Share/Dir/"},
      {u"ovds:/smb?smb://Server/a.kzrx", NetworkShare, "//Server/"},
      {u"nfs://Server/Dir", Nfs, "nfs://Server/Dir/"},
      {u"sftp://User@Host/Dir", Sftp, "sftp://user@host/Dir/"},
      {u"ovds:/sftp?sftp://Host", Sftp, "sftp://host/"},
      {u"bsp://Node/Vault", Bsp, "bsp://node/Vault/"},
      {u"kelm:/cd?/x", OpticalDisc, "kelm:/cd?/x"},
      {u"kelm:/tapes", Tape, "kelm:/tapes"},
      {u"kelm:/qpl#a.kzr", Tavrel, "kelm:/qpl"},
      {u"ovds:/local?/qpl", Tavrel, "kelm:/qpl"},
      {u"ovds:/removable?strid=7&path=/d/a.kzr", Removable,
       "ovds:/removable?path%3d%252fd%252f%26strid%3d7"},
      {u"fd0:/d/a.kzr", Removable, "fd0:/d/"},
      {u"ovds:/online?x=1", Online, "ovds:/online?x%3d1"},
      {u"ozl:/a", Undetermined, "ozl:/a"},
  };
  for (const auto& [location, kind, canonical] : kCases) {
    EXPECT_EQ(AnalyzeScheme(location), kind) << canonical;
    EXPECT_EQ(ConvertToUtf8(Normalized(location)), canonical);
  }
  EXPECT_EQ(Normalized(u"smb://Server/Share", /*lowerCaseAuthority=*/true), u"//server/Share/");
  EXPECT_ERROR(AnalyzeScheme(u"ovds:/local"), Common::kEmptyUri);
}

TEST(StorageLocation, TapesAreKnownByTheirExactPrefix) {
  const std::pair<StringView, bool> kCases[] = {
      {u"kelm:/tape", true},     {u"ovds:/tape0", true},   {u"kelm:///tape", true},
      {u"kelm:/tap", false},     {u"kelm:///tap", false},  {u"KELM:/tape", false},
      {u"kelm://h/tape", false}, {u"ovds:/online", false}, {u"", false},
  };
  for (const auto& [location, tape] : kCases) {
    EXPECT_EQ(IsTapeLocation(location), tape) << ConvertToUtf8(location);
  }
  // Only the prefix tells a tape: by its path this one is a tape all the same.
  EXPECT_EQ(AnalyzeScheme(u"kelm://h/tape"), LocationKind::Tape);
}

TEST(StorageLocation, UnknownVirtualPlacesAreLoggedAndLeftAsTheyAre) {
  for (const StringView location : {u"ozl:/a", u"ovds:/unknown?x", u"kelm:/other"}) {
    const Testing::LogCapture log;
    EXPECT_EQ(AnalyzeScheme(location), LocationKind::Undetermined);
    EXPECT_NE(log.Text().find("Failed to deduce kind for uri '" + ConvertToUtf8(location) + "'"),
              std::string::npos)
        << log.Text();
    EXPECT_EQ(Normalized(location), location);
  }
  EXPECT_EQ(Normalized(u""), u"");
  EXPECT_EQ(Normalized(u"x.kzr"), u"");
  // The query of a virtual place is read as a location of its own.
  EXPECT_ERROR(Normalized(u"ovds:/sftp"), Common::kEmptyUri);
  EXPECT_ERROR(Normalized(u"ovds:/local"), Common::kEmptyUri);
}

TEST(OnlineUri, NormalisingKeepsTheKeysOfTheProviderOnly) {
  const std::pair<String, const char*> kCases[] = {
      {u"provider=Brenvik&storage=s&computer=c&account=a&authProtoVersion=3",
       "account=a&authProtoVersion=-1&computer=c&provider=Brenvik&storage=s"},
      {u"provider=Brenvik&account=a&authProtoVersion=x", "account=a&provider=Brenvik"},
      {u"provider=MicrosoftAzure&endpoint_suffix=core.windows.net&default_endpoints_protocol=http&"
       u"access_tier=t",
       "access_tier=t&account=&container=&default_endpoints_protocol=http&provider=MicrosoftAzure"},
      {u"provider=Google&bucket=b&path=/&vault_id=v", "bucket=b&provider=Google&vault_id=v"},
      {u"provider=AmazonS3&path=/p&storage_class=c",
       "bucket=&path=%2fp&provider=AmazonS3&region=&storage_class=c"},
      {u"provider=S3Compatible&endpoint=e&cert_verify=0&s3_subtype=t",
       "bucket=&cert_verify=0&endpoint=e&provider=S3Compatible&s3_subtype=t"},
      {u"provider=S3Compatible&cert_verify=1", "bucket=&endpoint=&provider=S3Compatible"},
  };
  for (const auto& [query, expected] : kCases) {
    const String text = u"ovds:/online?stream=v.kzr&other=1&" + query;
    const String canonical = Normalized(text);
    EXPECT_EQ(ConvertToUtf8(Uri(canonical).GetQuery()), expected);
    EXPECT_EQ(Normalized(canonical), canonical);
    const VolumeNameParser volume = CreateVolumeNameParser(text);
    EXPECT_EQ(volume.GetVolumeLocation(), canonical);
    EXPECT_EQ(GetOnlineStream(SetOnlineStream(volume.GetFullVolumeUri(), u"ignored")), u"v.kzr");
  }
}

TEST(OnlineUri, ReadersRefuseOtherProviders) {
  EXPECT_EQ(GetOnlineProviderKind(u"ovds:/online?provider=google"), OnlineProviderKind::None);
  EXPECT_EQ(GetMicrosoftAzureInfo(Uri(u"ovds:/online?provider=MicrosoftAzure")).EndpointSuffix,
            DefaultEndpointSuffix);
  EXPECT_ERROR(GetGoogleInfo(Uri(u"ovds:/online?provider=AmazonS3")), kOtherProvider);
  EXPECT_ERROR(Normalized(u"ovds:/online?computer=c"), kInvalidOnlineUri);
  EXPECT_ERROR(Normalized(u"ovds:/online?provider=S3Compatible&cert_verify=yes"),
               kInvalidOnlineUri);
}

TEST(OnlineUri, WritersOfTheOwnCloudKeepItsEntriesInKeyOrder) {
  const Uri box(
      u"ovds:/online?stream=s&computer=PC%201&account=a&storage=st&provider=Brenvik&x=1&"
      u"authProtoVersion=2");
  EXPECT_EQ(ConvertToUtf8(ExtractBoxUri(box).GetQuery()),
            "account=a&authProtoVersion=2&computer=PC%201&provider=Brenvik&storage=st");
  EXPECT_EQ(ConvertToUtf8(ExtractAccountUri(box).GetQuery()),
            "account=a&authProtoVersion=2&provider=Brenvik&storage=st");
  EXPECT_ERROR(ExtractBoxUri(Uri(u"ovds:/online?provider=Google")), kInvalidOnlineUri);
  EXPECT_ERROR(ExtractAccountUri(Uri(u"ovds:/online?provider=brenvik")), kInvalidOnlineUri);

  const OnlineProviderInfo provider{u"Brenvik", u""};
  EXPECT_EQ(MakeOnlineProviderUri(provider), u"ovds:/online?provider%3dBrenvik");
  EXPECT_EQ(MakeOnlineComputerUri(provider, {u"", 0}, u"").GetQuery(),
            u"computer=&provider=Brenvik");
  // An unknown version is written as -1 and read back as such; no version drops the entry.
  const String account = MakeOnlineAccountUri(provider, {u"me", -1}).ToText();
  EXPECT_EQ(ConvertToUtf8(Uri(account).GetQuery()),
            "account=me&authProtoVersion=-1&provider=Brenvik");
  EXPECT_EQ(ConvertToUtf8(Uri(SetOnlineAccountInfo(account, {u"you", 0})).GetQuery()),
            "account=you&provider=Brenvik");
  EXPECT_EQ(GetOnlineAccountInfo(Uri(account)).AuthProtoVersion, -1);

  EXPECT_EQ(AddOnlineQueryParameter(u"b=2&a=1", u"a", u"3"), u"a=1&b=2");
  EXPECT_EQ(AddOnlineQueryParameter(u"", u"c", u"x y"), u"c=x%20y");
  EXPECT_EQ(AddOnlineQueryParameter(u"b=2&a=1", u"c", u""), u"a=1&b=2");
}

TEST(VolumeName, BothGenerationsAreTakenApart) {
  using Corvanta::Archive::VolumeNameParser;
  const auto v2 = VolumeNameParser::Create(u"My_diff_b2_s3_v4-5.kzr");
  EXPECT_TRUE(v2.IsV2());
  EXPECT_EQ(v2.GetKind(), Corvanta::Archive::VolumeKind::Differential);
  EXPECT_EQ(std::tuple(v2.GetBNumber(), v2.GetSNumber(), v2.GetVNumber()), std::tuple(2U, 3U, 4U));
  EXPECT_EQ(v2.GetParsedArchiveName() + v2.GetExtension(), u"Mykzr");
  const auto firstVolume = VolumeNameParser::Create(u"My_inc_b2_s3.kzr");
  EXPECT_TRUE(firstVolume.IsV2());
  EXPECT_EQ(
      std::tuple(firstVolume.GetBNumber(), firstVolume.GetSNumber(), firstVolume.GetVNumber()),
      std::tuple(2U, 3U, 1U));

  const std::pair<StringView, StringView> kFirstGeneration[] = {
      {u"B(2)7.kzr", u"B"},
      {u"B2(1)", u"B2"},
      {u"(2).kzr", u"(2)"},
      {u"B_full_b99999999999999999999_s1.x", u"B_full_b99999999999999999999_s1"}};
  for (const auto& [file, archive] : kFirstGeneration) {
    EXPECT_FALSE(VolumeNameParser::Create(file).IsV2());
    EXPECT_EQ(VolumeNameParser::Create(file).GetParsedArchiveName(), archive);
  }
}

TEST(NameParser, CutsTheVolumeSuffixes) {
  const struct {
    StringView file;
    const char *folder, *online;
  } kCases[] = {
      {u"My_inc_b1_s1.kzr", "My", "My"},
      {u"My_full_s1.kzr", "My_full_s", "My_full_s"},
      {u"My_diff_b1_s1.txt", "My_diff_b1_s1.txt", "My_diff_b1_s1.txt"},
      {u"A-3.kzrx", "A", "A"},
      {u"A3.kzrx", "A3", "A3"},
      {u"-3.kzrx", "-3", "-3"},
      {u"2024.kzr", "2024.kzr", "2024.kzr"},
      {u"B_2020_01_31_12_30_45_123F2.KZR", "B", "B"},
      {u"ServerF.kzr", "ServerF", "Server"},
      {u"ServerA.kzr", "ServerA", "ServerA"},
      {u"S123F.kzr", "S123F", "S123F"},
      {u"B 01.02.2020.kzr", "B 01.02.2020", "B 01.02."},
      {u"", "", ""},
  };
  for (const auto& [file, folder, online] : kCases) {
    EXPECT_EQ(ConvertToUtf8(Backup::Impl::CreateFolderNameParser()->Parse(file)), folder);
    EXPECT_EQ(ConvertToUtf8(Backup::Impl::CreateOnlineNameParser()->Parse(file)), online);
  }
}

TEST(VolumeUri, SplitsByTheKindOfStorage) {
  const std::tuple<StringView, const char*, const char*> kCases[] = {
      {u"bsp://server/vault#V.kzr", "bsp://server/vault", "V.kzr"},
      {u"kelm:/qpl#V.kzr", "kelm:/qpl", "V.kzr"},
      {u"kelm:/cd?/disc/V.kzr", "/disc/", "V.kzr"},
      {u"file:///mnt/My%20V.kzr", "file:///mnt/", "My V.kzr"},
      {u"ovds:/local?file:///mnt/b/V.kzr", "ovds:/local?file:/mnt/b/", "V.kzr"},
      {u"ovds:/local?ab:c/V.kzr", "ovds:/local?ab:c/", "V.kzr"},
      {u"ovds:/local", "", ""},
      {u"V.kzr", "", ""},
  };
  String location;
  String name;
  for (const auto& [text, expectedLocation, expectedName] : kCases) {
    SplitVolumeUri(text, location, name);
    EXPECT_EQ(ConvertToUtf8(location), expectedLocation);
    EXPECT_EQ(ConvertToUtf8(name), expectedName);
  }
  const Testing::AssertionCapture assertions;
  SplitVolumeUri(u"ovds:/removable?path=V.kzr", location, name);
  EXPECT_EQ(name, u"V.kzr");
  EXPECT_EQ(assertions.Reports().size(), 1U);
}

TEST(VolumeUri, TapeRecordsAreReadAndWritten) {
  const String id = kId;
  const std::tuple<String, String, String> kCases[] = {
      {u"lib/set/" + id + u"/" + kNullId + u"#f", u"lib|/set/|" + id + u"|" + kNullId,
       u"lib/set/" + id + u"/" + kNullId + u"#F"},
      {u"lib\\" + id, u"lib||" + id + u"|", u"lib/" + id},
      {u"lib/set#f", u"lib|/set||", u"lib/set"},
      {u"drive0#f", u"DRIVE0|||", u"DRIVE0"},
  };
  for (const auto& [query, parts, written] : kCases) {
    const TapeVolumeRecord record = ParseTapeVolumeUri(Uri(u"kelm:/tape?" + query));
    EXPECT_EQ(record.Head + u'|' + record.Middle + u'|' + record.FirstId + u'|' + record.SecondId,
              parts);
    EXPECT_EQ(MakeTapeVolumeUri(record).ToText(), u"kelm:/tape?" + written);
  }
}

TEST(ArchiveUri, KeepsTheFirstIdsAndAnyName) {
  const String name = u"100% a&b=é#";
  const String uri =
      MakeArchiveUri(u"/b/v.kzr#ozl:/1a2b3c4d-00e1-f002-8899-aabbccddee0f", u"no guid", kId, name);
  const auto [storage, locator] = GetStorageUriAndHelper(uri);
  EXPECT_EQ(storage, u"/b/");
  EXPECT_THAT(locator.Elements, testing::ElementsAre(kId, kNullId, kNullId, kId));
  EXPECT_EQ(locator.Query.at(u"archive_name"), name);
  EXPECT_EQ(GetArchiveName(uri), name);
  EXPECT_EQ(GetLocatorElement(locator, 0) + GetLocatorElement(locator, 5), u"");

  EXPECT_THAT(ParseArchiveLocator(u"ozl:/a//c/d/e/f?k=%zz").Elements,
              testing::ElementsAre(u"a", u"", u"c", u"d", u"e/f"));
  EXPECT_EQ(MakeArchiveUri(u"kelm:/tape?lib/set", u"3", u"4", name), u"kelm:/tape?lib/3/4");
  EXPECT_ERROR(GetStorageUriAndHelper(u"kelm:/tape"), kInternalError);
}

TEST(ArchiveUri, NamesAreDerivedFromTheVolume) {
  const std::pair<StringView, StringView> kCases[] = {
      {u"/b/Daily7.KZR", u"Daily"},
      {u"/b/Daily7.kzr#ozl:/a", u"Daily"},
      {u"kelm:/qpl#Daily7.kzr", u"Daily"},
      {u"ovds:/smb?smb://h/Daily-7.kzrx", u"Daily"},
      {u"ovds:/removable?path=/Daily7.kzr", u"Daily"},
      {u"ovds:/online?stream=DailyF.kzr", u"Daily"},
      {u"kelm:/tape#ozl:/a?archive_name=T", u"T"}};
  for (const auto& [location, name] : kCases) EXPECT_EQ(GetArchiveName(location), name);
  for (const StringView location : {u"/b/", u"kelm:/tape", u"bsp://n/a.kzr", u"kelm:/qpl#ozl:/a"}) {
    EXPECT_ERROR(GetArchiveName(location), kNoArchiveName);
  }
  try {
    GetArchiveName(u"smb://user:secret@host/share/");
    ADD_FAILURE() << "a folder has no archive name";
  } catch (const Common::Error& error) {
    EXPECT_THAT(Common::ConvertToUtf8(error.GetText()),
                testing::AllOf(testing::HasSubstr("smb://user:***@host/share/"),
                               testing::Not(testing::HasSubstr("secret"))));
  }
}

TEST(ArchiveUri, AMillionCharactersAreNoTrouble) {
  const String digits(1'000'000, u'7');
  const String location = u"ovds:/local?/" + String(1'000'000, u'a') + u"/D" + digits + u".kzr";
  EXPECT_EQ(GetArchiveName(location), u"D");
  EXPECT_TRUE(MakeArchiveUri(location, digits, u"", u"").starts_with(u"/aaa"));
}

TEST(LocationFromJson, TakesTheTextsOfAnObjectOnly) {
  const auto parse = [](const char* text) {
    Json::Value value;
    EXPECT_TRUE(StrictJson::Parse(text, value)) << text;
    return value;
  };
  // The texts of ID, Name and Locator.
  const std::pair<const char*, const char16_t*> kObjects[] = {
      {"{}", u"||"},
      {R"({"id": "7", "name": "T\u00e9", "locator": "/1/7/", "other": "x"})", u"7|T\u00e9|/1/7/"},
      {R"({"id": 5, "name": true, "locator": null})", u"|true|"},
      {R"({"id": [1], "name": {"a": 1}, "locator": false})", u"||false"},
  };
  for (const auto& [text, texts] : kObjects) {
    const Por::Unit unit = LocationFromJson(parse(text));
    const auto string = [&](const char* name) {
      return Por::Util::GetValue<String>(unit.Get(name));
    };
    EXPECT_EQ(string("ID") + u'|' + string("Name") + u'|' + string("Locator"), texts) << text;
    EXPECT_EQ(Por::Util::GetValue<Por::SDWord>(unit.Get("Type")), 40);
    EXPECT_EQ(string("Version"), u"4");
  }
  for (const char* text : {"[]", R"("x")", "5", "null", "true"}) {
    EXPECT_FALSE(LocationFromJson(parse(text)).Exists()) << text;
  }
}

}  // namespace
}  // namespace LocationManagement
