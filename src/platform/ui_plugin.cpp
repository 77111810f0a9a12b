/*
 * Wraps the UI library's table of C calls as an IUiService. CarregaUiPlugin opens the library and
 * calls its factory with the program's interface version. It then checks the version of the
 * returned table and hands back a UiDoPlugin over it. Each service call turns C++ strings and
 * requests into the table's plain structs and pointers, and texts come back through PoeTexto.
 * Destroying the service ends the toolkit.
 */
#include "platform/ui_plugin.h"

#include <exception>

namespace kurno {
namespace {

// `destino` is always a std::string here. The text has no terminating NUL, so exactly n bytes are
// taken.
void PoeTexto(void* destino, const char* texto, size_t n) {
  static_cast<std::string*>(destino)->assign(texto, n);
}

// The folder check crosses the library boundary as a plain function; an
// exception must not cross with it, so one counts as a refusal.
int ChecaPasta(void* contexto, const char* pasta, size_t n) {
  try {
    // `contexto` is the address of the request's folderCheck, passed only when that std::function
    // is set.
    const auto& check = *static_cast<const std::function<bool(const std::string&)>*>(contexto);
    return check(std::string(pasta, n)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// The UI service over the library's table of calls.
class UiDoPlugin : public IUiService {
 public:
  explicit UiDoPlugin(const KurnoUiApi& api) : api_(api) {}
  // After fecha the table is unusable, so no call may follow this destructor.
  ~UiDoPlugin() override { api_.fecha(); }

  void ErrorBox(const std::string& text) override { api_.caixa(0, text.c_str()); }
  void InfoBox(const std::string& text) override { api_.caixa(1, text.c_str()); }
  void PlainBox(const std::string& text) override { api_.caixa(2, text.c_str()); }
  int Mensagem(const std::string& texto, TTipoMensagem tipo, TMsgBotoes botoes,
               int ajuda) override {
    return api_.mensagem(texto.c_str(), static_cast<int>(tipo), botoes.Bits(), ajuda);
  }
  bool BrowseFolder(PedidoPasta& p, std::string& folder) override {
    KurnoUiPasta c{p.caption.c_str(),
                   p.userMessage.c_str(),
                   p.initFolder.c_str(),
                   p.left,
                   p.top,
                   p.folderCheck ? ChecaPasta : nullptr,
                   &p.folderCheck};
    const bool ok = api_.pasta(&c, PoeTexto, &folder) != 0;
    p.left = c.left;
    p.top = c.top;
    return ok;
  }
  bool OpenFile(PedidoArquivo& p) override { return Arquivo(api_.abre, p); }
  bool SaveFile(PedidoArquivo& p) override { return Arquivo(api_.salva, p); }

 private:
  static bool Arquivo(int (*chamada)(KurnoUiArquivo*, KurnoUiTexto, void*), PedidoArquivo& p) {
    KurnoUiArquivo c{p.filtro.c_str(), p.filterIndex, p.initialDir.c_str(), p.fileName.c_str()};
    // The name is gathered in its own string so that p.fileName, which c.fileName points into,
    // stays unchanged while the call may still read it.
    std::string nome;
    if (chamada(&c, PoeTexto, &nome) == 0) return false;
    p.fileName = std::move(nome);
    p.filterIndex = c.filterIndex;
    return true;
  }
  const KurnoUiApi& api_;
};

}  // namespace

Result<std::unique_ptr<IUiService>> CarregaUiPlugin(const std::string& caminho) {
  auto fabrica = AbreFabricaUi(caminho);
  if (!fabrica) return fabrica.error();
  char erro[512] = {};
  const KurnoUiApi* api = (*fabrica)(KURNO_UI_ABI, erro, sizeof erro);
  if (!api) {
    // The library may fill all 512 bytes without a NUL, so the last byte is forced to one before
    // the text is read.
    erro[sizeof erro - 1] = '\0';
    return MakeError(ErrorKind::kUnsupported, erro[0] ? erro : caminho + ": não iniciou");
  }
  if (api->abi != KURNO_UI_ABI) {
    return MakeError(ErrorKind::kUnsupported, caminho + ": versão de interface diferente");
  }
  return std::unique_ptr<IUiService>(new UiDoPlugin(*api));
}

}  // namespace kurno
