#pragma once
#include <string>
#include <vector>

#include "platform/collation.h"

// The lines of the listing files, built from a folder's entries: the
// folder is read once, the masks are applied to its names, and the names
// are put in the user's order through sort keys computed once per name.
namespace kurno::comandos::listagem {

// The folder name with the platform's separator at its end.
std::string ComSeparador(std::string pasta);

// DIR: the entries whose names hold no ".", one line each (the name with
// its ASCII letters in capitals and 8 blanks), in the user's order without
// regard to case.
std::vector<std::string> LinhasSemPonto(const std::string& pasta);

// DIRF: the entries that any of the masks finds, each once, as for DIR.
std::vector<std::string> LinhasPorMascaras(const std::string& pasta,
                                           const std::vector<std::string>& mascaras);

// DIRD: for each mask in turn, each entry it finds, with its last-write
// stamp: numbered lines "001 dd/mm/yyyy hh:mm:ss name", newest first when
// `porData`, else by name with letter case counting. An entry without a
// valid stamp (a folder, "." and "..") fails the listing ("EConvertError").
std::vector<std::string> LinhasComDatas(const std::string& pasta,
                                        const std::vector<std::string>& mascaras, bool porData);

// DELF: deletes the files that any of the masks finds, in the user's order;
// folders, and files that cannot be deleted, stay. A missing folder deletes
// nothing.
void ApagaPorMascaras(const std::string& pasta, const std::vector<std::string>& mascaras);

// The order of the texts (indices into `textos`), each sort key computed
// once.
std::vector<size_t> OrdemDosNomes(const std::vector<std::string>& textos,
                                  collation::LetterCase caixa);

}  // namespace kurno::comandos::listagem
