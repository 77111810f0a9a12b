#pragma once
#include <optional>
#include <string>
#include <string_view>

// What the KurnoMail controller needs of a window: its fields, its log, its
// progress bar, caption and status panels, a plain message box and a file
// picker. The Qt window implements it; without a display a console view
// does, and tests use one that records what it was told.
namespace kurno::kurnomail {

class IMailView {
 public:
  virtual ~IMailView() = default;

  // edtAddressEmail, edSubject, edtAnexos, mBody (UTF-8 text).
  virtual std::string Recipient() const = 0;
  virtual void SetRecipient(std::string_view text) = 0;
  virtual std::string Subject() const = 0;
  virtual void SetSubject(std::string_view text) = 0;
  virtual std::string Attachments() const = 0;
  virtual void SetAttachments(std::string_view text) = 0;
  virtual std::string Body() const = 0;
  virtual void SetBody(std::string_view text) = 0;

  // mLog: one call per line.
  virtual void ClearLog() = 0;
  virtual void AppendLog(std::string_view line) = 0;

  // ProgressBar1, 0 to 100.
  virtual void SetProgress(int position) = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  // StatusBar1's panels 0 and 1.
  virtual void SetStatusPanel(int index, std::string_view text) = 0;
  // bEnviar and benviar1.
  virtual void SetSendEnabled(bool enabled) = 0;

  // A plain message box; returns when the user has acknowledged it.
  virtual void ShowMessage(std::string_view text) = 0;
  // OpenDialog1: the chosen file, or nullopt when the user cancelled.
  virtual std::optional<std::string> PickFile(std::string_view title) = 0;
  // Lets the window repaint and handle input in the middle of a send.
  virtual void ProcessPendingEvents() = 0;
};

// A view that keeps its fields in memory; the console view and the tests'
// views build on it.
class TMemoryView : public IMailView {
 public:
  std::string Recipient() const override { return recipient_; }
  void SetRecipient(std::string_view t) override { recipient_ = t; }
  std::string Subject() const override { return subject_; }
  void SetSubject(std::string_view t) override { subject_ = t; }
  std::string Attachments() const override { return attachments_; }
  void SetAttachments(std::string_view t) override { attachments_ = t; }
  std::string Body() const override { return body_; }
  void SetBody(std::string_view t) override { body_ = t; }
  void SetProgress(int p) override { progress_ = p; }
  void SetCaption(std::string_view c) override { caption_ = c; }
  void SetStatusPanel(int i, std::string_view t) override { (i == 0 ? panel0_ : panel1_) = t; }
  void SetSendEnabled(bool e) override { sendEnabled_ = e; }
  std::optional<std::string> PickFile(std::string_view) override { return std::nullopt; }
  void ProcessPendingEvents() override {}

  int Progress() const { return progress_; }
  const std::string& Caption() const { return caption_; }
  const std::string& StatusPanel(int i) const { return i == 0 ? panel0_ : panel1_; }
  bool SendEnabled() const { return sendEnabled_; }

 private:
  std::string recipient_, subject_, attachments_, body_, caption_, panel0_, panel1_;
  int progress_ = 0;
  bool sendEnabled_ = true;
};

}  // namespace kurno::kurnomail
