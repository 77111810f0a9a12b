#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "validador/calc_digito.h"

namespace kurno::validador {

// The kinds of document, in the order their ordinals are known by.
enum TValTipoDocto : uint8_t {
  docCPF,
  docCNPJ,
  docUF,
  docInscEst,
  docNumCheque,
  docPIS,
  docCEP,
  docCartaoCredito,
  docSuframa,
  docGTIN,
  docRenavam,
  docEmail,
  docCNH,
  docPrefixoGTIN,
};
inline constexpr int kTiposDocto = 14;

using TValidadorMsg = std::function<void(const std::string& Mensagem)>;

// Raised by Validar when RaiseExcept is set (its text is MsgErro), and for a
// kind outside the enumeration.
class EValidador : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a document rule reads and writes during one Validar.
struct Trabalho {
  std::string& docto;   // the cleaned text; rules may pad it
  std::string& msg;     // empty while valid
  std::string& digito;  // DigitoCalculado
  const std::string& documento;
  std::string& complemento;
  TCalcDigito& calc;
  bool ajustarTamanho;
  bool exibeDigito;
};

// Checks and formats Brazilian document numbers. One validator can be reused:
// set the properties, call Validar, read MsgErro / DigitoCalculado.
class TValidador {
 public:
  TValidador();

  TValTipoDocto TipoDocto() const { return tipo_; }
  void SetTipoDocto(TValTipoDocto t) {
    tipo_ = t;
    doctoLimpo_ = false;
  }
  const std::string& Documento() const { return documento_; }
  void SetDocumento(std::string_view d);
  const std::string& Complemento() const { return complemento_; }
  void SetComplemento(std::string_view c) { complemento_.assign(c); }
  bool ExibeDigitoCorreto() const { return exibeDigito_; }
  void SetExibeDigitoCorreto(bool v) { exibeDigito_ = v; }
  const std::string& IgnorarChar() const { return ignorar_; }
  void SetIgnorarChar(std::string_view s);
  bool AjustarTamanho() const { return ajustar_; }
  void SetAjustarTamanho(bool v) { ajustar_ = v; }
  bool PermiteVazio() const { return permiteVazio_; }
  void SetPermiteVazio(bool v) { permiteVazio_ = v; }
  bool RaiseExcept() const { return raise_; }
  void SetRaiseExcept(bool v) { raise_ = v; }
  const TValidadorMsg& OnMsgErro() const { return onMsgErro_; }
  void SetOnMsgErro(TValidadorMsg f) { onMsgErro_ = std::move(f); }

  const std::string& DoctoValidado() const { return docto_; }
  const std::string& MsgErro() const;
  const std::string& DigitoCalculado() const { return digito_; }
  TCalcDigito& Modulo() { return calc_; }

  bool Validar();
  std::string Formatar() const;

 private:
  void Limpa(std::string& destino) const;

  TValTipoDocto tipo_ = docCPF;
  std::string documento_;
  std::string complemento_;
  bool exibeDigito_ = false;
  std::string ignorar_;
  // Bytes of IgnorarChar below 0x80, for the common all-ASCII case.
  std::array<bool, 128> ignoraAscii_{};
  bool ignorarSoAscii_ = true;
  bool ajustar_ = false;
  bool permiteVazio_ = false;
  bool raise_ = false;
  TValidadorMsg onMsgErro_;

  std::string docto_;
  bool doctoLimpo_ = false;   // docto_ is Documento cleaned with the current settings
  bool naoValidado_ = false;  // Documento changed since the last Validar
  std::string msg_;
  std::string digito_;
  TCalcDigito calc_;
};

}  // namespace kurno::validador
