#include "mail/oauth2/smtp_login.h"

namespace kurno::oauth2 {
namespace {

bool LoginOnce(smtp::TSmtpClient& client, TTokenProvider& tokens, std::string& error) {
  auto token = tokens.AccessToken();
  if (!token) {
    error = token.error().message;
    return false;
  }
  client.AccessToken = std::move(*token);
  if (client.Login()) return true;
  error = client.ResultString();
  return false;
}

}  // namespace

bool LoginWithAccessToken(smtp::TSmtpClient& client, TTokenProvider& tokens, std::string& error) {
  error.clear();
  if (LoginOnce(client, tokens, error)) return true;
  if (!client.TokenRefused()) return false;
  tokens.Invalidate();
  return LoginOnce(client, tokens, error);
}

}  // namespace kurno::oauth2
