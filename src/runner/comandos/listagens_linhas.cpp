/*
 * Builds the lines of the folder listings and deletes files by mask, each working from one read of
 * a folder's entries. DIR and DIRF lines are upper-cased names followed by eight blanks, ordered
 * by a collation key that ignores letter case. DIRD lines carry a zero-padded position and the
 * DOS-style date and time of the last write, ordered newest first or by a case-sensitive collation
 * key. Names that are not valid UTF-8 are converted to text before they are ordered or listed. A
 * folder that cannot be opened or read, or an entry without a usable date, throws KurnoError.
 */
#include "runner/comandos/listagens_linhas.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string_view>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/dos_time.h"
#include "platform/errors.h"
#include "platform/folder_search.h"
#include "platform/name_mask.h"

namespace kurno::comandos::listagem {
namespace {

constexpr char kSeparador = '/';
constexpr std::string_view kBrancos = "        ";  // after each DIR and DIRF name
// Counted in code points, not bytes, by Corta.
constexpr size_t kNomeMaximo = 200;                // characters of a DIRD name

folder::Folder AbrePasta(const std::string& pasta) {
  auto f = folder::Folder::Open(pasta);
  if (!f) {
    throw KurnoError("EInOutError",
                     "Não foi possível abrir a pasta \"" + pasta + "\". " + f.error().message);
  }
  return std::move(f).value();
}

std::vector<folder::Entry> Entradas(const folder::Folder& f, const std::string& pasta) {
  auto e = f.Entries();
  if (!e) {
    throw KurnoError("EInOutError",
                     "Não foi possível ler a pasta \"" + pasta + "\". " + e.error().message);
  }
  return std::move(e).value();
}

// A name as text: bytes that are no valid UTF-8 become U+FFFD, and so "?" in
// the code page; the entry is listed all the same.
std::string Texto(const std::string& nome) {
  return codepage::IsValidUtf8(nome) ? nome : codepage::SanitizeUtf8(nome);
}

// The entries that any mask finds, each once, in folder order.
std::vector<size_t> Achadas(const std::vector<folder::Entry>& entradas,
                            const std::vector<std::string>& mascaras) {
  // Masks are compiled once rather than once per entry. The break after the first match keeps an
  // entry found by two masks from being added twice.
  std::vector<masks::NameMask> compiladas;
  for (const std::string& m : mascaras) compiladas.emplace_back(m);
  std::vector<size_t> achadas;
  for (size_t i = 0; i < entradas.size(); ++i) {
    for (const masks::NameMask& m : compiladas) {
      if (m.Matches(entradas[i].name)) {
        achadas.push_back(i);
        break;
      }
    }
  }
  return achadas;
}

// The DIR and DIRF lines of the chosen entries, in the user's order.
std::vector<std::string> LinhasOrdenadas(const std::vector<folder::Entry>& entradas,
                                         const std::vector<size_t>& escolhidas) {
  std::vector<std::string> nomes;
  nomes.reserve(escolhidas.size());
  // The indices that OrdemDosNomes returns point into nomes, not into entradas.
  for (size_t i : escolhidas) nomes.push_back(Texto(entradas[i].name));
  std::vector<std::string> linhas;
  linhas.reserve(nomes.size());
  for (size_t i : OrdemDosNomes(nomes, collation::LetterCase::kIgnored)) {
    // Upper-cased after ordering, so the order is that of the names as they were, with case
    // ignored.
    std::string linha = ascii::Upper(nomes[i]);
    linha += kBrancos;
    linhas.push_back(std::move(linha));
  }
  return linhas;
}

// The first `n` characters of a UTF-8 text.
std::string Corta(const std::string& texto, size_t n) {
  size_t p = 0;
  // Each step passes one lead byte and then its continuation bytes (10xxxxxx). For example, "ção"
  // with n = 2 takes ç (2 bytes) and ã (2 bytes), so p = 4 and "çã" comes back.
  for (size_t c = 0; c < n && p < texto.size(); ++c) {
    ++p;
    while (p < texto.size() && (static_cast<unsigned char>(texto[p]) & 0xC0) == 0x80) ++p;
  }
  return texto.substr(0, p);
}

struct Registro {
  DosStamp data;
  std::string nome;  // as text, at most kNomeMaximo characters
};

DosStamp DataDe(const folder::Folder& f, const std::string& nome) {
  auto t = f.LastWriteTime(nome);
  if (!t) {
    throw KurnoError("EConvertError",
                     "\"" + Texto(nome) + "\" não tem data válida. " + t.error().message);
  }
  auto d = ToDosStamp(*t);
  if (!d) {
    throw KurnoError(
        "EConvertError",
        "\"" + Texto(nome) + "\" não tem data válida (anterior a 1980 ou posterior a 2107).");
  }
  return *d;
}

std::string LinhaComData(size_t posicao, const Registro& r) {
  char inicio[64];
  // %03zu pads to at least three digits, so position 7 gives "007" and position 1234 gives "1234",
  // followed by DD/MM/YYYY hh:mm:ss and a blank.
  std::snprintf(inicio, sizeof inicio, "%03zu %02d/%02d/%04d %02d:%02d:%02d ", posicao, r.data.day,
                r.data.month, r.data.year, r.data.hour, r.data.minute, r.data.second);
  return inicio + r.nome;
}

}  // namespace

std::string ComSeparador(std::string pasta) {
  // Adds the separator only when it is missing: "a" becomes "a/", "a/" stays as it is, and ""
  // becomes "/".
  if (pasta.empty() || pasta.back() != kSeparador) pasta += kSeparador;
  return pasta;
}

std::vector<size_t> OrdemDosNomes(const std::vector<std::string>& textos,
                                  collation::LetterCase caixa) {
  std::vector<size_t> ordem(textos.size());
  std::iota(ordem.begin(), ordem.end(), size_t{0});
  if (textos.size() < 2) return ordem;  // nothing to order: the collator is not loaded
  auto chaves = collation::OpenNameOrder(caixa);
  if (!chaves) throw KurnoError("EOSError", chaves.error().message);
  // All keys in one buffer: one allocation instead of one per name.
  std::string todas;
  // An estimate of 40 bytes per key; the buffer grows if the keys are longer.
  todas.reserve(textos.size() * 40);
  std::vector<size_t> fim(textos.size());
  for (size_t i = 0; i < textos.size(); ++i) {
    (*chaves)->Append(textos[i], todas);
    // fim[i] is where key i ends in todas. Key i starts where key i-1 ended, or at 0 for the
    // first.
    fim[i] = todas.size();
  }
  // Each item carries its key's first eight bytes as a number, so that most
  // comparisons of a sort touch neither the buffer nor memcmp.
  struct Item {
    uint64_t prefixo;
    uint32_t inicio;
    uint32_t tamanho;
    size_t indice;
  };
  // Offsets and lengths are stored in 32 bits, so a buffer larger than UINT32_MAX is refused
  // before any cast.
  if (todas.size() > UINT32_MAX) throw KurnoError("EOutOfMemory", "Too many names to order");
  std::vector<Item> itens(textos.size());
  for (size_t i = 0; i < textos.size(); ++i) {
    const size_t a = i == 0 ? 0 : fim[i - 1];
    uint64_t prefixo = 0;
    for (size_t b = 0; b < 8; ++b) {
      // Packs big-endian and pads with zeros, so numeric order matches byte order. For example,
      // keys with bytes 61 62 and 61 62 63 give 0x6162000000000000 and 0x6162630000000000.
      prefixo = (prefixo << 8) | (a + b < fim[i] ? static_cast<unsigned char>(todas[a + b]) : 0u);
    }
    itens[i] = Item{prefixo, static_cast<uint32_t>(a), static_cast<uint32_t>(fim[i] - a), i};
  }
  const char* base = todas.data();
  std::sort(itens.begin(), itens.end(), [base](const Item& x, const Item& y) {
    // When the prefixes are equal, the comparison falls back to the whole keys, so keys longer
    // than eight bytes, or containing zero bytes, are still ordered by all their bytes. std::sort
    // is not stable, so equal keys may come in any order.
    if (x.prefixo != y.prefixo) return x.prefixo < y.prefixo;
    return std::string_view(base + x.inicio, x.tamanho) <
           std::string_view(base + y.inicio, y.tamanho);
  });
  for (size_t i = 0; i < itens.size(); ++i) ordem[i] = itens[i].indice;
  return ordem;
}

std::vector<std::string> LinhasSemPonto(const std::string& pasta) {
  const folder::Folder f = AbrePasta(pasta);
  const std::vector<folder::Entry> entradas = Entradas(f, pasta);
  std::vector<size_t> semPonto;
  for (size_t i = 0; i < entradas.size(); ++i) {
    // Any dot excludes a name, so ".", "..", and names with an extension are left out, while
    // dotless folders are listed.
    if (entradas[i].name.find('.') == std::string::npos) semPonto.push_back(i);
  }
  return LinhasOrdenadas(entradas, semPonto);
}

std::vector<std::string> LinhasPorMascaras(const std::string& pasta,
                                           const std::vector<std::string>& mascaras) {
  const folder::Folder f = AbrePasta(pasta);
  const std::vector<folder::Entry> entradas = Entradas(f, pasta);
  return LinhasOrdenadas(entradas, Achadas(entradas, mascaras));
}

std::vector<std::string> LinhasComDatas(const std::string& pasta,
                                        const std::vector<std::string>& mascaras, bool porData) {
  const folder::Folder f = AbrePasta(pasta);
  const std::vector<folder::Entry> entradas = Entradas(f, pasta);
  // Mask by mask, as the sort table is filled: an entry two masks find has
  // two records.
  std::vector<Registro> registros;
  for (const std::string& m : mascaras) {
    const masks::NameMask mascara(m);
    for (const folder::Entry& e : entradas) {
      if (!mascara.Matches(e.name)) continue;
      // DataDe runs for every match, so a single entry without a usable date aborts the whole
      // listing.
      registros.push_back(Registro{DataDe(f, e.name), Corta(Texto(e.name), kNomeMaximo)});
    }
  }
  std::vector<size_t> ordem(registros.size());
  std::iota(ordem.begin(), ordem.end(), size_t{0});
  if (porData) {
    // Descending by Packed(). stable_sort keeps the mask-then-folder order among equal stamps.
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
      return registros[a].data.Packed() > registros[b].data.Packed();
    });
  } else {
    std::vector<std::string> nomes;
    nomes.reserve(registros.size());
    for (const Registro& r : registros) nomes.push_back(r.nome);
    // Letter case counts here, unlike in DIR and DIRF, and the names ordered are the already-cut
    // ones.
    ordem = OrdemDosNomes(nomes, collation::LetterCase::kCounts);
  }
  std::vector<std::string> linhas;
  linhas.reserve(ordem.size());
  // Positions start at 1 and follow the sorted order.
  for (size_t i : ordem) linhas.push_back(LinhaComData(linhas.size() + 1, registros[i]));
  return linhas;
}

void ApagaPorMascaras(const std::string& pasta, const std::vector<std::string>& mascaras) {
  auto f = folder::Folder::Open(pasta);
  if (!f) {
    // For DELF, a missing folder is not an error: nothing is deleted and nothing is thrown.
    if (f.error().kind == ErrorKind::kNotFound) return;
    throw KurnoError("EInOutError",
                     "Não foi possível abrir a pasta \"" + pasta + "\". " + f.error().message);
  }
  const std::vector<folder::Entry> entradas = Entradas(*f, pasta);
  const std::vector<size_t> achadas = Achadas(entradas, mascaras);
  std::vector<std::string> nomes;
  nomes.reserve(achadas.size());
  for (size_t i : achadas) nomes.push_back(Texto(entradas[i].name));
  for (size_t i : OrdemDosNomes(nomes, collation::LetterCase::kIgnored)) {
    const folder::Entry& e = entradas[achadas[i]];
    // Deletes in the same case-ignoring order a DIRF listing would use, skipping entries typed as
    // folders.
    if (e.type == folder::EntryType::kFolder) continue;
    // A file that cannot be deleted stays, without a message.
    (void)f->DeleteFile(e.name);
  }
}

}  // namespace kurno::comandos::listagem
