#pragma once
#include <QWidget>
#include <memory>

#include "mail/app/kurnomail.h"

class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

// The KurnoMail window: fixed size, a decorative ribbon strip, one page
// "Email" with the fields, the log and the send button, and a status bar of
// two panels. It only shows what the controller tells it and hands it the
// user's clicks; every rule lives in the controller.
namespace kurno::kurnomail {

class TfrmPrincipal : public QWidget, public IMailView {
 public:
  TfrmPrincipal(TStartupParams params, TDrives drives, QWidget* parent = nullptr);
  ~TfrmPrincipal() override;

  TKurnoMailController& Controller() { return *controller_; }

  // IMailView
  std::string Recipient() const override;
  void SetRecipient(std::string_view text) override;
  std::string Subject() const override;
  void SetSubject(std::string_view text) override;
  std::string Attachments() const override;
  void SetAttachments(std::string_view text) override;
  std::string Body() const override;
  void SetBody(std::string_view text) override;
  void ClearLog() override;
  void AppendLog(std::string_view line) override;
  void SetProgress(int position) override;
  void SetCaption(std::string_view caption) override;
  void SetStatusPanel(int index, std::string_view text) override;
  void SetSendEnabled(bool enabled) override;
  void ShowMessage(std::string_view text) override;
  std::optional<std::string> PickFile(std::string_view title) override;
  void ProcessPendingEvents() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void bEnviarLoteClick();

  QLineEdit* edtAddressEmail_ = nullptr;
  QLineEdit* edSubject_ = nullptr;
  QLineEdit* edtAnexos_ = nullptr;
  QPushButton* Button1_ = nullptr;
  QPlainTextEdit* mBody_ = nullptr;
  QPlainTextEdit* mLog_ = nullptr;
  QPushButton* bEnviar_ = nullptr;
  QPushButton* benviar1_ = nullptr;
  QProgressBar* ProgressBar1_ = nullptr;
  QFileDialog* OpenDialog1_ = nullptr;
  QStatusBar* StatusBar1_ = nullptr;
  QLabel* panel0_ = nullptr;
  QLabel* panel1_ = nullptr;

  std::unique_ptr<TKurnoMailController> controller_;
  int logLines_ = 0;
  bool shown_ = false;
  bool closeWhenIdle_ = false;
};

// The window's font: Tahoma 8 point where installed, else a font with the
// same metrics family.
QFont WindowFont();

}  // namespace kurno::kurnomail
