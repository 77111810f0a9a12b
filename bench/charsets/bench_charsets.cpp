// Converts 20 MB of Portuguese text between Windows-1252 and UTF-8 with
// ConvertText (through iconv and through the built-in coder) and picks the
// header charset of 20,000 subjects with ChooseCharset; prints the rates
// beside Python's codecs doing the same work on the same data in this run,
// and the peak memory one conversion takes.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "mail/charsets/charsets.h"

using kurno::mime::TMimeCharset;

namespace {

constexpr size_t kTextBytes = 20u << 20;
constexpr int kSubjects = 20000;

const char kParagraph[] =
    "A nota fiscal eletr\xC3\xB4nica n\xC2\xBA 4521 foi emitida em S\xC3\xA3o Paulo; a "
    "opera\xC3\xA7\xC3\xA3o de venda ao consumidor inclui frete, seguro e a "
    "observa\xC3\xA7\xC3\xA3o do respons\xC3\xA1vel t\xC3\xA9"
    "cnico. Pre\xC3\xA7o: "
    "\xE2\x82\xAC 12,50 \xE2\x80\x94 \xE2\x80\x9C\xC3\xBAltima vers\xC3\xA3o\xE2\x80\x9D.\r\n";

const char* const kSubjectParts[] = {"Pedido de compra n\xC2\xBA ",
                                     "Nota fiscal eletr\xC3\xB4nica ",
                                     "\xD0\xA1\xD1\x87\xD0\xB5\xD1\x82 \xE2\x84\x96 ",
                                     "Invoice ",
                                     "\xE8\xAB\x8B\xE6\xB1\x82\xE6\x9B\xB8 ",
                                     "Or\xC3\xA7"
                                     "amento \xE2\x82\xAC "};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The best of three runs: the machines are shared, and the least disturbed
// run is the one that tells. The reference is timed the same way.
template <class F>
double Time(F&& f) {
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const double t = Seconds(std::chrono::steady_clock::now() - start);
    if (run == 0 || t < best) best = t;
  }
  return best;
}

// Peak of the bytes held through operator new since the last reset: every
// buffer of a conversion is a std::string or std::u16string. (The resident
// size would hide buffers that reuse memory freed by an earlier run.)
std::atomic<size_t> gHeld{0};
std::atomic<size_t> gPeak{0};

void ResetPeak() {
  gPeak.store(gHeld.load());
}
double PeakExtraMb(size_t before) {
  return static_cast<double>(gPeak.load() - before) / (1 << 20);
}

double Reference(const std::string& args) {
  const std::string cmd = std::string("/usr/bin/python3 ") + KURNO_BENCH_REFERENCE + " " + args;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  double seconds = -1;
  if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1;
  pclose(p);
  return seconds;
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

struct Conversion {
  const char* label;
  TMimeCharset from;
  TMimeCharset to;
  const char* pyFrom;
  const char* pyTo;
};

}  // namespace

// Counting allocator: the size is kept in front of each block.
void* operator new(size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  const size_t held = gHeld.fetch_add(size) + size;
  size_t peak = gPeak.load();
  while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
  }
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - sizeof(std::max_align_t);
  gHeld.fetch_sub(*static_cast<size_t*>(block));
  std::free(block);
}
void operator delete(void* p, size_t) noexcept {
  operator delete(p);
}

int main() {
  std::string utf8;
  while (utf8.size() < kTextBytes) utf8 += kParagraph;
  const std::string cp1252 =
      kurno::mime::ConvertText(utf8, TMimeCharset::UTF_8, TMimeCharset::CP1252);
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  const std::string utf8Path = dir + "/bench_charsets_utf8.txt";
  const std::string cp1252Path = dir + "/bench_charsets_cp1252.txt";
  WriteFile(utf8Path, utf8);
  WriteFile(cp1252Path, cp1252);

  const Conversion conversions[] = {
      {"windows-1252 -> utf-8", TMimeCharset::CP1252, TMimeCharset::UTF_8, "cp1252", "utf-8"},
      {"utf-8 -> windows-1252", TMimeCharset::UTF_8, TMimeCharset::CP1252, "utf-8", "cp1252"},
  };
  std::printf("ConvertText, %zu MB of Portuguese text (rates in MB of input per second)\n",
              kTextBytes >> 20);
  for (const Conversion& c : conversions) {
    const std::string& input = c.from == TMimeCharset::CP1252 ? cp1252 : utf8;
    const std::string& path = c.from == TMimeCharset::CP1252 ? cp1252Path : utf8Path;
    const double mb = static_cast<double>(input.size()) / (1 << 20);
    const double py = Reference(std::string("convert ") + path + " " + c.pyFrom + " " + c.pyTo);
    for (bool builtin : {false, true}) {
      kurno::mime::ForceBuiltinCoder(builtin);
      size_t outSize = 0;
      const size_t before = gHeld.load();
      ResetPeak();
      // Each run's output is freed before the next, so the peak is that of
      // one conversion.
      const double t =
          Time([&] { outSize = kurno::mime::ConvertText(input, c.from, c.to).size(); });
      const double extra = PeakExtraMb(before);
      std::printf(
          "  %-22s %-8s %7.1f MB/s  python codecs %7.1f MB/s  ratio %5.2f  "
          "peak %.0f MB (input %.0f MB, output %.0f MB)\n",
          c.label, builtin ? "built-in" : "iconv", mb / t, mb / py, py / t, extra, mb,
          static_cast<double>(outSize) / (1 << 20));
    }
  }
  kurno::mime::ForceBuiltinCoder(false);

  std::vector<std::string> subjects;
  std::string subjectFile;
  for (int i = 0; i < kSubjects; ++i) {
    std::string s = kSubjectParts[i % std::size(kSubjectParts)] + std::to_string(i);
    subjectFile += s;
    if (i + 1 < kSubjects) subjectFile += "\n";
    subjects.push_back(std::move(s));
  }
  const std::string subjectPath = dir + "/bench_charsets_subjects.txt";
  WriteFile(subjectPath, subjectFile);
  const double py = Reference("choose " + subjectPath);
  for (bool builtin : {false, true}) {
    kurno::mime::ForceBuiltinCoder(builtin);
    int sum = 0;
    const double t = Time([&] {
      for (const std::string& s : subjects) {
        sum += static_cast<int>(kurno::mime::ChooseCharset(s, TMimeCharset::UTF_8,
                                                           kurno::mime::PreferredHeaderCharsets()));
      }
    });
    std::printf(
        "ChooseCharset, %d subjects, %-8s %8.0f subjects/s  python codecs %8.0f "
        "subjects/s  ratio %5.2f  (checksum %d)\n",
        kSubjects, builtin ? "built-in" : "iconv", kSubjects / t, kSubjects / py, py / t, sum);
  }
  kurno::mime::ForceBuiltinCoder(false);
  std::remove(utf8Path.c_str());
  std::remove(cp1252Path.c_str());
  std::remove(subjectPath.c_str());
  return 0;
}
