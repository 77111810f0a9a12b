// The Win32 window driven through the Win32 API as a user would drive it:
// the fields it fills at start-up, the send button pressed, the log read
// back, the message box of a failed send answered. Sends go to the real
// SMTP server of the Linux-side fixture over STARTTLS.
// windows.h first: the common controls build on its types.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mail/app/win32/frmprincipal.h"
#include "platform/win32/wide.h"
#include "png_shot.h"
#include "win32_support.h"

namespace kurno::kurnomail::win32test {
namespace {

using kurno::testing::WriteFile;
using kurno::win32::Narrow;
using kurno::win32::Widen;

std::string TextOf(HWND w) {
  std::wstring t(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
  t.resize(static_cast<size_t>(GetWindowTextW(w, t.data(), static_cast<int>(t.size()))));
  return Narrow(t);
}

std::string PanelText(HWND statusBar, int index) {
  const auto n = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, index, 0));
  std::wstring t(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(statusBar, SB_GETTEXTW, index, reinterpret_cast<LPARAM>(t.data()));
  t.resize(n);
  return Narrow(t);
}

// The boxes the window shows while a test runs: their texts are kept and
// each is answered with OK as soon as it is up, so that nothing waits for a
// user. An open-file dialog is given `file` first (its title is kept).
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(std::string file = {}) : file_(std::move(file)) {
    self_ = this;
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~TBoxAnswerer() {
    UnhookWindowsHookEx(hook_);
    self_ = nullptr;
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE && self_) self_->Answer(reinterpret_cast<HWND>(wp));
    return CallNextHookEx(nullptr, code, wp, lp);
  }
  void Answer(HWND box) {
    wchar_t cls[16] = {};
    GetClassNameW(box, cls, 16);
    if (std::wstring(cls) != L"#32770") return;
    // The file name field of the open-file dialog: a combo box (cmb13) in
    // the explorer style, an edit field (edt1) in the old one.
    HWND name = GetDlgItem(box, 0x47C);
    if (!name) name = GetDlgItem(box, 0x480);
    if (name) {
      texts_.push_back(TextOf(box));
      SetWindowTextW(name, Widen(file_).c_str());
    } else {
      std::string text;
      EnumChildWindows(
          box,
          [](HWND child, LPARAM out) -> BOOL {
            wchar_t c[16] = {};
            GetClassNameW(child, c, 16);
            if (_wcsicmp(c, L"Static") == 0 && GetWindowTextLengthW(child) > 0) {
              *reinterpret_cast<std::string*>(out) += TextOf(child);
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&text));
      texts_.push_back(text);
    }
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }

  static inline TBoxAnswerer* self_ = nullptr;
  HHOOK hook_ = nullptr;
  std::string file_;
  std::vector<std::string> texts_;
};

// A message posted before the send button is pressed runs only when the
// window lets pending messages through during the send: there it looks at
// the send button and presses it again.
class TProbe {
 public:
  explicit TProbe(HWND sendButton) : button_(sendButton) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KurnoMailTestProbe";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                          nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    PostMessageW(hwnd_, WM_APP, 0, 0);
  }
  ~TProbe() { DestroyWindow(hwnd_); }
  bool Ran() const { return ran_; }
  bool EnabledDuringSend() const { return enabledDuringSend_; }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TProbe*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_APP && self) {
      self->ran_ = true;
      self->enabledDuringSend_ = IsWindowEnabled(self->button_) != FALSE;
      // A second press while the first send runs.
      SendMessageW(self->button_, BM_CLICK, 0, 0);
      return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }

  HWND button_;
  HWND hwnd_ = nullptr;
  bool ran_ = false;
  bool enabledDuringSend_ = true;
};

class WindowWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine makes no window without a display driver: an X display, or its
    // null driver, which draws into the windows' memory only.
    HWND any = CreateWindowW(L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(any, nullptr)
        << "no display: run the Windows tests under xvfb-run or wine's null driver";
    DestroyWindow(any);
    ASSERT_GT(TFixture::Port("trusted"), 0) << "no SMTP server fixture in " << TFixture::Dir();
    before_ = TFixture::Messages().size();
    WriteFile(dir_ / "pedido.pdf", "%PDF-1.4\n%%EOF\n");
  }
  void WriteConfig(const char* listener) {
    WriteFile(dir_ / "MAILPED.ini",
              "[Email]\r\nFrom=loja@example.com\r\nHost=localhost\r\nUser=\r\nPort=" +
                  std::to_string(TFixture::Port(listener)) +
                  "\r\nTLS=1\r\nSubject=Pedido - 0\r\nCertCAFile=" + TFixture::CaFile() + "\r\n");
  }
  TStartupParams Params() const {
    const std::string dir = kurno::testing::Utf8String(dir_.path());
    return {"Z", dir + "\\MAILPED", "ana@example.com", dir + "\\pedido"};
  }
  size_t NewMessageCount() const { return TFixture::Messages().size() - before_; }

  kurno::testing::TempDir dir_;
  size_t before_ = 0;
};

TEST_F(WindowWin32Test, StartUpFillsTheWindow) {
  WriteConfig("trusted");
  TfrmPrincipal frm(Params(), TDrives(ProcessEnvironment()));
  ASSERT_NE(frm.Handle(), nullptr);
  frm.Show(SW_SHOWNORMAL);

  EXPECT_EQ(TextOf(frm.Handle()), "KurnoMail - Pedidos");
  EXPECT_EQ(TextOf(frm.Control(kIdRecipient)), "ana@example.com");
  EXPECT_EQ(TextOf(frm.Control(kIdSubject)), "Pedido - 0");
  EXPECT_EQ(TextOf(frm.Control(kIdAttachments)), dir_ / "pedido.pdf");
  EXPECT_EQ(TextOf(frm.Control(kIdBody)), "");
  EXPECT_EQ(TextOf(frm.Control(kIdLog)), "");
  const HWND status = frm.Control(kIdStatusBar);
  EXPECT_NE(PanelText(status, 0).find(", Vers\xc3\xa3o: " + GetAppVersion()), std::string::npos)
      << PanelText(status, 0);
  EXPECT_EQ(PanelText(status, 1), "Diretorio de trabalho: Z:\\");

  // The client area and border of the form: fixed, minimise and close only.
  RECT client;
  GetClientRect(frm.Handle(), &client);
  EXPECT_EQ(client.right, 838);
  EXPECT_EQ(client.bottom, 470);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(frm.Handle(), GWL_STYLE));
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);

  // The visible send button, and the hidden one pressed by code only.
  EXPECT_EQ(TextOf(frm.Control(kIdSend)), "Enviar Email");
  EXPECT_TRUE(IsWindowVisible(frm.Control(kIdSend)));
  EXPECT_TRUE(IsWindowEnabled(frm.Control(kIdSend)));
  EXPECT_FALSE(IsWindowVisible(frm.Control(kIdSendOne)));
}

TEST_F(WindowWin32Test, TheSendButtonDeliversOverStartTlsAndLogs) {
  WriteConfig("trusted");
  TfrmPrincipal frm(Params(), TDrives(ProcessEnvironment()));
  frm.Show(SW_SHOWNORMAL);
  // What the user typed goes out: the field, not the command line.
  SetWindowTextW(frm.Control(kIdRecipient), L"bia@example.com");
  SetWindowTextW(frm.Control(kIdBody), L"Segue o pedido.\r\nAt\u00e9 logo.");

  TBoxAnswerer boxes;
  const HWND send = frm.Control(kIdSend);
  TProbe probe(send);
  SendMessageW(send, BM_CLICK, 0, 0);

  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
  EXPECT_EQ(TextOf(frm.Control(kIdLog)), "\r\n***** Fim do envio ***** ");
  EXPECT_EQ(TextOf(frm.Control(kIdSubject)), "Pedido - 1");
  EXPECT_EQ(SendMessageW(frm.Control(kIdProgress), PBM_GETPOS, 0, 0), 0);
  // During the send the button was off, and the second press was lost.
  ASSERT_TRUE(probe.Ran());
  EXPECT_FALSE(probe.EnabledDuringSend());
  EXPECT_TRUE(IsWindowEnabled(send));

  const auto messages = TFixture::Messages();
  ASSERT_EQ(messages.size() - before_, 1u);
  const auto record = nlohmann::json::parse(messages.back().json);
  EXPECT_EQ(record["secure"], true);
  EXPECT_EQ(record["envelope"]["rcptTo"][0]["address"], "bia@example.com");
  EXPECT_EQ(record["parsed"]["subject"], "Pedido - 1");
  ASSERT_EQ(record["parsed"]["attachments"].size(), 1u);
  EXPECT_EQ(record["parsed"]["attachments"][0]["filename"], "pedido.pdf");

  // A picture of the window after the send, for the documentation.
  RedrawWindow(frm.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SetForegroundWindow(frm.Handle());
  frm.ProcessPendingEvents();
  const std::string shots = KURNO_SCREENSHOT_DIR;
  CreateDirectoryW(Widen(shots).c_str(), nullptr);
  EXPECT_TRUE(SaveWindowPng(frm.Handle(), Widen(shots + "\\kurnomail_windows.png")));
}

TEST_F(WindowWin32Test, AnUntrustedServerIsAnErrorInTheBoxAndTheLog) {
  WriteConfig("untrusted");
  TfrmPrincipal frm(Params(), TDrives(ProcessEnvironment()));
  frm.Show(SW_SHOWNORMAL);

  TBoxAnswerer boxes;
  SendMessageW(frm.Control(kIdSend), BM_CLICK, 0, 0);

  ASSERT_EQ(boxes.Texts().size(), 1u);
  const std::string error = boxes.Texts()[0];
  EXPECT_FALSE(error.empty());
  const std::string log = TextOf(frm.Control(kIdLog));
  EXPECT_EQ(log.rfind("*** Erro ao Enviar o e-mail: " + error + "\r\n", 0), 0u) << log;
  EXPECT_TRUE(IsWindowEnabled(frm.Control(kIdSend)));
  EXPECT_EQ(NewMessageCount(), 0u);
}

TEST_F(WindowWin32Test, ClosingDuringASendStopsItAndThenCloses) {
  WriteConfig("trusted");
  TfrmPrincipal frm(Params(), TDrives(ProcessEnvironment()));
  frm.Show(SW_SHOWNORMAL);
  TBoxAnswerer boxes;
  // The close arrives while the send lets pending messages through.
  PostMessageW(frm.Handle(), WM_CLOSE, 0, 0);
  SendMessageW(frm.Control(kIdSend), BM_CLICK, 0, 0);
  // The window outlived the send it was in the middle of...
  ASSERT_NE(frm.Handle(), nullptr);
  EXPECT_TRUE(IsWindow(frm.Handle()));
  // ... and closes once it has unwound, as any close does: the document
  // mode's PDF is deleted.
  frm.ProcessPendingEvents();
  EXPECT_EQ(frm.Handle(), nullptr);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(NewMessageCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / L"pedido.pdf"));
}

TEST_F(WindowWin32Test, ThePickerAppendsTheChosenFile) {
  WriteConfig("trusted");
  WriteFile(dir_ / "b\xc3\xa9.pdf", "%PDF");
  TfrmPrincipal frm(Params(), TDrives(ProcessEnvironment()));
  frm.Show(SW_SHOWNORMAL);
  const std::string before = TextOf(frm.Control(kIdAttachments));
  // An accented name: the path comes back from the wide API whole.
  const std::string chosen = dir_ / "b\xc3\xa9.pdf";
  TBoxAnswerer dialogs(chosen);
  SendMessageW(frm.Control(kIdPick), BM_CLICK, 0, 0);
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_EQ(dialogs.Texts()[0], "Seleciona arquivo");
  EXPECT_EQ(TextOf(frm.Control(kIdAttachments)), before + ";" + chosen);
}

TEST_F(WindowWin32Test, TabMovesBetweenTheFieldsAndEnterOrEscDoNothing) {
  WriteConfig("trusted");
  TfrmPrincipal frm(Params(), TDrives(ProcessEnvironment()));
  frm.Show(SW_SHOWNORMAL);
  SetForegroundWindow(frm.Handle());
  SetFocus(frm.Control(kIdRecipient));
  const auto key = [&](UINT vk) {
    PostMessageW(GetFocus(), WM_KEYDOWN, vk, 1);
    PostMessageW(GetFocus(), WM_KEYUP, vk, 0xC0000001);
    frm.ProcessPendingEvents();
  };
  const int order[] = {kIdRecipient, kIdSubject, kIdAttachments, kIdPick, kIdSend, kIdBody};
  for (size_t i = 1; i < std::size(order); ++i) {
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), frm.Control(order[i])) << "after Tab number " << i;
  }
  // In a one-line field, Enter and Esc neither send nor close.
  SetFocus(frm.Control(kIdSubject));
  key(VK_RETURN);
  key(VK_ESCAPE);
  EXPECT_NE(frm.Handle(), nullptr);
  EXPECT_EQ(TextOf(frm.Control(kIdLog)), "");
  EXPECT_EQ(NewMessageCount(), 0u);
}

}  // namespace
}  // namespace kurno::kurnomail::win32test
