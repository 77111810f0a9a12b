// The shell's folder browser and the common open and save dialogs, shown
// for real under wine and driven through their controls: the filter list
// and index in and out, the initial folder, long names, and the folder
// check that keeps OK disabled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/win32/wide.h"
#include "support/roteiro.h"
#include "ui/win32/win_ui.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;
using winui::WinUi;

// The common dialogs' control ids.
constexpr int kFiltros = 0x470;     // cmb1: the file type list
constexpr int kNomeCombo = 0x47c;   // cmb13: the file name (explorer style)
constexpr int kNomeEdicao = 0x480;  // edt1: the file name (older layout)

std::string U8(const fs::path& p) {
  return win32::Narrow(p.wstring());
}

// A fresh folder of the test's own under the temporary folder.
class PastaTemporaria {
 public:
  PastaTemporaria() {
    const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nome = std::string(t->test_suite_name()) + "_" + t->name();
    std::replace(nome.begin(), nome.end(), '/', '_');  // parameterised names
    raiz_ = fs::temp_directory_path() / L"kurno_ui_win32" / nome;
    Remove();
    fs::create_directories(raiz_);
  }
  ~PastaTemporaria() { Remove(); }
  const fs::path& operator()() const { return raiz_; }

 private:
  // Through the long-path prefix: some tests make names past 260
  // characters, which the C++ library's removal cannot reach.
  static void RemoveArvore(const std::wstring& longo) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((longo + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring nome = d.cFileName;
        if (nome == L"." || nome == L"..") continue;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveArvore(longo + L"\\" + nome);
        } else {
          DeleteFileW((longo + L"\\" + nome).c_str());
        }
      } while (FindNextFileW(h, &d));
      FindClose(h);
    }
    RemoveDirectoryW(longo.c_str());
  }
  void Remove() { RemoveArvore(L"\\\\?\\" + raiz_.wstring()); }
  fs::path raiz_;
};

std::vector<std::wstring> ItensDaLista(HWND combo) {
  std::vector<std::wstring> r;
  const auto n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::wstring t(static_cast<size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    t.resize(static_cast<size_t>(
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t.data()))));
    r.push_back(t);
  }
  return r;
}

void EscolheFiltro(HWND dialogo, int indice) {
  HWND combo = GetDlgItem(dialogo, kFiltros);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(indice), 0);
  // What the list sends its dialog when the user picks an entry.
  for (WORD aviso : {CBN_SELCHANGE, CBN_SELENDOK}) {
    SendMessageW(dialogo, WM_COMMAND, MAKEWPARAM(kFiltros, aviso), reinterpret_cast<LPARAM>(combo));
  }
}

void DigitaNome(HWND dialogo, const std::wstring& nome) {
  HWND campo = GetDlgItem(dialogo, kNomeCombo);
  if (!campo) campo = GetDlgItem(dialogo, kNomeEdicao);
  ASSERT_NE(campo, nullptr) << "no file name field";
  SetWindowTextW(campo, nome.c_str());
}

const char* const kFiltro =
    "Texto Dados (*.csv)|*.csv|Adobe Reader Relatório (*.pdf)|*.pdf|"
    "Arquivo do Tipo (*.log)|*.log";

class Salvar : public TesteComTela {};

TEST_F(Salvar, FilterListAndIndexInAndOutAndTheNameTyped) {
  PastaTemporaria pasta;
  PedidoArquivo p{kFiltro, 2, U8(pasta()), ""};
  Roteiro r({[&](HWND d) {
    HWND combo = GetDlgItem(d, kFiltros);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(ItensDaLista(combo),
              (std::vector<std::wstring>{L"Texto Dados (*.csv)", L"Adobe Reader Relatório (*.pdf)",
                                         L"Arquivo do Tipo (*.log)"}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1) << "the filter index given";
    SalvaCaptura(CapturaDaTela(d), "dialogo_salvar");
    EscolheFiltro(d, 2);
    DigitaNome(d, L"saída");
    Clica(d, IDOK);
  }});
  WinUi ui;
  ASSERT_TRUE(ui.SaveFile(p));
  EXPECT_EQ(p.fileName, U8(pasta() / L"saída"));
  EXPECT_EQ(p.filterIndex, 3);
}

class Abrir : public TesteComTela {};

TEST_F(Abrir, OpensInTheInitialFolderOnTheFilterGiven) {
  PastaTemporaria pasta;
  std::ofstream(pasta() / L"relatório.pdf") << "x";
  PedidoArquivo p{kFiltro, 2, U8(pasta()), ""};
  Roteiro r({[&](HWND d) {
    EXPECT_EQ(SendMessageW(GetDlgItem(d, kFiltros), CB_GETCURSEL, 0, 0), 1);
    // A bare name: found only if the dialog is in the initial folder.
    DigitaNome(d, L"relatório.pdf");
    Clica(d, IDOK);
  }});
  WinUi ui;
  ASSERT_TRUE(ui.OpenFile(p));
  EXPECT_EQ(p.fileName, U8(pasta() / L"relatório.pdf"));
  EXPECT_EQ(p.filterIndex, 2);
}

TEST_F(Abrir, CancelledKeepsTheRequest) {
  PastaTemporaria pasta;
  PedidoArquivo p{"", 1, U8(pasta()), "nome.txt"};
  Roteiro r({[&](HWND d) {
    // No filter text: the dialog shows no file type list entries.
    if (HWND combo = GetDlgItem(d, kFiltros)) {
      EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
    }
    Tecla(d, VK_ESCAPE);
  }});
  WinUi ui;
  EXPECT_FALSE(ui.OpenFile(p));
  EXPECT_EQ(p.fileName, "nome.txt");
}

struct CasoPasta {
  const char* nome;
  bool aceita;
};
void PrintTo(const CasoPasta& c, std::ostream* os) {
  *os << c.nome;
}

class Pasta : public TesteComTelaP<CasoPasta> {};

TEST_P(Pasta, TheCheckEnablesOkAndTheDialogOpensOnTheInitialFolder) {
  const CasoPasta& c = GetParam();
  PastaTemporaria raiz;
  const fs::path inicial = raiz() / L"Relatórios";
  fs::create_directories(inicial);
  std::vector<std::string> perguntadas;
  PedidoPasta p;
  p.caption = "Selecione a Pasta";
  p.userMessage = "Escolha onde salvar";
  p.initFolder = U8(inicial);
  Sinal perguntou;
  p.folderCheck = [&](const std::string& f) {
    perguntadas.push_back(f);
    perguntou.Avisa();
    return c.aceita;
  };
  RECT onde{};
  Roteiro r({[&](HWND d) {
    EXPECT_EQ(TextoDe(d), L"Selecione a Pasta");
    // The check runs when the initial folder is selected; its answer is
    // applied before the dialog takes the next message.
    perguntou.Espera();
    Sincroniza(d);
    GetWindowRect(d, &onde);
    HWND ok = GetDlgItem(d, IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(IsWindowEnabled(ok) != FALSE, c.aceita);
    if (c.aceita) SalvaCaptura(CapturaDaTela(d), "dialogo_pasta");
    if (c.aceita) {
      Clica(d, IDOK);
    } else {
      Tecla(d, VK_ESCAPE);
    }
  }});
  WinUi ui;
  std::string escolhida;
  EXPECT_EQ(ui.BrowseFolder(p, escolhida), c.aceita);
  if (c.aceita) {
    EXPECT_EQ(escolhida, U8(inicial));
  }
  // The check saw the initial folder, selected when the dialog opened.
  ASSERT_FALSE(perguntadas.empty());
  EXPECT_EQ(perguntadas.back(), U8(inicial));
  // Centred on the work area, and the position used handed back.
  RECT area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_EQ(p.left, onde.left);
  EXPECT_EQ(p.top, onde.top);
  EXPECT_EQ(p.left, area.left + ((area.right - area.left) - (onde.right - onde.left)) / 2);
  EXPECT_EQ(p.top, area.top + ((area.bottom - area.top) - (onde.bottom - onde.top)) / 2);
}

INSTANTIATE_TEST_SUITE_P(Verificacao, Pasta,
                         ::testing::Values(CasoPasta{"Aceita", true}, CasoPasta{"Recusa", false}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace kurno::testing
