// Quoted-printable encoding of 100 MB of Portuguese text (a text part's
// EncodePart, lines cut at 78 characters), beside Python's quopri encoding the
// same text, in the same run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"
#include "mail/mime/mimepart.h"

int main(int argc, char** argv) {
  using namespace kurno;
  const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const size_t size = mb * 1000 * 1000;
  const std::string text = bench::PortugueseText(size, 11);
  const std::string path = "/tmp/kurno_bench_qp_" + std::to_string(getpid()) + ".txt";
  if (!bench::WriteFile(path, text)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }

  // Repeated encodings of one body reuse the large buffer the last one left.
  mime::TLargeBufferReuse reuse;
  mime::TMimePart part;
  part.SetPrimary("text");
  part.SetEncoding("quoted-printable");
  part.SetTargetCharset(mime::TMimeCharset::ISO_8859_1);
  part.SetCharsetCode(mime::TMimeCharset::ISO_8859_1);
  part.DecodedLines() = text;
  const double ours = bench::BestOf(3, [&] { part.EncodePart(); });
  const size_t outBytes = part.PartBody().TextSize();

  const auto run = bench::RunChild({"/usr/bin/python3", KURNO_QP_REFERENCE, path}, true);
  std::remove(path.c_str());
  double reference = 0;
  size_t refBytes = 0;
  if (run.status != 0 || std::sscanf(run.output.c_str(), "%lf %zu", &reference, &refBytes) != 2) {
    std::fprintf(stderr, "python quopri failed: %s\n", run.output.c_str());
    return 1;
  }
  const double mbytes = static_cast<double>(size) / 1e6;
  std::printf("quoted-printable encoding of %zu MB of Portuguese text\n", mb);
  std::printf("  EncodePart:     %8.3f s  %8.1f MB/s  (%zu bytes out)\n", ours, mbytes / ours,
              outBytes);
  std::printf("  Python quopri:  %8.3f s  %8.1f MB/s  (%zu bytes out)\n", reference,
              mbytes / reference, refBytes);
  std::printf("  speed ratio ours/quopri: %.2f (target >= 5.0)\n", reference / ours);
  return 0;
}
