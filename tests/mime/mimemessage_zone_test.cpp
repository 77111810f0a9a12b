// What depends on the process's time zone, set through TZ for each test:
// the C library's rules, so Linux only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "mail/mime/mimemessage.h"

namespace kurno::mime {
namespace {

std::vector<std::string> Lines(const TMimeLines& lines) {
  return lines.ToVector();
}

// Sets the process's time zone for one test and puts the old one back.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

TEST(MimeMessageDate, LocalDateCarriesTheLocalOffset) {
  ZoneGuard zone("<-03>3");
  EXPECT_EQ(FormatMailDate({2025, 3, 7, 9, 5, 3}), "Fri, 7 Mar 2025 09:05:03 -0300");
}

TEST(MimeMessageDate, ZoneOffsetIsTheLocalOffsetNow) {
  const std::pair<const char*, const char*> zones[] = {
      {"<-03>3", "-0300"}, {"UTC0", "+0000"}, {"<+0530>-5:30", "+0530"}};
  for (const auto& [tz, text] : zones) {
    ZoneGuard zone(tz);
    EXPECT_EQ(FormatZoneOffset(), text) << tz;
  }
}

TEST(MimeMessageHeader, EveryHeaderInItsOrder) {
  ZoneGuard zone("<-03>3");
  TMessageHeader header;
  header.CharsetCode = TMimeCharset::UTF_8;
  header.From = "Remetente <r@x.br>";
  header.ToList = {"Fulano de Tal <f@y.br>", "b@y.br"};
  header.CCList = {"c@z.br"};
  header.Subject = "Preço";
  header.Organization = "Loja";
  header.CustomHeaders = {"X-One: 1", "", "X-Two: 2"};
  header.Date = {2025, 3, 7, 9, 5, 3};
  header.XMailer = "KurnoMail 1.0";
  header.ReplyTo = "Resposta <resp@x.br>";
  header.MessageID = "  abc@x.br ";
  header.Priority = TMessagePriority::MP_high;
  TMimeLines lines;
  header.EncodeHeaders(lines);
  EXPECT_EQ(Lines(lines), (std::vector<std::string>{
                              "From: \"Remetente\" <r@x.br>",
                              "To: \"Fulano de Tal\" <f@y.br>, b@y.br",
                              "Subject: =?ISO-8859-1?Q?Pre=E7o?=",
                              "Date: Fri, 7 Mar 2025 09:05:03 -0300",
                              "CC: c@z.br",
                              "Organization: Loja",
                              "MIME-Version: 1.0 (produced by KurnoMail)",
                              "X-mailer: KurnoMail 1.0",
                              "Message-ID: <abc@x.br>",
                              "Reply-To: resp@x.br",
                              "Priority: urgent",
                              "X-Priority: 1",
                              "X-MSMAIL-Priority: High",
                              "X-One: 1",
                              "X-Two: 2",
                          }));
}

// Empty entries of the address lists are skipped rather than written as a
// stray ", "; a list with nothing left gives no line at all.

}  // namespace
}  // namespace kurno::mime
