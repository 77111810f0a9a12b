// kurno_maildemo HOST PORT starttls|tls USER CA_FILE FROM TO PICTURE ATTACHMENT
//
// Composes one HTML message whose body shows PICTURE by its Content-ID and
// carries ATTACHMENT, and sends it over STARTTLS or implicit TLS, checking the
// server's certificate against CA_FILE. Prints every step of the dialogue.
//
// The password never goes on the command line, where every user of the
// machine can read it in the process list: it comes from the environment
// variable KURNO_SMTP_PASSWORD, or else from the first line of the standard
// input (a prompt is printed when that is a terminal).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "mail/charsets/charsets.h"
#include "mail/mime/mimemessage.h"
#include "mail/smtp/smtpclient.h"

using namespace kurno;

namespace {

bool Step(const char* what, bool ok, smtp::TSmtpClient& smtp) {
  std::printf("   %-10s %s  %d %s\n", what, ok ? "ok    " : "FAILED", smtp.ResultCode(),
              smtp.ResultString().c_str());
  if (!ok && smtp.Sock().LastError() != 0) {
    std::printf("              socket error %d: %s\n", smtp.Sock().LastError(),
                smtp.Sock().LastErrorDesc().c_str());
  }
  return ok;
}

// The password from KURNO_SMTP_PASSWORD, or the first line of stdin.
std::string ReadPassword() {
  if (const char* env = std::getenv("KURNO_SMTP_PASSWORD")) return env;
  if (isatty(STDIN_FILENO)) std::fprintf(stderr, "SMTP password: ");
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 10) {
    std::fprintf(stderr,
                 "usage: %s HOST PORT starttls|tls USER CA_FILE FROM TO PICTURE ATTACHMENT\n"
                 "The password comes from KURNO_SMTP_PASSWORD or the first line of stdin.\n",
                 argv[0]);
    return 2;
  }
  const std::string host = argv[1], port = argv[2], mode = argv[3], user = argv[4],
                    caFile = argv[5], from = argv[6], to = argv[7], picture = argv[8],
                    attachment = argv[9];
  const std::string password = ReadPassword();

  mime::TMimeMessage message;
  auto& header = message.Header();
  header.CharsetCode = mime::TMimeCharset::UTF_8;
  header.From = "Loja Exemplo <" + from + ">";
  header.ToList = {to};
  header.Subject = "Nota fiscal nº 1234 - pedido de João";
  mime::TMimePart* mixed = message.AddPartMultipart("mixed", nullptr);
  mime::TMimePart* related = message.AddPartMultipart("related", mixed);
  // Text parts take their lines in the system's charset, as the host writes
  // them; this source file is UTF-8.
  std::vector<std::string> html = {"<html><body>", "<p><img src=\"cid:logo\" alt=\"Loja\"></p>",
                                   "<p>Olá, João! Segue a nota fiscal do seu pedido, em anexo.</p>",
                                   "<p>Atenção: guarde este e-mail até a entrega.</p>",
                                   "</body></html>"};
  for (std::string& line : html) {
    line = mime::ConvertText(line, mime::TMimeCharset::UTF_8, mime::SystemCharset());
  }
  message.AddPartHTML(html, related);
  message.AddPartHTMLBinaryFromFile(picture, "<logo>", related);
  message.AddPartBinaryFromFile(attachment, mixed);
  message.EncodeMessage();
  // The composed lines go to the client as they are, without a copy.
  const mime::TMimeLines& lines = message.Lines();
  const size_t bytes = lines.TextSize();
  std::printf("   composed   %zu lines, %zu bytes\n", lines.Count(), bytes);

  smtp::TSmtpClient smtp;
  smtp.TargetHost = host;
  smtp.TargetPort = port;
  smtp.UserName = user;
  smtp.Password = password;
  smtp.SystemName = "caixa01.loja.example";
  smtp.FullSSL = mode == "tls";
  smtp.AutoTLS = mode == "starttls";
  // The server's certificate is checked; CA_FILE makes its own issuer trusted.
  smtp.Sock().SSL().CertCAFile = caFile;

  bool ok =
      Step("login", smtp.Login(), smtp) &&
      Step("mail from",
           smtp.MailFrom(from, static_cast<int32_t>(bytes), smtp::TSmtpClient::HasEightBit(lines)),
           smtp) &&
      Step("rcpt to", smtp.MailTo(to), smtp) && Step("data", smtp.MailData(lines), smtp);
  Step("quit", smtp.Logout(), smtp);
  return ok ? 0 : 1;
}
