#include "host/store/seed.h"

#include <fstream>
#include <iterator>

#include "common/text/strings.h"
#include "host/errors.h"
#include "json/strict.h"
#include "por/typed_json/json_to_unit.h"

namespace Host {
namespace {

constexpr std::string_view kSampleSeeds[] = {
#include "sample_machine.inc"
};

void AppendObjects(std::string_view seed, std::vector<Object>& objects) {
  Json::Value array;
  if (std::string errors; !StrictJson::Parse(seed, array, &errors)) {
    std::ranges::replace(errors, '\n', ' ');
    throw Failure(Common::Trim(errors));
  }
  if (!array.isArray()) throw Failure("it is not a JSON array");
  for (const Json::Value& element : array) {
    const Por::Unit object = Por::Util::ConvertJsonToUnit(element);
    if (!object.IsComposite()) throw Failure("one of its elements is not an object");
    objects.push_back(object.GetUnitPtr());
  }
}

}  // namespace

std::vector<Object> ReadSeed(const std::filesystem::path& file) {
  const std::string what = "cannot use the seed " + file.string();
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw SystemFailure(what);
  try {
    std::vector<Object> objects;
    AppendObjects(std::string(std::istreambuf_iterator<char>(stream), {}), objects);
    return objects;
  } catch (const Common::Error& error) {
    throw Failure(what + ": " + Common::ConvertToUtf8(error.GetText()));
  } catch (const std::exception& error) {
    throw Failure(what + ": " + error.what());
  }
}

std::vector<Object> SampleMachine() {
  std::vector<Object> objects;
  for (const std::string_view seed : kSampleSeeds) AppendObjects(seed, objects);
  return objects;
}

}  // namespace Host
