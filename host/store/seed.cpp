#include "host/store/seed.h"

#include <algorithm>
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

void AppendFile(const std::filesystem::path& file, std::vector<Object>& objects) {
  const std::string what = "cannot use the seed " + file.string();
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw SystemFailure(what);
  try {
    AppendObjects(std::string(std::istreambuf_iterator<char>(stream), {}), objects);
  } catch (const Common::Error& error) {
    throw Failure(what + ": " + Common::ConvertToUtf8(error.GetText()));
  } catch (const std::exception& error) {
    throw Failure(what + ": " + error.what());
  }
}

}  // namespace

std::vector<Object> ReadSeed(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    if (error) throw Failure("cannot use the seed " + path.string() + ": " + error.message());
    if (files.empty()) throw Failure("the seed " + path.string() + " holds no .json file");
    std::ranges::sort(files);
  } else {
    files.push_back(path);
  }
  std::vector<Object> objects;
  for (const std::filesystem::path& file : files) AppendFile(file, objects);
  return objects;
}

std::vector<Object> SampleMachine() {
  std::vector<Object> objects;
  for (const std::string_view seed : kSampleSeeds) AppendObjects(seed, objects);
  return objects;
}

}  // namespace Host
