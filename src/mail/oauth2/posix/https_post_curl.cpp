/*
 * Sends a URL-encoded form by POST with libcurl and returns the status and body. Each call builds
 * its own easy handle after a one-time global init. The handle is limited to HTTPS with peer and
 * host checks, TLS 1.2 or later, no redirects, and one time limit for connect and one for the
 * whole request. Collect gathers the body up to kMaxReplyBody. The deleters free the handle and
 * the header list on every return.
 */
#include "mail/oauth2/https_post.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kurno::oauth2 {
namespace {

void GlobalInit() {
  static std::once_flag once;
  // curl_global_init must run before any handle; call_once makes concurrent first callers wait for
  // the single run.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Sink {
  std::string body;
  bool tooLarge = false;
};

// Returning fewer bytes than given makes libcurl abort the transfer. With 250 KiB collected, a 16
// KiB chunk crosses the 256 KiB limit, so none of that chunk is kept and tooLarge is set.
size_t Collect(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * n;
  if (sink->body.size() + bytes > kMaxReplyBody) {
    sink->tooLarge = true;
    return 0;  // ends the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

// A null result from curl_easy_escape becomes an empty string.
std::string Encode(CURL* c, const std::string& s) {
  char* e = curl_easy_escape(c, s.data(), static_cast<int>(s.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

}  // namespace

Result<THttpsReply> PostForm(const std::string& url, const TFormFields& fields,
                             const THttpsOptions& options) {
  GlobalInit();
  std::unique_ptr<CURL, CurlDeleter> c(curl_easy_init());
  if (!c) return MakeError(ErrorKind::kIo, "OAuth2: libcurl não iniciou");
  std::string form;
  for (const auto& [k, v] : fields) {
    if (!form.empty()) form += '&';
    // Both key and value are percent-encoded, so an & or = inside a value cannot split the fields.
    form += Encode(c.get(), k) + "=" + Encode(c.get(), v);
  }
  Sink sink;
  char errbuf[CURL_ERROR_SIZE] = {};
  CURL* h = c.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Secrets travel in the form: never over plain HTTP, never re-sent to
  // wherever a redirect points.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes libcurl require the certificate to match the URL's host name.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // A given CA file replaces the default trust store for this request.
  if (!options.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.caFile.c_str());
  // A zero or negative timeout sets no limit; otherwise the same value bounds the connect phase
  // and the whole request.
  if (options.timeoutMs > 0) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeoutMs));
  }
  // No signals: the program may have other threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // libcurl keeps only the pointer to the form and the header list, so both must outlive
  // curl_easy_perform; they do, as locals of this function.
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, form.c_str());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(form.size()));
  std::unique_ptr<curl_slist, SlistDeleter> headers(
      curl_slist_append(nullptr, "Accept: application/json"));
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
  const CURLcode rc = curl_easy_perform(h);
  // Checked before rc because a body cut off by Collect also makes perform fail, and the size
  // error is the clearer message.
  if (sink.tooLarge) {
    return MakeError(ErrorKind::kProtocol, "OAuth2: a resposta de " + url +
                                               " passou do tamanho de uma resposta de token");
  }
  if (rc != CURLE_OK) {
    // errbuf holds libcurl's detailed message when it filled one; otherwise the generic text for
    // the code is used.
    const std::string why = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    const ErrorKind kind = rc == CURLE_OPERATION_TIMEDOUT ? ErrorKind::kTimeout : ErrorKind::kIo;
    return MakeError(kind, "OAuth2: falha ao falar com " + url + ": " + why);
  }
  THttpsReply reply;
  // A completed exchange counts as success whatever the HTTP status; callers judge the status.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.body = std::move(sink.body);
  return reply;
}

}  // namespace kurno::oauth2
