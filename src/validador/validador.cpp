/*
 * Validates and formats Brazilian document numbers by dispatching on the document kind through a
 * table of rule functions. Setting the document runs a cleaning step (drop ignored characters,
 * upper-case, trim) and caches its result in docto_, with doctoLimpo_ marking it current. Changing
 * the kind or IgnorarChar clears that flag. Validar reuses or redoes the cleaning and hands the
 * chosen rule a Trabalho of references to its members. It then reports through msg_, the OnMsgErro
 * callback and, when RaiseExcept is set, an EValidador. Formatar cleans Documento again into its
 * own copy and applies a mask chosen by kind.
 */
#include "validador/validador.h"

#include <cstring>

#include "platform/ascii.h"
#include "validador/regras.h"
#include "validador/texto.h"

namespace kurno::validador {
namespace {

struct Tipo {
  std::string_view nome;  // as the empty-document message names it
  void (*regra)(Trabalho&);
};

// Indexed by the TValTipoDocto ordinal, so the rows must follow the enumeration's order and number
// exactly kTiposDocto.
constexpr Tipo kTipos[kTiposDocto] = {
    {"CPF", RegraCPF},
    {"CNPJ", RegraCNPJ},
    {"UF", RegraUF},
    {"Inscrição Estadual", RegraInscEst},
    {"Número de Cheque", RegraNumCheque},
    {"PIS", RegraPIS},
    {"CEP", RegraCEP},
    {"Número de Cartão", RegraCartaoCredito},
    {"SUFRAMA", RegraSuframa},
    {"GTIN", RegraGTIN},
    {"Renavam", RegraRenavam},
    {"E-Mail", RegraEmail},
    {"Carteira Nacional de Habilitação", RegraCNH},
    {"Prefixo do Código GTIN", RegraPrefixoGTIN},
};

bool TipoValido(TValTipoDocto t) {
  // The enumeration's underlying type is unsigned, so only the upper bound is checked; any value
  // of 14 or more fails.
  return static_cast<int>(t) < kTiposDocto;
}

}  // namespace

TValidador::TValidador() {
  SetIgnorarChar("./-");
}

void TValidador::SetIgnorarChar(std::string_view s) {
  // The cached cleaned text depends on this set, so it is marked stale.
  doctoLimpo_ = false;
  ignorar_.assign(s);
  ignoraAscii_.fill(false);
  ignorarSoAscii_ = true;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above belong to multi-byte characters, which the table cannot hold; any
    // one of them switches Limpa to its slower character-by-character path.
    if (u < 0x80) {
      ignoraAscii_[u] = true;
    } else {
      ignorarSoAscii_ = false;
    }
  }
}

void TValidador::SetDocumento(std::string_view d) {
  // The same text keeps the earlier outcome: MsgErro and DigitoCalculado stay as the last Validar
  // left them.
  if (d == documento_) return;
  documento_.assign(d);
  naoValidado_ = true;
  digito_.clear();
  // Cleaned now with the current kind and IgnorarChar; a later change to either clears doctoLimpo_
  // again.
  Limpa(docto_);
  doctoLimpo_ = true;
}

const std::string& TValidador::MsgErro() const {
  static const std::string kNaoChamada = "Função Validar não foi chamada";
  // Until Validar runs for a new Documento, the stored message would describe the previous one, so
  // a fixed notice is returned.
  return naoValidado_ ? kNaoChamada : msg_;
}

// Drops the characters of IgnorarChar, upper-cases the ASCII letters and
// trims; an e-mail address is only trimmed.
void TValidador::Limpa(std::string& destino) const {
  const std::string_view s = documento_;
  if (tipo_ == docEmail) {
    destino.assign(ascii::Trim(s));
    return;
  }
  // Written through a pointer into storage the string already has: a reused
  // validator cleans without allocating.
  destino.resize(s.size());
  char* out = destino.data();
  size_t n = 0;
  if (ignorarSoAscii_) {
    for (char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x80 && ignoraAscii_[u]) continue;
      out[n++] = ascii::ToUpper(c);
    }
  } else {
    for (size_t i = 0; i < s.size();) {
      const size_t len = TamanhoCaractere(s, i);
      const std::string_view ch = s.substr(i, len);
      i += len;
      const auto u = static_cast<unsigned char>(ch[0]);
      // A non-ASCII character is ignored when its whole byte sequence occurs in IgnorarChar, so a
      // multi-byte character is never half dropped.
      const bool ignora = u < 0x80 ? ignoraAscii_[u] : ignorar_.find(ch) != std::string::npos;
      if (ignora) continue;
      for (char c : ch) out[n++] = ascii::ToUpper(c);
    }
  }
  const std::string_view aparado = ascii::Trim(std::string_view(out, n));
  // Leading blanks leave the text offset inside the buffer; memmove is needed because source and
  // destination overlap.
  if (aparado.data() != out) std::memmove(out, aparado.data(), aparado.size());
  destino.resize(aparado.size());
}

bool TValidador::Validar() {
  msg_.clear();
  naoValidado_ = false;
  // The text cleaned when Documento was set is still current unless the kind
  // or IgnorarChar changed since, or a rule padded it.
  if (!doctoLimpo_) Limpa(docto_);
  doctoLimpo_ = false;
  digito_.clear();
  if (docto_.empty()) {
    if (permiteVazio_) return true;
    // An empty text never reaches a rule, so an unknown kind yields a message naming "Documento"
    // here instead of the exception below.
    msg_.assign(TipoValido(tipo_) ? kTipos[tipo_].nome : "Documento")
        .append(" não pode ser vazio.");
  } else {
    // Thrown whatever RaiseExcept says.
    if (!TipoValido(tipo_)) throw EValidador("Tipo de documento informado inválido!");
    // Every field but the two flags is a reference to this validator's members. What the rule
    // writes is therefore what DoctoValidado, MsgErro and DigitoCalculado return.
    Trabalho t{docto_, msg_, digito_, documento_, complemento_, calc_, ajustar_, exibeDigito_};
    kTipos[tipo_].regra(t);
  }
  if (msg_.empty()) return true;
  // The callback sees the message before any exception is raised.
  if (onMsgErro_) onMsgErro_(msg_);
  if (raise_) throw EValidador(msg_);
  return false;
}

std::string TValidador::Formatar() const {
  std::string d;
  // Cleans from Documento into a local copy, so padding done by a rule during Validar is not seen
  // here.
  Limpa(d);
  switch (tipo_) {
    case docCPF: {
      // A ten-digit "1234567890" is padded to "01234567890" and masked to "012.345.678-90"; more
      // than eleven digits keep only the first eleven.
      std::string n = CompletarEsquerda(SomenteNumeros(d), 11, '0');
      return AplicaMascara("***.***.***-**", n);
    }
    case docCNPJ: {
      // Alphanumeric CNPJs keep their letters in the same mask.
      std::string n;
      for (char c : d) {
        // Letters survive because Limpa has already upper-cased them.
        if (EhDigito(c) || EhLetraMaiuscula(c)) n.push_back(c);
      }
      return AplicaMascara("**.***.***/****-**", CompletarEsquerda(n, 14, '0'));
    }
    case docInscEst:
      return FormataInscEst(d, complemento_);
    case docNumCheque:
      return AplicaMascara("******-*", CompletarEsquerda(ascii::Trim(d), 7, '0'));
    case docPIS:
      return AplicaMascara("**.*****.***.*", CompletarEsquerda(ascii::Trim(d), 11, '0'));
    case docCEP:
      return FormataCEP(d);
    default:
      // Kinds without a mask return the cleaned text unchanged.
      return d;
  }
}

}  // namespace kurno::validador
