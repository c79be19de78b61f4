/*
 * Looks up one item and hands a path stored in its attributes to a receiver. The lookup job calls
 * back with the item, and the callback then searches the attributes.
 */
#include "items/human_path/read_path_link.h"

#include "common/text/format_message.h"
#include "items/human_path/key_readers.h"
#include "items/human_path/messages.h"
#include "items/keys/key_text.h"
#include "items/tree/lookup_item.h"

namespace Dori::Human {
namespace {

void EmitPathLink(const Gxt::Item& item, const std::vector<Common::String>& pathRefs,
                  PathProcessor& receiver) {
  for (const Common::String& name : pathRefs) {
    // The order of the names is their precedence. If none of them yields a text, the receiver is
    // not called and no error is raised here.
    if (const std::optional<Common::String> link = ReadText(item.GetAttributes(), name)) {
      receiver.Process(*link, ReadHumanRouteType(item));
      return;
    }
  }
}

}  // namespace

std::shared_ptr<Async::Job> ReadPathLinks(const Gxt::ItemKey& key, const Gxt::Context& context,
                                          std::vector<Common::String> pathRefs,
                                          PathProcessor& receiver,
                                          const Gxt::ItemCollection& collection,
                                          Async::ActionHandler& handler) {
  const Common::String reason =
      Common::FormatMessage(PathLinkRequestedKey, Gxt::FormatItemKey(key));
  // The callback owns the names, so they last as long as it does, but it holds the receiver only
  // by reference.
  auto onFound = [pathRefs = std::move(pathRefs), &receiver](std::unique_ptr<Gxt::Item> item) {
    EmitPathLink(*item, pathRefs, receiver);
  };
  return Gxt::LookupItem(collection, {key, reason}, context, std::move(onFound), handler);
}

}  // namespace Dori::Human
