#pragma once
#include <windows.h>

#include <memory>

#include "mail/app/kurnomail.h"

// The KurnoMail window in plain Win32: fixed size, a decorative ribbon
// strip, one page "Email" with the fields, the log and the send button, a
// progress bar and a status bar of two panels. It only shows what the
// controller tells it and hands it the user's clicks; every rule lives in
// the controller. Texts are UTF-8 on this side and UTF-16 at the API.
namespace kurno::kurnomail {

// Control identifiers: the page is a child of the window, the fields are
// children of the page. Tests find the controls by these.
enum : int {
  kIdPage = 100,   // TabSheet1
  kIdTabs,         // PageControl1
  kIdStatusBar,    // StatusBar1
  kIdRecipient,    // edtAddressEmail
  kIdSubject,      // edSubject
  kIdAttachments,  // edtAnexos
  kIdPick,         // Button1
  kIdBody,         // mBody
  kIdLog,          // mLog
  kIdSend,         // bEnviar
  kIdSendOne,      // benviar1 (hidden)
  kIdProgress,     // ProgressBar1
};

// The window's class name, for finding it from outside.
inline constexpr wchar_t kWindowClass[] = L"TfrmPrincipal";

class TfrmPrincipal : public IMailView {
 public:
  // Creates the window hidden; Show() shows it and runs FormShow once.
  TfrmPrincipal(TStartupParams params, TDrives drives);
  ~TfrmPrincipal() override;
  TfrmPrincipal(const TfrmPrincipal&) = delete;
  TfrmPrincipal& operator=(const TfrmPrincipal&) = delete;

  void Show(int showCommand);
  HWND Handle() const { return hwnd_; }
  // A control by its identifier (see above).
  HWND Control(int id) const;
  TKurnoMailController& Controller() { return *controller_; }

  // The message loop of the thread that made the window: it returns when
  // the window has closed.
  int Run();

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

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void BuildControls();
  void PaintRibbon();
  void Close();
  // One message through the dialog manager (Tab between the fields) or to
  // its window.
  void Dispatch(MSG& msg);

  HWND hwnd_ = nullptr;
  HWND page_ = nullptr;
  HWND edtAddressEmail_ = nullptr, edSubject_ = nullptr, edtAnexos_ = nullptr;
  HWND Button1_ = nullptr, mBody_ = nullptr, mLog_ = nullptr;
  HWND bEnviar_ = nullptr, benviar1_ = nullptr;
  HWND ProgressBar1_ = nullptr, StatusBar1_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr;

  std::unique_ptr<TKurnoMailController> controller_;
  bool logEmpty_ = true;
  bool shown_ = false;
  bool closeWhenIdle_ = false;
};

}  // namespace kurno::kurnomail
