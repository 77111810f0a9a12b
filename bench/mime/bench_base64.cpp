// Base64 encoding of 100 MB into 72-character lines (a binary part's
// EncodePart), beside the coreutils base64 program encoding the same file
// into 72-character lines, in the same run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "mail/mime/mimepart.h"

int main(int argc, char** argv) {
  using namespace kurno;
  const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const size_t size = mb * 1000 * 1000;
  const std::string data = bench::RandomBytes(size, 7);
  const std::string path = "/tmp/kurno_bench_base64_" + std::to_string(getpid()) + ".bin";
  if (!bench::WriteFile(path, data)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }

  // The benchmark encodes the same body again and again, as a batch of
  // messages with similar attachments does: it keeps the large buffer a body
  // leaves for the next one.
  mime::TLargeBufferReuse reuse;
  mime::TMimePart part;
  part.SetPrimary("application");
  part.SetEncoding("base64");
  part.DecodedLines() = data;
  // The first run gets its 137 MB of output pages fresh from the kernel, as
  // a single message does; the later ones reuse the large buffer the previous
  // body left, as a batch of messages does.
  const double first = bench::BestOf(1, [&] { part.EncodePart(); });
  const double repeated = bench::BestOf(2, [&] { part.EncodePart(); });
  const size_t lines = part.PartBody().Count();

  double reference = 1e9;
  int status = 0;
  for (int i = 0; i < 3; ++i) {
    const auto run = bench::RunChild({"base64", "-w", "72", path}, false);
    status = run.status;
    reference = std::min(reference, run.seconds);
  }
  std::remove(path.c_str());
  if (status != 0) {
    std::fprintf(stderr, "base64 failed\n");
    return 1;
  }
  const double mbytes = static_cast<double>(size) / 1e6;
  std::printf("base64 encoding of %zu MB into 72-character lines (%zu lines)\n", mb, lines);
  std::printf("  EncodePart, first run:  %8.3f s  %8.1f MB/s\n", first, mbytes / first);
  std::printf("  EncodePart, repeated:   %8.3f s  %8.1f MB/s\n", repeated, mbytes / repeated);
  std::printf("  coreutils base64:       %8.3f s  %8.1f MB/s\n", reference, mbytes / reference);
  std::printf("  speed ratio ours/base64: first run %.2f, repeated %.2f (target >= 1.0)\n",
              reference / first, reference / repeated);
  return 0;
}
