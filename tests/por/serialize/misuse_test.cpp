/*
 * Drives the unit serializer and deserializer through calls that are out of order or do not fit
 * the data. On the writing side the tests watch when the result is published and when it is
 * withheld. On the reading side they check that a failed call reports where it happened and leaves
 * the reader in a state that can go on. Scopes are included because their destructors cannot
 * throw, so their failures must show up by another way.
 */
#include <gtest/gtest.h>

#include "por/errors.h"
#include "por/serialize/por_deserializer.h"
#include "por/serialize/por_serializer.h"
#include "por/serialize/to_unit.h"
#include "tests/support/capture.h"
#include "tests/support/errors.h"
#include "tests/support/por/trees.h"

namespace Por::Serialization {
namespace {

using namespace ::Serialization;
using namespace Testing;

const Construction::UnitFactory& factory = GetInMemoryUnitFactory();

class Writer : public testing::Test {
 protected:
  // Must stay above the writer, which goes on changing this pointer: members are built in order
  // and destroyed in reverse. It starts as Nil so that a null seen later is the writer's doing.
  Construction::UnitPtr result = factory.CreateNil();
  const std::unique_ptr<Serializer> writer = CreatePORSerializer(factory, result);
};

TEST_F(Writer, PublishesOnlyAtTheTopLevel) {
  writer->BeginSubject({"Root"});
  EXPECT_EQ(writer->GetCurrentSubject().Name, "Root");
  writer->WriteValue({"A"}, 1);
  writer->WriteValue({"A"}, 2);
  EXPECT_EQ(writer->GetCurrentSubject().Name, "Root");
  // While the root subject is open nothing is published. The repeated "A" does not fail either;
  // its second value, 2, replaces the first.
  EXPECT_EQ(result, nullptr);
  writer->EndSubject({});
  EXPECT_TRUE(SameUnits(*result, *Composite({{"A", 2}})));
  writer->WriteValue({"Root"}, 3);
  EXPECT_TRUE(SameUnits(*result, *Tree(3)));
  // No subject is open any more, yet this does not throw; it takes back the 3 published before.
  writer->EndSubject({});
  EXPECT_EQ(result, nullptr);
}

TEST_F(Writer, TheLastContentOfAWrapperWins) {
  {
    const SubjectScope root(*writer, {"Root"});
    // This temporary opens and closes its subject in one statement, leaving an empty content that
    // the next write replaces.
    SubjectScope(*writer, {"vector"});
    writer->WriteValue({"Named"}, 1);
  }
  EXPECT_TRUE(SameUnits(*result, *Tree(1)));
}

TEST_F(Writer, OnlyAClassIdWithACompositeObjectIsPolymorphic) {
  writer->BeginSubject({"Root"});
  writer->WriteValue({"ClassID"}, 1);
  writer->WriteValue({"Object"}, 2);
  writer->EndSubject({});
  // An Object that is a plain number leaves an ordinary composite with both names. In the second
  // half Object is a composite, but the additional "Third" has the same effect.
  EXPECT_TRUE(SameUnits(*result, *Composite({{"ClassID", 1}, {"Object", 2}})));

  writer->BeginSubject({"Root"});
  writer->WriteValue({"ClassID"}, 1);
  SubjectScope(*writer, {"Object"});
  writer->WriteValue({"Third"}, 3);
  writer->EndSubject({});
  EXPECT_TRUE(
      SameUnits(*result, *Composite({{"ClassID", 1}, {"Object", Composite()}, {"Third", 3}})));
}

TEST_F(Writer, RefusesMisplacedAndMissingContentAndThenPublishesNothing) {
  for (const char* name : {"raw_ptr", "optional"}) {
    const auto stuck = CreatePORSerializer(factory, result);
    stuck->BeginSubject({name});
    // Both wrappers refuse an item at this point. The refusal leaves them without content, so
    // ending the subject fails too, and a second attempt fails in the same way.
    EXPECT_ERROR(stuck->WriteValue({"item"}, 1), kSerializerFailed);
    EXPECT_ERROR(stuck->EndSubject({}), kNullItem);
    EXPECT_ERROR(stuck->EndSubject({}), kNullItem);
    EXPECT_EQ(result, nullptr);
  }
}

TEST_F(Writer, ReportsAnUnknownTypeOfMetaInformation) {
  // Has to exist before the write, because it collects the report that the write triggers.
  const AssertionCapture assertions;
  EXPECT_ERROR(writer->WriteValue({"Root", 0, MakeMetaInfo({{"Is", "IntValue"}})}, 1), kNullItem);
  EXPECT_EQ(assertions.Reports().size(), 1u);
}

TEST_F(Writer, OnlyAnArmedScopeRestoresTheContextValue) {
  {
    const ContextValueScope unarmed(*writer);
    writer->SetContextValue(1);
  }
  {
    ContextValueScope armed(*writer);
    // Without this call the scope would leave the 2 in place, just as the unarmed one above leaves
    // its 1.
    armed.Arm();
    writer->SetContextValue(2);
  }
  EXPECT_EQ(writer->GetContextValue(), 1u);
}

TEST(SerializeObject, FailsWhenAScopeCouldNotEndItsSubject) {
  const LogCapture log(Common::kLogError);
  // The temporary scope ends at once, without content. Its destructor can only log the error, so
  // SerializeObject itself has to notice that the subject was not closed.
  const auto withoutFlag = [](Serializer& writer) { SubjectScope(writer, {"optional"}); };
  EXPECT_ERROR(SerializeObject(0, {}, factory, withoutFlag), kSerializerFailed);
  EXPECT_NE(log.Text(), "");
}

TEST(Reader, RefusesAnotherShapeAndStaysUsable) {
  const struct {
    Tree field;
    const char* subject;
    const char* function;
  } cases[] = {
      {1, "Name", "ProcessProperty"},
      {Composite(), "Name", "ProcessProperty"},
      {Composite(), "Object", "ProcessProperty"},
      {Composite(), "vector", "ProcessContainer"},
      {Composite(), "item", "ProcessContainerItem"},
      {Nil().With("IsReference", u"raw_ptr"), "shared_ptr", "ProcessIfReference"},
      {Nil().With("IsOptional", 1), "optional", "ProcessIfOptional"},
      {Composite({{"ClassID", 1}}), "ClassID", "ProcessTraitValue"},
      {Nil().With("is_init", true), "is_null", "ProcessTraitValue"},
  };
  for (const auto& [field, subject, function] : cases) {
    SCOPED_TRACE(subject);
    DeserializeObject(*Composite({{"Field", field}}), factory, [&](Deserializer& reader) {
      reader.BeginSubject({"Field"});
      const Common::Error error = ThrownBy([&] { reader.BeginSubject({subject}); });
      ASSERT_TRUE(HasCode(error, kDeserializerFailed));
      EXPECT_STREQ(error.GetLineTag().function, function);
      EXPECT_NE(error.GetText().find(u"'Root.Field'"), Common::String::npos);
      EXPECT_EQ(Common::ToUtf8String(error.GetWideString("Unit")), Dump(*field));
      // The refused subject was not opened, so the reader still stands at "Field".
      EXPECT_EQ(reader.GetCurrentSubject().Name, "Field");
    });
  }
}

TEST(Reader, AFailedItemIsConsumedAndAnEmptyNameHasItsOwnCursor) {
  DeserializeObject(*Array({1u, 2}), factory, [](Deserializer& reader) {
    reader.BeginSubject({"vector"});
    int value = 0;
    // Reading 1u into an int fails but still moves past the item, and the variable keeps its 0.
    EXPECT_ERROR(reader.ReadValue({"item"}, value), kTypeMismatch);
    EXPECT_EQ(value, 0);
    // The nested subject starts where the vector's cursor stands and moves on its own: it reads
    // the 2, since starting over would meet 1u and throw. After it ends, the vector's cursor still
    // yields the same 2, and only then is the array used up.
    reader.BeginSubject({""});
    reader.ReadValue({"item"}, value);
    EXPECT_EQ(reader.GetCurrentSubject().Name, "vector");
    reader.EndSubject({});
    reader.ReadValue({"item"}, value);
    EXPECT_EQ(value, 2);
    EXPECT_ERROR(reader.ReadValue({"item"}, value), kIndexOutOfRange);
  });
}

TEST(Reader, NeedsAnOpenSubjectToEndOrReportOne) {
  const Tree tree = 4;
  const auto reader = CreatePORDeserializer(*tree, 0, factory);
  // Unlike the writer, the reader throws when there is no open subject to end. The root can still
  // be read afterwards, here under the name "Any".
  EXPECT_ERROR(reader->EndSubject({}), kDeserializerFailed);
  EXPECT_ERROR(reader->GetCurrentSubject(), kDeserializerFailed);
  int value = 0;
  reader->ReadValue({"Any"}, value);
  EXPECT_EQ(value, 4);
}

}  // namespace
}  // namespace Por::Serialization
