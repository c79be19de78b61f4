// The cost of judging one bearer token as the host does: with the key made ready once and the
// claims kept as UTF-8, against the general road that looks the algorithm up for every token and
// gives UTF-16 claims. Compare the two figures of one run.
#include <ctime>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/value.h>

#include "jwt/api.h"

namespace {

using namespace Network::JWT;

const std::vector<std::uint8_t> kSecret(32, 7);

std::string SampleToken(const HmacKey& key) {
  Json::Value claims;
  claims["sub"] = "zqm-host";
  claims["iat"] = Json::Int64{std::time(nullptr)};
  claims["exp"] = Json::Int64{std::time(nullptr) + 3600};
  Json::Value& scope = claims["scope"].append(Json::objectValue);
  scope["tid"] = "00000000-0000-4000-8000-000000000001";
  scope["rn"] = "protection";
  scope["role"] = "readonly";
  scope["rs"] = "";
  return Encode(claims, key.Get(), {.alg = key.Alg()});
}

void Prepared(benchmark::State& state) {
  const HmacKey key("HS256", kSecret);
  const std::string token = SampleToken(key);
  for (auto _ : state) {
    Header header{.alg = ""};
    benchmark::DoNotOptimize(DecodeUtf8(token, key, header, {}));
  }
}
BENCHMARK(Prepared);

void General(benchmark::State& state) {
  const HmacKey key("HS256", kSecret);
  const std::string token = SampleToken(key);
  for (auto _ : state) {
    Header header{.alg = ""};
    benchmark::DoNotOptimize(DecodeFull(token, key.Get(), header, {}));
  }
}
BENCHMARK(General);

}  // namespace
