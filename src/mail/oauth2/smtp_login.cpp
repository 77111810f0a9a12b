/*
 * Logs an SMTP client in with an access token, retrying once with a fresh token when the server
 * refuses the first. LoginOnce classifies each failure, SignInWithAccessToken decides on the
 * retry, and LoginWithAccessToken reduces the result to a bool and a text.
 */
#include "mail/oauth2/smtp_login.h"

namespace kurno::oauth2 {
namespace {

TLoginResult LoginOnce(smtp::TSmtpClient& client, TTokenProvider& tokens) {
  auto token = tokens.AccessToken();
  if (!token) return {TLoginFailure::Provider, token.error().message};
  client.AccessToken = std::move(*token);
  if (client.Login()) return {};
  return {client.TokenRefused() ? TLoginFailure::TokenRefused : TLoginFailure::Server,
          client.ResultString()};
}

}  // namespace

TLoginResult SignInWithAccessToken(smtp::TSmtpClient& client, TTokenProvider& tokens) {
  TLoginResult first = LoginOnce(client, tokens);
  if (first.failure != TLoginFailure::TokenRefused) return first;
  // After this, the second AccessToken call asks the endpoint instead of returning the refused
  // token.
  tokens.Invalidate();
  return LoginOnce(client, tokens);
}

bool LoginWithAccessToken(smtp::TSmtpClient& client, TTokenProvider& tokens, std::string& error) {
  TLoginResult r = SignInWithAccessToken(client, tokens);
  error = std::move(r.error);
  return r.ok();
}

}  // namespace kurno::oauth2
