// Writing 10 000 model objects (plain models with a customised colour
// scheme and placement) into one XML document and its text, and reading
// them back from the text.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "modelobjects/model_model_object.h"

namespace {

constexpr int kObjects = 10000;

// The fields come from the index; for i = 3 the name is object3, the centre is (1.5, -3, 2) and
// baseColor is 3, which wraps back to 0 every 256 objects.
std::vector<std::unique_ptr<ModelModelObject>> MakeObjects() {
  std::vector<std::unique_ptr<ModelModelObject>> objects;
  for (int i = 0; i < kObjects; ++i) {
    auto o = std::make_unique<ModelModelObject>();
    o->name = ("object" + std::to_string(i)).c_str();
    o->center[0] = i * 0.5, o->center[1] = -i, o->center[2] = 2;
    o->rotation[2] = 0.25;
    o->layer = "Layer1";
    o->baseColor = i % 256;
    o->ambient = 0.3;
    objects.push_back(std::move(o));
  }
  return objects;
}

// Each object writes its element under one Scene root, which the document takes over through
// LinkEndChild, and the printer then renders the whole tree as text.
std::string WriteAll(const std::vector<std::unique_ptr<ModelModelObject>>& objects) {
  TiXmlDocument document;
  auto* scene = new TiXmlElement("Scene");
  document.LinkEndChild(scene);
  for (const auto& o : objects) o->WriteXml(scene, 0);
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

void BM_WriteXml(benchmark::State& state) {
  // The objects are built once outside the loop, so only the XML writing and printing are timed.
  auto objects = MakeObjects();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = WriteAll(objects);
    // Only the size of the last text is kept and reported as the bytes counter.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
  state.counters["bytes"] = double(bytes);
}

void BM_ReadXml(benchmark::State& state) {
  // The text is produced once, so each iteration times only parsing and reading back.
  std::string text = WriteAll(MakeObjects());
  for (auto _ : state) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    int read = 0;
    qsString error;
    // Every child element of the Scene root is read into a fresh object.
    for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
      ModelModelObject object;
      read += object.ReadXml(e, error);
    }
    // The values ReadXml returns must add up to kObjects; otherwise the run is marked as an error.
    if (read != kObjects) state.SkipWithError("an object was not read");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}

}  // namespace

BENCHMARK(BM_WriteXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXml)->Unit(benchmark::kMillisecond);
