// The ZodiZero parser against expat over the same content: a settings file and a long
// document with many sections, each generated as ZodiZero and as XML (about 10 MiB of
// ZodiZero in all). The ZodiZero parse reads an opened memory flow as every reader does,
// through the system's default code page (Windows-1252), and builds the whole token list;
// expat reads ISO-8859-1 and only reports its events to empty handlers.
//
// Ends with a line per document and one for both: each parser's time and throughput over
// its own bytes and, for the same content, "ratio framework/expat" (expat's time over the
// framework's, above 1: the framework is faster).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/core/zef_base_flow.h"
#include "framework/zef_base_startup.h"
#include "framework/text/zef_encoding_cjk.h"
#include "framework/text/zef_encoding_registry.h"
#include "framework/zodizero/zef_parser_zodizero.h"

namespace {

constexpr size_t cnTargetBytes = size_t(5) << 20;  // of ZodiZero per document

struct rDocument {
  std::string zodizero;
  std::string xml;
};

const char* const cnWords[] = {"lorem",  "ipsum",   "dolor",  "sit",     "amet",   "consectetur", "adipiscing",
                               "elit",   "sed",     "do",     "eiusmod", "tempor", "incididunt",  "ut",
                               "labore", "et",      "dolore", "magna",   "aliqua", "enim",        "ad",
                               "minim",  "veniam",  "quis",   "nostrud", "ullamco", "laboris",    "nisi",
                               "capture", "screen", "window", "region",  "arrow",  "marker",      "shadow"};

std::string word(std::mt19937& random) { return cnWords[random() % (sizeof cnWords / sizeof cnWords[0])]; }

// Escapes for XML attribute and character data.
std::string xml_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Settings of every kind a settings file holds (booleans, numbers, texts, words, colour
// lists), in groups and entries.
rDocument settings_file() {
  std::mt19937 random(7);
  rDocument doc;
  std::string& z = doc.zodizero;
  std::string& x = doc.xml;
  z += "~}\r\n~{#ZodiZero = 1.00 }\r\n~{#Content  = \"Quellon Pictavon capture commons\" }\r\n";
  z += "~{#LastSave = \"01.02.2024;10:11:12\" }\r\n\r\n~\\config@capture_commons\\\r\n\r\n";
  x += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
  x += "<document version=\"1.00\" content=\"Quellon Pictavon capture commons\" lastsave=\"01.02.2024;10:11:12\">\r\n";
  x += "<config label=\"capture_commons\">\r\n";
  for (int32_t n = 0; z.size() < cnTargetBytes; ++n) {
    const std::string key = word(random) + "_" + std::to_string(n);
    std::string zvalue, xvalue;
    switch (n % 6) {
      case 0: zvalue = xvalue = n % 2 ? "yes" : "no"; break;
      case 1: zvalue = xvalue = std::to_string(random() % 100000); break;
      case 2: zvalue = xvalue = std::to_string(random() % 1000) + ".25"; break;
      case 3: {
        const std::string text = word(random) + " \"" + word(random) + "\" " + word(random);
        std::string quoted;
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        zvalue = "\"" + quoted + "\"";
        xvalue = text;
        break;
      }
      case 4: zvalue = xvalue = word(random); break;
      default:
        // Colours as the writers put them: red, green, blue and alpha, or "none".
        zvalue = xvalue = n % 12 == 5 ? std::string("none")
                                      : "[" + std::to_string(random() % 256) + "," + std::to_string(random() % 256) +
                                            "," + std::to_string(random() % 256) + ",255]";
        break;
    }
    z += "  ~<" + key + " = " + zvalue + " >\r\n";
    x += "  <setting key=\"" + key + "\" value=\"" + xml_text(xvalue) + "\"/>\r\n";
    if (n % 40 == 39) {
      // A window placement group and a string list.
      z += "  ~[FormConfig@form_" + std::to_string(n) + "]\r\n";
      x += "  <FormConfig label=\"form_" + std::to_string(n) + "\">\r\n";
      for (const char* field : {"left", "top", "width", "height", "state"}) {
        const std::string v = std::to_string(random() % 2000);
        z += "    ~<" + std::string(field) + " = " + v + " >\r\n";
        x += "    <setting key=\"" + std::string(field) + "\" value=\"" + v + "\"/>\r\n";
      }
      z += "  ~]\r\n  ~[recent_files]\r\n";
      x += "  </FormConfig>\r\n  <recent_files>\r\n";
      for (int32_t line = 1; line <= 6; ++line) {
        const std::string path = "/home/user/" + word(random) + "/" + word(random) + ".png";
        const std::string ln = (line < 10 ? "ln0" : "ln") + std::to_string(line);
        z += "    ~<" + ln + " = \"" + path + "\" >\r\n";
        x += "    <setting key=\"" + ln + "\" value=\"" + path + "\"/>\r\n";
      }
      z += "  ~]\r\n";
      x += "  </recent_files>\r\n";
      for (int32_t stop = 0; stop < 3; ++stop) {
        const std::string offs = std::to_string(stop) + ".5";
        const std::string pos = std::to_string(random() % 256);
        const std::string color = "[" + std::to_string(random() % 256) + ",0," + pos + ",128]";
        z += "  ~{color_stop <offs=" + offs + ";pos=" + pos + ";color=" + color + ">}\r\n";
        x += "  <color_stop offs=\"" + offs + "\" pos=\"" + pos + "\" color=\"" + color + "\"/>\r\n";
      }
    }
  }
  z += "~\\\\\r\n";
  x += "</config>\r\n</document>\r\n";
  return doc;
}

// Rich text: sections of paragraphs with spans, links and line breaks.
rDocument long_document() {
  std::mt19937 random(11);
  rDocument doc;
  std::string& z = doc.zodizero;
  std::string& x = doc.xml;
  z += "~}\r\n~{#ZodiZero = 1.00 }\r\n~{#Content  = \"Quellon Pictavon help centre\" }\r\n\r\n";
  x += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<document version=\"1.00\" content=\"Quellon Pictavon help centre\">\r\n";
  for (int32_t section = 0; z.size() < cnTargetBytes; ++section) {
    const std::string label = "topic_" + std::to_string(section);
    z += "~\\help@" + label + "\\\r\n";
    x += "<help label=\"" + label + "\">\r\n";
    for (int32_t paragraph = 0; paragraph < 6; ++paragraph) {
      for (int32_t w = 0; w < 40; ++w) {
        const std::string text = word(random);
        const uint32_t choice = random() % 20;
        const char* space = w ? " " : "";
        if (choice == 0) {
          z += space + std::string("~<b>") + text + "~>";
          x += space + std::string("<b>") + text + "</b>";
        } else if (choice == 1) {
          z += space + std::string("~<link=\"https://example.org/") + text + "\">" + text + "~>";
          x += space + std::string("<link href=\"https://example.org/") + text + "\">" + text + "</link>";
        } else if (choice == 2) {
          z += space + text + "~)";
          x += space + text + "<br/>";
        } else {
          z += space + text;
          x += space + text;
        }
      }
      z += ".~(p)\r\n";
      x += ".<p/>\r\n";
    }
    z += "~\\\\\r\n";
    x += "</help>\r\n";
  }
  x += "</document>\r\n";
  return doc;
}

const std::vector<rDocument>& documents() {
  static const std::vector<rDocument> docs = {settings_file(), long_document()};
  return docs;
}

void BM_framework(benchmark::State& state, size_t document) {
  const rDocument& doc = documents()[document];
  cMemoryFlow flow = cMemoryFlow::CreateOnMemory(doc.zodizero.data(), int64_t(doc.zodizero.size()));
  if (!flow.Open()) {
    state.SkipWithError("the memory flow does not open");
    return;
  }
  for (auto _ : state) {
    cParserZodiZero parser;
    if (!parser.Open(&flow)) {
      state.SkipWithError("the document does not parse");
      return;
    }
    benchmark::DoNotOptimize(parser.First());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.zodizero.size()));
}

void XMLCALL on_start(void* counter, const XML_Char*, const XML_Char**) { ++*static_cast<int64_t*>(counter); }
void XMLCALL on_end(void* counter, const XML_Char*) { ++*static_cast<int64_t*>(counter); }
void XMLCALL on_text(void* counter, const XML_Char*, int) { ++*static_cast<int64_t*>(counter); }

void BM_expat(benchmark::State& state, size_t document) {
  const rDocument& doc = documents()[document];
  for (auto _ : state) {
    int64_t events = 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &events);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    const bool parsed = XML_Parse(parser, doc.xml.data(), int(doc.xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed) {
      state.SkipWithError("the XML document does not parse");
      return;
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.xml.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const char* const names[] = {"settings file", "long document"};
  zef_bench::rMainRun run;
  run.prepare = [&] {
    framework_startup();
    encodings_register_windows();
    if (!encoding_set_default(uint32_t(encoding_find("~{cp<#Windows1252>}", false)))) {
      std::fprintf(stderr, "Windows-1252 is not registered\n");
      return false;
    }
    for (size_t i = 0; i < 2; ++i)
      benchmark::RegisterBenchmark(("BM_framework/" + std::to_string(i)).c_str(), BM_framework, i)
          ->Unit(benchmark::kMillisecond);
    for (size_t i = 0; i < 2; ++i)
      benchmark::RegisterBenchmark(("BM_expat/" + std::to_string(i)).c_str(), BM_expat, i)->Unit(benchmark::kMillisecond);
    documents();  // made before timing starts
    return true;
  };
  run.summary = [&](const zef_bench::MeanReporter& reporter) {
    double ours_total = 0, theirs_total = 0;
    for (size_t i = 0; i < 2; ++i) {
      const std::string ours = "BM_framework/" + std::to_string(i), theirs = "BM_expat/" + std::to_string(i);
      const double our_time = reporter.MeanTime(ours), their_time = reporter.MeanTime(theirs);
      if (our_time <= 0 || their_time <= 0) continue;
      ours_total += our_time;
      theirs_total += their_time;
      std::printf("%s: framework %.2f ms, %.1f MB/s (%.1f MiB), expat %.2f ms, %.1f MB/s (%.1f MiB), ratio framework/expat %.2f\n",
                  names[i], our_time, reporter.MeanRate(ours) / 1e6, documents()[i].zodizero.size() / 1048576.0,
                  their_time, reporter.MeanRate(theirs) / 1e6, documents()[i].xml.size() / 1048576.0,
                  their_time / our_time);
    }
    if (ours_total > 0 && theirs_total > 0)
      std::printf("both documents: framework %.2f ms, expat %.2f ms, ratio framework/expat %.2f\n", ours_total,
                  theirs_total, theirs_total / ours_total);
    framework_shutdown();
  };
  return zef_bench::run_main(argc, argv, run);
}
