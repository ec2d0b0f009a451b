// Reading and writing 100 000 records (each with 5 values and one child) in
// the record text form, beside TinyXML parsing and printing the same bytes.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "unirecord/mem_blob.h"
#include "unirecord/record_forms.h"
#include "unirecord/uni_record.h"

namespace {

constexpr int kRecords = 100000;

// Builds a root "document" whose children form one sibling chain of kRecords items, each with five
// values (x, y, code, name, note) and one child "attr". Every tenth note (items 0, 10, 20, …)
// holds quotes, an ampersand and angle brackets, so the text writer's escaping is exercised too.
ZnUniRecord* MakeDocument() {
  auto* root = new ZnUniRecord;
  root->SetId("document");
  // The previous item is kept so each new one is linked with SetNext in constant time instead of
  // walking the chain.
  ZnUniRecordBase* last = nullptr;
  for (int i = 0; i < kRecords; ++i) {
    auto* r = new ZnUniRecord;
    std::string id = "item" + std::to_string(i);
    r->SetId(id.c_str());
    r->SetType("point");
    r->AddDouble("x", 1000.25 + i, 0, "real");
    r->AddDouble("y", 2000.5 - i * 0.125, 0, "real");
    r->AddInt("code", i % 97, 0, "integer");
    r->AddValue("name", ("Point " + std::to_string(i)).c_str(), 0, nullptr);
    r->AddValue("note", i % 10 == 0 ? "a \"quoted\" & <marked> note" : "plain note", 0, nullptr);
    auto* child = new ZnUniRecord;
    child->SetId("attr");
    r->SetFirstChild(child);
    if (last) {
      last->SetNext(r);
    } else {
      root->SetFirstChild(r);
    }
    last = r;
  }
  return root;
}

// Built once: the tree and its text form.
struct Document {
  // Member initialisers run before the constructor body, so the tree exists when the body writes
  // it out.
  ZnUniRecord* tree = MakeDocument();
  std::string text;
  Document() {
    ZnMemBlob blob;
    // Form 0 is the text form here and form 1 the binary form in the benchmarks below; the written
    // text is kept so that reads and TinyXML parse the same bytes.
    WriteRecord(blob, tree, 0);
    text.assign(blob.GetData(), blob.GetLength());
  }
};

// Built on the first call, which each benchmark makes before its timed loop, so the setup cost is
// never timed.
Document& Shared() {
  static Document document;
  return document;
}

void BM_ReadRecordText(benchmark::State& state) {
  const std::string& text = Shared().text;
  ZnMemBlob blob;
  blob.Append(text.data(), std::uint32_t(text.size()));
  for (auto _ : state) {
    ZnUniRecord record;
    int result = ReadRecord(blob, &record, 0, 0);
    // Only a result of 1 counts as a full read.
    if (result != 1) state.SkipWithError("record text not read");
    // DoNotOptimize on the root's first child keeps the compiler from discarding the parse whose
    // tree is never otherwise used.
    benchmark::DoNotOptimize(record.GetFirstChild());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadRecordText)->Unit(benchmark::kMillisecond);

void BM_TinyXmlParse(benchmark::State& state) {
  const std::string& text = Shared().text;
  for (auto _ : state) {
    TiXmlDocument document;
    // The identical string is parsed, so both bytes-per-second figures share one size.
    document.Parse(text.c_str());
    if (document.Error()) state.SkipWithError(document.ErrorDesc());
    benchmark::DoNotOptimize(document.RootElement());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);

void BM_WriteRecordText(benchmark::State& state) {
  const ZnUniRecord* tree = Shared().tree;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    ZnMemBlob blob;
    WriteRecord(blob, tree, 0);
    // Bytes are summed from each blob's actual length rather than from the stored text.
    bytes += blob.GetLength();
    benchmark::DoNotOptimize(blob.PeekData());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteRecordText)->Unit(benchmark::kMillisecond);

void BM_TinyXmlPrint(benchmark::State& state) {
  TiXmlDocument document;
  // Parsing happens once outside the loop, so only printing is timed.
  document.Parse(Shared().text.c_str());
  std::int64_t bytes = 0;
  for (auto _ : state) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    bytes += std::int64_t(printer.Size());
    benchmark::DoNotOptimize(printer.CStr());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_TinyXmlPrint)->Unit(benchmark::kMillisecond);

// The binary form of the same tree, for comparison with the text form.
void BM_ReadRecordBinary(benchmark::State& state) {
  ZnMemBlob blob;
  // The binary blob is built once before timing, and its length sets the throughput.
  WriteRecord(blob, Shared().tree, 1);
  for (auto _ : state) {
    ZnUniRecord record;
    if (ReadRecord(blob, &record, 0, 0) != 1) state.SkipWithError("binary form not read");
    benchmark::DoNotOptimize(record.GetFirstChild());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * blob.GetLength());
}
BENCHMARK(BM_ReadRecordBinary)->Unit(benchmark::kMillisecond);

void BM_WriteRecordBinary(benchmark::State& state) {
  // No bytes are recorded here, so only time is reported.
  const ZnUniRecord* tree = Shared().tree;
  for (auto _ : state) {
    ZnMemBlob blob;
    WriteRecord(blob, tree, 1);
    benchmark::DoNotOptimize(blob.PeekData());
  }
}
BENCHMARK(BM_WriteRecordBinary)->Unit(benchmark::kMillisecond);

}  // namespace
