#pragma once
#include <string>
#include <string_view>

#include "validador/validador.h"

// The rule of each kind of document. A rule reads the cleaned text in
// Trabalho::docto (which it may pad) and leaves MsgErro empty when the
// document is valid.
namespace kurno::validador {

void RegraCPF(Trabalho& t);
void RegraCNPJ(Trabalho& t);
void RegraUF(Trabalho& t);
void RegraInscEst(Trabalho& t);
void RegraNumCheque(Trabalho& t);
void RegraPIS(Trabalho& t);
void RegraCEP(Trabalho& t);
void RegraCartaoCredito(Trabalho& t);
void RegraSuframa(Trabalho& t);
void RegraGTIN(Trabalho& t);
void RegraRenavam(Trabalho& t);
void RegraEmail(Trabalho& t);
void RegraCNH(Trabalho& t);
void RegraPrefixoGTIN(Trabalho& t);

// One of the 27 units or "EX", upper case, exactly.
bool EhUF(std::string_view uf);

// Sets the digit-mismatch message, with the computed digit behind `sufixo`
// when the caller asked to see it.
void DigitoDiverge(Trabalho& t, std::string_view mensagem, std::string_view sufixo);

// "Length n": pads when AjustarTamanho is set, then demands n digits; sets
// `mensagem` and returns false otherwise.
bool TamanhoNumerico(Trabalho& t, size_t n, std::string_view mensagem);

// Display forms used by Formatar.
std::string FormataInscEst(std::string_view docto, std::string_view uf);
std::string FormataCEP(std::string_view docto);

}  // namespace kurno::validador
