#include "ui/win32/dialogos.h"

// windows.h first: the others build on its types.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>
// clang-format on

#include <vector>

#include "platform/ascii.h"
#include "platform/win32/wide.h"
#include "ui/filtro.h"
#include "ui/win32/filtro_win32.h"

namespace kurno::winui {
namespace {

// Room for the longest path the wide API takes: no name is cut at 260.
constexpr size_t kCaminhoMax = 32768;

// The item's file-system path, blanks trimmed; an item without one (the
// computer, a printer) gives an empty text.
std::string CaminhoDe(PCIDLIST_ABSOLUTE item) {
  if (!item) return {};
  std::vector<wchar_t> buf(kCaminhoMax, L'\0');
  if (!SHGetPathFromIDListEx(item, buf.data(), static_cast<DWORD>(buf.size()), GPFIDL_DEFAULT)) {
    return {};
  }
  return std::string(ascii::Trim(win32::Narrow(buf.data())));
}

struct EstadoPasta {
  PedidoPasta* pedido;
  std::wstring caption;
  std::wstring inicial;
};

bool Aceita(const PedidoPasta& p, const std::string& pasta) {
  // The check is the caller's code, called from inside the shell: nothing
  // may be thrown through it; an exception counts as a refusal.
  try {
    return p.folderCheck(pasta);
  } catch (...) {
    return false;
  }
}

int CALLBACK ChamadaPasta(HWND h, UINT msg, LPARAM lp, LPARAM dados) {
  auto& e = *reinterpret_cast<EstadoPasta*>(dados);
  PedidoPasta& p = *e.pedido;
  switch (msg) {
    case BFFM_INITIALIZED: {
      // Unless both coordinates were given, centred on the work area; the
      // position used is handed back.
      if (p.left == 0 || p.top == 0) {
        RECT janela, area;
        GetWindowRect(h, &janela);
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
          area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        }
        p.left = area.left + ((area.right - area.left) - (janela.right - janela.left)) / 2;
        p.top = area.top + ((area.bottom - area.top) - (janela.bottom - janela.top)) / 2;
      }
      SetWindowPos(h, nullptr, p.left, p.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (!e.caption.empty()) SetWindowTextW(h, e.caption.c_str());
      if (!e.inicial.empty()) {
        SendMessageW(h, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(e.inicial.c_str()));
      }
      break;
    }
    case BFFM_SELCHANGED:
      if (p.folderCheck) {
        const bool ok = Aceita(p, CaminhoDe(reinterpret_cast<PCIDLIST_ABSOLUTE>(lp)));
        SendMessageW(h, BFFM_ENABLEOK, 0, ok ? TRUE : FALSE);
        // Some shells apply their own rule for OK after this call returns;
        // the answer, posted again, comes after theirs and has the last
        // word. A later selection posts its own answer behind this one.
        PostMessageW(h, BFFM_ENABLEOK, 0, ok ? TRUE : FALSE);
      }
      break;
    default:
      break;
  }
  return 0;
}

// The shell's dialogs want the component object model on the thread.
class Com {
 public:
  Com() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~Com() {
    if (ok_) CoUninitialize();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;

 private:
  bool ok_;
};

bool Arquivo(PedidoArquivo& p, bool salva) {
  const std::wstring filtro = FiltroDoDialogo(p.filtro);
  const size_t entradas = LeFiltro(p.filtro).size();
  const std::wstring pasta = win32::Widen(p.initialDir);
  std::vector<wchar_t> nome(kCaminhoMax, L'\0');
  const std::wstring inicial = win32::Widen(p.fileName);
  if (inicial.size() < nome.size()) std::copy(inicial.begin(), inicial.end(), nome.begin());

  OPENFILENAMEW o{};
  o.lStructSize = sizeof o;
  o.lpstrFilter = filtro.empty() ? nullptr : filtro.c_str();
  o.nFilterIndex = p.filterIndex >= 1 && static_cast<size_t>(p.filterIndex) <= entradas
                       ? static_cast<DWORD>(p.filterIndex)
                       : 1;
  o.lpstrFile = nome.data();
  o.nMaxFile = static_cast<DWORD>(nome.size());
  o.lpstrInitialDir = pasta.empty() ? nullptr : pasta.c_str();
  // The dialogs' default options. No overwrite prompt: that question is the
  // command's, asked in the message window. The process's current folder
  // stays where it was: a later relative path must not depend on where the
  // user browsed.
  o.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  Com com;
  if (!(salva ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o))) return false;
  p.fileName = win32::Narrow(nome.data());
  if (entradas > 0) p.filterIndex = static_cast<int>(o.nFilterIndex);
  return true;
}

}  // namespace

bool MostraPasta(PedidoPasta& p, std::string& folder) {
  EstadoPasta e{&p, win32::Widen(p.caption), win32::Widen(p.initFolder)};
  const std::wstring mensagem = win32::Widen(p.userMessage);
  std::vector<wchar_t> nome(MAX_PATH, L'\0');
  BROWSEINFOW bi{};
  bi.hwndOwner = nullptr;
  bi.pszDisplayName = nome.data();
  bi.lpszTitle = mensagem.c_str();
  bi.ulFlags = 0;  // no option flags: the classic tree
  bi.lpfn = ChamadaPasta;
  bi.lParam = reinterpret_cast<LPARAM>(&e);
  Com com;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&bi);
  if (!item) return false;
  folder = CaminhoDe(item);
  CoTaskMemFree(item);
  return true;
}

bool MostraAbrir(PedidoArquivo& p) {
  return Arquivo(p, false);
}
bool MostraSalvar(PedidoArquivo& p) {
  return Arquivo(p, true);
}

}  // namespace kurno::winui
