/*
 * Configures the mailer component and fills its message. The constructor starts the socket
 * interface once per process, and the setters forward into the SMTP client or the message header.
 * The Add operations check their input and append to the recipient lists or the attachment
 * collection. Attachments are read whole into memory when they are added. Assign copies one
 * component's configuration and message into another, which the background send uses to make its
 * private copy. SaveToFile composes the message, writes it through SaveToStream and clears the
 * message on success and on failure alike.
 */
#include "mail/mailer/mailer.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "mail/mailer/addresses.h"
#include "mail/mailer/mailerthread.h"
#include "mail/mime/mimemessage.h"
#include "mail/net/basesocket.h"
#include "platform/ascii.h"
#include "platform/fs.h"
#include "platform/localtime.h"

namespace kurno::mailer {
namespace {

// The socket interface is started once, by the first component made.
void StartSocketInterface() {
  // Both are static: a failure caught inside the call_once is stored, so each later constructor
  // throws the same error again without retrying the start.
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    try {
      net::InitSocketInterface();
    } catch (const net::ESocketError&) {
      failure = "Error loading Socket interface (ws2_32.dll)!";
    }
  });
  if (!failure.empty()) throw EMailError(failure);
}

// A file name in UTF-8 as a path: a narrow std::string would be read in the
// ANSI code page on Windows.
std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// "file_" + the local time as hhnnsszzz: the name of a stream attachment
// given without a description.
std::string StreamAttachmentName() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The milliseconds come from the same time point as the seconds, so 14:05:09.042 local time
  // yields "file_140509042".
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm local = ToLocalTime(t).tm;
  // Sixteen bytes hold the nine digits and the NUL; each field written within its range takes
  // exactly its width.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms));
  return std::string("file_") + buf;
}

}  // namespace

TMailer::TMailer()
    : fSMTP(std::make_unique<smtp::TSmtpClient>()),
      fMimeMessage(std::make_unique<mime::TMimeMessage>()),
      fCancelGroup(std::make_shared<TCancelGroup>()) {
  // A failure throws from the constructor body after the members are built, so the unique_ptr
  // members are released.
  StartSocketInterface();
  // A new component starts at normal priority, while Clear leaves the header at unknown.
  SetPriority(mime::TMessagePriority::MP_normal);
}

TMailer::~TMailer() {
  fAttachments.Clear();
}

bool TMailer::VerifyCert() const {
  return fSMTP->Sock().SSL().VerifyCert;
}
void TMailer::SetVerifyCert(bool on) {
  fSMTP->Sock().SSL().VerifyCert = on;
}
const std::string& TMailer::CertCAFile() const {
  return fSMTP->Sock().SSL().CertCAFile;
}
void TMailer::SetCertCAFile(const std::string& path) {
  fSMTP->Sock().SSL().CertCAFile = path;
}
void TMailer::SetTokenProvider(std::shared_ptr<oauth2::TTokenProvider> provider) {
  fTokenProvider = std::move(provider);
  // A token of an earlier provider must not sign in for this one, nor
  // turn a password login into a token login.
  fSMTP->AccessToken.clear();
}
mime::TMessagePriority TMailer::Priority() const {
  return fMimeMessage->Header().Priority;
}
void TMailer::SetPriority(mime::TMessagePriority p) {
  fMimeMessage->Header().Priority = p;
}

void TMailer::MailProcess(TMailStatus aStatus) {
  if (OnMailProcess) OnMailProcess(*this, aStatus);
}

// Never returns normally. The handler may turn the error into EMailAbort; otherwise a copy of E's
// dynamic type is thrown, because throwing *E as an EMailError would slice a cancel.
void TMailer::HandleMailException(std::unique_ptr<EMailError> E) {
  if (OnMailException) {
    bool ThrowIt = true;
    OnMailException(*this, *E, ThrowIt);
    if (!ThrowIt) throw EMailAbort();
  }
  // Raised as its own kind, so that a cancel stays an EMailCancelled.
  if (auto* c = dynamic_cast<EMailCancelled*>(E.get())) throw EMailCancelled(*c);
  throw EMailError(*E);
}

std::string TMailer::ConvertIn(const std::string& text) const {
  // With equal charsets the text is returned untouched and no conversion runs.
  if (IDECharset == DefaultCharset) return text;
  return mime::ConvertText(text, IDECharset, DefaultCharset);
}

// A named entry is one address; an unnamed text may hold several.
void TMailer::AddTo(std::vector<std::string>& list, const char* field, const std::string& aEmail,
                    const std::string& aName) {
  // HandleMailException is [[noreturn]], so a refused address never reaches the list unless a
  // handler swallows the exception outside this call.
  if (!IsAcceptableAddress(aEmail)) {
    HandleMailException(std::make_unique<EMailError>(InvalidAddressText(field, aEmail)));
  }
  // A name made only of blanks counts as none, so the text is split as a list, e.g. "a@x,b@y"
  // gives two entries.
  if (!ascii::Trim(aName).empty()) {
    // The name is held in the charset the message announces.
    list.push_back(NamedEntry(ConvertIn(aName), aEmail));
    return;
  }
  for (auto& piece : SplitAddresses(aEmail)) list.push_back(std::move(piece));
}

void TMailer::AddAddress(const std::string& aEmail, const std::string& aName) {
  AddTo(fMimeMessage->Header().ToList, "To", aEmail, aName);
}

void TMailer::AddCC(const std::string& aEmail, const std::string& aName) {
  AddTo(fMimeMessage->Header().CCList, "CC", aEmail, aName);
}

void TMailer::AddReplyTo(const std::string& aEmail, const std::string& aName) {
  AddTo(ReplyTo, "Reply-To", aEmail, aName);
}

void TMailer::AddBCC(const std::string& aEmail) {
  AddTo(BCC, "BCC", aEmail, {});
}

void TMailer::AddAttachment(const std::string& aFileName, const std::string& aDescription,
                            TMailAttachmentDisposition aDisposition) {
  // Only this check goes through OnMailException; the read failures below throw EMailError
  // directly, past the handler.
  if (!fs::FileExists(aFileName)) {
    HandleMailException(std::make_unique<EMailError>("Add Attachment: File not Exists."));
  }
  const std::string name(mime::FileNameOnly(aFileName));
  // A file that cannot be read, or that changes while it is read, is no
  // attachment: the error leaves the message as it was.
  std::error_code ec;
  // On error the non-throwing file_size returns uintmax_t(-1), which never equals the content
  // size. A failure here is therefore still caught, even though the second call resets ec.
  const auto sizeBefore = std::filesystem::file_size(Utf8Path(aFileName), ec);
  auto content = fs::ReadWholeFile(aFileName);
  if (!content) {
    throw EMailError("Add Attachment: Unable to read file \"" + name +
                     "\": " + content.error().message);
  }
  const auto sizeAfter = std::filesystem::file_size(Utf8Path(aFileName), ec);
  if (ec || sizeBefore != content->size() || sizeAfter != content->size()) {
    throw EMailError("Add Attachment: File \"" + name + "\" changed while it was read.");
  }
  // The attachment is created only after every check has passed, so a failure adds nothing.
  TMailAttachment& a = fAttachments.New();
  a.FileName = name;
  a.Description = aDescription.empty() ? name : aDescription;
  a.Disposition = aDisposition;
  a.Stream = std::move(content.value());
}

void TMailer::AddAttachment(const std::string& aFileName) {
  AddAttachment(aFileName, {}, TMailAttachmentDisposition::adInline);
}

void TMailer::AddAttachment(std::istream* aStream, const std::string& aDescription,
                            TMailAttachmentDisposition aDisposition) {
  if (aStream == nullptr) {
    HandleMailException(std::make_unique<EMailError>("Add Attachment: Access Violation."));
  }
  // A blank description gets the time-based name, and that name serves as both file name and
  // description.
  const std::string description =
      ascii::Trim(aDescription).empty() ? StreamAttachmentName() : aDescription;
  // clear() drops eof and fail flags left by earlier reads so that seekg can work; the stream is
  // read from position 0 whatever its current position.
  aStream->clear();
  aStream->seekg(0);
  std::string content{std::istreambuf_iterator<char>(*aStream), std::istreambuf_iterator<char>()};
  // Only badbit counts as failure, because reading to the end sets eofbit as expected.
  if (aStream->bad()) throw EMailError("Add Attachment: Unable to read the stream.");
  TMailAttachment& a = fAttachments.New();
  a.FileName = description;
  a.Description = description;
  a.Disposition = aDisposition;
  a.Stream = std::move(content);
}

void TMailer::AddAttachment(std::istream* aStream) {
  AddAttachment(aStream, {}, TMailAttachmentDisposition::adInline);
}

void TMailer::Clear() {
  fAttachments.Clear();
  // The header's Clear empties every field and sets the priority to unknown.
  fMimeMessage->Clear();
  // From, FromName and the other configuration stay, and fArqMIMe is kept so that ComposedMessage
  // still shows the last message.
  ReplyTo.clear();
  BCC.clear();
  Subject.clear();
  Body.clear();
  AltBody.clear();
}

void TMailer::Assign(const TMailer& source) {
  if (&source == this) return;
  SetHost(source.Host());
  SetPort(source.Port());
  SetUsername(source.Username());
  SetPassword(source.Password());
  SetSSL(source.SetSSL());
  SetTLS(source.SetTLS());
  SetVerifyCert(source.VerifyCert());
  SetCertCAFile(source.CertCAFile());
  // SetTokenProvider also empties this client's access token, so the copy never signs in with a
  // token its client held before.
  SetTokenProvider(source.fTokenProvider);
  SetPriority(source.Priority());
  ReadingConfirmation = source.ReadingConfirmation;
  // Taken too, so that a background send delivers the message a synchronous
  // one would.
  DeliveryConfirmation = source.DeliveryConfirmation;
  TimeOut = source.TimeOut;
  IsHTML = source.IsHTML;
  UseThread = source.UseThread;
  Attempts = source.Attempts;
  From = source.From;
  FromName = source.FromName;
  Subject = source.Subject;
  DefaultCharset = source.DefaultCharset;
  IDECharset = source.IDECharset;
  OnBeforeMailProcess = source.OnBeforeMailProcess;
  OnMailProcess = source.OnMailProcess;
  OnAfterMailProcess = source.OnAfterMailProcess;
  OnMailException = source.OnMailException;
  Tag = source.Tag;
  // Attachments are appended to any already held, while the lists below are overwritten; a fresh
  // background copy starts empty, so it matches its source.
  for (int i = 0; i < source.fAttachments.Count(); ++i) {
    fAttachments.New().Assign(source.fAttachments[i]);
  }
  AltBody = source.AltBody;
  Body = source.Body;
  ReplyTo = source.ReplyTo;
  BCC = source.BCC;
  const mime::TMessageHeader& from = source.fMimeMessage->Header();
  mime::TMessageHeader& to = fMimeMessage->Header();
  to.ToList = from.ToList;
  to.CCList = from.CCList;
  to.Organization = from.Organization;
  to.CustomHeaders = from.CustomHeaders;
  to.Date = from.Date;
  to.XMailer = from.XMailer;
}

void TMailer::SaveToFile(const std::string& AFileName) {
  // Composing fills fArqMIMe, which SaveToStream writes. An empty file name composes and clears
  // without writing anything.
  BuildMimeMessage();
  if (!AFileName.empty()) {
    std::ofstream out(Utf8Path(AFileName), std::ios::binary | std::ios::trunc);
    if (out) SaveToStream(out);
    // close flushes the buffer, so a failed final write also sets the state tested next.
    out.close();
    if (!out) {
      const std::string text = "Unable to write the message to \"" + AFileName + "\".";
      Clear();
      throw EMailError(text);
    }
  }
  Clear();
}

bool TMailer::SaveToStream(std::ostream& AStream) const {
  try {
    fArqMIMe.ForEachChunk([&](std::string_view chunk) {
      AStream.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    });
    AStream.flush();
    // A stream left in fail or bad state after the flush yields false; a stream set to throw on
    // errors lands in the catch and yields false as well.
    return static_cast<bool>(AStream);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kurno::mailer
