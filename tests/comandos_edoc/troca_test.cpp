// EDOCS, EDOCC and FEXNFE against the manager played in a temporary folder,
// every wait counted on the fake clock.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>

#include "gerente.h"
#include "platform/localtime.h"
#include "support/env.h"

namespace kurno::testing {
namespace {

namespace fs = std::filesystem;

// Linha builds "WORD|work folder|manager folder|pedido.ini", with both folders ending in a
// separator.
class Troca : public ::testing::Test {
 protected:
  Troca() : g(k) {}
  std::string Linha(const char* palavra) {
    return std::string(palavra) + "|" + g.Trabalho() + "|" + g.Pasta() + "|pedido.ini";
  }
  std::string Erp(const std::string& n) { return k.Caminho("erp/" + n); }
  RodaKurnex k;
  GerenteFalso g;
};

// In UTC (set on Linux; on Windows the process's zone from its start, the
// scripts run wine with TZ=UTC0).
TEST_F(Troca, EdocsStoresTheReplyWithTheTimeZoneAdded) {
  // The optional lets the test end ScopedEnv with reset() before the closing tzset, so the old
  // zone is back when it runs.
  std::optional<ScopedEnv> tz(std::in_place, "TZ", "UTC0");
  tzset();
  ASSERT_EQ(ToLocalTime(0).utcOffsetSeconds, 0) << "local time must be UTC (TZ=UTC0)";
  // The reply appears at 3000 ms and is seen after 3 sleeps, so EDOCS polls once a second.
  g.RespondeEm(3000, "modo/Retorno/pedido.ini",
               "[MANAGEREDOC]\r\nModo=1\r\n[NFE]\r\nAmbiente=2\r\n");
  EXPECT_EQ(k.Instrucoes(Linha("EDOCS")), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(k.clock.sleeps(), 3u);
  // manager2.ini is the reply with FusoHorario=-03:00 added as the last key of [MANAGEREDOC],
  // before [NFE].
  EXPECT_EQ(ReadFile(Erp("manager2.ini")),
            "[MANAGEREDOC]\r\nModo=1\r\nFusoHorario=-03:00\r\n[NFE]\r\nAmbiente=2\r\n");
  EXPECT_FALSE(fs::exists(g.Em("modo/Retorno/pedido.ini")));
  EXPECT_EQ(ReadFile(g.Em("modo/pedido.ini")), "getconfig\r\n");
  tz.reset();
  tzset();
}

// The stale reply is deleted and the old request overwritten with getconfig. With no new reply,
// EDOCS waits 16 one-second pauses and leaves manager2.ini as it was.
TEST_F(Troca, EdocsDeletesAStaleReplyAndWaitsSixteenSeconds) {
  g.RespostaVelha("modo/Retorno/pedido.ini", "[MANAGEREDOC]\r\nVelha=1\r\n");
  g.RespostaVelha("modo/pedido.ini", "pedido antigo");
  WriteFile(Erp("manager2.ini"), "anterior");
  EXPECT_EQ(k.Instrucoes(Linha("EDOCS")), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(k.clock.sleeps(), 16u);
  EXPECT_EQ(k.clock.sleptMs(), 16000u);
  EXPECT_EQ(ReadFile(Erp("manager2.ini")), "anterior");
  EXPECT_EQ(ReadFile(g.Em("modo/pedido.ini")), "getconfig\r\n");
}

TEST_F(Troca, EdocsWhoseReplyCannotBeCopiedIsFalseAndKeepsTheOldFile) {
  WriteFile(Erp("manager2.ini"), "anterior");
  // The reply is there, but the work folder is gone: the copy keeps failing.
  g.RespondeEm(1000, "modo/Retorno/pedido.ini", "[MANAGEREDOC]\r\n");
  const std::string linha = "EDOCS|" + k.Caminho("sem-pasta/") + "|" + g.Pasta() + "|pedido.ini";
  EXPECT_EQ(k.Instrucoes(linha), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  // The reply is seen after the first pause. The copy into the missing folder fails, and all 16
  // further pauses still run.
  EXPECT_EQ(k.clock.sleeps(), 1u + 16u);
  EXPECT_FALSE(fs::exists(g.Em("modo/Retorno/pedido.ini")));  // deleted all the same
}

// Without the modo folder the request file cannot be created. The run ends with exit code 1 and
// EFCreateError on stderr, before any wait or result file.
TEST_F(Troca, EdocsWithoutItsRequestFolderEndsTheRun) {
  fs::remove_all(g.Em("modo"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(k.Instrucoes(Linha("EDOCS")), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("EFCreateError"), std::string::npos);
  EXPECT_FALSE(k.Retorno());
  EXPECT_EQ(k.clock.sleeps(), 0u);
}

// Even with an empty reply, the [MANAGEREDOC] header is written along with FusoHorario. TZ is not
// set here, so either offset may appear, depending on the machine's daylight saving.
TEST_F(Troca, EdocsWithAnEmptyReplyStillAddsTheTimeZone) {
  g.RespondeEm(1000, "modo/Retorno/pedido.ini", "");
  EXPECT_EQ(k.Instrucoes(Linha("EDOCS")), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  const std::string m = ReadFile(Erp("manager2.ini"));
  EXPECT_TRUE(m == "[MANAGEREDOC]\r\nFusoHorario=-03:00\r\n" ||
              m == "[MANAGEREDOC]\r\nFusoHorario=-02:00\r\n")
      << m;
}

// The query in erp/managcon.txt is copied to Consulta/pedido.ini. The reply arriving at 2000 ms is
// seen after 2 sleeps, copied to erp/managcon.ret and deleted from the manager.
TEST_F(Troca, EdoccFetchesTheReplyIntoTheWorkFolder) {
  WriteFile(Erp("managcon.txt"), "CONSULTA 1");
  g.RespondeEm(2000, "Consulta/Retorno/pedido.ini", "RESPOSTA 1");
  EXPECT_EQ(k.Instrucoes(Linha("EDOCC")), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(k.clock.sleeps(), 2u);
  EXPECT_EQ(ReadFile(Erp("managcon.ret")), "RESPOSTA 1");
  EXPECT_EQ(ReadFile(g.Em("Consulta/pedido.ini")), "CONSULTA 1");
  EXPECT_FALSE(fs::exists(g.Em("Consulta/Retorno/pedido.ini")));
}

TEST_F(Troca, EdoccWithoutAnAnswerDropsTheRequestSixteenTimes) {
  WriteFile(Erp("managcon.txt"), "CONSULTA");
  WriteFile(Erp("managcon.ret"), "antiga");
  // The manager takes the request at every pass and never answers.
  int tomados = 0;
  const std::string pedido = g.Em("Consulta/pedido.ini");
  // The request is removed at every second from 1000 to 16000 ms. A count of 16 shows EDOCC writes
  // it again before each pause.
  g.ACada(1000, 16000, [&] {
    if (fs::remove(pedido)) ++tomados;
  });
  EXPECT_EQ(k.Instrucoes(Linha("EDOCC")), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(k.clock.sleeps(), 16u);
  EXPECT_EQ(tomados, 16);
  // Without a reply the earlier managcon.ret is kept.
  EXPECT_EQ(ReadFile(Erp("managcon.ret")), "antiga");
}

// With no query file, no request is written, but a reply that shows up is still fetched.
TEST_F(Troca, EdoccWithoutAQueryFileStillFetchesAReply) {
  g.RespondeEm(1000, "Consulta/Retorno/pedido.ini", "RESPOSTA");
  EXPECT_EQ(k.Instrucoes(Linha("EDOCC")), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  EXPECT_EQ(ReadFile(Erp("managcon.ret")), "RESPOSTA");
  EXPECT_FALSE(fs::exists(g.Em("Consulta/pedido.ini")));
}

TEST_F(Troca, EdoccDeletesAStaleReplyFirst) {
  WriteFile(Erp("managcon.txt"), "CONSULTA");
  g.RespostaVelha("Consulta/Retorno/pedido.ini", "VELHA");
  g.RespondeEm(5000, "Consulta/Retorno/pedido.ini", "NOVA");
  EXPECT_EQ(k.Instrucoes(Linha("EDOCC")), 0);
  EXPECT_EQ(k.Retorno(), "True\r\n");
  // The stale reply is deleted first, so the reply found is the one written at 5000 ms, after 5
  // sleeps.
  EXPECT_EQ(k.clock.sleeps(), 5u);
  EXPECT_EQ(ReadFile(Erp("managcon.ret")), "NOVA");
}

// Unlike EDOCS, missing Consulta folders do not end the run. The 16 pauses run out, and the result
// is False.
TEST_F(Troca, EdoccWithMissingFoldersRunsOutItsWait) {
  fs::remove_all(g.Em("Consulta"));
  EXPECT_EQ(k.Instrucoes(Linha("EDOCC")), 0);
  EXPECT_EQ(k.Retorno(), "False\r\n");
  EXPECT_EQ(k.clock.sleeps(), 16u);
}

// FEXNFE looks for the file only on whole seconds, so a file written at 3995 ms is found at 4000
// ms. It stops after 10000 ms.
TEST_F(Troca, FexnfeWaitsUpToTenSecondsThroughEspera) {
  struct Caso {
    bool antes;         // the file is there from the start
    uint32_t criadoEm;  // else created at this tick (0: never)
    const char* retorno;
    uint64_t esperado;  // milliseconds waited
  } casos[] = {
      {true, 0, "True\r\n", 0},
      {false, 4000, "True\r\n", 4000},
      {false, 3995, "True\r\n", 4000},  // seen at the next pass, within a second
      {false, 0, "False\r\n", 10000},
  };
  for (const auto& c : casos) {
    RodaKurnex k2;
    const std::string nota = k2.Caminho("nota.xml");
    if (c.antes) WriteFile(nota, "x");
    if (c.criadoEm) k2.clock.At(c.criadoEm, [nota] { WriteFile(nota, "x"); });
    EXPECT_EQ(k2.Instrucoes("FEXNFE|{D}nota.xml"), 0);
    EXPECT_EQ(k2.Retorno(), c.retorno);
    EXPECT_EQ(k2.clock.sleptMs(), c.esperado) << c.criadoEm;
    // Slices of at most 10 ms, window messages served at every one.
    EXPECT_EQ(k2.clock.sleeps(), c.esperado / 10);
    EXPECT_GE(k2.clock.messagePasses(), k2.clock.sleeps());
  }
}

}  // namespace
}  // namespace kurno::testing
