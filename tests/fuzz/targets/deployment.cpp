// Input: the body of a deployment request, served by the route over the development host's store
// and task engine. The store is emptied after each input.

#include "rest/plans/deployment.h"

#include "host/components/component_table.h"
#include "host/engine/task_engine.h"
#include "host/platform/async_service.h"
#include "host/server/request.h"
#include "host/server/router.h"
#include "host/store/store_front.h"
#include "http/register_handler.h"
#include "json/strict.h"
#include "por/handle/value_getter.h"
#include "protection/plan.h"
#include "rest/query.h"
#include "tests/fuzz/harness.h"
#include "tests/support/temp_dir.h"

namespace {

using Fuzz::Require;

// Serves deployment requests in process: Deploy sends a body through the route and reports whether
// it was taken, while Plans, IsEmpty and Empty go to the store directly.
class Service {
 public:
  Service() {
    using Runtime::ComponentId;
    // SQLite then does not wait for the disk after each write, which costs nothing here, as the
    // database goes with its temporary folder.
    database_.Execute("PRAGMA synchronous = OFF");
    components_.Add<Dml::PostOffice>(ComponentId::PostOffice, front_);
    components_.Add<Duv::MessageTranslator>(ComponentId::MessageTranslator, engine_);
    components_.Add<Duv::Brain>(ComponentId::Brain, engine_);
  }

  // False when the request is refused.
  bool Deploy(std::string_view body) {
    auto request = Host::MakeRequest(Http::Method::Put, "/");
    // The route admits local callers only, so the request has to bear a loopback address.
    request->GetHeaders().Insert(Http::kRemoteAddressHeader, "127.0.0.1");
    request->SetBody(std::make_unique<Http::StringBody>(std::string(body)));
    Http::SyncFunctionRequestHandler route(
        ZqmRestApi::PutDeployment, Runtime::ServiceHolder(&components_), Http::Callers::LocalOnly);
    const Host::Reply reply = Host::CallHandler(route, std::move(request));
    if (reply.status == Http::Status::kNoContent) return true;
    Json::Value error;
    Require(StrictJson::Parse(reply.body, error) && error.isMember("serCode"),
            "a refusal is an error document");
    return false;
  }

  std::vector<Host::Object> Plans() const {
    return store_.FindAll(ZqmRestApi::MakeTypePattern(Dori::Protection::kPlanType).GetUnit());
  }

  bool IsEmpty() const { return store_.Report({}).empty(); }

  void Empty() {
    store_.Change([](Host::ObjectStore::Transaction& changes) { changes.EraseMatching({}); });
    Require(IsEmpty(), "every object can be erased");
  }

 private:
  // The order matters: each member is built from those above it and destroyed before them, so the
  // database is closed before its folder is removed.
  Testing::TempDir folder_;
  Host::Database database_{folder_ / "state.db"};
  Host::ObjectStore store_{database_};
  Host::StoreFront front_{store_};
  Host::TaskEngine engine_{store_, std::chrono::seconds(1)};
  Host::ComponentTable components_;
};

// Expects a store with exactly one plan. The id is read from the stored plan, not from the input,
// and the removal takes the same route as the deployment.
void RemoveOnlyPlan(Service& service) {
  const std::vector<Host::Object> plans = service.Plans();
  Require(plans.size() == 1, "a deployed plan is stored once");
  const auto id = Por::Util::GetValue<Common::Guid>(Por::ConstUnit(plans.front()).Get("ID"));
  Require(service.Deploy(R"({"state":"removing","subject":{"id":")" + Common::GuidToString(id) +
                         R"("}})") &&
              service.Plans().empty(),
          "a deployed plan can be removed");
}

void Check(Service& service, std::string_view input) {
  if (!service.Deploy(input)) return Require(service.IsEmpty(), "a refusal stores nothing");

  Json::Value body;
  Require(StrictJson::Parse(input, body), "an accepted body is JSON");
  // A body without a state yields null here, which differs from "removing", so it counts as a
  // deployment.
  if (body["state"] != "removing") {
    // The same body is sent twice so that the count in RemoveOnlyPlan shows that the second
    // deployment replaced the first plan and added none.
    Require(service.Deploy(input), "a plan can be deployed again");
    RemoveOnlyPlan(service);
  }
  // The service outlives the input, and the check that a refusal stores nothing holds only if the
  // next input finds the store empty.
  service.Empty();
}

}  // namespace

void Fuzz::Run(std::string_view input) {
  static Service service;
  Check(service, input);
  Host::StopAsyncService();
}
