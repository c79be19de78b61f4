/*
 * Checks how an item of a hierarchy is turned into readable paths and descriptions, and in which
 * order these are offered. The parameterised tests fill a store with rows, open a hierarchy on it,
 * run an asynchronous job and compare what a Recorder was offered with a fixed list. They run
 * under both timings of the store, so the expected lists must hold whether a lookup completes
 * inside the call or on another thread. The last test swaps the store for a hierarchy whose lookup
 * stays pending until the test ends it.
 */
#include <thread>

#include <gtest/gtest.h>

#include "async/errors.h"
#include "items/errors.h"
#include "items/human_path/describe_item.h"
#include "items/human_path/enumerate_paths.h"
#include "items/human_path/errors.h"
#include "items/human_path/responsibility.h"
#include "items/human_path/utils_human.h"
#include "items/keys/key_tags.h"
#include "items/keys/patterns.h"
#include "items/tree/hierarchy_creation.h"
#include "por/errors.h"
#include "tests/support/async/fakes.h"
#include "tests/support/errors.h"
#include "tests/support/items/rows.h"
#include "tests/support/store/test_store.h"

namespace Dori::Human {
namespace {

using namespace Testing;
using Common::ConvertToUtf8;
using Common::Error;
using Gxt::ItemKey;
using Texts = std::vector<std::string>;

// Each item has a type of its own name.
ItemKey Key(const char* name) { return {Common::ToUtf16String(name), name}; }

// The signed type matters: the reader of this attribute takes an unsigned number as 0.
Tree Ranked(std::int32_t routeType) { return Composite({{"HumanRouteType", routeType}}); }

// Notes "path@priority" or "protocol:path", and stops at the offer of that number.
struct Recorder final : PathProcessor, DescriptionConsumer {
  bool Process(const Common::String& path, std::int32_t priority) override {
    return Note(ConvertToUtf8(path) + '@' + std::to_string(priority));
  }
  bool Consume(const Description& description) override {
    return Note(ConvertToUtf8(description.protocol + u':' + description.path));
  }
  // Returns true to end the search. The size is compared after the push, so it is at least 1 and a
  // stopAt of 0 never ends anything.
  bool Note(std::string offer) {
    offers.push_back(std::move(offer));
    return offers.size() == stopAt;
  }

  std::size_t stopAt = 0;
  Texts offers;
};

// The store holds the route file, folder, volume, top, and completes with the parameter's timing.
class HumanPath : public testing::TestWithParam<TestStore::Completion> {
 protected:
  HumanPath() {
    PutItem("top", {});
    PutItem("volume", {"top"});
    PutItem("folder", {"volume"});
    PutItem("file", {"folder"});
  }

  // Putting a name again replaces its row, which lets a test give "top" or "file" other parents or
  // attributes after the constructor has run.
  void PutItem(const char* name, std::initializer_list<const char*> parents,
               const std::optional<Tree>& attributes = {}) {
    std::vector<ItemKey> keys;
    for (const char* parent : parents) keys.push_back(Key(parent));
    host.store.Put(*ItemRow(Key(name), keys, attributes));
  }

  void PutType(const char16_t* id, const Tree& extensions) {
    host.store.Put(*ItemTypeRow(id, extensions));
  }

  // The fixed root is the key of "folder", so a path that an expert builds from its own roots for
  // "file" is just "file".
  void PutExpert(const char16_t* id, const Tree& names, const Tree& layer, const Tree& protocols) {
    PutType(id, Composite({{"ResolveExpert", true},
                           {"AlternativeNames", names},
                           {"HumanResponsibiliyLayer", layer},
                           {"HumanProtocols", protocols},
                           {"FixedResolveRoots", Array({KeyUnit(Key("folder"))})}}));
  }

  // Each call opens a hierarchy of its own, so a test can put more rows between two calls of
  // Descriptions.
  std::unique_ptr<Gxt::Hierarchy> Open() {
    std::unique_ptr<Gxt::Hierarchy> hierarchy;
    Gxt::CreateHierarchy(Gxt::Query::Patterns::ItemByKey(Key("top")), {}, host.front,
                         Por::GetFactory(), hierarchy)
        .ThrowIfFailure();
    return hierarchy;
  }

  // These two throw the job's failure.
  Texts Paths(const char* item, const ResolveSettings& settings, std::size_t stopAt = 0) {
    const auto hierarchy = Open();
    const Gxt::HierarchyToItemCollection collection(*hierarchy);
    Recorder recorder;
    recorder.stopAt = stopAt;
    ResultRecorder result;
    // Declared last, the job is destroyed first, also when the failure is thrown, while the
    // recorder and the result it was given still exist.
    const auto job = EnumeratePaths(Key(item), nullptr, recorder, settings, collection, result);
    result.Wait().ThrowIfFailure();
    return recorder.offers;
  }

  Texts Descriptions(const char* item, const Gxt::Context& context = {}, std::size_t stopAt = 0) {
    const auto hierarchy = Open();
    Recorder recorder;
    recorder.stopAt = stopAt;
    ResultRecorder result;
    const auto job = DescribeItem(*hierarchy, Key(item), context, recorder, result);
    // The wait must precede the reading of the offers, which may be added on another thread.
    result.Wait().ThrowIfFailure();
    return recorder.offers;
  }

  // Members are initialised before the constructor body, which already puts rows here. The test
  // parameter is set before the fixture is created, so GetParam works at this point.
  TestStore host{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, HumanPath,
                         testing::Values(TestStore::Completion::InsideTheCall,
                                         TestStore::Completion::OnServiceThread));

// A root given by type is part of the path, while a root given by key is left out: for "volume"
// these are "volume/folder/file" and "folder/file".
TEST_P(HumanPath, StartsAtATypeOrBelowAKey) {
  const ResolveSettings both{.FixedResolveRoots = {Key("volume")}, .ResolveRoots = {"volume"}};
  // If the item is itself the fixed root, its path is empty but still offered. A tag on the root's
  // key does not stop it from matching. A shadow layer drops "folder" from the middle of a path,
  // but the item stays although its own type is listed too.
  const std::pair<ResolveSettings, Texts> cases[] = {
      {{}, {}},
      {both, {"volume/folder/file@0", "folder/file@0"}},
      {{.ResolveRoots = {"elsewhere", "file", "folder"}}, {"file@0", "folder/file@0"}},
      {{.FixedResolveRoots = {Key("file")}}, {"@0"}},
      {{.FixedResolveRoots = {WithKeyTag(Key("folder"), "kind")}}, {"file@0"}},
      {{.ResolveRoots = {"volume"}, .ResolveShadowLayer = {"folder", "file"}}, {"volume/file@0"}},
      {{.ResolveRoots = {"folder"}, .DisplayNameMode = DisplayNameMode(true)}, {"folder!/file!@0"}},
  };
  for (const auto& [settings, paths] : cases) EXPECT_EQ(Paths("file", settings), paths);
  EXPECT_EQ(Paths("file", both, 1), Texts{"volume/folder/file@0"});
}

// The priority is the highest rank from the item up to and including the root: 5 from "volume",
// though "file" has 2, and 2 below "folder", which has no rank and counts as 0. The -1 of "top"
// rejects the paths that start there, by key as well as by type.
TEST_P(HumanPath, RouteTypesUpToTheRootRankOrRejectAPath) {
  PutItem("top", {}, Ranked(-1));
  PutItem("volume", {"top"}, Ranked(5));
  PutItem("file", {"folder"}, Ranked(2));
  EXPECT_EQ(Paths("file", {.FixedResolveRoots = {Key("top"), Key("volume"), Key("folder")},
                           .ResolveRoots = {"top"}}),
            (Texts{"folder/file@5", "file@2"}));
}

// The order of HumanPathRefs decides, not that of the attributes: "Absent" is missing, "A" is a
// number, so "C" wins over "B". A negative rank does not reject a link but becomes its priority.
// "folder" has no link and falls back to its routes.
TEST_P(HumanPath, TheFirstLinkThatIsAStringReplacesTheRoutes) {
  PutItem("file", {"folder"},
          Composite({{"A", 1}, {"B", u"/b"}, {"C", u"/c"}, {"HumanRouteType", -3}}));
  const ResolveSettings settings{.ResolveRoots = {"volume"},
                                 .HumanPathRefs = {u"Absent", u"A", u"C", u"B"}};
  EXPECT_EQ(Paths("file", settings), Texts{"/c@-3"});
  EXPECT_EQ(Paths("folder", settings), Texts{"volume/folder@0"});
}

TEST_P(HumanPath, AnItemThatCannotBeReadFailsTheSearch) {
  PutItem("broken", {"top"}, Composite({{"ErrorItemInfo", Error(kFakeFailure)}}));
  PutItem("malformed", {"top"}, Tree(1));
  // An item that is its own parent must end in a failure instead of an endless climb.
  PutItem("loop", {"loop"});
  const std::pair<const char*, Codes> cases[] = {
      {"missing", {Gxt::kRouteFailed, Gxt::kItemNotFound}},
      {"broken", {Gxt::kRouteFailed, Gxt::kErrorItem, kFakeFailure}},
      {"malformed", {Por::kTypeMismatch}},
      {"loop", {Gxt::kRouteFailed}},
  };
  for (const auto& [item, expected] : cases) {
    // The lambdas capture this plain pointer because some compilers reject a structured binding in
    // a capture.
    const char* const name = item;
    const Error byLink = ThrownBy([&] { Paths(name, {.HumanPathRefs = {u"Path"}}); });
    const Error byRoute = ThrownBy([&] { Descriptions(name); });
    for (const Error& error : {byLink, byRoute}) {
      Codes codes = CodesOf(error);
      // The code that the job adds as context is dropped, so that both ways of reading the item
      // compare equal to the same list.
      std::erase(codes, Async::kJobContext);
      EXPECT_EQ(codes, expected) << name;
    }
  }
}

// Equal priorities keep the order of the parents: "d" and "b" both have 5, and "d" is named first
// in the row of "file".
TEST_P(HumanPath, RoutesAreOfferedByPriorityAndThenInTheirOrder) {
  PutItem("a", {"top"});
  PutItem("b", {"top"}, Ranked(5));
  PutItem("c", {"top"}, Ranked(3));
  PutItem("d", {"top"}, Ranked(5));
  PutItem("file", {"a", "d", "c", "b"});
  EXPECT_EQ(Descriptions("file"),
            (Texts{"root:d!/file!", "root:b!/file!", "root:c!/file!", "root:a!/file!"}));
}

// Without a fixed root, paths start below the hierarchy's root and use display names. A fixed root
// turns these off unless the context asks for them. One that is not a valid key is an error and is
// not ignored.
TEST_P(HumanPath, TheContextChoosesTheRootAndTheNames) {
  const Tree root = KeyUnit(Key("volume"));
  const std::pair<Tree, const char*> cases[] = {
      {Composite(), "root:volume!/folder!/file!"},
      {Composite({{"HumanMatchByDisplayName", false}}), "root:volume/folder/file"},
      {Composite({{"FixedHumanRoot", root}}), "root:folder/file"},
      {Composite({{"FixedHumanRoot", root}, {"HumanMatchByDisplayName", true}}),
       "root:folder!/file!"},
  };
  for (const auto& [context, path] : cases) {
    EXPECT_EQ(Descriptions("file", context.Copy()), Texts{path});
  }
  EXPECT_ERROR(Descriptions("file", Composite({{"FixedHumanRoot", Composite()}}).Copy()),
               Por::kPropertyNotFound);
}

// An expert whose layer holds the item's type offers a path from its own roots. An expert for the
// protocol, which is the type's first alternative name, lends its name to the path of the item's
// own type.
TEST_P(HumanPath, ExpertsComeFirstThenTheOwnTypeThenTheRoot) {
  const auto putOwnType = [this](bool proxied) {
    PutType(u"file", Composite({{"AlternativeNames", Array({u"smb", u"other"})},
                                {"ResolveRoots", Array({u"folder"})},
                                {"IsProxied", proxied}}));
  };
  const Tree none = Array();
  const Tree smb = Array({u"smb"});
  const Tree files = Array({u"file"});
  const std::string root = "root:volume!/folder!/file!";

  // None of the next five types may add an offer: the first is no expert, "1." has another layer,
  // "2." matches just the second name of "file", and the last two have no name to offer.
  putOwnType(false);
  PutType(u"0.no expert", Composite({{"AlternativeNames", files}, {"HumanProtocols", smb}}));
  PutExpert(u"1.other layer", Array({u"Other"}), Array({u"folder"}), smb);
  PutExpert(u"2.other protocol", Array({u"Other"}), none, Array({u"other"}));
  PutExpert(u"3.nameless", none, files, none);
  PutExpert(u"4.nameless", none, none, smb);
  EXPECT_EQ(Descriptions("file"), (Texts{"smb:folder/file", root}));

  // These are put in reverse, yet "Y" is offered before "Z", and "a" is chosen over "b". "Files"
  // takes the place of "smb" in front of the same path, and "Network" does not appear.
  PutExpert(u"z", Array({u"Z"}), files, none);
  PutExpert(u"y", Array({u"Y"}), files, none);
  PutExpert(u"b", Array({u"Network"}), none, smb);
  PutExpert(u"a", Array({u"Files"}), none, smb);
  EXPECT_EQ(Descriptions("file"), (Texts{"Y:file", "Z:file", "Files:folder/file", root}));
  EXPECT_EQ(Descriptions("file", {}, 2), (Texts{"Y:file", "Z:file"}));

  // A proxied type loses the path of its own, and with it the offer under the name "Files". The
  // layer's experts and the root remain.
  putOwnType(true);
  EXPECT_EQ(Descriptions("file"), (Texts{"Y:file", "Z:file", root}));
}

// The "nfs" that ends the list of "a" and starts that of "c" is kept once, but "smb" returns after
// it and stays. "b" is passed over because "net" is not its first name.
TEST_P(HumanPath, ProtocolsAreCollectedWithoutAdjacentRepetitions) {
  const Tree net = Array({u"net"});
  PutExpert(u"a", net, Array(), Array({u"smb", u"nfs"}));
  PutExpert(u"b", Array({u"other", u"net"}), Array(), Array({u"sftp"}));
  PutExpert(u"c", net, Array(), Array({u"nfs", u"smb"}));
  EXPECT_EQ(CollectHumanProtocols(u"net", *Open()),
            (std::vector<Common::String>{u"smb", u"nfs", u"smb"}));
}

TEST_P(HumanPath, DescribeGivesTheFirstDescriptionOrLeavesItsResultAlone) {
  // This type has a name but no roots, so the description of "folder" comes from the root instead.
  PutType(u"folder", Composite({{"AlternativeNames", Array({u"without paths"})}}));
  // Both routes have priority 0, so the one through the first parent wins over the direct one from
  // "top".
  PutItem("twice", {"folder", "top"});
  PutItem("outside", {});
  const auto hierarchy = Open();
  Gct::ItemDescription out;
  const auto describe = [&](const char* item) {
    return Gct::Describe(*hierarchy, Key(item), nullptr, Por::GetFactory(), out);
  };

  EXPECT_SUCCESS(describe("twice"));
  EXPECT_EQ(out.second, u"volume!/folder!/twice!");
  EXPECT_SUCCESS(describe("folder"));
  EXPECT_TRUE(HasCode(describe("outside"), Gct::kNoDescription));
  EXPECT_TRUE(describe("missing").Contains(Gxt::kItemNotFound));
  // The two failures above must leave the description of "folder" in place.
  EXPECT_EQ(out, Gct::ItemDescription(u"root", u"volume!/folder!"));
}

TEST_P(HumanPath, ACancelThatRacesWithTheJobGivesOneResult) {
  PutType(u"file",
          Composite({{"AlternativeNames", Array({u"own"})}, {"HumanPathRefs", Array({u"Path"})}}));
  const auto hierarchy = Open();
  for (int round = 0; round < 100; ++round) {
    Recorder recorder;
    ResultRecorder result;
    const auto job = DescribeItem(*hierarchy, Key("file"), nullptr, recorder, result);
    // The growing pause moves the cancel from right after the start to 990 yields later, so that
    // it can meet the job at different stages.
    for (int pause = 0; pause < round * 10; ++pause) std::this_thread::yield();
    job->Cancel();
    const Error error = result.Wait();
    // A cancelled job must have offered nothing, and a finished one exactly the root's
    // description.
    EXPECT_EQ(recorder.offers.size(), error.Contains(Async::kCancelled) ? 0u : 1u);
  }
}

// Has one type, whose items have links, and leaves every lookup to the test.
struct ManualHierarchy final : Gxt::Hierarchy {
  ItemKey GetRootKey() const override { return Key("top"); }
  // "linked" gets a type with links, while "routed" gets none and is left with the route from the
  // root. Both need a lookup before anything can be offered.
  std::shared_ptr<Gxt::ItemType> FindType(const std::string& id) const override {
    const Tree extensions =
        Composite({{"AlternativeNames", Array({u"own"})}, {"HumanPathRefs", Array({u"Path"})}});
    if (id != "linked") return nullptr;
    return std::make_shared<Gxt::ItemType>(id, Texts(), extensions.Copy());
  }
  void ForEachType(Gxt::ItemTypeConsumer& consumer) const override {
    consumer.Consume(FindType("linked"));
  }
  std::shared_ptr<Async::Job> ResolveItem(const ItemKey&, const Gxt::Context&, Gxt::ItemConsumer&,
                                          Async::ActionHandler& handler) const override {
    return lookup.Execute(handler);
  }
  std::shared_ptr<Async::Job> ReportChildren(const ItemKey&, const Gxt::Context&,
                                             Gxt::ItemConsumer&,
                                             Async::ActionHandler& handler) const override {
    return Async::CompleteWithSuccess(handler);
  }

  // Mutable because ResolveItem is const but has to start the action.
  mutable ManualAction lookup;
};

TEST(DescribeItem, APendingLookupThatFailsOrIsCancelledEndsTheWholeJob) {
  for (const char* item : {"linked", "routed"}) {
    for (const Common::ErrorCode code : {Async::kCancelled, kFakeFailure}) {
      SCOPED_TRACE(item);
      const ManualHierarchy hierarchy;
      Recorder recorder;
      std::shared_ptr<Async::Job> job;
      // The handler drops the test's reference to the job, so the job must survive being released
      // from within its own completion.
      ResultRecorder result([&job] { job.reset(); });
      job = DescribeItem(hierarchy, Key(item), nullptr, recorder, result);
      // Were the result already here, the handler would have run before job was assigned and
      // released nothing.
      ASSERT_FALSE(result.IsCompleted());

      if (code == Async::kCancelled) {
        // The temporary copy keeps the job alive until Cancel returns, since the handler resets
        // the variable during the call.
        std::shared_ptr(job)->Cancel();
      } else {
        hierarchy.lookup.Complete(Error(code));
      }
      EXPECT_TRUE(result.Wait().Contains(code));
      // One execution shows that "linked" does not go on to the root's route after its link lookup
      // has ended badly.
      EXPECT_EQ(hierarchy.lookup.CountExecutions(), 1);
      EXPECT_EQ(recorder.offers, Texts());
    }
  }
}

}  // namespace
}  // namespace Dori::Human
