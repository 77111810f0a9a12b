// Composing and serialising a message with an HTML body and a 25 MB
// attachment, beside Python's email package composing the same message, in
// the same run. Each side runs in a child process of its own, so that its peak
// resident memory can be read when it ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_util.h"
#include "mail/mime/mimemessage.h"
#include "platform/textfile.h"

namespace {

using namespace kurno;

// Builds 200 numbered paragraphs with accented letters, wrapped in a minimal HTML page. It is
// written to a file so that the child reads it back through ReadLines, as a caller of the mail
// component would.
std::string HtmlBody() {
  std::string html = "<html><head><meta charset=\"utf-8\"></head><body>\n";
  for (int i = 0; i < 200; ++i) {
    html += "<p>Prezado cliente, segue em anexo a cobrança número " + std::to_string(i) +
            " referente ao mês de março. Atenção ao vencimento.</p>\n";
  }
  return html + "</body></html>\n";
}

// The composition itself: what the mail component does for one message.
int Child(const char* attachment, const char* htmlPath, const char* outPath) {
  const auto lines = textfile::ReadLines(htmlPath);
  const auto start = std::chrono::steady_clock::now();
  mime::TMimeMessage message;
  auto& header = message.Header();
  header.CharsetCode = mime::TMimeCharset::UTF_8;
  header.From = "Loja São João <loja@exemplo.com.br>";
  header.ToList = {"Cliente <cliente@exemplo.com.br>"};
  header.Subject = "Cobrança da nota fiscal";
  // Both parts get `root` as their parent, so they sit side by side under one multipart/mixed
  // part.
  mime::TMimePart* root = message.AddPartMultipart("mixed", nullptr);
  message.AddPartHTML(lines, root);
  message.AddPartBinary(textfile::ReadBytes(attachment), "relatorio.pdf", root);
  // EncodeMessage runs only after every part is added, and Lines() is read only after it.
  message.EncodeMessage();
  FILE* out = std::fopen(outPath, "wb");
  if (out == nullptr) return 1;
  // The parent passes /dev/null as `outPath`, so the writes cost only the copying, not any disk
  // traffic.
  message.Lines().ForEachChunk(
      [&](std::string_view chunk) { std::fwrite(chunk.data(), 1, chunk.size(), out); });
  std::fclose(out);
  // This elapsed time is the child's only standard output, and the parent reads it with atof.
  std::printf("%.6f\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly four arguments starting with --child select the child mode. The parent re-runs this
  // same binary that way.
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return Child(argv[2], argv[3], argv[4]);
  const size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 25;
  const size_t size = mb * 1000 * 1000;
  const std::string stem = "/tmp/kurno_bench_compose_" + std::to_string(getpid());
  const std::string attachment = stem + ".pdf";
  const std::string htmlPath = stem + ".html";
  if (!bench::WriteFile(attachment, bench::RandomBytes(size, 3)) ||
      !bench::WriteFile(htmlPath, HtmlBody())) {
    std::fprintf(stderr, "cannot write the input files\n");
    return 1;
  }
  // readlink does not add a terminating NUL. One byte is kept free by `sizeof exe - 1`, and `n`
  // places the NUL.
  const std::string self = "/proc/self/exe";
  char exe[4096];
  const ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
  if (n <= 0) return 1;
  exe[n] = '\0';

  bench::ChildRun ours;
  bench::ChildRun python;
  double oursInside = 1e9;
  double pythonInside = 1e9;
  // Three rounds alternate the two sides. Each side keeps its fastest time and its highest peak
  // memory.
  for (int i = 0; i < 3; ++i) {
    const auto run = bench::RunChild({exe, "--child", attachment, htmlPath, "/dev/null"}, true);
    const auto ref = bench::RunChild(
        {"/usr/bin/python3", KURNO_COMPOSE_REFERENCE, attachment, htmlPath, "/dev/null"}, true);
    if (run.status != 0 || ref.status != 0) {
      std::fprintf(stderr, "a composition failed: %s %s\n", run.output.c_str(), ref.output.c_str());
      return 1;
    }
    // The time comes from the child's own report, so process start-up and Python's interpreter
    // start are not counted.
    oursInside = std::min(oursInside, std::atof(run.output.c_str()));
    pythonInside = std::min(pythonInside, std::atof(ref.output.c_str()));
    ours.maxRssKb = std::max(ours.maxRssKb, run.maxRssKb);
    python.maxRssKb = std::max(python.maxRssKb, ref.maxRssKb);
  }
  std::remove(attachment.c_str());
  std::remove(htmlPath.c_str());
  // The ratio is peak memory per attachment size. For example, 25 MB gives 25,000,000 / 1024 =
  // 24414 KB, and a peak of 61035 KB prints 2.50 x.
  const double attachKb = static_cast<double>(size) / 1024.0;
  std::printf("composing and serialising a message: HTML body + %zu MB attachment\n", mb);
  std::printf("  TMimeMessage:   %7.3f s   peak RSS %7.1f MB = %.2f x attachment\n", oursInside,
              ours.maxRssKb / 1024.0, ours.maxRssKb / attachKb);
  std::printf("  Python email:   %7.3f s   peak RSS %7.1f MB = %.2f x attachment\n", pythonInside,
              python.maxRssKb / 1024.0, python.maxRssKb / attachKb);
  std::printf("  time ratio ours/python: %.3f (target <= 0.25); memory target <= 4 x attachment\n",
              oursInside / pythonInside);
  return 0;
}
