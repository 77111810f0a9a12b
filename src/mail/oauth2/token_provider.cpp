/*
 * Hands out access tokens, caching one until its kept lifetime runs out on the injected clock and
 * fetching a new one otherwise. AccessToken and Invalidate both take lock_, and Fetch runs only
 * under AccessToken's lock, so the cached fields and the token file are used by one call at a
 * time. Fetch builds the grant's form, posts it, parses the reply, stores any rotated refresh
 * token, then records the token's start time and lifetime.
 */
#include "mail/oauth2/token_provider.h"

#include <algorithm>
#include <utility>

#include "mail/oauth2/token_file.h"
#include "mail/oauth2/token_reply.h"

namespace kurno::oauth2 {

TTokenProvider::TTokenProvider(TTokenProviderSettings settings, IClock& clock)
    : settings_(std::move(settings)), clock_(clock) {}

Result<std::string> TTokenProvider::AccessToken() {
  std::lock_guard<std::mutex> hold(lock_);
  // A token counts as fresh while the time since it was asked for is under its kept lifetime.
  if (valid_ && clock_.TickCount() - obtainedAt_ < lifetimeMs_) return token_;
  // Cleared before fetching, so a failed fetch leaves nothing cached.
  valid_ = false;
  return Fetch();
}

void TTokenProvider::Invalidate() {
  std::lock_guard<std::mutex> hold(lock_);
  valid_ = false;
}

Result<std::string> TTokenProvider::Fetch() {
  // Checked here too, so a provider built from settings not read through ReadOAuth2Config still
  // reports the missing field when it fetches.
  if (settings_.clientId.empty()) {
    return MakeError(ErrorKind::kInvalidInput, "OAuth2: OAuth2ClientId não foi informado");
  }
  const bool refresh = settings_.grant == TGrant::RefreshToken;
  TFormFields form;
  if (refresh) {
    auto stored = ReadTokenFile(settings_.tokenFile);
    if (!stored) return stored.error();
    form = {{"grant_type", "refresh_token"}, {"refresh_token", *stored}};
  } else {
    if (settings_.clientSecret.empty()) {
      return MakeError(ErrorKind::kInvalidInput,
                       "OAuth2: a concessão client_credentials precisa de OAuth2ClientSecret");
    }
    form = {{"grant_type", "client_credentials"}};
  }
  form.emplace_back("client_id", settings_.clientId);
  if (!settings_.clientSecret.empty()) form.emplace_back("client_secret", settings_.clientSecret);
  if (!settings_.scope.empty()) form.emplace_back("scope", settings_.scope);

  // The time is taken before the request, so the request's own duration counts against the kept
  // lifetime.
  const uint32_t asked = clock_.TickCount();
  auto reply = PostForm(settings_.tokenUrl, form, settings_.https);
  if (!reply) return reply.error();
  auto parsed = ParseTokenReply(reply->status, reply->body, refresh);
  if (!parsed) return parsed.error();
  // RFC 6749 section 6: a new refresh token replaces the old one, which
  // the provider may already have revoked; it is stored before anything
  // else can fail.
  if (refresh && !parsed->refreshToken.empty()) {
    auto saved = WriteTokenFile(settings_.tokenFile, parsed->refreshToken);
    if (!saved) return saved.error();
  }
  // With the 60-second margin, expires_in 3600 keeps the token 3540 s, and expires_in 100 (not
  // over 120) keeps it 50 s. expires_in 1 gives 0 s, so valid_ stays false and the token serves
  // this one call only.
  const int64_t seconds = parsed->expiresInSeconds;
  // A short-lived token is kept for half its life rather than not at all.
  const int64_t keep =
      seconds > 2 * kRenewMarginSeconds ? seconds - kRenewMarginSeconds : seconds / 2;
  token_ = std::move(parsed->accessToken);
  obtainedAt_ = asked;
  // ParseTokenReply caps lifetimes at a week, and 604,800,000 ms fits in uint32_t.
  lifetimeMs_ = static_cast<uint32_t>(std::max<int64_t>(keep, 0) * 1000);
  valid_ = lifetimeMs_ > 0;
  return token_;
}

}  // namespace kurno::oauth2
