// Composing: the header, the text parts and the attachments of the message,
// in one of four trees chosen by which bodies are present.
#include <algorithm>

#include "mail/mailer/addresses.h"
#include "mail/mailer/mailer.h"
#include "platform/ascii.h"

namespace kurno::mailer {
namespace {

using mime::TMimeEncoding;
using mime::TMimePart;

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

}  // namespace

void TMailer::BuildMimeMessage() {
  if (OnBeforeMailProcess) OnBeforeMailProcess(*this);
  MailProcess(TMailStatus::pmsStartProcess);

  // The caller's texts are converted into copies: Body, AltBody and Subject
  // keep what the caller gave, so composing twice never converts twice.
  const std::string body = ConvertIn(JoinLines(Body));
  const std::string altBody = ConvertIn(JoinLines(AltBody));
  MailProcess(TMailStatus::pmsConfigHeaders);

  mime::TMessageHeader& header = fMimeMessage->Header();
  header.CharsetCode = DefaultCharset;
  header.Subject = ConvertIn(Subject);
  header.From = ascii::Trim(FromName).empty() ? From : NamedEntry(ConvertIn(FromName), From);
  if (!ReplyTo.empty()) {
    // The header carries addresses only; a quoted name would hide them.
    std::vector<std::string> addresses;
    for (const auto& entry : ReplyTo) addresses.push_back(BareAddress(entry));
    header.ReplyTo = DelimitedText(addresses);
  }
  // Both go on top, so with both on Return-Receipt-To comes first. A second
  // composition of the same message does not add them twice.
  auto insertOnTop = [&](const std::string& line) {
    auto& custom = header.CustomHeaders;
    if (std::find(custom.begin(), custom.end(), line) == custom.end()) {
      custom.insert(custom.begin(), line);
    }
  };
  if (ReadingConfirmation) insertOnTop("Disposition-Notification-To: " + header.From);
  if (DeliveryConfirmation) insertOnTop("Return-Receipt-To: " + header.From);
  header.XMailer = "KurnoMail";
  MailProcess(TMailStatus::pmsAddingMimeParts);

  // The tree: text/plain and a related part under an alternative root when
  // both bodies go, else everything under one mixed root.
  const bool alternative = IsHTML && !Body.empty() && !AltBody.empty();
  mime::TMimeMessage& message = *fMimeMessage;
  TMimePart* top = message.AddPartMultipart(alternative ? "alternative" : "mixed", nullptr);
  top->SetCharsetCode(DefaultCharset);
  top->EncodePartHeader();

  auto addText = [&](const std::string& content, const char* secondary, const char* description) {
    TMimePart* part = message.AddPart(top);
    part->DecodedLines() = content;
    part->SetPrimary("text");
    part->SetSecondary(secondary);
    part->SetDescription(description);
    part->SetDisposition("inline");
    part->SetCharsetCode(DefaultCharset);
    part->SetTargetCharset(DefaultCharset);
    part->SetEncoding(mime::EncodingText(TMimeEncoding::ME_QUOTED_PRINTABLE));
    part->EncodePart();
    part->EncodePartHeader();
  };
  if (!AltBody.empty()) addText(altBody, "plain", "Message text");
  if (alternative) {
    top = message.AddPartMultipart("related", top);
    top->SetCharsetCode(DefaultCharset);
    top->EncodePartHeader();
  }
  if (IsHTML && !Body.empty()) addText(body, "html", "HTML text");

  // A picture is shown inside the HTML body when the body names it after a
  // colon ("cid:logo"); the test ignores case and is a substring test.
  const std::string lowerBody = ascii::Lower(JoinLines(Body));
  for (int i = 0; i < fAttachments.Count(); ++i) {
    TMailAttachment& a = fAttachments[i];
    const bool referenced = lowerBody.find(":" + ascii::Lower(a.Description)) != std::string::npos;
    // The content moves into the part for encoding and back afterwards, so
    // a large attachment is never held twice in raw form.
    TMimePart* part = message.AddPartBinary(std::move(a.Stream), a.FileName, top);
    a.Stream = std::move(part->DecodedLines());
    part->DecodedLines().clear();
    part->SetDescription(a.Description);
    part->SetDisposition(a.Disposition == TMailAttachmentDisposition::adAttachment ? "attachment"
                                                                                   : "inline");
    if (IsHTML && referenced) part->SetContentID("<" + a.Description + ">");
    // Names are written as encoded words from the charset the caller uses.
    part->SetTargetCharset(IDECharset);
    part->EncodePartHeader();
  }

  message.EncodeMessage();
  // The message's lines share their storage: no second copy of the message.
  fArqMIMe.Clear();
  fArqMIMe.AddLines(message.Lines());
}

}  // namespace kurno::mailer
