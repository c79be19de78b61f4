/*
 * Pins down the exact text made from units: the text of a single value, the string map made from a
 * composite, and the indented dump. The dump is checked both as returned text and as written to a
 * stream, because the two treat a NUL differently. Changing a format means changing the literals
 * here, down to the spaces. The last test makes sure that values under secret names do not reach
 * the dump.
 */
#include <cmath>
#include <sstream>

#include "por/errors.h"
#include "por/ops/print.h"
#include "por/ops/value_text.h"
#include "tests/support/por/trees.h"

namespace Por::Util {
namespace {

using namespace Testing;
using namespace std::string_literals;
using Common::Error;

TEST(UnitText, EachPlainKindHasAValueTextAndADumpLine) {
  struct Case {
    Tree tree;
    std::string text;
    std::string kind;
  };
  for (const Case& row : std::initializer_list<Case>{
           {false, "0", "b"},
           {Byte{255}, "255", "h"},
           {SByte{-1}, "-1", "a"},
           {Word{65535}, "65535", "t"},
           {SWord{-2}, "-2", "s"},
           {4000000000u, "4000000000", "j"},
           {-3, "-3", "i"},
           {~0ull, "18446744073709551615", "y"},
           {-4ll, "-4", "x"},
           {0.1, "0.1", "d"},
           {1.0 / 3, "0.3333333333333333", "d"},
           {1e300, "1e+300", "d"},
           {-0.0, "-0", "d"},
           {-HUGE_VAL, "-inf", "d"},
           {Common::Guid{0xAB}, "000000AB-0000-0000-0000-000000000000", "Common::Guid"},
           {u"\u00E9", "\xC3\xA9", "Common::String"}}) {
    // The old content shows that the function replaces the text instead of appending to it.
    Common::String text = u"old";
    EXPECT_TRUE(TryValueToString(*row.tree, text));
    EXPECT_EQ(Common::ConvertToUtf8(text), row.text);
    EXPECT_EQ(Dump(*row.tree), " Root (" + row.kind + ") = " + row.text + "\n");
  }
}

TEST(UnitText, StringMapSkipsWhatHasNoText) {
  std::map<Common::String, Common::String> map{{u"A", u"old"}, {u"B", u"old"}};
  // A blob is read as text up to its first zero byte, so 'a', 'b', 0, 'c' gives "ab". Nil leaves
  // the old entry of B alone, the array C adds none, and an error becomes its decimal code, a
  // colon and its message, even if that is empty.
  CompositeToStringMap(*Composite({{"A", Blob{'a', 'b', 0, 'c'}},
                                   {"B", Nil()},
                                   {"C", Array()},
                                   {"D", Error(Common::ErrorCode(5), "bad")},
                                   {"E", Error()}}),
                       map);
  EXPECT_EQ(map, (decltype(map){{u"A", u"ab"}, {u"B", u"old"}, {u"D", u"5: bad"}, {u"E", u"0: "}}));
}

TEST(PrintUnit, IndentsItemsAndKeepsEachTraitOnOneLine) {
  const Common::LineTag where{0xA9BE4C92B08C83B5};
  const Error failure = Error(Common::ErrorCode(0x4000E), "bad", where)
                            .WithReason(Error(Common::ErrorCode(0x40002), Common::LineTag()));
  // The byte 0xFF is not valid UTF-8, so the name turns into U+FFFD, printed as EF BF BD.
  const Tree tree = Composite({{"Failure", Tree(failure).With("t")},
                               {"Items", Array({Blob{1, 2}, Error()})},
                               {"\xFF", Nil()}})
                        .With("Range", Composite({{"High", 9u}, {"Low", 1u}}));
  // Codes print in decimal and line tags in hexadecimal: 0x4000E is 4 * 65536 + 14 = 262158. An
  // error without a message gets no Message part.
  EXPECT_EQ(Dump(*tree),
            " Root (Composite)\n"
            "   [Range (Composite)     High (j) = 9     Low (j) = 1   ]\n"
            "   Failure (Common::Error) Code = 262158 LineTag = a9be4c92b08c83b5 Message = bad\n"
            "     (SubError) Code = 262146 LineTag = 0\n"
            "     [t (NIL)]\n"
            "   Items (Array)\n"
            "     0 (Blob) Size = 2\n"
            "     1 (Common::Error) Code = 0 LineTag = 0\n"
            "   \xEF\xBF\xBD (NIL)\n");
}

TEST(PrintUnit, OnlyTheReturnedTextEndsAtANul) {
  const Tree tree = Array({u"a\0b"s, 1});
  std::ostringstream out;
  PrintUnit(*tree, "", out, false);
  // The s suffix keeps the expected text whole, since a plain literal would be cut at the NUL.
  EXPECT_EQ(out.str(), "Root (Array)  0 (Common::String) = a\0b  1 (i) = 1"s);
  // Cutting at the NUL drops all that follows, so element 1 is missing as well as the "b".
  EXPECT_EQ(PrintUnit(*tree), u" Root (Array)\n   0 (Common::String) = a");
}

TEST(PrintUnit, MasksSecretsAtAnyDepth) {
  for (const char* name : {"Password", "AgentSecret", "ZmqPrivateKey"}) {
    const Tree secret = Composite({{name, u"hunter2"}});
    // The secret sits both in an element and in the value of a trait, so the search covers both
    // paths.
    const std::string dump = Dump(*Array({secret}).With("t", secret));
    EXPECT_EQ(dump.find("hunter2"), std::string::npos) << dump;
    EXPECT_TRUE(dump.ends_with(name + " (Common::String) = ***\n"s)) << dump;
    // An empty secret prints as empty and not as ***.
    EXPECT_TRUE(Dump(*Composite({{name, u""}})).ends_with(" = \n"));
  }
}

}  // namespace
}  // namespace Por::Util
