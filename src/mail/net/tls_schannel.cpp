// TLS client channels over SChannel. See tls_schannel.h for what it honours.
#define SECURITY_WIN32
// The newer credentials (SCH_CREDENTIALS) are declared only with this.
#define SCHANNEL_USE_BLACKLISTS
#include "mail/net/tls_schannel.h"

// The Windows headers in the order they need each other: Windows Sockets
// before windows.h, the certificate and string types before SChannel's.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>
#include <subauth.h>
#include <schannel.h>
#include <security.h>
#include <sspi.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "mail/net/iptext.h"
#include "mail/net/tcpsocket.h"
#include "mail/net/tls_ciphers.h"
#include "platform/win32/wide.h"

namespace kurno::net {
namespace {

// A failure on its way to SetError.
struct Failure {
  TTlsErrorKind kind;
  int code;
  std::string desc;
};
using Outcome = std::optional<Failure>;

constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                ISC_REQ_MANUAL_CRED_VALIDATION;

constexpr DWORD kTls12 = SP_PROT_TLS1_2_CLIENT;
constexpr DWORD kTls13 = SP_PROT_TLS1_3_CLIENT;

struct ProtocolRange {
  TSSLType type;
  DWORD protocols;
  bool legacy;
};

// The program's own floor is TLS 1.2, whatever the system's settings allow.
constexpr ProtocolRange kRanges[] = {
    {LT_all, kTls12 | kTls13, false},          {LT_TLSv1_2, kTls12, false},
    {LT_SSLv3, SP_PROT_SSL3_CLIENT, true},     {LT_TLSv1, SP_PROT_TLS1_0_CLIENT, true},
    {LT_TLSv1_1, SP_PROT_TLS1_1_CLIENT, true},
};

std::string Hex32(unsigned long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08lX", v);
  return buf;
}

// The system's text for a status, with its number (the number alone where
// the system has no text).
std::string StatusText(long status) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(status), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string s;
  if (n > 0 && text) {
    s.assign(text, n);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  }
  if (text) LocalFree(text);
  const std::string code = Hex32(static_cast<unsigned long>(status));
  return s.empty() ? code : s + " (" + code + ")";
}

// The certificate check's failures as the user reads them, in the words of
// the OpenSSL plug-in where it has them. `chainLength`: the certificates of
// the chain built (a lone self-signed certificate is told apart).
std::string VerifyText(unsigned long error, DWORD chainLength) {
  switch (error) {
    case static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT):
      return chainLength > 1 ? "self-signed certificate in certificate chain"
                             : "self-signed certificate";
    case static_cast<unsigned long>(CERT_E_CHAINING):
      return "unable to get local issuer certificate";
    case static_cast<unsigned long>(CERT_E_EXPIRED):
      return "certificate has expired or is not yet valid";
    case static_cast<unsigned long>(CERT_E_CN_NO_MATCH):
      return "hostname mismatch";
    case static_cast<unsigned long>(CERT_E_WRONG_USAGE):
      return "unsupported certificate purpose";
    case static_cast<unsigned long>(TRUST_E_CERT_SIGNATURE):
      return "certificate signature failure";
    case static_cast<unsigned long>(CRYPT_E_REVOKED):
      return "certificate revoked";
    case static_cast<unsigned long>(CERT_E_INVALID_NAME):
      return "the certificate's names are not valid";
    default:
      return "error " + Hex32(error);
  }
}

Failure VerifyFailure(unsigned long error, DWORD chainLength = 1) {
  return {TTlsErrorKind::Verify, static_cast<int>(error),
          "Certificate verification failed: " + VerifyText(error, chainLength)};
}

// The chain engine's status bits as one of the policy's error numbers.
unsigned long ChainError(DWORD status) {
  if (status & CERT_TRUST_IS_NOT_SIGNATURE_VALID) return TRUST_E_CERT_SIGNATURE;
  if (status & CERT_TRUST_IS_REVOKED) return CRYPT_E_REVOKED;
  if (status & CERT_TRUST_IS_NOT_TIME_VALID) return CERT_E_EXPIRED;
  if (status & CERT_TRUST_IS_NOT_VALID_FOR_USAGE) return CERT_E_WRONG_USAGE;
  if (status & CERT_TRUST_IS_PARTIAL_CHAIN) return CERT_E_CHAINING;
  if (status & CERT_TRUST_IS_UNTRUSTED_ROOT) return CERT_E_UNTRUSTEDROOT;
  return CERT_E_UNTRUSTEDROOT;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  const std::wstring wide = win32::Widen(path);
  if (path.empty() || wide.find(L'\0') != std::wstring::npos) return false;
  FILE* f = _wfopen(wide.c_str(), L"rb");
  if (!f) return false;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Every CERTIFICATE block of a PEM text into a memory store; nothing when
// a block does not decode or there is none.
HCERTSTORE PemStore(const std::string& pem) {
  static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
  static const std::string kEnd = "-----END CERTIFICATE-----";
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (!store) return nullptr;
  size_t count = 0;
  size_t pos = 0;
  while ((pos = pem.find(kBegin, pos)) != std::string::npos) {
    const size_t end = pem.find(kEnd, pos);
    if (end == std::string::npos) break;
    const std::string block = pem.substr(pos, end + kEnd.size() - pos);
    pos = end + kEnd.size();
    DWORD size = 0;
    std::vector<BYTE> der;
    bool ok = CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                   CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr);
    if (ok) {
      der.resize(size);
      ok = CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()),
                                CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr) &&
           CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                            CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    }
    if (!ok) {
      CertCloseStore(store, 0);
      return nullptr;
    }
    ++count;
  }
  if (count == 0) {
    CertCloseStore(store, 0);
    return nullptr;
  }
  return store;
}

bool StoreHolds(HCERTSTORE store, PCCERT_CONTEXT cert) {
  PCCERT_CONTEXT c = nullptr;
  while ((c = CertEnumCertificatesInStore(store, c)) != nullptr) {
    if (c->cbCertEncoded == cert->cbCertEncoded &&
        std::memcmp(c->pbCertEncoded, cert->pbCertEncoded, cert->cbCertEncoded) == 0) {
      CertFreeCertificateContext(c);
      return true;
    }
  }
  return false;
}

bool HasPrivateKey(PCCERT_CONTEXT c) {
  DWORD size = 0;
  return CertGetCertificateContextProperty(c, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size) ||
         CertGetCertificateContextProperty(c, CERT_KEY_CONTEXT_PROP_ID, nullptr, &size) ||
         CertGetCertificateContextProperty(c, CERT_NCRYPT_KEY_HANDLE_PROP_ID, nullptr, &size);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return s;
}

// A DNS name of the certificate against the host: equal (case aside), or a
// wildcard that is the whole left-most label and stands for exactly one
// label, under at least two more ("*.com" names no host).
bool NameMatches(std::string pattern, std::string host) {
  pattern = Lower(pattern);
  host = Lower(host);
  if (!host.empty() && host.back() == '.') host.pop_back();
  if (!pattern.empty() && pattern.back() == '.') pattern.pop_back();
  if (pattern.empty() || host.empty()) return false;
  if (pattern.find('*') == std::string::npos) return pattern == host;
  if (pattern.compare(0, 2, "*.") != 0) return false;
  const std::string rest = pattern.substr(1);  // ".example.com"
  if (rest.find('*') != std::string::npos || rest.find('.', 1) == std::string::npos) return false;
  const size_t dot = host.find('.');
  return dot != std::string::npos && dot > 0 && host.compare(dot, std::string::npos, rest) == 0;
}

// The subjectAltName entries of the certificate: its DNS names (ASCII
// only) and its addresses (raw bytes). A common name alone is not taken,
// as current libraries and browsers do.
void AltNames(PCCERT_CONTEXT cert, std::vector<std::string>& names,
              std::vector<std::string>& addresses) {
  PCERT_EXTENSION ext = CertFindExtension(szOID_SUBJECT_ALT_NAME2, cert->pCertInfo->cExtension,
                                          cert->pCertInfo->rgExtension);
  if (!ext) return;
  CERT_ALT_NAME_INFO* info = nullptr;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_ALTERNATE_NAME, ext->Value.pbData,
                           ext->Value.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, &info, &size)) {
    return;
  }
  for (DWORD i = 0; i < info->cAltEntry; ++i) {
    const CERT_ALT_NAME_ENTRY& e = info->rgAltEntry[i];
    if (e.dwAltNameChoice == CERT_ALT_NAME_DNS_NAME && e.pwszDNSName) {
      std::string name;
      bool ascii = true;
      for (const wchar_t* p = e.pwszDNSName; *p; ++p) {
        ascii = ascii && *p > 0x20 && *p < 0x7F;
        name.push_back(static_cast<char>(*p));
      }
      if (ascii) names.push_back(name);
    } else if (e.dwAltNameChoice == CERT_ALT_NAME_IP_ADDRESS) {
      addresses.emplace_back(reinterpret_cast<const char*>(e.IPAddress.pbData), e.IPAddress.cbData);
    }
  }
  LocalFree(info);
}

// The bytes of an address text (a zone suffix dropped); false when the text
// is no address.
bool AddressBytes(const std::string& text, std::string& out) {
  const std::string ip = text.substr(0, text.find('%'));
  in_addr a4{};
  in6_addr a6{};
  if (inet_pton(AF_INET, ip.c_str(), &a4) == 1) {
    out.assign(reinterpret_cast<const char*>(&a4), sizeof a4);
    return true;
  }
  if (inet_pton(AF_INET6, ip.c_str(), &a6) == 1) {
    out.assign(reinterpret_cast<const char*>(&a6), sizeof a6);
    return true;
  }
  return false;
}

}  // namespace

// Everything a channel holds; gone with FreeChannelObjects.
struct TTlsSChannel::Channel {
  CredHandle cred{};
  bool haveCred = false;
  CtxtHandle ctx{};
  bool haveCtx = false;
  DWORD protocols = 0;
  std::wstring target;  // the name sent as SNI; empty for none
  SecPkgContext_StreamSizes sizes{};
  // Received and not yet decrypted: at most an incomplete record once
  // Drain has run.
  std::string incoming;
  // Decrypted and not yet read, from plainOffset on.
  std::string plain;
  size_t plainOffset = 0;
  bool peerClosed = false;
  int verifyResult = 1;
  HCERTSTORE caStore = nullptr;
  HCERTSTORE pfxStore = nullptr;
  PCCERT_CONTEXT clientCert = nullptr;
  bool restoreBlocking = false;

  ~Channel() {
    if (haveCtx) DeleteSecurityContext(&ctx);
    if (haveCred) FreeCredentialsHandle(&cred);
    if (clientCert) CertFreeCertificateContext(clientCert);
    if (pfxStore) CertCloseStore(pfxStore, 0);
    if (caStore) CertCloseStore(caStore, 0);
  }

  size_t Pending() const { return plain.size() - plainOffset; }
};

namespace {

using Channel = TTlsSChannel::Channel;

// The failure of a wait that did not end ready: an interrupt, the socket's
// error, or the deadline.
Failure WaitFailure(TTcpSocket* s) {
  const int code = s->LastError();
  if (code == WSAECONNABORTED) return {TTlsErrorKind::Cancelled, -1, "TLS operation interrupted"};
  if (code != 0) return {TTlsErrorKind::Channel, code, TBaseSocket::GetErrorDesc(code)};
  return {TTlsErrorKind::Timeout, -1, "TLS operation timed out"};
}

Outcome SendAll(TTcpSocket* s, const char* p, size_t n) {
  while (n > 0) {
    const int chunk = static_cast<int>(std::min<size_t>(n, 1 << 30));
    const int r = os::Send(s->Socket(), p, chunk, true);
    if (r > 0) {
      p += r;
      n -= static_cast<size_t>(r);
      continue;
    }
    const int err = os::LastSocketError();
    if (err != WSAEWOULDBLOCK) {
      return Failure{TTlsErrorKind::Channel, err, TBaseSocket::GetErrorDesc(err)};
    }
    if (!s->CanWrite(s->RemainingMs())) return WaitFailure(s);
  }
  return std::nullopt;
}

// Appends what the socket has (waiting for it within the deadline). A peer
// that closes the connection without close_notify is a broken channel.
Outcome ReadMore(TTcpSocket* s, std::string& into) {
  char buf[16384];
  while (true) {
    const int r = os::Recv(s->Socket(), buf, sizeof buf);
    if (r > 0) {
      into.append(buf, static_cast<size_t>(r));
      return std::nullopt;
    }
    if (r == 0) {
      return Failure{TTlsErrorKind::Channel, WSAECONNRESET,
                     "TLS channel failed: the connection was closed or broken"};
    }
    const int err = os::LastSocketError();
    if (err != WSAEWOULDBLOCK) {
      return Failure{TTlsErrorKind::Channel, err, TBaseSocket::GetErrorDesc(err)};
    }
    if (!s->CanRead(s->RemainingMs())) return WaitFailure(s);
  }
}

Outcome SendToken(TTcpSocket* s, SecBuffer& token) {
  Outcome r;
  if (token.pvBuffer && token.cbBuffer > 0) {
    r = SendAll(s, static_cast<const char*>(token.pvBuffer), token.cbBuffer);
  }
  if (token.pvBuffer) FreeContextBuffer(token.pvBuffer);
  token.pvBuffer = nullptr;
  return r;
}

// The handshake (initial), or the exchange SChannel asks for in the middle
// of a channel (a renegotiation, or the post-handshake messages of TLS
// 1.3). Received bytes beyond the exchange stay in c.incoming.
Outcome Negotiate(Channel& c, TTcpSocket* s, bool initial) {
  SEC_WCHAR* target = c.target.empty() ? nullptr : c.target.data();
  DWORD got = 0;
  if (initial) {
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
    const SECURITY_STATUS st = InitializeSecurityContextW(
        &c.cred, nullptr, target, kContextFlags, 0, 0, nullptr, 0, &c.ctx, &outDesc, &got, nullptr);
    if (st != SEC_I_CONTINUE_NEEDED) {
      if (out.pvBuffer) FreeContextBuffer(out.pvBuffer);
      return Failure{TTlsErrorKind::Channel, static_cast<int>(st),
                     "TLS handshake failed: " + StatusText(st)};
    }
    c.haveCtx = true;
    if (Outcome f = SendToken(s, out)) return f;
  }
  // An exchange in the middle of a channel starts from what DecryptMessage
  // left (a TLS 1.3 session ticket, say), even nothing: the package says
  // itself when it needs more, and a read first could wait for a server
  // that has nothing more to send.
  bool needData = initial && c.incoming.empty();
  bool credentialsAsked = false;
  while (true) {
    if (needData) {
      if (Outcome f = ReadMore(s, c.incoming)) return f;
    }
    SecBuffer in[2] = {
        {static_cast<unsigned long>(c.incoming.size()), SECBUFFER_TOKEN, c.incoming.data()},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
    SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
    const SECURITY_STATUS st = InitializeSecurityContextW(
        &c.cred, &c.ctx, target, kContextFlags, 0, 0, &inDesc, 0, nullptr, &outDesc, &got, nullptr);
    if (st == SEC_E_INCOMPLETE_MESSAGE) {
      if (out.pvBuffer) FreeContextBuffer(out.pvBuffer);
      needData = true;
      continue;
    }
    if (st == SEC_I_INCOMPLETE_CREDENTIALS && !credentialsAsked) {
      // The server asks for a client certificate: the one of the settings
      // is already given, or none; the next call goes on without.
      if (out.pvBuffer) FreeContextBuffer(out.pvBuffer);
      credentialsAsked = true;
      needData = false;
      continue;
    }
    // Sent even for a failure: it may hold the alert that tells the server.
    Outcome sent = SendToken(s, out);
    if (st != SEC_E_OK && st != SEC_I_CONTINUE_NEEDED) {
      return Failure{TTlsErrorKind::Channel, static_cast<int>(st),
                     "TLS handshake failed: " + StatusText(st)};
    }
    if (sent) return sent;
    if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0 &&
        in[1].cbBuffer <= c.incoming.size()) {
      c.incoming.erase(0, c.incoming.size() - in[1].cbBuffer);
    } else {
      c.incoming.clear();
    }
    if (st == SEC_E_OK) return std::nullopt;
    needData = c.incoming.empty();
  }
}

// Decrypts every whole record received so far; an incomplete one stays.
// The peer's close_notify ends the channel for reading.
Outcome Drain(Channel& c, TTcpSocket* s) {
  while (!c.incoming.empty() && !c.peerClosed) {
    SecBuffer b[4] = {
        {static_cast<unsigned long>(c.incoming.size()), SECBUFFER_DATA, c.incoming.data()},
        {0, SECBUFFER_EMPTY, nullptr},
        {0, SECBUFFER_EMPTY, nullptr},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
    const SECURITY_STATUS st = DecryptMessage(&c.ctx, &desc, 0, nullptr);
    if (st == SEC_E_INCOMPLETE_MESSAGE) return std::nullopt;
    if (st != SEC_E_OK && st != SEC_I_RENEGOTIATE && st != SEC_I_CONTEXT_EXPIRED) {
      return Failure{TTlsErrorKind::Channel, static_cast<int>(st),
                     "TLS record refused: " + StatusText(st)};
    }
    // The buffers point into c.incoming: take the text and the rest out
    // before it changes.
    std::string extra;
    if (c.plainOffset == c.plain.size()) {
      c.plain.clear();
      c.plainOffset = 0;
    }
    for (int i = 1; i < 4; ++i) {
      if (b[i].BufferType == SECBUFFER_DATA && b[i].cbBuffer > 0) {
        c.plain.append(static_cast<const char*>(b[i].pvBuffer), b[i].cbBuffer);
      } else if (b[i].BufferType == SECBUFFER_EXTRA && b[i].cbBuffer > 0) {
        extra.assign(static_cast<const char*>(b[i].pvBuffer), b[i].cbBuffer);
      }
    }
    c.incoming = std::move(extra);
    if (st == SEC_I_CONTEXT_EXPIRED) {
      c.peerClosed = true;
      c.incoming.clear();
      return std::nullopt;
    }
    if (st == SEC_I_RENEGOTIATE) {
      if (Outcome f = Negotiate(c, s, false)) return f;
    }
  }
  return std::nullopt;
}

// The chain of the server's certificate built and checked by the program:
// trusted by the system's roots or by a root of CertCAFile, valid for a
// TLS server, and naming the host (a name among the DNS entries, an
// address among the IP entries of the subjectAltName).
Outcome VerifyPeer(Channel& c, const std::string& host, bool literal,
                   const std::string& connectedIp) {
  PCCERT_CONTEXT leaf = nullptr;
  SECURITY_STATUS st = QueryContextAttributesW(&c.ctx, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &leaf);
  if (st != SEC_E_OK || !leaf) {
    return Failure{TTlsErrorKind::Verify, static_cast<int>(st),
                   "Certificate verification failed: the server sent no certificate"};
  }
  // The server's own intermediates, and the trusted file's certificates.
  HCERTSTORE extra = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
  if (extra) {
    if (leaf->hCertStore) CertAddStoreToCollection(extra, leaf->hCertStore, 0, 0);
    if (c.caStore) CertAddStoreToCollection(extra, c.caStore, 0, 0);
  }
  char serverAuth[] = szOID_PKIX_KP_SERVER_AUTH;
  char* usages[] = {serverAuth};
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  para.RequestedUsage.Usage.cUsageIdentifier = 1;
  para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  const BOOL built =
      CertGetCertificateChain(nullptr, leaf, nullptr, extra, &para, 0, nullptr, &chain);
  const DWORD buildError = built ? 0 : GetLastError();
  Outcome result;
  if (!built || !chain || chain->cChain == 0) {
    result = Failure{
        TTlsErrorKind::Verify, static_cast<int>(buildError),
        "Certificate verification failed: the chain cannot be built (" + Hex32(buildError) + ")"};
  }
  // A root of CertCAFile is trusted as the system's roots are.
  bool anchoredInFile = false;
  DWORD chainLength = 0;
  if (!result) {
    const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
    chainLength = simple->cElement;
    if (c.caStore && chainLength > 0) {
      anchoredInFile = StoreHolds(c.caStore, simple->rgpElement[chainLength - 1]->pCertContext);
    }
  }
  std::wstring wideHost = win32::Widen(host);
  if (!result) {
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    // An address is matched below against the address connected to.
    ssl.pwszServerName = literal ? nullptr : wideHost.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = anchoredInFile ? CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG : 0;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status)) {
      result = VerifyFailure(GetLastError(), chainLength);
    } else if (status.dwError != 0) {
      result = VerifyFailure(status.dwError, chainLength);
    }
  }
  if (!result) {
    // The chain's own verdict as well: a policy check more lenient than
    // Windows' (wine's) must not let a chain through that the engine
    // refused. Only an untrusted root that CertCAFile holds is forgiven.
    const DWORD forgiven = anchoredInFile ? CERT_TRUST_IS_UNTRUSTED_ROOT : 0;
    const DWORD ignored = CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION;
    const DWORD status = chain->TrustStatus.dwErrorStatus & ~(forgiven | ignored);
    if (status != 0) result = VerifyFailure(ChainError(status), chainLength);
  }
  if (!result) {
    std::vector<std::string> names;
    std::vector<std::string> addresses;
    AltNames(leaf, names, addresses);
    bool match = false;
    if (literal) {
      std::string ip;
      if (!AddressBytes(connectedIp, ip)) {
        result = Failure{TTlsErrorKind::HostCheck, -1,
                         "The address \"" + host + "\" cannot be checked against the certificate"};
      }
      for (const std::string& a : addresses) match = match || a == ip;
      if (!result && !match) {
        result = Failure{TTlsErrorKind::Verify, static_cast<int>(CERT_E_CN_NO_MATCH),
                         "Certificate verification failed: IP address mismatch"};
      }
    } else {
      for (const std::string& n : names) match = match || NameMatches(n, host);
      if (!match) result = VerifyFailure(static_cast<unsigned long>(CERT_E_CN_NO_MATCH));
    }
  }
  if (chain) CertFreeCertificateChain(chain);
  if (extra) CertCloseStore(extra, 0);
  CertFreeCertificateContext(leaf);
  return result;
}

}  // namespace

bool SChannelAvailable() {
  static std::once_flag once;
  static bool available = false;
  std::call_once(once, [] {
    PSecPkgInfoW info = nullptr;
    wchar_t name[] = UNISP_NAME_W;
    if (QuerySecurityPackageInfoW(name, &info) == SEC_E_OK) {
      available = true;
      FreeContextBuffer(info);
    }
  });
  return available;
}

TTlsSChannel::TTlsSChannel(TTcpSocket* socket) : TCustomTls(socket) {
  Ciphers = kForwardSecretCiphers;
}

TTlsSChannel::~TTlsSChannel() {
  FreeChannelObjects();
}

std::string TTlsSChannel::LibVersion() {
  return "SChannel (Windows)";
}

void TTlsSChannel::FreeChannelObjects() {
  if (ch_ && ch_->restoreBlocking && socket_->Socket() != os::kInvalidHandle) {
    socket_->SetNonBlockMode(false);
  }
  ch_.reset();
  sslEnabled_ = false;
}

bool TTlsSChannel::Connect() {
  if (socket_->Socket() == os::kInvalidHandle) return false;
  FreeChannelObjects();
  ClearError();
  auto fail = [this](const Failure& f) {
    FreeChannelObjects();
    SetError(f.kind, f.code, f.desc);
    return false;
  };
  if (!SChannelAvailable() || SSLType == LT_SSLv2 || SSLType == LT_SSHv2) {
    return fail({TTlsErrorKind::Unavailable, -1,
                 SSLType == LT_SSHv2 ? "" : "TLS library unavailable or protocol not supported"});
  }
  const ProtocolRange* range = nullptr;
  for (const auto& r : kRanges) {
    if (r.type == SSLType) range = &r;
  }
  if (!range) {
    return fail(
        {TTlsErrorKind::Unavailable, -1, "TLS library unavailable or protocol not supported"});
  }
  if (range->legacy && !AllowLegacyProtocols) {
    return fail({TTlsErrorKind::Setting, -1,
                 "TLS versions older than 1.2 are refused (AllowLegacyProtocols is off)"});
  }
  // SChannel takes no cipher list in this form: the system's suites are
  // used, and a key exchange without forward secrecy is refused below.
  if (!Ciphers.empty() && Ciphers != kForwardSecretCiphers) {
    return fail({TTlsErrorKind::Setting, -1,
                 "The cipher list \"" + Ciphers +
                     "\" is refused: the system's TLS (SChannel) takes only its default"});
  }
  if (!CertificateFile.empty() || !PrivateKeyFile.empty() || !Certificate.empty() ||
      !PrivateKey.empty()) {
    return fail({TTlsErrorKind::Setting, -1,
                 "A client certificate for the system's TLS (SChannel) must come as PKCS#12 "
                 "(PFX or PFXfile); CertificateFile, PrivateKeyFile, Certificate and "
                 "PrivateKey cannot be used"});
  }
  auto c = std::make_unique<Channel>();
  c->protocols = range->protocols;

  if (!CertCAFile.empty()) {
    std::string pem;
    if (!ReadWholeFile(CertCAFile, pem) || !(c->caStore = PemStore(pem))) {
      return fail({TTlsErrorKind::Setting, -1, "The CA file " + CertCAFile + " cannot be loaded"});
    }
  }
  if (!PFXfile.empty() || !PFX.empty()) {
    if (!PFXfile.empty() && !PFX.empty()) {
      return fail({TTlsErrorKind::Setting, -1,
                   "Both PFX and PFXfile are set: only one client certificate can be given"});
    }
    const std::string what = PFXfile.empty() ? "data" : "file " + PFXfile;
    std::string bytes;
    if (PFXfile.empty()) {
      bytes = PFX;
    } else if (!ReadWholeFile(PFXfile, bytes)) {
      return fail({TTlsErrorKind::Setting, -1, "The PKCS#12 file " + PFXfile + " cannot be read"});
    }
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
    std::wstring password = win32::Widen(KeyPassword);
    // The key stays in memory, never in the user's key store.
    c->pfxStore = PFXImportCertStore(&blob, password.c_str(), PKCS12_NO_PERSIST_KEY);
    const DWORD importError = c->pfxStore ? 0 : GetLastError();
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
    PCCERT_CONTEXT cert = nullptr;
    while (c->pfxStore && (cert = CertEnumCertificatesInStore(c->pfxStore, cert)) != nullptr) {
      if (HasPrivateKey(cert)) {
        c->clientCert = CertDuplicateCertificateContext(cert);
        CertFreeCertificateContext(cert);
        break;
      }
    }
    if (!c->clientCert) {
      return fail({TTlsErrorKind::Setting, importError != 0 ? static_cast<int>(importError) : -1,
                   "The PKCS#12 " + what + " cannot be loaded (or its password is wrong)"});
    }
  }

  const bool fromSocket = SNIHost.empty();
  const std::string host = fromSocket ? socket_->ConnectedHost() : SNIHost;
  const bool literal = LooksLikeAddress(host);
  if (VerifyCert && host.empty()) {
    return fail(
        {TTlsErrorKind::HostCheck, -1, "No host name to check the server's certificate against"});
  }
  // SNI carries names only (RFC 6066).
  if (!literal) c->target = win32::Widen(host);

  // The package's own check of the server is off: wine's lets an untrusted
  // chain through, and the program checks the chain itself (VerifyPeer).
  const DWORD credFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS |
                          (range->legacy ? 0 : SCH_USE_STRONG_CRYPTO);
  PCCERT_CONTEXT certs[1] = {c->clientCert};
  wchar_t package[] = UNISP_NAME_W;
  // The newer credentials first (the only form that can enable TLS 1.3);
  // a system without them takes the older form, up to TLS 1.2.
  TLS_PARAMETERS params{};
  params.grbitDisabledProtocols = ~c->protocols;
  SCH_CREDENTIALS cred{};
  cred.dwVersion = SCH_CREDENTIALS_VERSION;
  cred.dwFlags = credFlags;
  cred.cCreds = c->clientCert ? 1 : 0;
  cred.paCred = c->clientCert ? certs : nullptr;
  cred.cTlsParameters = 1;
  cred.pTlsParameters = &params;
  SECURITY_STATUS st = AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr,
                                                 &cred, nullptr, nullptr, &c->cred, nullptr);
  if (st != SEC_E_OK) {
    const DWORD older = c->protocols & ~kTls13;
    SCHANNEL_CRED old{};
    old.dwVersion = SCHANNEL_CRED_VERSION;
    old.dwFlags = credFlags;
    old.grbitEnabledProtocols = older;
    old.cCreds = cred.cCreds;
    old.paCred = cred.paCred;
    st = older == 0 ? st
                    : AcquireCredentialsHandleW(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr,
                                                &old, nullptr, nullptr, &c->cred, nullptr);
    if (st == SEC_E_OK) c->protocols = older;
  }
  if (st != SEC_E_OK) {
    return fail({TTlsErrorKind::Setting, static_cast<int>(st),
                 "The TLS credentials cannot be made: " + StatusText(st)});
  }
  c->haveCred = true;

  if (!socket_->NonBlockMode()) {
    socket_->SetNonBlockMode(true);
    c->restoreBlocking = true;
  }
  ch_ = std::move(c);
  Channel& ch = *ch_;
  // One deadline for the whole handshake: ConnectionTimeout, or none when
  // it is 0 or less (the caller then bounds it otherwise).
  const int timeout = socket_->ConnectionTimeout;
  socket_->BeginDeadline(timeout > 0 ? timeout : -1);
  if (Outcome f = Negotiate(ch, socket_, true)) return fail(*f);
  st = QueryContextAttributesW(&ch.ctx, SECPKG_ATTR_STREAM_SIZES, &ch.sizes);
  if (st != SEC_E_OK) {
    return fail({TTlsErrorKind::Channel, static_cast<int>(st),
                 "TLS channel sizes unavailable: " + StatusText(st)});
  }
  SecPkgContext_ConnectionInfo info{};
  if (QueryContextAttributesW(&ch.ctx, SECPKG_ATTR_CONNECTION_INFO, &info) == SEC_E_OK) {
    if ((info.dwProtocol & ch.protocols) == 0) {
      return fail({TTlsErrorKind::Channel, -1,
                   "The server chose a TLS version that the settings refuse (" +
                       Hex32(info.dwProtocol) + ")"});
    }
    if (info.aiExch == CALG_RSA_KEYX && Ciphers == kForwardSecretCiphers) {
      return fail({TTlsErrorKind::Channel, -1,
                   "The server chose a key exchange without forward secrecy (RSA), which "
                   "the default cipher list refuses"});
    }
  }
  if (VerifyCert) {
    const std::string ip = fromSocket ? socket_->GetRemoteSinIP() : host;
    if (Outcome f = VerifyPeer(ch, host, literal, ip)) {
      // The peer learns why: best effort, the channel is dropped anyway.
      SendCloseNotify();
      return fail(*f);
    }
    ch.verifyResult = 0;
    if (OnVerifyCert && !OnVerifyCert(this)) {
      SendCloseNotify();
      return fail({TTlsErrorKind::Verify, -1, "Certificate rejected by the verification hook"});
    }
  }
  // Records that came with the end of the handshake (a greeting sent at
  // once) are decrypted now, so that WaitingData counts them.
  if (Outcome f = Drain(ch, socket_)) return fail(*f);
  sslEnabled_ = true;
  return true;
}

bool TTlsSChannel::Accept() {
  SetError(TTlsErrorKind::Unavailable, -1, "TLS server role is not available");
  return false;
}

// One try, never a wait: the close is best effort, as with a non-blocking
// channel elsewhere.
void TTlsSChannel::SendCloseNotify() {
  if (!ch_ || !ch_->haveCtx || socket_->Socket() == os::kInvalidHandle) return;
  Channel& c = *ch_;
  DWORD type = SCHANNEL_SHUTDOWN;
  SecBuffer control{sizeof type, SECBUFFER_TOKEN, &type};
  SecBufferDesc controlDesc{SECBUFFER_VERSION, 1, &control};
  if (ApplyControlToken(&c.ctx, &controlDesc) != SEC_E_OK) return;
  SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
  SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
  DWORD got = 0;
  SEC_WCHAR* target = c.target.empty() ? nullptr : c.target.data();
  const SECURITY_STATUS st = InitializeSecurityContextW(
      &c.cred, &c.ctx, target, kContextFlags, 0, 0, nullptr, 0, nullptr, &outDesc, &got, nullptr);
  if ((st == SEC_E_OK || st == SEC_I_CONTEXT_EXPIRED) && out.pvBuffer && out.cbBuffer > 0) {
    os::Send(socket_->Socket(), out.pvBuffer, static_cast<int>(out.cbBuffer), true);
  }
  if (out.pvBuffer) FreeContextBuffer(out.pvBuffer);
}

bool TTlsSChannel::Shutdown() {
  SendCloseNotify();
  FreeChannelObjects();
  return true;
}

bool TTlsSChannel::BiShutdown() {
  if (ch_ && ch_->haveCtx) {
    SendCloseNotify();
    os::ShutdownSend(socket_->Socket());
    // Give the peer's close_notify the socket's send bound to arrive.
    socket_->CanRead(socket_->NonblockSendTimeout > 0 ? socket_->NonblockSendTimeout : 0);
  }
  FreeChannelObjects();
  return true;
}

// The whole buffer, record by record; each record is sent whole before the
// next, within the deadline of the send in progress.
int TTlsSChannel::SendBuffer(const void* buffer, int len) {
  ClearError();
  if (!ch_ || !ch_->haveCtx || !sslEnabled_) return NotCompiled(), -1;
  Channel& c = *ch_;
  const auto* p = static_cast<const char*>(buffer);
  size_t left = len > 0 ? static_cast<size_t>(len) : 0;
  std::string record(c.sizes.cbHeader + c.sizes.cbMaximumMessage + c.sizes.cbTrailer, '\0');
  while (left > 0) {
    const size_t n = std::min<size_t>(left, c.sizes.cbMaximumMessage);
    std::memcpy(record.data() + c.sizes.cbHeader, p, n);
    SecBuffer b[4] = {
        {c.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
        {static_cast<unsigned long>(n), SECBUFFER_DATA, record.data() + c.sizes.cbHeader},
        {c.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + c.sizes.cbHeader + n},
        {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc desc{SECBUFFER_VERSION, 4, b};
    const SECURITY_STATUS st = EncryptMessage(&c.ctx, 0, &desc, 0);
    if (st != SEC_E_OK) {
      SetError(TTlsErrorKind::Channel, static_cast<int>(st),
               "TLS record not made: " + StatusText(st));
      return -1;
    }
    const size_t total = size_t{b[0].cbBuffer} + b[1].cbBuffer + b[2].cbBuffer;
    if (Outcome f = SendAll(socket_, record.data(), total)) {
      SetError(f->kind, f->code, f->desc);
      return -1;
    }
    p += n;
    left -= n;
  }
  return len;
}

// Decrypted bytes already held first; otherwise waits for a whole record
// within the deadline of the receive in progress. The peer's close_notify
// reads as 0 bytes without error.
int TTlsSChannel::RecvBuffer(void* buffer, int len) {
  ClearError();
  if (!ch_ || !ch_->haveCtx || !sslEnabled_) return NotCompiled(), -1;
  Channel& c = *ch_;
  while (c.Pending() == 0) {
    if (c.peerClosed) return 0;
    if (Outcome f = Drain(c, socket_)) {
      SetError(f->kind, f->code, f->desc);
      return -1;
    }
    if (c.Pending() > 0) break;
    if (c.peerClosed) return 0;
    if (Outcome f = ReadMore(socket_, c.incoming)) {
      SetError(f->kind, f->code, f->desc);
      return -1;
    }
  }
  const size_t n = std::min<size_t>(c.Pending(), len > 0 ? static_cast<size_t>(len) : 0);
  std::memcpy(buffer, c.plain.data() + c.plainOffset, n);
  c.plainOffset += n;
  if (c.plainOffset == c.plain.size()) {
    c.plain.clear();
    c.plainOffset = 0;
  }
  return static_cast<int>(n);
}

int TTlsSChannel::WaitingData() {
  if (!ch_) return 0;
  return static_cast<int>(std::min<size_t>(ch_->Pending(), 0x7fffffff));
}

std::string TTlsSChannel::GetSSLVersion() {
  SecPkgContext_ConnectionInfo info{};
  if (!ch_ || !ch_->haveCtx ||
      QueryContextAttributesW(&ch_->ctx, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK) {
    return {};
  }
  if (info.dwProtocol & SP_PROT_TLS1_3) return "TLSv1.3";
  if (info.dwProtocol & SP_PROT_TLS1_2) return "TLSv1.2";
  if (info.dwProtocol & SP_PROT_TLS1_1) return "TLSv1.1";
  if (info.dwProtocol & SP_PROT_TLS1_0) return "TLSv1";
  if (info.dwProtocol & SP_PROT_SSL3) return "SSLv3";
  return "unknown";
}

namespace {

// The server's certificate of the channel, or nothing.
PCCERT_CONTEXT PeerCert(TTlsSChannel::Channel* c) {
  PCCERT_CONTEXT cert = nullptr;
  if (!c || !c->haveCtx ||
      QueryContextAttributesW(&c->ctx, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &cert) != SEC_E_OK) {
    return nullptr;
  }
  return cert;
}

std::string NameText(const CERT_NAME_BLOB& name) {
  CERT_NAME_BLOB copy = name;
  const DWORD type = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG;
  const DWORD n = CertNameToStrA(X509_ASN_ENCODING, &copy, type, nullptr, 0);
  if (n <= 1) return {};
  std::string s(n, '\0');
  CertNameToStrA(X509_ASN_ENCODING, &copy, type, s.data(), n);
  s.resize(n - 1);
  return s;
}

}  // namespace

std::string TTlsSChannel::GetPeerSubject() {
  PCCERT_CONTEXT cert = PeerCert(ch_.get());
  if (!cert) return {};
  std::string s = NameText(cert->pCertInfo->Subject);
  CertFreeCertificateContext(cert);
  return s;
}

std::string TTlsSChannel::GetPeerIssuer() {
  PCCERT_CONTEXT cert = PeerCert(ch_.get());
  if (!cert) return {};
  std::string s = NameText(cert->pCertInfo->Issuer);
  CertFreeCertificateContext(cert);
  return s;
}

std::string TTlsSChannel::GetPeerName() {
  PCCERT_CONTEXT cert = PeerCert(ch_.get());
  if (!cert) return {};
  char oid[] = szOID_COMMON_NAME;
  const DWORD n = CertGetNameStringA(cert, CERT_NAME_ATTR_TYPE, 0, oid, nullptr, 0);
  std::string s;
  if (n > 1) {
    s.resize(n);
    CertGetNameStringA(cert, CERT_NAME_ATTR_TYPE, 0, oid, s.data(), n);
    s.resize(n - 1);
  }
  CertFreeCertificateContext(cert);
  return s;
}

std::string TTlsSChannel::GetCipherName() {
  SecPkgContext_ConnectionInfo info{};
  if (!ch_ || !ch_->haveCtx ||
      QueryContextAttributesW(&ch_->ctx, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK) {
    return {};
  }
  switch (info.aiCipher) {
    case CALG_AES_128:
      return "AES128";
    case CALG_AES_256:
      return "AES256";
    case CALG_3DES:
      return "3DES";
    default:
      return "ALG_" + std::to_string(info.aiCipher);
  }
}

int TTlsSChannel::GetCipherBits() {
  SecPkgContext_ConnectionInfo info{};
  if (!ch_ || !ch_->haveCtx ||
      QueryContextAttributesW(&ch_->ctx, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK) {
    return 0;
  }
  return static_cast<int>(info.dwCipherStrength);
}

int TTlsSChannel::GetCipherAlgBits() {
  return GetCipherBits();
}

int TTlsSChannel::GetVerifyCert() {
  return ch_ && ch_->haveCtx ? ch_->verifyResult : 1;
}

}  // namespace kurno::net
