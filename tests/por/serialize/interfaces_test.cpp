/*
 * Tests the parts of the serialization interface that must work with any reader, using one that
 * knows nothing of units. The reader offers only a flag and a blob, and a unit is loaded from that
 * blob as a route. Because its EndSubject throws, it also shows what a scope does when closing
 * fails. The last test fixes which parts of a subject description count for equality.
 */
#include <optional>

#include <gtest/gtest.h>

#include "por/builder/blob_walking_route.h"
#include "por/errors.h"
#include "por/serialize/por_aware.h"
#include "tests/support/capture.h"
#include "tests/support/por/sample_tree.h"

namespace Serialization {
namespace {

// A reader of some other format, which holds one route or none and cannot close a subject.
class ForeignReader : public Deserializer {
 public:
  explicit ForeignReader(std::optional<Por::Blob> route) : route_(std::move(route)) {}

  void ReadValue(const SubjectInfo& subject, bool& value) override {
    EXPECT_EQ(subject.Name, "is_empty");
    // The flag is what tells a loader to skip the value: with no route, value() below would throw.
    value = !route_;
  }
  void ReadValue(const SubjectInfo& subject, Por::Blob& value) override {
    EXPECT_EQ(subject.Name, "value");
    value = route_.value();
  }
  void EndSubject(const SubjectInfo&) override {
    // Throws on each call, so a load that succeeds with this reader proves that a failure to close
    // does not spoil the result.
    throw Common::Error(Por::kDeserializerFailed, "still open");
  }

  // Any read of another type fails the test at once, so loading is held to the flag and the blob.
  void ReadValue(const SubjectInfo&, Por::Byte&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Por::Word&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Por::SWord&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Por::DWord&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Por::SDWord&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Por::QWord&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Por::SQWord&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, double&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, std::string&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, SharedBlob&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Common::Guid&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Common::Error&) override { FAIL(); }
  void ReadValue(const SubjectInfo&, Common::String&) override { FAIL(); }
  void BeginSubject(const SubjectInfo&) override {}
  SubjectInfo GetCurrentSubject() override { return {}; }
  std::uint64_t GetSubjectVersion() override { return 0; }

 private:
  std::optional<Por::Blob> route_;
};

TEST(LoadUnit, ReadsARouteFromAForeignReader) {
  const Por::Unit tree = Testing::MakeSampleTree();
  ForeignReader full(Por::Util::WriteRoute(tree.GetUnit())), empty(std::nullopt);
  std::shared_ptr<Por::Construction::Unit> unit;
  Por::Serialization::LoadSharedUnit(full, unit);
  ASSERT_NE(unit, nullptr);
  EXPECT_TRUE(Testing::SameUnits(*unit, tree.GetUnit()));
  // The pointer still holds the first tree here, so an empty source has to reset it and not merely
  // leave it alone.
  Por::Serialization::LoadSharedUnit(empty, unit);
  EXPECT_EQ(unit, nullptr);
}

TEST(SubjectScope, TracesAFailureToClose) {
  const Testing::LogCapture log(Common::kLogError);
  ForeignReader reader(std::nullopt);
  // A released scope no longer closes its subject, so nothing is thrown and the log stays empty.
  ReadSubjectScope(reader, {"Released"}).Release();
  EXPECT_EQ(log.Text(), "");
  { const ReadSubjectScope scope(reader, {"Closed"}); }
  // The scope ended in its destructor, where the error could not be passed on, so its text has to
  // turn up in the log.
  EXPECT_NE(log.Text().find("still open"), std::string::npos);
}

TEST(SubjectInfo, EqualityGoesByNameAndLists) {
  const std::string text = "Type";
  const auto withType = [](const char* type) {
    return SubjectInfo{kItemSubject, 0, MakeMetaInfo({{"Is", kStringValue, type}})};
  };
  // The second field differs, 0 against 7, and is ignored by the comparison.
  EXPECT_TRUE(MakeItemSubject() == (SubjectInfo{kItemSubject, 7}));
  // The two strings lie at different addresses, so meta information must be compared by content. A
  // null text differs from a real one, and a list without entries differs from no list.
  EXPECT_TRUE(withType("Type") == withType(text.c_str()));
  EXPECT_FALSE(withType("Type") == withType(nullptr));
  EXPECT_FALSE(MakeItemSubject() == SubjectInfo{kValueSubject});
  EXPECT_FALSE(MakeItemSubject() == (SubjectInfo{kItemSubject, 0, {}, MakeMetaInfo({})}));
}

}  // namespace
}  // namespace Serialization
