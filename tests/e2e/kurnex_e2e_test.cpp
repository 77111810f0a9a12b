// Runs the built kurnex in temporary folders and compares what it writes,
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "kurnex_fixture.h"

namespace kurno::testing {
namespace {

// One instruction file's bytes ({D} expanded by RunFile) and the result text and exit code kurnex
// must give.
struct Caso {
  const char* nome;
  std::string instrucoes;
  const char* retorno;  // nullptr: no result file
  int exitCode;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class Instrucoes : public ::testing::TestWithParam<Caso> {};

TEST_P(Instrucoes, ResultFileAndExitCode) {
  const Caso& c = GetParam();
  Kurnex k;
  RunResult r = k.RunFile("instr.txt", c.instrucoes);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  if (c.retorno) {
    EXPECT_EQ(k.Read("instr.ret"), c.retorno);
  } else {
    EXPECT_FALSE(k.Exists("instr.ret"));
  }
  // Nothing ever goes to standard output; standard error is held empty only on exit 0, since a
  // failing run writes its report there.
  EXPECT_EQ(r.out, "");
  if (c.exitCode == 0) {
    EXPECT_EQ(r.err, "");
  }
}

// The last instruction run decides the answer; an unknown word keeps that answer, or gives False
// when it stands alone; a leading blank stops recognition but letter case does not; an empty line
// or a missing field ends with exit 1 after writing any answer so far; an empty file writes
// nothing. The NUL case passes its length, 22, so the bytes after the NUL are kept.
INSTANTIATE_TEST_SUITE_P(
    Kurnex, Instrucoes,
    ::testing::Values(
        Caso{"existe", "FEX|{D}/existe.txt\r\n", "True\r\n", 0},
        Caso{"nao_existe", "FEX|{D}/nada.txt\r\n", "False\r\n", 0},
        Caso{"pasta_nao_e_arquivo", "FEX|{D}/pasta", "False\r\n", 0},
        Caso{"desconhecida_mantem", "FEX|{D}/existe.txt\r\nXYZ|1\r\n", "True\r\n", 0},
        Caso{"desconhecida_sozinha", "XYZ|1\r\n", "False\r\n", 0},
        Caso{"branco_antes_da_palavra", " FEX|{D}/existe.txt", "False\r\n", 0},
        Caso{"minusculas", "fex|{D}/existe.txt", "True\r\n", 0},
        Caso{"duas_falhas_e_sucesso", "FEX|{D}/a\r\nFEX|{D}/b\r\nFEX|{D}/existe.txt\r\n",
             "True\r\n", 0},
        Caso{"sucesso_e_falha", "FEX|{D}/existe.txt\r\nFEX|{D}/b\r\n", "False\r\n", 0},
        Caso{"so_lf_e_so_cr", "FEX|{D}/b\nFEX|{D}/existe.txt\rXYZ", "True\r\n", 0},
        Caso{"vazio", "", nullptr, 0},
        Caso{"dir_sem_campo", "FEX|{D}/existe.txt\r\nDIR\r\n", "True\r\n", 1},
        Caso{"linha_vazia_para", "FEX|{D}/existe.txt\r\n\r\nFEX|{D}/nada\r\n", "True\r\n", 1},
        Caso{"linha_vazia_primeiro", "\r\nFEX|{D}/existe.txt\r\n", nullptr, 1},
        Caso{"fex_sem_campo", "FEX\r\n", nullptr, 1},
        Caso{"fex_campo_vazio", "FEX|", nullptr, 1},
        Caso{"fex_campo_vazio_presente", "FEX||", "False\r\n", 0},
        Caso{"nul_no_caminho", std::string("FEX|{D}/existe.txt\0x\r\n", 22), "False\r\n", 0},
        Caso{"lixo_binario", std::string("\x01\x02\xFF\xFE\0\x80|\x90\r\n\x1F", 12), "False\r\n",
             0}),
    [](const auto& info) { return std::string(info.param.nome); });

// The same instruction as marked UTF-8, marked UTF-16 LE and BE, and 1252 must each find ação.txt.
TEST(Kurnex, TheThreeEncodingsAndTheAnsiCodePage) {
  Kurnex k;
  WriteFile(k.dir / "ação.txt", "x");
  const std::string linha = k.Expand("FEX|{D}/ação.txt");
  // Converts UTF-8 to UTF-16 bytes behind a byte-order mark: FF FE for little-endian, FE FF for
  // big-endian.
  auto utf16 = [&](bool be) {
    std::u16string w;
    for (size_t i = 0; i < linha.size();) {
      unsigned char c = linha[i];
      if (c < 0x80) {
        w.push_back(c), ++i;
      } else {  // two-byte sequences only in this text
        // Two-byte decode: ç is C3 A7, so (0x03 << 6) | 0x27 gives 0xE7.
        w.push_back(static_cast<char16_t>((c & 0x1F) << 6 | (linha[i + 1] & 0x3F))), i += 2;
      }
    }
    std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : w) {
      char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += be ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  std::string ansi = linha;
  // The UTF-8 ação is six bytes; in 1252, ç and ã are one byte each.
  ansi.replace(ansi.find("ação"), 6, "a\xE7\xE3o");
  const std::pair<const char*, std::string> arquivos[] = {
      {"utf8.txt", "\xEF\xBB\xBF" + linha + "\r\n"},
      {"utf16le.txt", utf16(false)},
      {"utf16be.txt", utf16(true)},
      {"ansi.txt", ansi + "\r\n"},
      {"utf8_sem_marca.txt", linha},  // read as 1252: a different name
  };
  for (const auto& [nome, bytes] : arquivos) {
    WriteFile(k.dir / nome, bytes);
    RunResult r = k.Run({k.dir / nome});
    EXPECT_EQ(r.exitCode, 0) << nome;
    std::string ret = k.Read(fs::path(nome).replace_extension(".ret").string());
    EXPECT_EQ(ret, std::string(nome) == "utf8_sem_marca.txt" ? "False\r\n" : "True\r\n") << nome;
  }
}

TEST(Kurnex, ResultFilePathRule) {
  Kurnex k;
  k.RunFile("instr", "FEX|{D}/existe.txt");
  EXPECT_EQ(k.Read("instr.ret"), "True\r\n");
  fs::create_directory(k.dir / "a.d");
  k.RunFile("a.d/sem", "FEX|{D}/existe.txt");
  EXPECT_EQ(k.Read("a.d/sem.ret"), "True\r\n");
  k.RunFile("x.y.txt", "FEX|{D}/nada");
  EXPECT_EQ(k.Read("x.y.ret"), "False\r\n");
  // An existing result file is replaced whole.
  WriteFile(k.dir / "v.ret", "something much longer than the answer\r\n");
  k.RunFile("v.txt", "FEX|{D}/existe.txt");
  EXPECT_EQ(k.Read("v.ret"), "True\r\n");
}

// Each of these fails before any instruction runs: no argument, two arguments, an unknown word, a
// missing file, a folder.
TEST(Kurnex, StartUpFailures) {
  Kurnex k;
  ExpectReport(k.Run({}), "EFOpenError");
  ExpectReport(k.Run({"CLOSE", "Janela"}), "EFOpenError");
  ExpectReport(k.Run({"DIRX"}), "EFOpenError");
  ExpectReport(k.Run({k.dir / "nada.txt"}), "EFOpenError");
  ExpectReport(k.Run({k.dir / "pasta"}), "EFOpenError");
  // A DIR line with no field fails mid-file with EStringListError, yet the answer from the earlier
  // FEX line is still in r.ret.
  ExpectReport(k.RunFile("r.txt", "FEX|{D}/existe.txt\r\nDIR\r\n"), "EStringListError");
  EXPECT_EQ(k.Read("r.ret"), "True\r\n");
}

TEST(Kurnex, CloseAsFirstArgumentIsAnInstructionFile) {
  // "CLOSE" is five letters, so it never selects direct mode: when such a
  // file exists it runs.
  Kurnex k;
  k.RunFile("CLOSE", "FEX|{D}/existe.txt");
  EXPECT_EQ(k.Read("CLOSE.ret"), "True\r\n");
}

TEST(Kurnex, ResultFileThatCannotBeWritten) {
  Kurnex k;
  // A folder in the result file's place makes the write fail with EFCreateError, and the folder is
  // left as it was.
  fs::create_directory(k.dir / "i.ret");
  ExpectReport(k.RunFile("i.txt", "FEX|{D}/existe.txt"), "EFCreateError");
  EXPECT_TRUE(fs::is_directory(k.dir / "i.ret"));
}

TEST(Kurnex, DirectModeWordsThatRunNothing) {
  Kurnex k;
  WriteFile(k.dir / "EXEMPLO.TXT", "FEX|" + k.dir / "existe.txt");
  // None of these runs anything or writes to standard error, not even EXEMPLO.TXT, an existing
  // valid instruction file; no .ret file or Temp folder appears.
  for (auto args : {std::vector<std::string>{"EXEMPLO.TXT"}, {"EXEM", "/bin/true"},
                    {"imp", "x"}, {"INIM", "x"}, {"DIRF01.TXT"}}) {
    RunResult r = k.Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_EQ(r.err, "");
  }
  EXPECT_FALSE(k.Exists("EXEMPLO.ret"));
  EXPECT_FALSE(fs::exists(k.temp));
}

// Direct FEX answers in Temp/FUNCOES.txt with S or N, trims the word and ignores its case, and
// answers N for a folder, a missing file or no path.
TEST(Kurnex, DirectFexWritesTheAnswerFile) {
  Kurnex k;
  struct Caso {
    std::vector<std::string> args;
    const char* resposta;
  } casos[] = {
      {{"FEX", k.dir / "existe.txt"}, "S\r\n"},
      {{" fex ", k.dir / "existe.txt"}, "S\r\n"},
      {{"FEX", k.dir / "pasta"}, "N\r\n"},
      {{"FEX", k.dir / "nada.txt"}, "N\r\n"},
      {{"FEX"}, "N\r\n"},
  };
  for (const auto& c : casos) {
    fs::remove_all(k.temp);  // the folder is created when missing
    RunResult r = k.Run(c.args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ReadFile(k.temp + "/FUNCOES.txt"), c.resposta);
    EXPECT_FALSE(k.Exists("existe.ret"));
  }
  fs::remove_all(k.temp);
  // With a plain file where the Temp folder belongs, the answer cannot be written and the run
  // reports EInOutError.
  WriteFile(k.temp, "a file where the folder should be");
  ExpectReport(k.Run({"FEX", k.dir / "existe.txt"}), "EInOutError");
}

TEST(Kurnex, LargeInputs) {
  Kurnex k;
  // A 10 << 20 = 10,485,760-byte path fails only its own line; the next line still answers True.
  std::string longa = "FEX|" + std::string(10 << 20, 'a') + "\r\nFEX|{D}/existe.txt";
  RunResult r = k.RunFile("longa.txt", longa);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(k.Read("longa.ret"), "True\r\n");

  std::string muitas;
  // One million 7-byte XYZ lines make 7,000,000 bytes, within the 12 << 20 reserved; the final FEX
  // line, ended by LF alone, must still be reached.
  muitas.reserve(12 << 20);
  for (int i = 0; i < 1000000; ++i) muitas += "XYZ|1\r\n";
  muitas += "FEX|{D}/existe.txt\n";
  r = k.RunFile("muitas.txt", muitas);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(k.Read("muitas.ret"), "True\r\n");
}

}  // namespace
}  // namespace kurno::testing
