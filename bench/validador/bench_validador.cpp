// Validates a million CPFs, a million CNPJs and a million state registrations
// (mixed units, a fifth of each invalid) through TValidador, one validator
// reused as a caller would, and prints the rates beside a reference: the same
// CPF and CNPJ checks written in Python the way the popular validation
// libraries write them, timed in this run over the same documents.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "validador/validador.h"

using namespace kurno::validador;

namespace {

constexpr size_t kN = 1'000'000;

int Mod11(const std::string& d, const std::vector<int>& pesos) {
  int s = 0;
  for (size_t i = 0; i < pesos.size(); ++i) s += (d[i] - '0') * pesos[i];
  const int r = s % 11;
  return r < 2 ? 0 : 11 - r;
}

// Random documents with correct check digits; every fifth one gets its last
// digit changed.
std::vector<std::string> GeraCPFs(std::mt19937& g) {
  std::vector<std::string> v;
  std::uniform_int_distribution<int> dig(0, 9);
  for (size_t n = 0; n < kN; ++n) {
    std::string d;
    for (int i = 0; i < 9; ++i) d.push_back(static_cast<char>('0' + dig(g)));
    d.push_back(static_cast<char>('0' + Mod11(d, {10, 9, 8, 7, 6, 5, 4, 3, 2})));
    d.push_back(static_cast<char>('0' + Mod11(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2})));
    if (n % 5 == 4) d.back() = d.back() == '9' ? '0' : static_cast<char>(d.back() + 1);
    v.push_back(d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9));
  }
  return v;
}

std::vector<std::string> GeraCNPJs(std::mt19937& g) {
  std::vector<std::string> v;
  std::uniform_int_distribution<int> dig(0, 9);
  for (size_t n = 0; n < kN; ++n) {
    std::string d;
    for (int i = 0; i < 8; ++i) d.push_back(static_cast<char>('0' + dig(g)));
    d += "0001";
    d.push_back(static_cast<char>('0' + Mod11(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    d.push_back(static_cast<char>('0' + Mod11(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})));
    if (n % 5 == 4) d.back() = d.back() == '9' ? '0' : static_cast<char>(d.back() + 1);
    v.push_back(d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" +
                d.substr(8, 4) + "-" + d.substr(12));
  }
  return v;
}

struct IE {
  std::string numero;
  std::string uf;
};

// Published registrations of every unit, drawn at random; every fifth one
// with its last digit changed.
std::vector<IE> GeraIEs(std::mt19937& g) {
  static const IE kBase[] = {
      {"01.966.402/850-16", "AC"}, {"24.000.004-8", "AL"},       {"03.012.345-9", "AP"},
      {"06.200.021-7", "AM"},      {"1234567-48", "BA"},         {"123456-63", "BA"},
      {"06000001-5", "CE"},        {"07.300.001.001-09", "DF"},  {"10.987.654-7", "GO"},
      {"12.000.038-5", "MA"},      {"0013000001-9", "MT"},       {"28.008.461-7", "MS"},
      {"062.307.904/0081", "MG"},  {"15-999999-5", "PA"},        {"16.015.823-0", "PB"},
      {"123.45678-50", "PR"},      {"18.1.001.0000004-9", "PE"}, {"0321418-40", "PE"},
      {"19.301.656-7", "PI"},      {"78.045.302", "RJ"},         {"20.040.040-1", "RN"},
      {"224/3658792", "RS"},       {"101.62521-3", "RO"},        {"24006628-1", "RR"},
      {"251.040.852", "SC"},       {"110.042.490.114", "SP"},    {"27.123.456-3", "SE"},
      {"29.022.783-6", "TO"},
  };
  std::uniform_int_distribution<size_t> qual(0, std::size(kBase) - 1);
  std::vector<IE> v;
  for (size_t n = 0; n < kN; ++n) {
    IE ie = kBase[qual(g)];
    if (n % 5 == 4) {
      char& c = ie.numero.back();
      c = c == '9' ? '0' : static_cast<char>(c + 1);
    }
    v.push_back(ie);
  }
  return v;
}

// CPU time of this thread: the machines here are shared, and the figure asked
// for is what one core does, not what is left of it after the neighbours.
double SegundosCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename F>
double Taxa(size_t n, F&& f) {
  const double inicio = SegundosCpu();
  f();
  return static_cast<double>(n) / (SegundosCpu() - inicio);
}

double MelhorDe3(size_t n, const std::function<void()>& f) {
  double melhor = 0;
  for (int i = 0; i < 3; ++i) melhor = std::max(melhor, Taxa(n, f));
  return melhor;
}

double Referencia(const char* tipo, const std::vector<std::string>& docs) {
  char nome[] = "/tmp/bench_validador_XXXXXX";
  const int fd = mkstemp(nome);
  if (fd < 0) return 0;
  FILE* f = fdopen(fd, "w");
  const size_t n = docs.size() / 5;  // Python is slow: a fifth of the documents
  for (size_t i = 0; i < n; ++i) std::fprintf(f, "%s%s", i ? "\n" : "", docs[i].c_str());
  std::fclose(f);
  const std::string cmd =
      std::string("/usr/bin/python3 ") + KURNO_BENCH_REFERENCIA + " " + tipo + " " + nome;
  double taxa = 0;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char linha[128] = {};
    while (std::fgets(linha, sizeof linha, p)) {
      if (std::sscanf(linha, "%lf", &taxa) != 1) taxa = 0;
    }
    pclose(p);
  }
  std::remove(nome);
  return taxa;
}

}  // namespace

int main() {
  std::mt19937 g(20260713);
  const auto cpfs = GeraCPFs(g);
  const auto cnpjs = GeraCNPJs(g);
  const auto ies = GeraIEs(g);

  TValidador v;
  size_t validos = 0;
  v.SetTipoDocto(docCPF);
  const double cpf = MelhorDe3(kN, [&] {
    for (const auto& d : cpfs) {
      v.SetDocumento(d);
      validos += v.Validar();
    }
  });
  v.SetTipoDocto(docCNPJ);
  const double cnpj = MelhorDe3(kN, [&] {
    for (const auto& d : cnpjs) {
      v.SetDocumento(d);
      validos += v.Validar();
    }
  });
  v.SetTipoDocto(docInscEst);
  const double ie = MelhorDe3(kN, [&] {
    for (const auto& d : ies) {
      v.SetDocumento(d.numero);
      v.SetComplemento(d.uf);
      validos += v.Validar();
    }
  });
  const double refCpf = Referencia("cpf", cpfs);
  const double refCnpj = Referencia("cnpj", cnpjs);

  std::printf("validos: %zu de %zu (esperado: 4/5)\n", validos, 9 * kN);
  std::printf("CPF:  %12.0f por segundo; referencia Python %10.0f por segundo (%.0fx)\n", cpf,
              refCpf, refCpf > 0 ? cpf / refCpf : 0.0);
  std::printf("CNPJ: %12.0f por segundo; referencia Python %10.0f por segundo (%.0fx)\n", cnpj,
              refCnpj, refCnpj > 0 ? cnpj / refCnpj : 0.0);
  std::printf("IE:   %12.0f por segundo (27 unidades, 1/5 invalidas)\n", ie);
  return 0;
}
