/*
 * Loads a PEM bundle into an in-memory Windows certificate store. The file is read whole and
 * capped at 4 MiB, then scanned for each BEGIN/END CERTIFICATE pair. The text between each pair is
 * Base64-decoded and added to the store. Any malformed block stops the load with an error naming
 * the file, a file with no blocks is also an error, and text outside the markers is ignored.
 */
#include "mail/oauth2/win32/ca_file_store.h"

#include <string_view>
#include <vector>

#include "platform/fs.h"

namespace kurno::oauth2 {
namespace {

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
// A bundle of every public root is a few hundred kilobytes.
constexpr size_t kMaxCaFile = 4 * 1024 * 1024;

Error CaError(const std::string& path, const std::string& why) {
  return MakeError(ErrorKind::kInvalidInput, "arquivo de certificados " + path + ": " + why);
}

}  // namespace

Result<CaFileStore> LoadCaFile(const std::string& path) {
  auto bytes = fs::ReadWholeFile(path);
  if (!bytes) return CaError(path, bytes.error().message);
  if (bytes->size() > kMaxCaFile) return CaError(path, "grande demais");
  // CaFileStore owns the store and closes it on every early return.
  CaFileStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!store) return CaError(path, "o sistema não abriu um repositório de certificados");
  const std::string_view text = *bytes;
  size_t at = 0;
  int count = 0;
  for (;;) {
    // The search resumes after the previous END marker, so blocks are taken in order and the text
    // between them is skipped.
    const size_t begin = text.find(kBegin, at);
    if (begin == std::string_view::npos) break;
    const size_t body = begin + kBegin.size();
    const size_t end = text.find(kEnd, body);
    // A BEGIN without a later END fails the whole file rather than dropping that block.
    if (end == std::string_view::npos) return CaError(path, "um certificado não termina");
    const std::string base64(text.substr(body, end - body));
    // The first call passes no buffer and only learns the decoded size; the second decodes into a
    // buffer of that size.
    DWORD size = 0;
    if (!CryptStringToBinaryA(base64.c_str(), static_cast<DWORD>(base64.size()),
                              CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) {
      return CaError(path, "um certificado não está em Base64");
    }
    std::vector<BYTE> der(size);
    // With CERT_STORE_ADD_USE_EXISTING, a certificate that appears twice is counted twice but
    // stored once.
    if (!CryptStringToBinaryA(base64.c_str(), static_cast<DWORD>(base64.size()),
                              CRYPT_STRING_BASE64, der.data(), &size, nullptr, nullptr) ||
        !CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, der.data(), size,
                                          CERT_STORE_ADD_USE_EXISTING, nullptr)) {
      return CaError(path, "um certificado não pôde ser lido");
    }
    ++count;
    at = end + kEnd.size();
  }
  // A file with no BEGIN marker at all ends here, e.g. one holding only comments.
  if (count == 0) return CaError(path, "não contém nenhum certificado PEM");
  return store;
}

}  // namespace kurno::oauth2
