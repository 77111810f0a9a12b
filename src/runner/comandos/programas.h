#pragma once
#include <span>
#include <string>

#include "runner/contexto.h"

// Starting programs and documents, and closing windows by title. None of
// them waits for what it starts or addresses.
namespace kurno::comandos {

// The command line of a program start: each piece followed by one blank,
// then trailing blanks and control characters cut. Nothing is quoted, so a
// piece holding blanks becomes several words.
std::string MontaLinhaDeComando(std::span<const std::string> pecas);

// EXE: "Não foi possível executar o programa !" when field 1 names no file;
// otherwise shows the command line, then starts it.
Resultado EXE(const Contexto& ctx);
// EXE, direct mode: as EXE from argument 2 on, without showing the line.
void EXEDireto(const Contexto& ctx);
// EXEM: EXE without showing the line.
Resultado EXEM(const Contexto& ctx);
// EXEF: "Não foi possível abrir o arquivo !" when field 1 names no file;
// otherwise the desktop opens it. True whatever the desktop answers.
Resultado EXEF(const Contexto& ctx);
// CMD and IMP: starts fields 1 to the last as a command line. IMP differs
// only in the print flag, which the runner sets.
Resultado CMD(const Contexto& ctx);
// CMD, direct mode: arguments 2 to the last.
void CMDDireto(const Contexto& ctx);
// CLOSE and QUIT: post a close or quit request to the window titled as field
// 1 (letter case ignored). True, also when no window has that title.
Resultado CLOSE(const Contexto& ctx);
Resultado QUIT(const Contexto& ctx);

}  // namespace kurno::comandos
