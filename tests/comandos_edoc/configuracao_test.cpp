// INIM, INID, STATM and FUSO through their instruction lines: the result
// file holds their text.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "gerente.h"
#include "platform/localtime.h"
#include "support/env.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

// The section and key lookups ignore case, and blanks around '=' are trimmed, so "loteautomatico =
// S" gives S. The output always uses the fixed names and order shown, and keys it does not know,
// such as Outra, are left out.
TEST(IniM, GivesTheManagersSettingsAsAnIniText) {
  RodaKurnex k;
  WriteFile(k.Caminho("manager.ini"),
            "[manager]\r\nloteautomatico = S\r\nModo=1\r\nVersaoEsquema=4.00\r\n"
            "[NFE]\r\nAmbiente=2\r\nVersaoManual=6\r\nCNPJ=12345678000190\r\nOutra=x\r\n");
  EXPECT_EQ(k.Instrucoes("INIM|{D}manager.ini"), 0);
  EXPECT_EQ(k.Retorno(),
            "[MANAGER]\r\nLoteAutomatico=S\r\nModo=1\r\nVersaoEsquema=4.00\r\n[NFE]\r\n"
            "Ambiente=2\r\nVersaoManual=6\r\nCNPJ=12345678000190\r\n");
}

// Missing sections still produce every key, each with an empty value.
TEST(IniM, AFileWithoutTheSectionsGivesEveryKeyEmpty) {
  RodaKurnex k;
  WriteFile(k.Caminho("manager.ini"), "[OUTRA]\r\nModo=9\r\n");
  EXPECT_EQ(k.Instrucoes("INIM|{D}manager.ini"), 0);
  EXPECT_EQ(k.Retorno(),
            "[MANAGER]\r\nLoteAutomatico=\r\nModo=\r\nVersaoEsquema=\r\n[NFE]\r\nAmbiente=\r\n"
            "VersaoManual=\r\nCNPJ=\r\n");
}

// A missing file gives False rather than a text of empty keys.
TEST(IniM, AMissingOrUnreadableFileIsFalse) {
  RodaKurnex k;
  EXPECT_EQ(k.Instrucoes("INIM|{D}nada.ini"), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
}

// LoteAutomatico comes from the first file's [MANAGEREDOC]. Modo, VersaoEsquema and the [NFE] keys
// come from the second. CNPJ is not part of INID's output.
TEST(IniD, TakesLoteAutomaticoFromTheFirstFileAndTheRestFromTheSecond) {
  RodaKurnex k;
  WriteFile(k.Caminho("edoc.ini"), "[MANAGEREDOC]\r\nLoteAutomatico=S\r\nModo=ignorado\r\n");
  WriteFile(k.Caminho("cnpj.ini"),
            "[MANAGEREDOC]\r\nLoteAutomatico=ignorado\r\nModo=2\r\nVersaoEsquema=1.10\r\n"
            "[NFE]\r\nAmbiente=1\r\nVersaoManual=7\r\nCNPJ=nao-vai\r\n");
  EXPECT_EQ(k.Instrucoes("INID|{D}edoc.ini|{D}cnpj.ini"), 0);
  EXPECT_EQ(k.Retorno(),
            "[MANAGEREDOC]\r\nLoteAutomatico=S\r\nModo=2\r\nVersaoEsquema=1.10\r\n[NFE]\r\n"
            "Ambiente=1\r\nVersaoManual=7\r\n");
  // A missing file in either position gives False.
  for (const char* linha : {"INID|{D}edoc.ini|{D}nada.ini", "INID|{D}nada.ini|{D}cnpj.ini"}) {
    EXPECT_EQ(k.Instrucoes(linha), 0);
    EXPECT_EQ(k.Retorno(), "False\r\n") << linha;
  }
}

// FUSO in UTC, a zone without daylight saving: the standard offset. Local
// time is set here on Linux; on Windows it is the process's from its start
// (the scripts run wine with TZ=UTC0). The zones' rules:
// configuracao_posix_test.cpp.
TEST(Fuso, UtcGivesMinusThree) {
  {
    // ScopedEnv sets TZ only for this block, and tzset makes the C runtime read it again. The
    // ASSERT stops the test where setting TZ does not reach the local-time conversion.
    ScopedEnv tz("TZ", "UTC0");
    tzset();
    ASSERT_EQ(ToLocalTime(0).utcOffsetSeconds, 0) << "local time must be UTC (TZ=UTC0)";
    RodaKurnex k;
    EXPECT_EQ(k.Instrucoes("FUSO"), 0);
    EXPECT_EQ(k.Retorno(), "-03:00\r\n");
  }
  // ScopedEnv has restored TZ by now. Calling tzset again makes later tests see the restored zone.
  tzset();
}

// STATM against the manager played in the temporary folder.
class StatM : public ::testing::Test {
 protected:
  // g is declared after k, so k is built first and GerenteFalso can create its folders under it.
  // The host's request file is written once both exist.
  StatM() : g(k) { WriteFile(k.Caminho("erp/pedido.txt"), "STATUS\r\n"); }
  std::string Linha(const std::string& destino = "{D}manager/entrada/",
                    const std::string& retorno = "{D}manager/saida/") {
    return "STATM|{D}erp/pedido.txt|" + destino + "|" + retorno;
  }
  RodaKurnex k;
  GerenteFalso g;
};

// The reply appears at 2000 ms and is seen after 20 pauses, so STATM polls every 100 ms. Each LF
// in the reply becomes CR LF, and the result file adds its own CR LF. The host's request and the
// reply are deleted, while the manager's copy in entrada stays.
TEST_F(StatM, AReplyAfterTwoSecondsIsTheResultText) {
  g.RespondeEm(2000, "saida/pedido.txt", "STATUS=OK\nLinha2");
  EXPECT_EQ(k.Instrucoes(Linha()), 0);
  EXPECT_EQ(k.Retorno(), "STATUS=OK\r\nLinha2\r\n\r\n");  // each line ends with CR LF
  EXPECT_EQ(k.clock.sleeps(), 20u);
  EXPECT_EQ(k.clock.sleptMs(), 2000u);
  EXPECT_FALSE(fs::exists(k.Caminho("erp/pedido.txt")));
  EXPECT_FALSE(fs::exists(g.Em("saida/pedido.txt")));
  EXPECT_EQ(ReadFile(g.Em("entrada/pedido.txt")), "STATUS\r\n");  // the manager's copy stays
  EXPECT_TRUE(k.ui.shown.empty());
}

// With no reply, STATM gives up after 30 pauses of 100 ms, 3000 ms in all. The request is removed
// from erp but the copy in entrada remains.
TEST_F(StatM, NoReplyIsFalseAfterThirtyPauses) {
  EXPECT_EQ(k.Instrucoes(Linha()), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(k.clock.sleeps(), 30u);
  EXPECT_EQ(k.clock.sleptMs(), 3000u);
  EXPECT_FALSE(fs::exists(k.Caminho("erp/pedido.txt")));
  EXPECT_TRUE(fs::exists(g.Em("entrada/pedido.txt")));
}

// Both cases sleep 30 times. A reply at 3000 ms is still caught by the look after the last pause,
// while one at 3100 ms is never seen.
TEST(StatMLimite, TheThirtyFirstLookIsTheLast) {
  struct Caso {
    uint32_t ms;
    const char* retorno;
  } casos[] = {{3000, "no prazo\r\n\r\n"}, {3100, "False\r\n"}};
  for (const auto& c : casos) {
    RodaKurnex k;
    GerenteFalso g(k);
    WriteFile(k.Caminho("erp/pedido.txt"), "STATUS\r\n");
    g.RespondeEm(c.ms, "saida/pedido.txt", "no prazo");
    EXPECT_EQ(k.Instrucoes("STATM|{D}erp/pedido.txt|{D}manager/entrada/|{D}manager/saida/"), 0);
    EXPECT_EQ(k.Retorno(), c.retorno) << c.ms;
    EXPECT_EQ(k.clock.sleeps(), 30u);
  }
}

// The stale reply in saida is deleted before the request is copied, and the old entrada file is
// overwritten, so "VELHA" never becomes the result.
TEST_F(StatM, AStaleReplyIsDeletedBeforeTheInstructionGoes) {
  g.RespostaVelha("saida/pedido.txt", "VELHA");
  g.RespostaVelha("entrada/pedido.txt", "VELHA");
  EXPECT_EQ(k.Instrucoes(Linha()), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_FALSE(fs::exists(g.Em("saida/pedido.txt")));
  EXPECT_EQ(ReadFile(g.Em("entrada/pedido.txt")), "STATUS\r\n");
}

// An empty reply gives True instead of an empty text.
TEST_F(StatM, AnEmptyReplyIsTrueWithoutText) {
  g.RespondeEm(100, "saida/pedido.txt", "");
  EXPECT_EQ(k.Instrucoes(Linha()), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
}

// The trailing separator and trailing blanks on either folder are normalised, so all three lines
// name the same entrada and saida files.
TEST_F(StatM, FoldersWithOrWithoutSeparatorOrTrailingBlanksNameTheSameFiles) {
  struct Caso {
    std::string destino, retorno;
  } casos[] = {{"{D}manager/entrada", "{D}manager/saida"},
               {"{D}manager/entrada/", "{D}manager/saida  "},
               {"{D}manager/entrada", "{D}manager/saida/  "}};
  for (const auto& c : casos) {
    RodaKurnex k2;
    GerenteFalso g2(k2);
    WriteFile(k2.Caminho("erp/pedido.txt"), "STATUS\r\n");
    g2.RespondeEm(500, "saida/pedido.txt", "OK");
    EXPECT_EQ(k2.Instrucoes("STATM|{D}erp/pedido.txt|" + c.destino + "|" + c.retorno), 0);
    EXPECT_EQ(k2.Retorno(), "OK\r\n\r\n") << c.destino << "|" << c.retorno;
    EXPECT_TRUE(fs::exists(g2.Em("entrada/pedido.txt")));
  }
}

// A missing request file, an empty destination, or an empty or blank reply folder gives False. In
// every one of these the request file is kept and no pause is taken.
TEST_F(StatM, MissingInputsEndAsFalseWithoutTouchingFiles) {
  for (const std::string linha :
       {std::string("STATM|{D}erp/nada.txt|{D}manager/entrada/|{D}manager/saida/"),
        Linha("", "{D}manager/saida/"),
        Linha("{D}manager/entrada/", "|"),  // an empty last field, kept by the one after it
        Linha("{D}manager/entrada/", "   ")}) {
    EXPECT_EQ(k.Instrucoes(linha), 0);
    EXPECT_EQ(k.Retorno(), "False\r\n") << linha;
    EXPECT_TRUE(fs::exists(k.Caminho("erp/pedido.txt")));
  }
  EXPECT_EQ(k.clock.sleeps(), 0u);
}

// Copying into a folder that does not exist shows an error naming the file and gives False. The
// host's request is still deleted, and no polling happens.
TEST_F(StatM, ACopyThatFailsShowsItsErrorAndStillCleansUp) {
  EXPECT_EQ(k.Instrucoes(Linha("{D}manager/nao-existe/")), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  ASSERT_EQ(k.ui.shown.size(), 1u);
  EXPECT_EQ(k.ui.shown[0].kind, "error");
  EXPECT_NE(k.ui.shown[0].text.find("pedido.txt"), std::string::npos) << k.ui.shown[0].text;
  EXPECT_FALSE(fs::exists(k.Caminho("erp/pedido.txt")));
  EXPECT_EQ(k.clock.sleeps(), 0u);
}

}  // namespace
}  // namespace kurno::testing
