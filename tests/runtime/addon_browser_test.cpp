#include "runtime/addon_browser.h"

#include <gtest/gtest.h>

#include "runtime/loader_provider_client.h"
#include "tests/support/capture.h"

namespace Core {
namespace {

struct Lamp {
  int switched = 0;
};
struct Bell {};

struct LampAddon : AddOnImplBase<Lamp> {};
struct BellAddon : AddOnImplBase<Bell> {};

struct LampSwitch : AddonHandler<Lamp> {
  void Handle(Lamp& lamp) override { ++lamp.switched; }
};

struct Loader : AddonsLoader {
  Common::Error LoadModule(const Common::String&) override { return {}; }
  void ForEachAddon(AddonHandler<Addon>& handler) override {
    handler.Handle(bell);
    handler.Handle(lamp);
  }

  BellAddon bell;
  LampAddon lamp;
};

class AddonBrowsing : public testing::Test, private AddonLoaderProvider {
 protected:
  AddonBrowsing() { AddonLoaderProviderClient::SetInstance(this); }
  ~AddonBrowsing() override {
    const Testing::AssertionCapture replacing;
    AddonLoaderProviderClient::SetInstance(nullptr);
  }

  std::shared_ptr<AddonsLoader> GetLoader(const Common::String& folder,
                                          const std::string& name) override {
    asked_ = {folder, name};
    if (loader_ == nullptr) throw Common::Error(Common::ErrorCode(1), "out of loaders");
    return loader_;
  }

  std::shared_ptr<Loader> loader_;
  std::pair<Common::String, std::string> asked_;
};

TEST_F(AddonBrowsing, ReachesOnlyTheAddonsOfTheWantedType) {
  loader_ = std::make_shared<Loader>();
  LampSwitch lampSwitch;
  AddonTypeFilter<Lamp> filter(lampSwitch);

  AddonBrowser().GetLoader()->ForEachAddon(filter);

  EXPECT_EQ(loader_->lamp.switched, 1);
}

TEST_F(AddonBrowsing, FailingProviderIsTracedAndLeavesNoLoader) {
  const Testing::LogCapture log;

  EXPECT_EQ(AddonBrowser().GetLoader(), nullptr);

  EXPECT_NE(log.Text().find("add-ons cannot be reached"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("out of loaders"), std::string::npos);
}

TEST_F(AddonBrowsing, AFailingRepeatKeepsTheLoaderAndTheProviderGetsBothTexts) {
  loader_ = std::make_shared<Loader>();
  AddonBrowser browser("first");
  EXPECT_EQ(asked_, std::pair(Common::String(), std::string("first")));

  const Testing::LogCapture log;
  loader_ = nullptr;
  browser.Initialize(u"folder", "second");
  EXPECT_EQ(asked_, std::pair(Common::String(u"folder"), std::string("second")));
  EXPECT_NE(browser.GetLoader(), nullptr);
  EXPECT_NE(log.Text().find("out of loaders"), std::string::npos);
}

}  // namespace
}  // namespace Core
