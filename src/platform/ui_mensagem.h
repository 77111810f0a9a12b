#pragma once
// The message window's rules that are not drawing: kinds, buttons, sizes,
// positions, colours, the default and cancel buttons and the modal results.
// No toolkit here, so that any window implementation (Qt now, Win32 later)
// reads the same rules and the console can answer as the window would.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace kurno {

enum class TTipoMensagem : uint8_t { MsAtencao, MsErro, MsInformacao, MsConfirmacao, MsSimples };

// In the order in which the window creates them; the ordinal is also the
// button's glyph index.
enum class TBotoesMensagem : uint8_t {
  BtSim,
  BtNao,
  BtOk,
  BtCancelar,
  BtAborte,
  BtRepetir,
  BtIgnorar,
  BtTudo,
  BtTudoNao,
  BtTudoSim,
  BtAjuda,
};
inline constexpr int kBotoesMensagem = 11;

// A set of buttons.
class TMsgBotoes {
 public:
  constexpr TMsgBotoes() = default;
  constexpr TMsgBotoes(std::initializer_list<TBotoesMensagem> botoes) {
    for (auto b : botoes) bits_ |= Bit(b);
  }
  static constexpr TMsgBotoes DeBits(uint32_t bits) {
    TMsgBotoes s;
    s.bits_ = static_cast<uint16_t>(bits & ((1u << kBotoesMensagem) - 1));
    return s;
  }
  constexpr bool Tem(TBotoesMensagem b) const { return (bits_ & Bit(b)) != 0; }
  constexpr uint32_t Bits() const { return bits_; }
  constexpr bool operator==(const TMsgBotoes&) const = default;

 private:
  static constexpr uint16_t Bit(TBotoesMensagem b) {
    return static_cast<uint16_t>(1u << static_cast<unsigned>(b));
  }
  uint16_t bits_ = 0;
};

// Modal results, with the values the host's toolkit gives them.
namespace resultado_modal {
inline constexpr int kNenhum = 0;
inline constexpr int kCancelar = 2;  // also a window closed by Esc or by its Ok button
inline constexpr int kSim = 6;
}  // namespace resultado_modal

struct BotaoMensagem {
  TBotoesMensagem botao;
  std::string_view caption;  // "&" marks the Alt key
  std::string_view nome;     // the widget's name
  int resultadoModal;        // 0: the button does not close the window by itself
};
extern const std::array<BotaoMensagem, kBotoesMensagem> kBotoesTabela;
const BotaoMensagem& Botao(TBotoesMensagem b);

struct Cor {
  uint8_t r, g, b;
  constexpr bool operator==(const Cor&) const = default;
};
inline constexpr Cor kBranco{255, 255, 255};

// Where a kind's band colour comes from: a fixed colour, or a colour of the
// desktop's theme that the toolkit knows.
enum class OrigemCor : uint8_t { Fixa, Desktop, Sombra3D };

struct TipoMensagemInfo {
  TTipoMensagem tipo;
  OrigemCor origem;
  Cor cor;                  // when origem is Fixa
  std::string_view imagem;  // the picture's resource name; empty: no picture
};
const TipoMensagemInfo& InfoDoTipo(TTipoMensagem t);

// Colour k of `passos` steps from `inicio` to `fim`: per channel
// inicio + k * (fim - inicio) / passos, rounded to the nearest integer.
Cor CorDoPasso(Cor inicio, Cor fim, int k, int passos = 100);

// The colours that follow from a kind's start colour.
struct CoresMensagem {
  Cor faixa;   // both gradient bands start here; also the two lines
  Cor fundo;   // the background panel: step 10 of the band's gradient
  Cor centro;  // the centre panel and every button: step 80
};
CoresMensagem CoresDe(Cor inicio);

struct Tamanho {
  int w = 0, h = 0;
  constexpr bool operator==(const Tamanho&) const = default;
};
struct Retangulo {
  int x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const Retangulo&) const = default;
};

// The window's fixed measures.
namespace medidas {
inline constexpr int kBorda = 6;         // the window's white border
inline constexpr int kBordaFundo = 4;    // the background panel's border
inline constexpr int kAlturaFaixa = 41;  // top band and button band
inline constexpr Tamanho kImagem{43, 41};
inline constexpr Tamanho kBotao{75, 25};
inline constexpr int kEspacoBotoes = 4;
inline constexpr int kLarguraAjuda = 30;
// The window as designed (client 275 x 129 inside the border); the sizing
// rule starts from it.
inline constexpr Tamanho kJanelaInicial{275 + 2 * kBorda, 129 + 2 * kBorda};
// The window for a label that fits.
inline constexpr Tamanho kJanelaMinima{297, 145};
inline constexpr int kRotuloAltoMax = 30;
inline constexpr int kRotuloLargoMax = 261;
}  // namespace medidas

// The window's size for a message label of this size. Past the thresholds
// the window grows with the label; both formulas meet the fixed size at the
// threshold, so the size never jumps.
Tamanho TamanhoJanela(Tamanho rotulo);

// The background panel's width for a window of width `larguraJanela`.
inline int LarguraFundo(int larguraJanela) {
  return larguraJanela - 2 * medidas::kBorda;
}

// Where each chosen button sits inside the button band (x from the band's
// left, y from its top), in creation order. BtAjuda, when chosen, sits at
// the band's left edge and does not count for centring the others.
struct PosicaoBotao {
  TBotoesMensagem botao;
  Retangulo r;
};
std::vector<PosicaoBotao> PosicoesBotoes(TMsgBotoes botoes, int larguraFundo);

// Enter presses this button: Ok, else Sim, else Repetir, when chosen.
std::optional<TBotoesMensagem> BotaoPadrao(TMsgBotoes botoes);
// Esc presses this button: Cancelar, else Nao, when chosen.
std::optional<TBotoesMensagem> BotaoCancelar(TMsgBotoes botoes);

// What the window reports when Esc is pressed: the cancel button's modal
// result; with none but an Ok button, the window closes as cancelled (2);
// otherwise Esc does nothing (nullopt).
std::optional<int> ResultadoEsc(TMsgBotoes botoes);
// What a button's press reports: its own modal result, except Ok, which
// closes the window as cancelled (2); nullopt when it does not close it
// (Ajuda).
std::optional<int> ResultadoDoBotao(TBotoesMensagem b);

// Without any closing button the window could never be closed: such a set
// gets an Ok button.
TMsgBotoes BotoesQueFecham(TMsgBotoes botoes);

}  // namespace kurno
