/*
 * Holds the message window's toolkit-free rules as tables and pure functions. The button and kind
 * tables are indexed by enum ordinal. From them the functions derive the colours, the window size,
 * the button positions, which buttons Enter and Esc press, and the modal result each way of
 * closing reports.
 */
#include "platform/ui_mensagem.h"

namespace kurno {

using enum TBotoesMensagem;

// Must list the buttons in enum order, because Botao indexes it by ordinal. Ok's 0 is replaced in
// ResultadoDoBotao, and Ajuda's 0 means it never closes the window.
const std::array<BotaoMensagem, kBotoesMensagem> kBotoesTabela = {{
    {BtSim, "&Sim", "Sim", 6},
    {BtNao, "&Não", "Nao", 7},
    {BtOk, "&Ok", "Ok", 0},
    {BtCancelar, "&Cancelar", "Cancelar", 2},
    {BtAborte, "&Abortar", "Abortar", 3},
    {BtRepetir, "&Repetir", "Repetir", 4},
    {BtIgnorar, "&Ignorar", "Ignorar", 5},
    {BtTudo, "&Todos", "Todos", 8},
    {BtTudoNao, "T&udo Não", "Tudo_Nao", 9},
    {BtTudoSim, "Tu&do Sim", "Tudo_Sim", 10},
    {BtAjuda, "", "Ajuda", 0},
}};

namespace {

// Indexed by the TTipoMensagem ordinal. MsSimples, the last entry, is also what InfoDoTipo falls
// back to.
constexpr std::array<TipoMensagemInfo, 5> kTipos = {{
    {TTipoMensagem::MsAtencao, OrigemCor::Fixa, {255, 128, 64}, "ATENCAO"},
    {TTipoMensagem::MsErro, OrigemCor::Fixa, {210, 0, 0}, "ERRO"},
    {TTipoMensagem::MsInformacao, OrigemCor::Fixa, {0, 128, 0}, "INFORMA"},
    {TTipoMensagem::MsConfirmacao, OrigemCor::Desktop, {}, "CONFIRMA"},
    {TTipoMensagem::MsSimples, OrigemCor::Sombra3D, {}, ""},
}};

uint8_t Canal(int inicio, int fim, int k, int passos) {
  // Rounded to nearest, halves away from zero, in integers: no floating
  // point drift between toolkits.
  const int num = k * (fim - inicio);
  // Example: from 0 to 255 at step 10 of 100, num is 2550 and q is (5100 + 100) / 200 = 26, since
  // 25.5 rounds up. From 255 to 0, q is -26, giving 229.
  const int q =
      num >= 0 ? (2 * num + passos) / (2 * passos) : -((-2 * num + passos) / (2 * passos));
  return static_cast<uint8_t>(inicio + q);
}

}  // namespace

const BotaoMensagem& Botao(TBotoesMensagem b) {
  return kBotoesTabela[static_cast<size_t>(b)];
}

const TipoMensagemInfo& InfoDoTipo(TTipoMensagem t) {
  const auto i = static_cast<size_t>(t);
  // An ordinal past the table gets the last entry instead of reading out of range.
  return kTipos[i < kTipos.size() ? i : kTipos.size() - 1];
}

Cor CorDoPasso(Cor inicio, Cor fim, int k, int passos) {
  if (passos <= 0) return inicio;
  if (k < 0) k = 0;
  // With k clamped, each channel stays between its two ends, so the uint8_t cast cannot wrap.
  if (k > passos) k = passos;
  return {Canal(inicio.r, fim.r, k, passos), Canal(inicio.g, fim.g, k, passos),
          Canal(inicio.b, fim.b, k, passos)};
}

CoresMensagem CoresDe(Cor inicio) {
  // For MsErro's {210,0,0}, fundo is {215,26,26} and centro is {246,204,204}.
  return {inicio, CorDoPasso(inicio, kBranco, 10), CorDoPasso(inicio, kBranco, 80)};
}

Tamanho TamanhoJanela(Tamanho rotulo) {
  using namespace medidas;
  Tamanho t = kJanelaMinima;
  // A 400 x 60 label gives 436 x 174. A label 31 high gives 145, the minimum height.
  if (rotulo.h > kRotuloAltoMax) t.h = rotulo.h + kJanelaInicial.h - 27;
  if (rotulo.w > kRotuloLargoMax) t.w = rotulo.w + kJanelaInicial.w - 251;
  return t;
}

std::vector<PosicaoBotao> PosicoesBotoes(TMsgBotoes botoes, int larguraFundo) {
  using namespace medidas;
  std::vector<PosicaoBotao> r;
  // (41 - 25) / 2 = 8.
  const int y = (kAlturaFaixa - kBotao.h) / 2;
  int n = 0;
  for (const auto& b : kBotoesTabela) n += b.botao != BtAjuda && botoes.Tem(b.botao);
  const int total = n * kBotao.w + (n - 1) * kEspacoBotoes;
  // Two buttons in a 297-wide window (fundo 285): total is 154, so x = (285 - 12 - 154) / 2 = 59
  // and the second button sits at 138.
  int x = (larguraFundo - 2 * kBorda - total) / 2;
  for (const auto& b : kBotoesTabela) {
    if (!botoes.Tem(b.botao)) continue;
    if (b.botao == BtAjuda) {
      r.push_back({BtAjuda, {0, y, kLarguraAjuda, kBotao.h}});
      continue;
    }
    r.push_back({b.botao, {x, y, kBotao.w, kBotao.h}});
    x += kBotao.w + kEspacoBotoes;
  }
  return r;
}

std::optional<TBotoesMensagem> BotaoPadrao(TMsgBotoes botoes) {
  for (auto b : {BtOk, BtSim, BtRepetir}) {
    if (botoes.Tem(b)) return b;
  }
  return std::nullopt;
}

std::optional<TBotoesMensagem> BotaoCancelar(TMsgBotoes botoes) {
  for (auto b : {BtCancelar, BtNao}) {
    if (botoes.Tem(b)) return b;
  }
  return std::nullopt;
}

std::optional<int> ResultadoEsc(TMsgBotoes botoes) {
  if (auto c = BotaoCancelar(botoes)) return Botao(*c).resultadoModal;
  if (botoes.Tem(BtOk)) return resultado_modal::kCancelar;
  return std::nullopt;
}

std::optional<int> ResultadoDoBotao(TBotoesMensagem b) {
  // The table holds 0 for Ok, so its closing result is set here.
  if (b == BtOk) return resultado_modal::kCancelar;
  if (b == BtAjuda) return std::nullopt;
  return Botao(b).resultadoModal;
}

TMsgBotoes BotoesQueFecham(TMsgBotoes botoes) {
  for (const auto& b : kBotoesTabela) {
    if (b.botao != BtAjuda && botoes.Tem(b.botao)) return botoes;
  }
  // The empty set becomes {Ok}; {Ajuda} becomes {Ajuda, Ok}.
  return TMsgBotoes::DeBits(botoes.Bits() | TMsgBotoes{BtOk}.Bits());
}

}  // namespace kurno
