// The form POST through WinHTTP. WinHTTP checks the server's certificate
// against the Windows store; the chain is checked here once more, before
// any secret is written, against the store or, when a CA file is set,
// against that file alone: so the setting takes effect, and a WinHTTP that
// lets an untrusted certificate through (some do) still sends nothing.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "mail/oauth2/https_post.h"
#include "mail/oauth2/win32/ca_file_store.h"
#include "platform/win32/wide.h"

namespace kurno::oauth2 {
namespace {

using Clock = std::chrono::steady_clock;

struct InternetDeleter {
  void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Internet = std::unique_ptr<void, InternetDeleter>;

struct ChainDeleter {
  void operator()(PCCERT_CHAIN_CONTEXT c) const { CertFreeCertificateChain(c); }
};
struct CertDeleter {
  void operator()(PCCERT_CONTEXT c) const { CertFreeCertificateContext(c); }
};

// RFC 3986 unreserved characters stay, every other byte is %XX.
std::string FormEncode(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// WinHTTP's own texts live in winhttp.dll, not in the system's table.
std::string WinHttpText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                     FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 GetModuleHandleW(L"winhttp.dll"), code, 0,
                                 reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (n > 0 && text) message = win32::Narrow(std::wstring_view(text, n));
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "erro " + std::to_string(code) + " do WinHTTP";
  return message;
}

Error TalkError(const std::string& url, const std::string& why, ErrorKind kind = ErrorKind::kIo) {
  return MakeError(kind, "OAuth2: falha ao falar com " + url + ": " + why);
}

Error CallError(const std::string& url, DWORD code) {
  const ErrorKind kind = code == ERROR_WINHTTP_TIMEOUT ? ErrorKind::kTimeout : ErrorKind::kIo;
  return TalkError(url, WinHttpText(code), kind);
}

// The whole exchange is bounded: each blocking call gets what is left of
// the time allowed, so the last one ends at the deadline at the latest.
class Deadline {
 public:
  explicit Deadline(int timeoutMs)
      : bounded_(timeoutMs > 0), end_(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}
  // False when the time is up.
  bool Apply(HINTERNET request) const {
    if (!bounded_) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    if (left <= 0) return false;
    const int ms = static_cast<int>(left);
    return WinHttpSetTimeouts(request, ms, ms, ms, ms) != FALSE;
  }

 private:
  bool bounded_;
  Clock::time_point end_;
};

std::string ChainErrorText(DWORD status) {
  if (status & CERT_TRUST_IS_NOT_TIME_VALID) return "o certificado do servidor está fora da validade";
  if (status & CERT_TRUST_IS_REVOKED) return "o certificado do servidor foi revogado";
  if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return "a assinatura do certificado não confere";
  if (status & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN)) {
    return "o certificado do servidor não vem de uma autoridade confiável";
  }
  if (status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) {
    return "o certificado do servidor não serve para autenticar um servidor";
  }
  return "a cadeia do certificado do servidor não é válida";
}

std::string PolicyErrorText(DWORD error) {
  switch (error) {
    case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
      return "o certificado do servidor não é do nome ou endereço pedido";
    case static_cast<DWORD>(CERT_E_EXPIRED):
      return "o certificado do servidor está fora da validade";
    case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
    case static_cast<DWORD>(CERT_E_CHAINING):
      return "o certificado do servidor não vem de uma autoridade confiável";
    case static_cast<DWORD>(CERT_E_WRONG_USAGE):
      return "o certificado do servidor não serve para autenticar um servidor";
    default:
      return "o certificado do servidor não foi aceito (" + std::to_string(error) + ")";
  }
}

// The bytes of an address written in the URL ("127.0.0.1", "[::1]"), or
// nullopt for a host name.
std::optional<std::string> AddressBytes(std::wstring host) {
  if (host.size() > 2 && host.front() == L'[' && host.back() == L']') {
    host = host.substr(1, host.size() - 2);
  }
  unsigned char v4[4];
  if (InetPtonW(AF_INET, host.c_str(), v4) == 1) return std::string(v4, v4 + 4);
  unsigned char v6[16];
  if (InetPtonW(AF_INET6, host.c_str(), v6) == 1) return std::string(v6, v6 + 16);
  return std::nullopt;
}

// Whether the certificate names `address` among its IP addresses.
bool CertificateHasAddress(PCCERT_CONTEXT cert, const std::string& address) {
  const CERT_INFO* info = cert->pCertInfo;
  const CERT_EXTENSION* ext =
      CertFindExtension(szOID_SUBJECT_ALT_NAME2, info->cExtension, info->rgExtension);
  if (!ext) return false;
  CERT_ALT_NAME_INFO* names = nullptr;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData,
                           ext->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &names, &size)) {
    return false;
  }
  bool found = false;
  for (DWORD i = 0; i < names->cAltEntry && !found; ++i) {
    const CERT_ALT_NAME_ENTRY& e = names->rgAltEntry[i];
    found = e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS &&
            std::string(reinterpret_cast<const char*>(e.IPAddress.pbData), e.IPAddress.cbData) ==
                address;
  }
  LocalFree(names);
  return found;
}

// The server's certificate, its chain and its name, checked after the
// handshake and before the form goes out. Empty when it is accepted.
std::string CheckServerCertificate(HINTERNET request, const std::wstring& host,
                                   HCERTSTORE trusted) {
  PCCERT_CONTEXT raw = nullptr;
  DWORD size = sizeof raw;
  if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &raw, &size) || !raw) {
    return "o servidor não apresentou certificado";
  }
  std::unique_ptr<const CERT_CONTEXT, CertDeleter> cert(raw);

  // The intermediates the server sent, and the CA file's certificates.
  HCERTSTORE extra = cert->hCertStore;
  CaFileStore collection;
  if (trusted) {
    collection.reset(CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr));
    if (!collection ||
        !CertAddStoreToCollection(collection.get(), cert->hCertStore, 0, 0) ||
        !CertAddStoreToCollection(collection.get(), trusted, 0, 0)) {
      return "não foi possível montar a cadeia do certificado";
    }
    extra = collection.get();
  }
  static char kServerAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  LPSTR usages[] = {kServerAuth};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT rawChain = nullptr;
  if (!CertGetCertificateChain(nullptr, cert.get(), nullptr, extra, &para, 0, nullptr,
                               &rawChain) ||
      !rawChain) {
    return "não foi possível montar a cadeia do certificado";
  }
  std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainDeleter> chain(rawChain);
  if (chain->cChain < 1 || chain->rgpChain[0]->cElement < 1) {
    return "a cadeia do certificado do servidor não é válida";
  }
  DWORD status = chain->TrustStatus.dwErrorStatus;
  DWORD policyFlags = 0;
  if (trusted) {
    // Only a chain that ends at one of the file's certificates is trusted;
    // the file's root is not in the Windows store, which the chain reports.
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    PCCERT_CONTEXT root = simple->rgpElement[simple->cElement - 1]->pCertContext;
    PCCERT_CONTEXT found =
        CertFindCertificateInStore(trusted, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                   CERT_FIND_EXISTING, root, nullptr);
    if (!found) return "o certificado do servidor não vem de uma autoridade do CertCAFile";
    CertFreeCertificateContext(found);
    status &= ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
    policyFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
  }
  // Revocation is not asked for: its status bits say nothing here.
  status &= ~static_cast<DWORD>(CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                                CERT_TRUST_IS_OFFLINE_REVOCATION);
  if (status != CERT_TRUST_NO_ERROR) return ChainErrorText(status);

  // A name is the policy's to match; an address is matched here against
  // the certificate's addresses (not every policy matches those).
  const std::optional<std::string> address = AddressBytes(host);
  std::wstring name = host;
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.pwszServerName = address ? nullptr : name.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.dwFlags = policyFlags;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS result{};
  result.cbSize = sizeof result;
  if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &result)) {
    return "o certificado do servidor não pôde ser verificado";
  }
  if (result.dwError != 0) return PolicyErrorText(result.dwError);
  if (address && !CertificateHasAddress(cert.get(), *address)) {
    return PolicyErrorText(static_cast<DWORD>(CERT_E_CN_NO_MATCH));
  }
  return {};
}

}  // namespace

Result<THttpsReply> PostForm(const std::string& url, const TFormFields& fields,
                             const THttpsOptions& options) {
  // Secrets travel in the form: HTTPS only, loopback included.
  std::wstring wurl = win32::Widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength =
      parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = ~0u;
  if (url.find('\0') != std::string::npos ||
      !WinHttpCrackUrl(wurl.c_str(), static_cast<DWORD>(wurl.size()), 0, &parts)) {
    return TalkError(url, "o endereço não é uma URL válida");
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTPS) return TalkError(url, "só HTTPS é aceito");
  if (parts.dwUserNameLength > 0 || parts.dwPasswordLength > 0) {
    return TalkError(url, "o endereço não pode trazer usuário ou senha");
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  // The CA file is read before anything goes out: one that cannot be used
  // stops the request.
  CaFileStore trusted;
  if (!options.caFile.empty()) {
    auto loaded = LoadCaFile(options.caFile);
    if (!loaded) return TalkError(url, loaded.error().message);
    trusted = std::move(*loaded);
  }

  Internet session(WinHttpOpen(L"KurnoMail", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return MakeError(ErrorKind::kIo, "OAuth2: o WinHTTP não iniciou");
  // TLS 1.2 at least; 1.3 too where the system has it.
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                        sizeof protocols)) {
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                          sizeof protocols)) {
      return TalkError(url, "o sistema não oferece TLS 1.2");
    }
  }
  // No redirects, said to the session as well as to the request below:
  // some WinHTTPs (wine's) read the policy from the session only.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
  const Deadline deadline(options.timeoutMs);
  Internet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return CallError(url, GetLastError());
  Internet request(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      WINHTTP_FLAG_SECURE));
  if (!request) return CallError(url, GetLastError());
  HINTERNET h = request.get();
  // Never re-sent to wherever a redirect points (a 307 would post the form
  // again, secrets and all): a WinHTTP that cannot be told so is not used.
  // No cookies kept, no sign-in of the process's own user offered.
  DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
  const bool noRedirects =
      WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features) != FALSE;
  DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  const bool neverRedirect =
      WinHttpSetOption(h, WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof redirects) != FALSE;
  if (!noRedirects && !neverRedirect) {
    return TalkError(url, "o WinHTTP não desligou os redirecionamentos");
  }
  DWORD autoLogon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
  WinHttpSetOption(h, WINHTTP_OPTION_AUTOLOGON_POLICY, &autoLogon, sizeof autoLogon);
  // The file's root is unknown to the Windows store: WinHTTP is told to let
  // that one point pass, and the chain is then checked against the file
  // below. Likewise an address, which some WinHTTPs (wine's) do not match
  // against a certificate's addresses, is matched below. Everything else
  // (the other names, dates) stays WinHTTP's to check as well.
  DWORD flags = (trusted ? SECURITY_FLAG_IGNORE_UNKNOWN_CA : 0) |
                (AddressBytes(host) ? SECURITY_FLAG_IGNORE_CERT_CN_INVALID : 0);
  if (flags != 0 && !WinHttpSetOption(h, WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags)) {
    return CallError(url, GetLastError());
  }
  if (!deadline.Apply(h)) return TalkError(url, "tempo esgotado", ErrorKind::kTimeout);

  std::string form;
  for (const auto& [k, v] : fields) {
    if (!form.empty()) form += '&';
    form += FormEncode(k) + "=" + FormEncode(v);
  }
  static const wchar_t kHeaders[] =
      L"Accept: application/json\r\nContent-Type: application/x-www-form-urlencoded\r\n";
  // The headers first: the handshake happens here, and the form, which
  // holds the secrets, is written only once the certificate is accepted.
  if (!WinHttpSendRequest(h, kHeaders, static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0,
                          static_cast<DWORD>(form.size()), 0)) {
    return CallError(url, GetLastError());
  }
  const std::string refused = CheckServerCertificate(h, host, trusted.get());
  if (!refused.empty()) return TalkError(url, refused);
  size_t sent = 0;
  while (sent < form.size()) {
    if (!deadline.Apply(h)) return TalkError(url, "tempo esgotado", ErrorKind::kTimeout);
    DWORD n = 0;
    if (!WinHttpWriteData(h, form.data() + sent, static_cast<DWORD>(form.size() - sent), &n)) {
      return CallError(url, GetLastError());
    }
    if (n == 0) return TalkError(url, "gravação incompleta");
    sent += n;
  }
  if (!deadline.Apply(h)) return TalkError(url, "tempo esgotado", ErrorKind::kTimeout);
  if (!WinHttpReceiveResponse(h, nullptr)) return CallError(url, GetLastError());

  THttpsReply reply;
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return CallError(url, GetLastError());
  }
  reply.status = static_cast<long>(status);
  char buffer[16 * 1024];
  for (;;) {
    if (!deadline.Apply(h)) return TalkError(url, "tempo esgotado", ErrorKind::kTimeout);
    DWORD n = 0;
    if (!WinHttpReadData(h, buffer, sizeof buffer, &n)) return CallError(url, GetLastError());
    if (n == 0) break;
    if (reply.body.size() + n > kMaxReplyBody) {
      return MakeError(ErrorKind::kProtocol, "OAuth2: a resposta de " + url +
                                                 " passou do tamanho de uma resposta de token");
    }
    reply.body.append(buffer, n);
  }
  return reply;
}

}  // namespace kurno::oauth2
