#pragma once
#include <string>
#include <string_view>
#include <vector>

// The command line the host starts KurnoMail with, and what the mode words
// inside its second parameter mean.
namespace kurno::kurnomail {

// The four positional parameters; a missing one is empty.
struct TStartupParams {
  std::string drive;      // 1: working drive (its first character)
  std::string modePath;   // 2: mode words and configuration base path
  std::string recipient;  // 3: recipient address
  std::string document;   // 4: document path without ".pdf", or the batch list
};

struct TCommandLine {
  TStartupParams params;
  bool send = false;  // "--send": send once without a window
  bool help = false;  // "--help": print the usage
  // "--oauth2-login": the first OAuth 2.0 sign-in of the mailbox user, for
  // the configuration that parameters 1 and 2 name
  bool oauth2Login = false;
  // "--oauth2-store-token": a refresh token obtained elsewhere, read from
  // standard input and stored as the sign-in would store it.
  bool oauth2StoreToken = false;
};

// `args` without the program name. "--send", "--oauth2-login" and "--help"
// are taken out wherever they stand before the positional parameters are
// counted.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text of "--help".
std::string_view UsageText();

// The configuration file the parameters name, as the host writes paths:
// parameter 2 with the extension of its last element replaced by ".ini", or
// the working drive's default when parameter 2 is empty.
std::string ConfigFilePath(const TStartupParams& params);

struct TModeWord {
  std::string_view word;
  std::string_view captionSuffix;
  bool document;  // parameter 4 names a PDF that is mailed and deleted on close
};

// In the order they are tested and their suffixes appended.
inline constexpr TModeWord kModeWords[] = {
    {"MAILCOB", " - Cobrança", false}, {"MAILBWIN", " - Venda Balcão", true},
    {"MAILPED", " - Pedidos", true},   {"MAILBALC", " - Balcão", true},
    {"MAILTRO", " - Troca", true},
};
inline constexpr std::string_view kBatchModeWord = "MAILCOB";
inline constexpr std::string_view kUndefinedModeSuffix = " - Não definido";
inline constexpr std::string_view kDefaultConfigBase = ":\\Sistemas\\Cadastro\\KurnoMail";

// The caption suffixes of every mode word found in parameter 2 (a
// case-sensitive substring test), in table order.
std::string CaptionSuffixes(std::string_view modePath);
bool IsBatchMode(std::string_view modePath);
bool IsDocumentMode(std::string_view modePath);

}  // namespace kurno::kurnomail
