#include "plugin/entry.h"

#include "common/diagnostics/log_bind.h"
#include "http/server.h"
#include "plugin/routes.h"

namespace {

class Controller final : public Core::AddonController {
  Logging::Bind traces_;
};

class ZqmServerModelBuilderAddon final : public Core::AddOnImplBase<Http::ServerModelBuilder> {
 public:
  // The service's components may go once it has let go of its add-ons.
  ~ZqmServerModelBuilderAddon() override { ZqmRestApi::StopRoutes(); }

  void Build(Http::Server::HandlerRegistry& handlers, ComponentRegistry& components) override {
    ZqmRestApi::RegisterRoutes(handlers, Runtime::ServiceHolder(&components));
  }
};

void CreateAddon(Core::AddonRegistrar& registrar) {
  registrar.Register(std::make_unique<ZqmServerModelBuilderAddon>());
}

}  // namespace

void LoadAddons(Core::AddonRegistrar* registrar) {
  static const Controller controller;
  CreateAddon(*registrar);
}
