#include "dml/store/object_key.h"

#include "async/errors.h"
#include "common/diagnostics/log_level.h"
#include "dml/errors.h"
#include "dml/messages.h"
#include "por/model/cast.h"
#include "por/ops/walk_levels.h"

namespace Dml {
namespace {

using Por::View::Trait;
using Por::View::Unit;

class ExtractKeyObject : public Por::ItemProcessor<const Unit>,
                         public Por::ItemProcessor<const Trait> {
 public:
  bool Process(const Unit& unit) override {
    unit.GetTraits().Find(kPrimaryKeyTrait, *this);
    if (key_ == nullptr) return false;
    if (Por::Util::GetValueTypeIndex(*key_) == Por::Kind::Nil) key_ = &unit;
    return true;
  }

  bool Process(const Trait& trait) override {
    key_ = &trait.GetValue();
    return true;
  }

  const Unit* GetKey() const { return key_; }

 private:
  const Unit* key_ = nullptr;
};

}  // namespace

const Unit* FindObjectKey(const Unit& object) {
  ExtractKeyObject extractor;
  Por::Util::WalkUnitLevels(object, extractor);
  return extractor.GetKey();
}

const Unit* GetObjectKey(const Unit& object) {
  if (const Unit* key = FindObjectKey(object)) return key;
  throw Common::Error(kNoObjectKey, NoObjectKeyKey,
                      {{Async::kTraceLevelField, int{Common::kLogVerbose}}});
}

}  // namespace Dml
