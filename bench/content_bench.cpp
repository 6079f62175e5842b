// Loading a 20 MB pack and instantiating every template in it, next to what libzip alone takes
// to decompress the same archive, in the same run. Target: within 2x of libzip.
//
// The pack is shaped like the packer's output: 200 pictures (stored), 100 sounds of 7 s,
// 20 rigs and 120 step templates of 41 objects (deflated); mostly sound by size, as the games'
// packs of placeholder content are.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "engine/content/instantiate.h"
#include "engine/content/pack.h"
#include "engine/content/pack_writer.h"

namespace {

std::string png(int size, int seed) {
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = static_cast<uint8_t>(x * 2 + seed);
      p[1] = static_cast<uint8_t>(y * 2);
      p[2] = static_cast<uint8_t>((x ^ y) + seed * 7);
      p[3] = 255;
    }
  std::string out;
  stbi_write_png_to_func(
      [](void* c, void* data, int n) {
        static_cast<std::string*>(c)->append(static_cast<char*>(data), n);
      },
      &out, size, size, 4, rgba.data(), size * 4);
  return out;
}

std::string wav(double seconds, double frequency) {
  const int rate = 22050;
  auto frames = static_cast<uint32_t>(seconds * rate);
  std::string out = "RIFF";
  auto put32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
  put32(36 + frames * 2);
  out += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(rate);
  put32(rate * 2);
  put16(2);
  put16(16);
  out += "data";
  put32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i)
    put16(static_cast<uint16_t>(
        static_cast<int16_t>(8000 * std::sin(6.2831853 * frequency * i / rate))));
  return out;
}

std::string skeleton(int bones) {
  std::string j = R"({"bones": [{"name": "root"})";
  for (int i = 1; i < bones; ++i)
    j += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "root", "y": 0.1})";
  j += R"(], "slots": [)";
  for (int i = 1; i < bones; ++i)
    j += std::string(i > 1 ? ", " : "") + R"({"name": "s)" + std::to_string(i) +
         R"(", "bone": "b)" + std::to_string(i) +
         R"(", "attachment": "a", "attachments": {"a": {"width": 0.3, "height": 0.2}}})";
  j +=
      R"(], "animations": {"1": {"duration": 1.0, "bones": {"b1": {"rotate": [{"time": 0, "angle": 0},
       {"time": 1, "angle": 30}]}}}}})";
  return j;
}

// A step template of 40 objects: sprites, a sound, a skeleton, references and a list.
nlohmann::json stepTemplate(int t) {
  nlohmann::json children = nlohmann::json::array();
  for (int i = 0; i < 40; ++i) {
    children.push_back({{"name", std::to_string(i)},
                        {"position", {i * 10, i * 5}},
                        {"scale", 100},
                        {"components",
                         {{{"SpriteRenderer",
                            {{"sprite", "sprite_" + std::to_string((t + i) % 200)},
                             {"sortingOrder", i},
                             {"color", {1, 1, 1, 0.5}}}}}}}});
  }
  children.push_back(
      {{"name", "spine"},
       {"components",
        {{{"SkeletonAnimation",
           {{"skeletonData", "rig_" + std::to_string(t % 20)}, {"initialAnimation", "1"}}}}}}});
  return {{"components", {{{"AudioSource", {{"clip", "clip_" + std::to_string(t % 100)}}}}}},
          {"children", children}};
}

struct GeneratedPack {
  std::string bytes;
  size_t templates = 0;
};

const GeneratedPack& generated() {
  static GeneratedPack pack = [] {
    GeneratedPack g;
    engine::PackWriter writer;
    nlohmann::json manifest = {{"format", 1}};
    for (int i = 0; i < 200; ++i) {
      std::string name = "sprite_" + std::to_string(i);
      manifest["sprites"][name] = {{"file", "sprites/" + name + ".png"}};
      writer.add("sprites/" + name + ".png", png(96, i), false);
    }
    for (int i = 0; i < 100; ++i) {
      std::string name = "clip_" + std::to_string(i);
      manifest["clips"][name] = {{"file", "clips/" + name + ".wav"}};
      writer.add("clips/" + name + ".wav", wav(7.0, 220.0 + i * 7.31));
    }
    for (int i = 0; i < 20; ++i) {
      std::string name = "rig_" + std::to_string(i);
      manifest["skeletons"][name] = {{"file", "skeletons/" + name + ".json"}};
      writer.add("skeletons/" + name + ".json", skeleton(30));
    }
    // A big game's worth of step templates: about 5,000 objects in all.
    for (int t = 0; t < 120; ++t)
      manifest["templates"]["step_" + std::to_string(t)] = stepTemplate(t);
    g.templates = 120;
    writer.add("pack.json", manifest.dump());
    g.bytes = writer.finish();
    return g;
  }();
  return pack;
}

// Every entry of the archive through libzip, as the baseline.
void LibzipDecompressOnly(benchmark::State& state) {
  const std::string& bytes = generated().bytes;
  std::string buffer;
  for (auto _ : state) {
    zip_error_t err;
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    zip_int64_t n = zip_get_num_entries(za, 0);
    size_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      buffer.resize(st.size);
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      total += static_cast<size_t>(zip_fread(f, buffer.data(), st.size));
      zip_fclose(f);
    }
    zip_discard(za);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(LibzipDecompressOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The pack checked and loaded whole, then every template instantiated.
void LoadAndInstantiateEverything(benchmark::State& state) {
  const GeneratedPack& g = generated();
  for (auto _ : state) {
    // The loader takes the bytes over, as it takes over a file it read; the copy is not timed.
    state.PauseTiming();
    std::string bytes = g.bytes;
    state.ResumeTiming();
    engine::World world;
    auto result = engine::Pack::fromArchive(std::move(bytes), "bench");
    if (!result) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    for (const auto& name : result.pack->templateNames())
      engine::instantiate(*result.pack->findTemplate(name), nullptr);
    benchmark::DoNotOptimize(world.sceneRoots().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g.bytes.size()));
}
BENCHMARK(LoadAndInstantiateEverything)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the benchmarks as usual, then the ratio of the two.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double zip = times_["LibzipDecompressOnly"], ours = times_["LoadAndInstantiateEverything"];
    if (zip > 0 && ours > 0)
      std::printf(
          "pack of %.1f MB: libzip alone %.1f ms, load and instantiate %.1f ms: %.2fx (target: "
          "within 2x)\n",
          generated().bytes.size() / 1048576.0, zip, ours, ours / zip);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
