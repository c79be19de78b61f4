// Input: the id by which a client names an item.

#include <algorithm>

#include "http/errors.h"
#include "items/keys/key_text.h"
#include "items/keys/key_unit.h"
#include "rest/convert/item_key_text.h"
#include "tests/fuzz/harness.h"

void Fuzz::Run(std::string_view input) {
  using namespace Dori::Gxt;
  ItemKey key;
  try {
    if (!Succeeds([&] { key = ZqmRestApi::DeserializeItemKey(std::string(input)); },
                  {Http::kBadRequest, Http::kWrongFormat})) {
      return;
    }
  } catch (const std::runtime_error&) {
    return;  // A JSON value that is no text.
  }
  FormatItemKey(key);

  // The store's form cuts texts at a NUL and mends their UTF-8, but only once.
  const ItemKey stored = Unit2ItemKey(Query::Patterns::KeyPattern(key).GetUnit());
  const Por::Unit unit = Query::Patterns::KeyPattern(stored);
  Require(Unit2ItemKey(unit.GetUnit()) == stored, "a key survives the store's form");

  const Json::Value id = ZqmRestApi::SerializeItemKey(unit);
  const ItemKey again = ZqmRestApi::DeserializeItemKey(id);
  // JSON has no form for an unpaired surrogate, and writes U+FFFD. In UTF-8 a surrogate begins
  // with ED A0 to ED BF.
  const std::string& type = stored.GetItemType();
  const bool typeHasSurrogate =
      std::ranges::adjacent_find(type, [](char lead, char next) {
        return lead == '\xED' && (static_cast<unsigned char>(next) & 0xE0) == 0xA0;
      }) != type.end();
  if (!typeHasSurrogate) Require(again.GetItemType() == type, "an id keeps the type");
  const auto isSurrogate = [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; };
  if (id.asString().starts_with('[') && std::ranges::none_of(stored.GetLocalID(), isSurrogate)) {
    Require(again.GetLocalID() == stored.GetLocalID(), "the array form keeps the local id");
  }
}
