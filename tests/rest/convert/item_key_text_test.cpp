/*
 * Item keys are turned into text ids and back. Writing prefers a short form of parts joined by
 * dots and falls back to a JSON array of name and value pairs, sorted by name, for keys that form
 * cannot hold. Reading accepts both forms and reports malformed ids as HTTP errors.
 */
#include "rest/convert/item_key_text.h"

#include "common/text/strings.h"
#include "http/errors.h"
#include "items/keys/well_known.h"
#include "por/errors.h"
#include "tests/rest/json_expectations.h"
#include "tests/support/errors.h"

namespace ZqmRestApi {
namespace {

using namespace Dori::Gxt;
using namespace Testing;

constexpr char kKind[] = "4B2A7A93-A44F-4155-BDE3-A023C57C9431";
constexpr char kMachine[] = "0B781614-5AED-4A10-9B79-0A607CB7EEAE";
constexpr char16_t kPhysical[] = u"vdl::instances::physical_instance";
constexpr char16_t kVirtual[] = u"vdl::instances::virtual_instance";

ItemKey Key(Common::String localId, std::string_view type, std::vector<ItemKeyTag> tags = {}) {
  ItemKey key(std::move(localId), std::string(type));
  for (const ItemKeyTag& tag : tags) key.SetTag(tag);
  return key;
}

// The kind loses its "gct::" prefix, is dropped when empty and is not written at all for virtual
// instances. A missing local id leaves the dot at the end. Dots inside a part are not escaped.
TEST(ItemKeyText, KeysAreWrittenInTheDotFormWhereItCanHoldThem) {
  const std::pair<Tree, std::string> cases[] = {
      {Composite(
           {{"ItemType", kPhysical}, {"LocalID", u"L"}, {kKind, u"gct::disks"}, {kMachine, u"H"}}),
       "phm.L.disks.H"},
      {Composite({{"ItemType", kPhysical}, {"LocalID", u"a.b"}, {kKind, u"gct::files"}}),
       "phm.a.b.files"},
      {Composite({{"ItemType", kPhysical}, {"LocalID", u"\u0416"}, {kKind, u"\u0416"}}),
       "phm.\u0416.\u0416"},
      {Composite({{"ItemType", kPhysical}, {"LocalID", u"L"}, {kKind, u""}, {kMachine, u"H"}}),
       "phm.L.H"},
      {Composite(
           {{"ItemType", kVirtual}, {"LocalID", u"L"}, {kKind, u"gct::disks"}, {kMachine, u"H"}}),
       "vm.L.H"},
      {Composite({{"ItemType", u"vdl::virtual_machines"}, {"Nested", Composite()}}), "vm-root."},
      {Composite({{"ItemType", u"url"}, {"LocalID", u"a.b"}}),
       R"([["ItemType","url"],["LocalID","a.b"]])"
       "\n"},
      {Composite({{"ItemType", u"vdl::physical_machines"}, {"", u"x"}, {"\u0416.", u"y"}}),
       R"([["","x"],["ItemType","vdl::physical_machines"],["\u0416.","y"]])"
       "\n"},
  };
  for (const auto& [key, id] : cases) {
    EXPECT_EQ(SerializeItemKey(HandleOf(key)).asString(), id);
    // WriteItemKey appends the id as a quoted JSON string, so what the text held before must
    // remain. The line end after the compact JSON has to be trimmed for the comparison.
    std::string text = "[";
    WriteItemKey(HandleOf(key), text);
    EXPECT_EQ(text, "[" + Common::Trim(StrictJson::WriteCompact(Json::Value(id))));
  }
}

TEST(ItemKeyText, AKeyNeedsATypeAndStringValues) {
  // The keys fail for different reasons: no type, no composite at all, a number as local id, and a
  // number as tag under a type that has no dot form.
  for (const Tree& key : {Composite({{"LocalID", u"L"}}), Tree(u"text"),
                          Composite({{"ItemType", kPhysical}, {"LocalID", 1u}}),
                          Composite({{"ItemType", u"other"}, {kKind, 1u}})}) {
    EXPECT_ERROR(SerializeItemKey(HandleOf(key)), Por::kConversionFailed) << Dump(*key);
    std::string text;
    EXPECT_ERROR(WriteItemKey(HandleOf(key), text), Por::kConversionFailed) << Dump(*key);
  }
}

TEST(ItemKeyText, AllThreeFormsAreRead) {
  // Surplus parts after the machine are ignored, and an unknown prefix gives an empty type. In the
  // JSON form the last "LocalID" wins and true is read as text. Names that are no GUID all become
  // the empty one, and there the first value stays. GUIDs match in either case.
  const std::pair<std::string, ItemKey> cases[] = {
      {"phm.a.disks.c.d",
       Key(u"a", kPhysicalInstanceType, {{kKindTag, "disks"}, {kMachineIdTag, "c"}})},
      {"vm.L.H", Key(u"L", kVirtualInstanceType, {{kKindTag, "H"}})},
      {"phm-group.\u0416", Key(u"\u0416", "vdl::groups::physical_machines")},
      {"xyz.", Key(u"", "")},
      {"url.a.b", Key(u"a", "url")},
      {"[]", ItemKey()},
      {R"([["LocalID","old"], ["LocalID","a.b"], ["ItemType",true], ["y","first"], ["y","second"], ["x","lost"]])",
       Key(u"a.b", "true", {{Common::Guid(), "first"}})},
      {R"([["4b2a7a93-a44f-4155-bde3-a023c57c9431","{x"]])", Key(u"", "", {{kKindTag, "{x"}})},
  };
  for (const auto& [id, key] : cases) EXPECT_TRUE(DeserializeItemKey(id) == key) << id;
}

TEST(ItemKeyText, MalformedIdsAreRefused) {
  // Without a dot there is no dot form, and an array must consist of pairs. Text that is not valid
  // JSON gets a different code, and a number as value ends in a plain runtime error.
  for (const char* id :
       {"", "phm", "url", R"([["a","b","c"]])", R"([{"a":"b","c":"d"}])", "[null]"}) {
    EXPECT_ERROR(DeserializeItemKey(id), Http::kWrongFormat) << id;
  }
  EXPECT_ERROR(DeserializeItemKey("[["), Http::kBadRequest);
  EXPECT_THROW(DeserializeItemKey(R"([["LocalID",5]])"), std::runtime_error);
}

}  // namespace
}  // namespace ZqmRestApi
