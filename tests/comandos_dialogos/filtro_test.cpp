// The filter text of the file dialogs and the kind of an extension word.
#include <gtest/gtest.h>

#include "runner/comandos/dialogos.h"

namespace kurno::comandos {
namespace {

struct CasoFiltro {
  const char* extensoes;
  const char* filtro;
};
void PrintTo(const CasoFiltro& c, std::ostream* os) {
  *os << '"' << c.extensoes << '"';
}

class Filtro : public ::testing::TestWithParam<CasoFiltro> {};

TEST_P(Filtro, MontaFiltro) {
  EXPECT_EQ(MontaFiltro(GetParam().extensoes), GetParam().filtro);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Filtro,
    ::testing::Values(
        CasoFiltro{"", "Todos (*.*)|*.*"},
        CasoFiltro{"CSV;PDF", "Texto Dados (*.csv)|*.csv|Adobe Reader Relatório (*.pdf)|*.pdf"},
        CasoFiltro{"LOG", "Arquivo do Tipo (*.log)|*.log"},
        CasoFiltro{"Log", "Arquivo do Tipo (*.log)|*.log"}, CasoFiltro{"all", "Todos (*.*)|*.*"},
        // Known words are matched trimmed and in any case.
        CasoFiltro{" txt ;xml", "Arquivo Texto (*.txt)|*.txt|Internet Dados (*.xml)|*.xml"},
        // Blanks do not separate; an unknown word keeps them.
        CasoFiltro{"a b", "Arquivo do Tipo (*.a b)|*.a b"},
        // Empty words stay, so each filter keeps its word's position.
        CasoFiltro{"pdf;;ret",
                   "Adobe Reader Relatório (*.pdf)|*.pdf|Arquivo do Tipo (*.)|*.|"
                   "Arquivo de Retorno (*.ret)|*.ret"},
        CasoFiltro{"XLS;DBF;RTF",
                   "MS Excel Dados (*.xls)|*.xls|DBase Dados (*.dbf)|*.dbf|"
                   "MS Word Relatório (*.rtf)|*.rtf"}));

TEST(TipoExtensao, EachWordItsRowAndUnknownWordsRowZero) {
  const char* palavras[] = {"ALL", "CSV", "XLS", "DBF", "XML", "RTF", "PDF", "TXT", "RET"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(TipoExtensao(palavras[i]), i) << palavras[i];
  }
  struct {
    const char* palavra;
    int tipo;
  } outros[] = {{" pdf\t", 6}, {"Ret", 8}, {"LOG", 0}, {"", 0}, {"PDFX", 0}, {"P DF", 0}};
  for (const auto& o : outros) EXPECT_EQ(TipoExtensao(o.palavra), o.tipo) << o.palavra;
}

}  // namespace
}  // namespace kurno::comandos
