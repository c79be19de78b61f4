#include "por/serialize/subject_info.h"

#include "common/text/string.h"

namespace Serialization {
namespace {

bool AreListsEqual(const MetaInfoList& left, const MetaInfoList& right) {
  return left && right ? *left == *right : left == right;
}

}  // namespace

bool operator==(const MetaInfoTrait& left, const MetaInfoTrait& right) {
  using Common::ViewOf;
  return ViewOf(left.Name) == ViewOf(right.Name) && ViewOf(left.Type) == ViewOf(right.Type) &&
         ViewOf(left.Value) == ViewOf(right.Value);
}

MetaInfoList MakeMetaInfo(std::initializer_list<MetaInfoTrait> traits) {
  return std::make_shared<const std::vector<MetaInfoTrait>>(traits);
}

bool operator==(const SubjectInfo& left, const SubjectInfo& right) {
  return left.Name == right.Name && AreListsEqual(left.MetaInfo, right.MetaInfo) &&
         AreListsEqual(left.AdditionalMetaInfo, right.AdditionalMetaInfo);
}

}  // namespace Serialization
