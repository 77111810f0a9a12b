#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kurno {

// The command kinds, in the order the host's tooling knows them by ordinal.
enum class TTipoRotina : uint8_t {
  trNulo,
  trPrograma,
  trArquivo,
  trFecha,
  trComando,
  trRenomeia,
  trDir,
  trDirF,
  trDirD,
  trDelF,
  trDelTree,
  trCopia,
  trValida_IE,
  trFExist,
  trImprime,
  trCopiaM,
  trCopiaS,
  trOpenDir,
  trOpenFile,
  trSaveFile,
  trIniM,
  trIniD,
  trStatM,
  trVers,
  trFecha2,
  trProgramaM,
  trFuso,
  trFExistEDOC,
  trTeste,
  trEDOCS,
  trEDOCC,
};
inline constexpr size_t kTiposRotina = 31;

// Decodes a command word: ASCII letters are upper-cased, nothing is trimmed,
// and only an exact match counts; anything else is trNulo.
TTipoRotina IdentificaRotina(std::string_view texto);

// The current command of a run.
class TRotina {
 public:
  explicit TRotina(std::string_view aRotina) : FRotina(IdentificaRotina(aRotina)) {}
  TTipoRotina Rotina() const { return FRotina; }
  void SetRotina(TTipoRotina r) { FRotina = r; }
  // Declared for the result flag; the runner keeps its own flag.
  bool GravaRetorno() const { return FGravaRetorno; }
  void SetGravaRetorno(bool v) { FGravaRetorno = v; }

 private:
  TTipoRotina FRotina;
  bool FGravaRetorno = true;
};

}  // namespace kurno
