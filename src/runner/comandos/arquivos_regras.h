#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The rules the copy commands share: the file stamp, the same-name rule, the
// already-in-place check and the wait table.
namespace kurno::comandos {

// A last-write time as the old packed date-time stamp keeps it (seconds
// rounded down to an even number), in local time, as "dd/MM/yyyy hh:mm:ss";
// empty outside the years the stamp holds, and then equal to no stamp.
std::string CarimboDeHora(std::time_t quando);
// The stamp of a file, or empty when it has none.
std::string CarimboArquivo(std::string_view caminho);

// Two names are the same after trimming blanks and control characters at
// both ends and upper-casing the ASCII letters.
bool MesmoNome(std::string_view a, std::string_view b);

// The copy is already done: both names are existing files with equal stamps
// and the same name. On a file system that tells letter case apart, two such
// names can still be two files, so they must also be one file.
bool JaNoLugar(std::string_view origem, std::string_view destino);

// A text as it comes out of the system's ANSI code page: characters the
// code page cannot hold become "?", as they do when a name or a command
// line is handed to the system's ANSI calls.
std::string PelaPaginaAnsi(std::string_view texto);

// How long each wait lasts: so many passes, each followed by a pause.
struct Espera {
  uint32_t passes;
  uint32_t pausaMs;
};
inline constexpr Espera kCopiaTentativas{31, 5000};    // COP
inline constexpr Espera kCopiaMOrigem{21, 500};        // COPM, the source to appear
inline constexpr Espera kCopiaMDestino{31, 5000};      // COPM, the destination to be there
inline constexpr Espera kApagaVerificacoes{30, 1000};  // DELT
inline constexpr uint32_t kTesteMs = 15000;            // TESTE

// The delete request's buffer holds 256 characters and ends with two zeros.
inline constexpr size_t kMaxCaminhoApagar = 254;

}  // namespace kurno::comandos
