/*
 * The tests run the registry API against real files: a key directly below a storage folder is one
 * ".config" file, and everything deeper lies inside that file. Some tests write through the API
 * and compare the raw file text or its place on disk, others write a file by hand and read it back
 * through the API. Names are given in changing case throughout, because lookup ignores case while
 * the first spelling is kept. Refusals are told apart by the code in the returned error.
 */
#include <pwd.h>
#include <unistd.h>

#include "tests/registry/fixture.h"
#include "tests/support/environment.h"

namespace Common::Registry {
namespace {

using Bytes = RegValue::TBinaryValue;
using Lines = RegValue::TMultiString;

TEST(Registry, StoresEveryTypeInTheSharedFormat) {
  const std::pair<const char*, Data> values[] = {{"s", u" \"a\"  <"},
                                                 {"m", Lines{u"a", u"", u"b"}},
                                                 {"d", 42u},
                                                 {"Q", ~std::uint64_t{0}},
                                                 {"b", Bytes{0x4D, 0x61}},
                                                 {"t", RegValue::TypedBinary{0x1A, {1, 2}}}};
  // Creates the key and its subkey first, so the file keeps the spelling "Global" although the
  // values are then put under "GLOBAL". The handle is dropped at once.
  Hold("Global\\A");
  for (const auto& [name, data] : values) ASSERT_SUCCESS(Put("GLOBAL", name, data));
  for (const auto& [name, data] : values) EXPECT_EQ(Get("global", name), data);
  // Values come sorted by name with capitals first, so Q precedes b whatever the order of writing,
  // and subkeys follow them. Of two spaces in a row the second is escaped. Lines are joined by CR
  // LF, so the empty middle line shows as two line ends together. A typed binary is its type in
  // eight hex digits, then base64: 0x1A with bytes 1 and 2 gives "0000001A;AQI=".
  EXPECT_EQ(ReadFile(Stored("Global.config")),
            "\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<registry name=\"Global\">\r\n"
            "\t<value name=\"Q\" type=\"Tqword\">\"18446744073709551615\"</value>\r\n"
            "\t<value name=\"b\" type=\"TBinaryValue\">\"TWE=\"</value>\r\n"
            "\t<value name=\"d\" type=\"Tdword\">\"42\"</value>\r\n"
            "\t<value name=\"m\" type=\"TMultiString\"><![CDATA[\"a\r\n\r\nb\"]]></value>\r\n"
            "\t<value name=\"s\" type=\"TString\">\" \"a\" &#32;&lt;\"</value>\r\n"
            "\t<value name=\"t\" type=\"TTypedBinaryValue\">\"0000001A;AQI=\"</value>\r\n"
            "\t<key name=\"A\" />\r\n</registry>\r\n");

  std::uint32_t number = 0;
  String text;
  EXPECT_SUCCESS(RegistryReadValue(HKEY_LOCAL_MACHINE, Path("Global"), u"D", number));
  EXPECT_SUCCESS(RegistryReadValue(HKEY_LOCAL_MACHINE, Path("Global"), u"S", text));
  // A 64-bit value is not narrowed to a 32-bit target, and the refused read leaves the 42 from
  // before in place.
  EXPECT_TRUE(HasCode(RegistryReadValue(HKEY_LOCAL_MACHINE, Path("Global"), u"Q", number),
                      kValueTypeMismatch));
  EXPECT_EQ(number, 42u);
  EXPECT_EQ(text, u" \"a\"  <");
}

TEST(Registry, ReadsHandWrittenValues) {
  const Data untouched = u"untouched";
  // Text between the first and the last quote counts, so x" -1"y is read as -1 and wraps to
  // 4294967295, while a single quote stays part of a string. 4294967296 is one too many for 32
  // bits. Base64 may hold spaces, but its padding must be exact. The character 0x144 would pass
  // for a "D" if it were cut to its low byte. A typed binary with seven hex digits is refused, as
  // is a type name in the wrong case.
  const std::tuple<std::string, std::string, Data> cases[] = {
      {"Tdword", "42", 42u},
      {"Tdword", "x\" -1\"y", ~0u},
      {"Tdword", "4294967296", untouched},
      {"Tdword", "\"1 \"", untouched},
      {"Tdword", "+-1", untouched},
      {"Tqword", "", untouched},
      {"TString", "a\"b", u"a\"b"},
      {"TMultiString", "", Lines{u""}},
      {"TMultiString", "a&#10;", Lines{u"a"}},
      {"TBinaryValue", "Q R = =", Bytes{0x41}},
      {"TBinaryValue", "QQ=", untouched},
      {"TBinaryValue", "QUI==", untouched},
      {"TBinaryValue", "QUJ&#x144;", untouched},
      {"TTypedBinaryValue", "000001A;", untouched},
      {"tdword", "1", untouched}};
  for (const auto& [type, text, expected] : cases) {
    WriteFile(Stored("K.config"), "<registry name='K'><value name='v' type='" + type + "'>" + text +
                                      "</value></registry>");
    // Starts from a marker value, so a failed read that touched its output would show.
    Data data = untouched;
    const Error error = Read("K", "v", data);
    EXPECT_EQ(data, expected) << text;
    if (expected == untouched) {
      EXPECT_TRUE(HasCode(error, type == "tdword" ? kUnknownValueType : kBadValue)) << text;
    }
  }
}

TEST(Registry, MapsRootsToDirectories) {
  // The variable counts only for a user without an account.
  const Testing::ScopedEnvironment variable("HOME", "/elsewhere");
  const passwd* const account = getpwuid(getuid());
  const std::string home = account != nullptr ? account->pw_dir : "/elsewhere";
  // The first name below the mapped folder alone picks the file, so "K\a/b" still leads to
  // K.config. The current user's files also carry a prefix in their name.
  const std::tuple<RootKey, const char16_t*, std::string> cases[] = {
      {HKEY_LOCAL_MACHINE, u"software\\policies\\brenvik\\K", "/etc/Brenvik/Policies/K.config"},
      {HKEY_CLASSES_ROOT, u"K\\a/b", "/etc/Brenvik/ClassesRoot/K.config"},
      {HKEY_USERS, u"K", "/etc/Brenvik/Users/K.config"},
      {HKEY_CURRENT_USER, u"K", home + "/.Brenvik/.hkcu_K.config"}};
  for (const auto& [root, path, file] : cases) {
    EXPECT_SUCCESS(CreateValue(root, path, u"v", 1u));
    EXPECT_TRUE(std::filesystem::exists(SystemPath(file))) << file;
  }
  std::unique_ptr<RegKey> key;
  EXPECT_TRUE(HasCode(OpenRootKey(RootKey{7}, key), kRootUnavailable));
  // This key lies above the storage folders and has no file of its own: its two subkeys are fixed,
  // and it lets none be added or deleted.
  ASSERT_SUCCESS(OpenKey(HKEY_LOCAL_MACHINE, u"Software", key));
  EXPECT_EQ(List(key->GetKeyIterator()), (Names{"Brenvik", "Policies"}));
  EXPECT_TRUE(HasCode(key->DeleteSubkey(u"Brenvik"), kNotAllowed));
  EXPECT_TRUE(HasCode(key->CreateSubkey(u"Other", key), kNotAllowed));
  // An empty path means the product key itself, which cannot hold values. A name that would climb
  // out of the folder is refused as well.
  EXPECT_TRUE(HasCode(Put("", "v", 1u), kNotAllowed));
  EXPECT_TRUE(HasCode(Put("../x", "v", 1u), kNotAllowed));
}

TEST(Registry, ListsEveryEntryOfAStorageDirectoryAsAKey) {
  const passwd* const account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string directory = std::string(account->pw_dir) + "/.Brenvik/";
  std::unique_ptr<RegKey> user;
  ASSERT_SUCCESS(OpenRootKey(HKEY_CURRENT_USER, user));
  // Only an entry with both the prefix and the suffix is named without them.
  for (const char* name : {".hkcu_A.config", ".hkcu_.config", ".hkcu_", "notes.txt"}) {
    WriteFile(SystemPath(directory + name), "");
  }
  std::filesystem::create_directory(SystemPath(directory + "sub"));
  EXPECT_THAT(List(user->GetKeyIterator()),
              testing::UnorderedElementsAre("A", "", ".hkcu_", "notes.txt", "sub"));
  std::unique_ptr<RegKey> key;
  ASSERT_SUCCESS(user->OpenSubkey(u"a", key));
  String name;
  ASSERT_SUCCESS(key->GetName(name));
  EXPECT_EQ(name, u"A");
}

TEST(Registry, WalksKeysAndValuesApartInTheFileOrder) {
  // Keys and values are mixed in the file and "Alpha" names one of each, so a lookup that confused
  // the two kinds would be noticed. Neither list is sorted: both follow the file.
  WriteFile(
      Stored("K.config"),
      "<registry name='K'><value name='Alpha' type='TString'/><key name='Beta'/>"
      "<value name='Gamma' type='TString'/><key name='Delta'/><key name='Alpha'/></registry>");
  const auto key = Hold("K");
  EXPECT_EQ(List(key->GetKeyIterator()), (Names{"Beta", "Delta", "Alpha"}));
  EXPECT_EQ(List(key->GetValueIterator()), (Names{"Alpha", "Gamma"}));
  std::unique_ptr<RegKey> subkey;
  std::unique_ptr<RegValue> value;
  // Deleting the value must leave the key of the same name alone.
  ASSERT_SUCCESS(key->DeleteValue(u"ALPHA"));
  EXPECT_SUCCESS(key->OpenSubkey(u"alpha", subkey));
  EXPECT_TRUE(HasCode(key->OpenValue(u"alpha", value), kValueNotFound));
}

TEST(Registry, NamesWhatIsMissing) {
  Data data;
  ASSERT_SUCCESS(Put("K", "a\\b", 1u));
  EXPECT_EQ(Read("K\\x", "v", data).Find(kKeyNotFound).GetWideString("Key"), Path("K\\x"));
  // A backslash in a value name is not a path separator, so the whole name is looked up and
  // reported.
  EXPECT_EQ(Read("K", "a\\b", data).Find(kValueNotFound).GetWideString("Value"), String(u"a\\b"));
  // Deleting a value that is not there succeeds, even when its key is missing too, and must not
  // create a file for that key.
  EXPECT_SUCCESS(DeleteValue(HKEY_LOCAL_MACHINE, Path("K").c_str(), u"v"));
  EXPECT_SUCCESS(DeleteValue(HKEY_LOCAL_MACHINE, Path("L").c_str(), u"v"));
  EXPECT_FALSE(exists(Stored("L.config")));
}

TEST(Registry, NeverWritesAFileTooDeepToRead) {
  std::string path = "K";
  // Adds 998 parts to the first, which makes 999 levels. One level more is refused, and the value
  // stored at the deepest allowed level stays readable.
  for (int depth = 1; depth < 999; ++depth) path += "\\k";
  ASSERT_SUCCESS(Put(path, "v", 1u));
  EXPECT_TRUE(HasCode(Put(path + "\\k", "v", 2u), kNotAllowed));
  EXPECT_EQ(Get(path, "v"), Data(1u));
}

TEST(Registry, IteratorsSurviveDeletes) {
  const auto key = Hold("K");
  for (const char* name : {"a", "b", "c", "d"}) Set(*key, name, 1u);
  std::unique_ptr<RegKey> subkey;
  ASSERT_SUCCESS(key->CreateSubkey(u"a", subkey));
  EXPECT_EQ(List(key->GetKeyIterator()), Names{"a"});

  const auto values = key->GetValueIterator();
  values->Next();
  // Removes the value the iterator stands on together with its neighbour. Get then yields nothing,
  // but stepping on still reaches c and d.
  ASSERT_SUCCESS(key->DeleteValue(u"a"));
  ASSERT_SUCCESS(key->DeleteValue(u"b"));
  EXPECT_FALSE(values->Get());
  EXPECT_EQ(List(values), (Names{"c", "d"}));
}

TEST(Registry, DeletingAKeyDetachesItsHandles) {
  ASSERT_SUCCESS(Put("K\\S", "v", 1u));
  const auto product = Hold("");
  std::unique_ptr<RegKey> key;
  std::unique_ptr<RegValue> value;
  ASSERT_SUCCESS(product->OpenSubkey(u"K\\S\\", key));
  ASSERT_SUCCESS(key->CreateValue(u"w", value));
  const auto values = key->GetValueIterator();
  // Deletes the tree through another handle while a key, a value and an iterator inside it are
  // still open. They must notice this and fail, each in its own way, instead of writing the file
  // anew.
  ASSERT_SUCCESS(product->DeleteSubkeyTree(u"k"));
  EXPECT_FALSE(values->IsValid());
  EXPECT_TRUE(HasCode(value->SetValue(2u), kBadValue));
  EXPECT_TRUE(HasCode(key->CreateValue(u"x", value), kKeyDeleted));
  EXPECT_TRUE(is_empty(Stored("")));

  // A plain folder is listed as a key but cannot be deleted as one.
  create_directory(Stored("sub"));
  EXPECT_TRUE(product->DeleteSubkey(u"sub").IsFailure());
}

}  // namespace
}  // namespace Common::Registry
