// windows.h first: the common controls and dialogs build on its types.
// clang-format off
#include "mail/app/win32/frmprincipal.h"
#include <commctrl.h>
#include <commdlg.h>
// clang-format on

#include <vector>

#include "mail/app/log_texts.h"
#include "platform/win32/wide.h"

namespace kurno::kurnomail {
namespace {

using win32::Narrow;
using win32::Widen;

// The client area and the bands around the page.
constexpr int kWidth = 838;
constexpr int kHeight = 470;
constexpr int kRibbonHeight = 28;
constexpr int kFirstPanelWidth = 300;
constexpr wchar_t kPageClass[] = L"TfrmPrincipalPage";

std::wstring TextOf(HWND control) {
  const int n = GetWindowTextLengthW(control);
  if (n <= 0) return {};
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), n + 1)));
  return text;
}

// An edit control breaks lines at CR LF only: a lone LF would show as
// nothing and join two lines.
std::wstring WithCrLf(std::string_view utf8) {
  const std::wstring in = Widen(utf8);
  std::wstring out;
  out.reserve(in.size() + in.size() / 16);
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == L'\n' && (i == 0 || in[i - 1] != L'\r')) out += L'\r';
    out += in[i];
  }
  return out;
}

// The page: the fields' parent. It hands its controls' notifications to
// the window, where the controller is.
LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      return SendMessageW(GetParent(hwnd), msg, wp, lp);
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

// The progress bar shows its position as a percentage, written over the bar
// once the control has painted itself.
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ProgressProc, id);
  const LRESULT result = DefSubclassProc(hwnd, msg, wp, lp);
  if (msg == WM_PAINT) {
    const auto position = static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0));
    const std::wstring text = std::to_wstring(position) + L"%";
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC dc = GetDC(hwnd);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  return result;
}

// The page's class and the common controls, once per process.
void RegisterPageClass(HINSTANCE instance) {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{
      sizeof(icc), ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpfnWndProc = PageProc;
  wc.lpszClassName = kPageClass;
  RegisterClassExW(&wc);
}

HFONT MakeFont(bool bold) {
  // Tahoma 8 point at the screen's resolution.
  HDC dc = GetDC(nullptr);
  const int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(nullptr, dc);
  return CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(TStartupParams params, TDrives drives) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterPageClass(instance);
  static const bool windowClass = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!wc.hIcon) wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kWindowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)windowClass;

  font_ = MakeFont(false);
  bold_ = MakeFont(true);

  // A single fixed border with the minimise and close buttons only.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int w = frame.right - frame.left;
  const int h = frame.bottom - frame.top;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - w) / 2;
  const int y = work.top + (work.bottom - work.top - h) / 2;
  const std::wstring caption = Widen(texts::kCaption);
  hwnd_ = CreateWindowExW(0, kWindowClass, caption.c_str(), style, x, y, w, h, nullptr, nullptr,
                          instance, this);
  if (hwnd_) BuildControls();
  controller_ = std::make_unique<TKurnoMailController>(*this, std::move(params), std::move(drives));
}

TfrmPrincipal::~TfrmPrincipal() {
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  DeleteObject(font_);
  DeleteObject(bold_);
}

void TfrmPrincipal::BuildControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto make = [&](HWND parent, DWORD exStyle, const wchar_t* cls, std::string_view text,
                        DWORD style, int x, int y, int w, int h, int id) {
    const std::wstring wide = Widen(text);
    HWND c = CreateWindowExW(exStyle, cls, wide.c_str(), WS_CHILD | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return c;
  };

  StatusBar1_ = make(hwnd_, 0, STATUSCLASSNAMEW, "", WS_VISIBLE, 0, 0, 0, 0, kIdStatusBar);
  int parts[2] = {kFirstPanelWidth, -1};
  SendMessageW(StatusBar1_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  RECT status;
  GetWindowRect(StatusBar1_, &status);
  const int statusHeight = status.bottom - status.top;

  // PageControl1 with its one page, TabSheet1 "Email"; the page is laid
  // over the tab control's display area.
  const int tabTop = kRibbonHeight + 2;
  HWND tabs = make(hwnd_, 0, WC_TABCONTROLW, "", WS_VISIBLE | WS_CLIPSIBLINGS, 4, tabTop,
                   kWidth - 8, kHeight - tabTop - statusHeight - 2, kIdTabs);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  wchar_t email[] = L"Email";
  item.pszText = email;
  SendMessageW(tabs, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  RECT area{0, 0, kWidth - 8, kHeight - tabTop - statusHeight - 2};
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  page_ =
      CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD | WS_VISIBLE, 4 + area.left,
                      tabTop + area.top, area.right - area.left, area.bottom - area.top, hwnd_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdPage)), instance, nullptr);
  const int pageWidth = area.right - area.left;
  // The page sits above the tab control, which must not paint over it.
  SetWindowPos(page_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  const DWORD edit = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  const DWORD memo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
  make(page_, 0, L"STATIC", "Para:", WS_VISIBLE | SS_NOPREFIX, 10, 14, 60, 16, -1);
  edtAddressEmail_ =
      make(page_, WS_EX_CLIENTEDGE, L"EDIT", "", edit, 72, 10, 420, 22, kIdRecipient);
  make(page_, 0, L"STATIC", "Assunto:", WS_VISIBLE | SS_NOPREFIX, 10, 42, 60, 16, -1);
  edSubject_ = make(page_, WS_EX_CLIENTEDGE, L"EDIT", "", edit, 72, 38, 420, 22, kIdSubject);
  make(page_, 0, L"STATIC", "Anexo:", WS_VISIBLE | SS_NOPREFIX, 10, 70, 60, 16, -1);
  edtAnexos_ = make(page_, WS_EX_CLIENTEDGE, L"EDIT", "", edit, 72, 66, 700, 22, kIdAttachments);
  Button1_ = make(page_, 0, L"BUTTON", "...", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 778, 65, 32,
                  24, kIdPick);
  bEnviar_ = make(page_, 0, L"BUTTON", texts::kSendButton, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                  640, 10, 170, 50, kIdSend);
  SendMessageW(bEnviar_, WM_SETFONT, reinterpret_cast<WPARAM>(bold_), FALSE);
  // Pressed by code only, once per message; the controller does that work.
  benviar1_ =
      make(page_, 0, L"BUTTON", texts::kSendButton, BS_PUSHBUTTON, 640, 10, 170, 50, kIdSendOne);
  make(page_, 0, L"STATIC", "Mensagem:", WS_VISIBLE | SS_NOPREFIX, 10, 98, 100, 16, -1);
  mBody_ =
      make(page_, WS_EX_CLIENTEDGE, L"EDIT", "", memo | ES_WANTRETURN, 10, 114, 400, 240, kIdBody);
  make(page_, 0, L"STATIC", "LOG:", WS_VISIBLE | SS_NOPREFIX, 420, 98, 100, 16, -1);
  mLog_ =
      make(page_, WS_EX_CLIENTEDGE, L"EDIT", "", memo | ES_READONLY, 420, 114, 390, 240, kIdLog);
  // The default limit of an edit control (30000 characters) would cut a
  // long batch's log, or a body pasted in.
  for (HWND c : {edtAddressEmail_, edSubject_, edtAnexos_, mBody_, mLog_}) {
    SendMessageW(c, EM_SETLIMITTEXT, 0, 0);
  }

  ProgressBar1_ =
      make(page_, 0, PROGRESS_CLASSW, "", WS_VISIBLE, 0, 366, pageWidth, 20, kIdProgress);
  SendMessageW(ProgressBar1_, PBM_SETRANGE32, 0, 100);
  SendMessageW(ProgressBar1_, PBM_SETPOS, 0, 0);
  SetWindowSubclass(ProgressBar1_, ProgressProc, 1, 0);

  // Tab order: the order of the fields on the page.
  for (HWND c : {edtAddressEmail_, edSubject_, edtAnexos_, Button1_, bEnviar_, mBody_, mLog_}) {
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

HWND TfrmPrincipal::Control(int id) const {
  if (id == kIdPage || id == kIdTabs || id == kIdStatusBar) return GetDlgItem(hwnd_, id);
  return GetDlgItem(page_, id);
}

void TfrmPrincipal::Show(int showCommand) {
  ShowWindow(hwnd_, showCommand);
  UpdateWindow(hwnd_);
  if (shown_) return;
  shown_ = true;
  SetFocus(edtAddressEmail_);
  controller_->FormShow();
}

LRESULT CALLBACK TfrmPrincipal::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TfrmPrincipal*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCCREATE) self->hwnd_ = hwnd;
  return self->OnMessage(msg, wp, lp);
}

LRESULT TfrmPrincipal::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      PaintRibbon();
      return 0;
    case WM_COMMAND:
      if (!controller_ || HIWORD(wp) != BN_CLICKED) break;
      if (LOWORD(wp) == kIdPick) {
        controller_->Button1Click();
      } else if (LOWORD(wp) == kIdSend) {
        controller_->bEnviarLoteClick();
        // A close asked for during the send waited for it to end.
        if (closeWhenIdle_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      }
      // Enter and Esc in a field come as IDOK and IDCANCEL: neither sends
      // nor closes.
      return 0;
    case WM_CTLCOLORSTATIC:
      // The log is read-only but reads as a text field, as the body does.
      if (reinterpret_cast<HWND>(lp) == mLog_) {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

void TfrmPrincipal::PaintRibbon() {
  // The decorative strip: a band in the application's colours whose tabs
  // are hidden, as the window has a single task.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  TRIVERTEX v[2] = {{0, 0, 0x3b00, 0x6e00, 0xa500, 0},
                    {kWidth, kRibbonHeight - 1, 0x2300, 0x4600, 0x6f00, 0}};
  GRADIENT_RECT band{0, 1};
  GradientFill(dc, v, 2, &band, 1, GRADIENT_FILL_RECT_V);
  RECT line{0, kRibbonHeight - 1, kWidth, kRibbonHeight};
  HBRUSH border = CreateSolidBrush(RGB(0x1a, 0x35, 0x53));
  FillRect(dc, &line, border);
  DeleteObject(border);
  RECT text{8, 0, kWidth, kRibbonHeight - 1};
  const HGDIOBJ old = SelectObject(dc, bold_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  const std::wstring caption = Widen(texts::kCaption);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(hwnd_, &ps);
}

void TfrmPrincipal::Close() {
  if (controller_ && controller_->Busy()) {
    // The send in progress is stopped; the window closes when it has
    // unwound.
    closeWhenIdle_ = true;
    controller_->RequestStop();
    return;
  }
  if (controller_) controller_->FormClose();
  DestroyWindow(hwnd_);
}

int TfrmPrincipal::Run() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  return static_cast<int>(msg.wParam);
}

void TfrmPrincipal::Dispatch(MSG& msg) {
  if (hwnd_ && IsDialogMessageW(hwnd_, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void TfrmPrincipal::ProcessPendingEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the message loop, which ends on it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

std::string TfrmPrincipal::Recipient() const {
  return Narrow(TextOf(edtAddressEmail_));
}
void TfrmPrincipal::SetRecipient(std::string_view t) {
  SetWindowTextW(edtAddressEmail_, Widen(t).c_str());
}
std::string TfrmPrincipal::Subject() const {
  return Narrow(TextOf(edSubject_));
}
void TfrmPrincipal::SetSubject(std::string_view t) {
  SetWindowTextW(edSubject_, Widen(t).c_str());
}
std::string TfrmPrincipal::Attachments() const {
  return Narrow(TextOf(edtAnexos_));
}
void TfrmPrincipal::SetAttachments(std::string_view t) {
  SetWindowTextW(edtAnexos_, Widen(t).c_str());
}

// The memo's lines, ended by CR LF as the edit control keeps them.
std::string TfrmPrincipal::Body() const {
  return Narrow(TextOf(mBody_));
}
void TfrmPrincipal::SetBody(std::string_view t) {
  SetWindowTextW(mBody_, WithCrLf(t).c_str());
}

void TfrmPrincipal::ClearLog() {
  SetWindowTextW(mLog_, L"");
  logEmpty_ = true;
}
void TfrmPrincipal::AppendLog(std::string_view line) {
  // Each line after the first starts with the break that ends the one
  // before, so that an empty first line stays a line of its own.
  std::wstring text = logEmpty_ ? std::wstring() : std::wstring(L"\r\n");
  text += WithCrLf(line);
  logEmpty_ = false;
  const int end = GetWindowTextLengthW(mLog_);
  SendMessageW(mLog_, EM_SETSEL, end, end);
  SendMessageW(mLog_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(mLog_, EM_SCROLLCARET, 0, 0);
}

void TfrmPrincipal::SetProgress(int position) {
  SendMessageW(ProgressBar1_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  InvalidateRect(ProgressBar1_, nullptr, TRUE);
}
void TfrmPrincipal::SetCaption(std::string_view c) {
  SetWindowTextW(hwnd_, Widen(c).c_str());
}
void TfrmPrincipal::SetStatusPanel(int index, std::string_view t) {
  SendMessageW(StatusBar1_, SB_SETTEXTW, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(Widen(t).c_str()));
}
void TfrmPrincipal::SetSendEnabled(bool enabled) {
  EnableWindow(bEnviar_, enabled);
  EnableWindow(benviar1_, enabled);
}

void TfrmPrincipal::ShowMessage(std::string_view text) {
  const std::wstring caption = TextOf(hwnd_);
  MessageBoxW(hwnd_, Widen(text).c_str(), caption.c_str(), MB_OK);
}

std::optional<std::string> TfrmPrincipal::PickFile(std::string_view title) {
  const std::wstring wideTitle = Widen(title);
  // Room for any path the dialog can return.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = wideTitle.c_str();
  // The picker must not move the process's current folder: relative paths
  // of the settings are not read against it, but nothing else should be
  // either.
  ofn.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return Narrow(file.data());
}

}  // namespace kurno::kurnomail
