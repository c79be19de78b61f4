/*
 * Reads plans and their statuses through the request handlers from a test store and checks the
 * answers, the error codes and the log. Each test gets a fresh store, fills it with StorePlan or
 * Protection, and then calls a handler by way of Get. The order of the puts matters, because the
 * plan list follows it and, between equally serious statuses, the first one stored is reported.
 * One test puts a counting post office in front of the store, to see how often it is asked.
 */
#include <atomic>

#include <gmock/gmock.h>

#include "protection/plan_from_json.h"
#include "rest/plans/protection_plan.h"
#include "rest/plans/protection_plan_state.h"
#include "tests/rest/json_expectations.h"
#include "tests/support/capture.h"
#include "tests/support/store/test_store.h"

namespace ZqmRestApi {
namespace {

using namespace Testing;

class PlanReading : public testing::Test {
 protected:
  static Common::Guid Id(std::uint32_t number) { return {.Data1 = number}; }

  Answer Get(Http::HandlerFunction* handler, std::string id = {}) {
    return Call(handler, host_.components, {.id = std::move(id)});
  }

  // The type of origin matters, not just its number: the default 1u converts, while the tests pass
  // 1ll to store a plan whose conversion fails.
  void StorePlan(std::uint32_t id, const Tree& origin = 1u) {
    host_.store.Put(
        *Composite({{"ID", Id(id)}, {"Origin", origin}}).With("Is", u"Dori::Dto::ProtectionPlan"));
  }

  // The two plan IDs differ by 0x100, so an answer shows which was used: for plan 1 the local ID
  // is 1 and the central one 0x101.
  static Tree Protection(std::uint32_t id, std::uint32_t plan, const Tree& lastFinish) {
    return Composite({{"ID", Id(id)},
                      {"Local", Composite({{"PlanID", Id(plan)}})},
                      {"Centralized", Composite({{"PlanID", Id(plan + 0x100)}})},
                      {"LastFinishInfo", lastFinish}})
        .With("Is", u"Dori::Dto::ItemProtection");
  }

  TestStore host_;
};

TEST_F(PlanReading, EmptyListsHaveNoData) {
  EXPECT_EQ(Get(GetBackupPlanList).body, "{\"total\":0}\n");
  EXPECT_EQ(Get(GetProtectionPlanStatuses).body, "{\"total\":0}\n");
}

TEST_F(PlanReading, AConvertedPolicyReadsBackAsItsPlan) {
  host_.store.Put(Dori::Protection::ParsePlanFromBM(ParseJson(R"({
      "id":"cccccccc-0000-4000-8000-000000000003", "updatedAt":"2024-01-01T00:00:00Z",
      "enabled":true, "origin":"local",
      "sources":[{"id":"M@I", "itemType":"vdl::instances::physical_instance", "displayName":"host1",
                  "tags":{"4B2A7A93-A44F-4155-BDE3-A023C57C9431":"gct::disks",
                          "0B781614-5AED-4A10-9B79-0A607CB7EEAE":"M"}}],
      "legacyPlan":{"__tp":16, "__tr":{"Is":"Dori::Dto::ProtectionPlan"},
                    "__vl":{"Name":"Daily", "Options":{}}}})"))
                      .GetUnit());
  // A second plan, so that the request has to pick the right one by its ID.
  StorePlan(1);
  EXPECT_TRUE(
      SameJson(Get(GetBackupPlan, "cccccccc-0000-4000-8000-000000000003").json, R"({"data":[{
      "id":"CCCCCCCC-0000-4000-8000-000000000003", "name":"Daily", "backupType":"machines",
      "editable":false, "enabled":1, "isDefault":false, "origin":"local",
      "options":{"backupOptions":{"archiveProtection":{"algorithm":"none", "usePassword":false}}},
      "sources":{"data":[{"displayName":"host1", "id":"phm.M@I.disks.M"}]}}]})"));
}

TEST_F(PlanReading, TheListIsInTheStoresOrderAndFailsAsAWhole) {
  StorePlan(2);
  // Stored between the plans, this must neither be listed nor counted.
  host_.store.Put(*Protection(3, 2, Composite()));
  StorePlan(1);
  const Answer answer = Get(GetBackupPlanList);
  const Json::Value& list = answer.json;
  EXPECT_EQ(list["total"], 2);
  EXPECT_EQ(list["data"][0]["id"], Common::GuidToString(Id(2)));
  EXPECT_EQ(list["data"][1]["id"], Common::GuidToString(Id(1)));
  EXPECT_EQ(answer.body, StrictJson::WriteCompact(list));

  // A plan that fails is not the last, and all are counted.
  StorePlan(4, 1ll);
  StorePlan(5);
  const LogCapture log;
  const Answer failed = Get(GetBackupPlanList);
  // One bad plan fails the whole request; the plans that do convert are not returned without it.
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.Codes(), "0x00fa0018+0x00fa000a");
  EXPECT_THAT(log.Text(), testing::HasSubstr("converting protection plans, plansCount=4,"));
}

// One plan is converted as the store hands it over; its failure still follows the log line.
TEST_F(PlanReading, OnePlanIsWrittenCompactOrFailsAfterItsLogLine) {
  StorePlan(1);
  StorePlan(4, 1ll);
  const Answer answer = Get(GetBackupPlan, Common::GuidToString(Id(1)));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.json["data"][0]["id"], Common::GuidToString(Id(1)));
  EXPECT_EQ(answer.body, StrictJson::WriteCompact(answer.json));

  // Capturing starts after the good request, so the line found below belongs to the one that
  // fails.
  const LogCapture log;
  const Answer failed = Get(GetBackupPlan, Common::GuidToString(Id(4)));
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.Codes(), "0x00fa0018+0x00fa000a");
  EXPECT_THAT(log.Text(), testing::HasSubstr("converting protection plan, planID="));
}

// Forwards to the store, and counts what it is asked.
struct CountingOffice final : Dml::PostOffice {
  explicit CountingOffice(Dml::PostOffice& office) : store(office) {}

  std::shared_ptr<Async::Job> Subscribe(const Core::EntryPoint& site, const Dml::ViewSpec& view,
                                        const std::shared_ptr<Dml::ReportReader>& reader,
                                        std::unique_ptr<Dml::Subscription>& slot,
                                        Async::ActionHandler& handler) override {
    // Both kinds of request share one counter, so a second read is noticed whichever way it is
    // made.
    ++requests;
    return store.Subscribe(site, view, reader, slot, handler);
  }
  std::shared_ptr<Async::Job> Report(const Core::EntryPoint& site, const Dml::ViewSpec& view,
                                     const std::shared_ptr<Dml::ReportReader>& reader,
                                     Async::ActionHandler& handler) override {
    ++requests;
    return store.Report(site, view, reader, handler);
  }

  Dml::PostOffice& store;
  std::atomic<int> requests = 0;
};

// A plan that is missing or stored twice fails as the store's single read fails, from one read.
TEST_F(PlanReading, OnePlanIsAnsweredFromOneReadOfTheStore) {
  StorePlan(1);
  StorePlan(2);
  // Under a key of its own, so that the store keeps both.
  host_.store.Put(*Composite({{"ID", Id(2)}, {"Number", Tree(7u).With("PrimaryKey")}})
                       .With("Is", u"Dori::Dto::ProtectionPlan"));
  CountingOffice office(host_.front);
  Host::ComponentTable components;
  components.Add<Dml::PostOffice>(Runtime::ComponentId::PostOffice, office);
  for (const auto& [id, codes] :
       {std::pair{Id(1), ""}, {Id(2), "0x00fc0026+0x00fc0026"}, {Id(3), "0x00fc0038+0x00fc0038"}}) {
    // The office serves all three requests, so the count starts again for each.
    office.requests = 0;
    const Answer answer = Call(GetBackupPlan, components, {.id = Common::GuidToString(id)});
    EXPECT_EQ(answer.Codes(), codes) << answer.body;
    EXPECT_EQ(answer.status, *codes == '\0' ? 200 : 500);
    EXPECT_EQ(office.requests, 1);
  }
}

TEST_F(PlanReading, AnUnknownIdIsTheStoresFailure) {
  StorePlan(1);
  // A text that is no GUID gives the same leading code as an ID that is not stored, and no error
  // of its own.
  for (const std::string& id : {Common::GuidToString(Id(2)), std::string("nonsense")}) {
    const Answer answer = Get(GetBackupPlan, id);
    EXPECT_EQ(answer.status, 500);
    EXPECT_TRUE(answer.Codes().starts_with("0x00fc0038")) << answer.Codes();
  }
}

TEST_F(PlanReading, TheMostSeriousStatusOfAPlanIsReported) {
  // From least to most serious, which is not the order of the numbers: 20 outranks 70, and 30
  // outranks them all. The protections of earlier rows stay in the store, so each row must beat
  // everything before it; a new row belongs at its place in this order.
  const std::pair<std::uint32_t, const char*> ascending[] = {
      {10, "ok"},      {40, "waiting"}, {50, "running"}, {60, "pending"}, {70, "paused"},
      {20, "warning"}, {71, "unknown"}, {0, "not_run"},  {30, "error"}};
  std::uint32_t id = 0;
  for (const auto& [status, name] : ascending) {
    const std::string first = Common::GuidToString(Id(id + 1));
    // The status is stored twice to show that the first of two equals is reported, and the 10
    // after them shows that the last one stored does not win. The second row, for example, stores
    // 4, 5 and 6 and expects 4.
    for (const std::uint32_t stored : {status, status, 10u}) {
      host_.store.Put(*Protection(++id, 1, Composite({{"Status", stored}})));
    }
    const Json::Value answer = Get(GetProtectionPlanStatuses).json;
    EXPECT_EQ(answer["total"], 1);
    EXPECT_EQ(answer["data"][0]["lastStatus"], name);
    EXPECT_EQ(answer["data"][0]["id"], first);
  }
}

TEST_F(PlanReading, StatusesAreOrderedByTheirLocalOrCentralPlan) {
  const Tree finished =
      Composite({{"Status", 20u}, {"Time", 60ll}, {"CompletionResult", Common::Error()}});
  host_.store.Put(
      *Protection(1, 1, finished).With("Is", u"Dori::Dto::Centralized::ItemProtection"));
  host_.store.Put(*Protection(2, 2, finished));
  host_.store.Put(*Protection(3, 2, Composite()));
  host_.store.Put(*Protection(4, 0, Composite()));
  // The order is that of the plan IDs, none, 2 and 0x101, and not that of the store. Protection 1
  // is shown under its central plan because of its added type. Of the two for plan 2, the one with
  // an empty finish info is preferred to the warning, and is shown without a status. The null plan
  // ID of protection 4 is left out. Time 60 counts seconds from 1970, hence 00:01:00.
  EXPECT_TRUE(SameJson(Get(GetProtectionPlanStatuses).json, R"({"total":3, "data":[
      {"id":"00000004-0000-0000-0000-000000000000"},
      {"id":"00000003-0000-0000-0000-000000000000", "planId":"00000002-0000-0000-0000-000000000000"},
      {"id":"00000001-0000-0000-0000-000000000000", "planId":"00000101-0000-0000-0000-000000000000",
       "lastStatus":"warning", "lastFinishTime":"1970-01-01T00:01:00.000Z",
       "completionResult":null}]})"));
}

}  // namespace
}  // namespace ZqmRestApi
