#include "runner/rotina.h"

namespace kurno {

using enum TTipoRotina;

// word, kind, fields an instruction line must hold, runs in direct mode
const std::array<Vocabulo, kTiposRotina - 1> kVocabulario = {{
    {"EXE", trPrograma, 1, true},
    {"EXEF", trArquivo, 1, false},
    {"CLOSE", trFecha, 1, false},
    {"CMD", trComando, 0, true},
    {"REN", trRenomeia, 2, true},
    {"DIR", trDir, 1, true},
    {"DIRF", trDirF, 2, true},
    {"DIRD", trDirD, 3, true},
    {"DELF", trDelF, 2, true},
    {"DELT", trDelTree, 1, true},
    {"COP", trCopia, 2, true},
    {"VIE", trValida_IE, 2, true},
    {"FEX", trFExist, 1, true},
    {"IMP", trImprime, 0, false},
    {"COPM", trCopiaM, 2, false},
    {"COPS", trCopiaS, 2, false},
    {"OPND", trOpenDir, 2, true},
    {"OPNF", trOpenFile, 1, false},
    {"SAVF", trSaveFile, 1, false},
    {"INIM", trIniM, 1, false},
    {"INID", trIniD, 2, false},
    {"STATM", trStatM, 3, false},
    {"VERS", trVers, 2, false},
    {"QUIT", trFecha2, 1, false},
    {"EXEM", trProgramaM, 1, false},
    {"FUSO", trFuso, 0, false},
    {"FEXNFE", trFExistEDOC, 1, false},
    {"TESTE", trTeste, 1, false},
    {"EDOCS", trEDOCS, 3, false},
    {"EDOCC", trEDOCC, 3, false},
}};

TTipoRotina IdentificaRotina(std::string_view texto) {
  if (texto.size() < 3 || texto.size() > 6) return trNulo;
  char up[6];
  for (size_t i = 0; i < texto.size(); ++i) {
    char c = texto[i];
    up[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string_view u(up, texto.size());
  for (const auto& v : kVocabulario) {
    if (v.palavra == u) return v.tipo;
  }
  return trNulo;
}

const Vocabulo* VocabuloDe(TTipoRotina tipo) {
  auto i = static_cast<size_t>(tipo);
  return i == 0 ? nullptr : &kVocabulario[i - 1];
}

}  // namespace kurno
