#pragma once
#include <string>

#include "runner/contexto.h"

// The bridge to the e-document manager: its settings read from its INI
// files, single instructions and requests handed to it through its folders,
// its replies collected, and the time-zone offset its documents carry.
namespace kurno::comandos {

// The service module's operations that hand back a result text.
// IniM: the manager's settings as an INI-shaped text.
Resultado IniM(const std::string& ArqManager);
// IniD: the e-document settings of the pair of files.
Resultado IniD(const std::string& ArqEDoc, const std::string& ArqCNPJ);
// StatM: hands an instruction file to the manager and returns its reply.
Resultado StatM(const Contexto& ctx, const std::string& ArqInstrucao,
                const std::string& PathDestino, const std::string& PathRetorno);
// FusoHorario: "-02:00" while daylight-saving time is in force, else "-03:00".
Resultado FusoHorario();

Resultado INIM(const Contexto& ctx);
Resultado INID(const Contexto& ctx);
Resultado STATM(const Contexto& ctx);
Resultado FUSO(const Contexto& ctx);

// The exchanges, polled once a second.
// EDOCS: asks the manager for its configuration ("manager2.ini").
Resultado EDOCS(const Contexto& ctx);
// EDOCC: hands the host's query to the manager and fetches its reply.
Resultado EDOCC(const Contexto& ctx);
// FEXNFE: waits up to ten seconds for a file to exist.
Resultado FEXNFE(const Contexto& ctx);

}  // namespace kurno::comandos
