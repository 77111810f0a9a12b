#pragma once
#include <string_view>

// Every text KurnoMail writes into its log and its window, as data.
namespace kurno::kurnomail::texts {

inline constexpr std::string_view kBatchStart = "***** Iniciando envio de e-mails por Lote *****";
inline constexpr std::string_view kLabelSeparator = " - ";
inline constexpr std::string_view kInvalidAddress = "Endereço de e-mail inválido !";
inline constexpr std::string_view kSendErrorPrefix = "*** Erro ao Enviar o e-mail: ";
inline constexpr std::string_view kBatchSeparator = "----------------------------";
inline constexpr std::string_view kSendEnd = "***** Fim do envio ***** ";
inline constexpr std::string_view kErrorCountPrefix = "E-mails com erro: ";
inline constexpr std::string_view kCheckErrors = "Verificar os erros na lista acima";

// Lines of our own for faults the batch meets on its way.
inline constexpr std::string_view kBadBatchLinePrefix = "*** Linha inválida na lista de envio (";
inline constexpr std::string_view kBadBatchLineSuffix =
    "): são necessários 3 campos separados por \"|\"";
inline constexpr std::string_view kBatchListErrorPrefix = "*** Erro ao ler a lista de envio: ";

// The window.
inline constexpr std::string_view kCaption = "KurnoMail";
inline constexpr std::string_view kVersionLabel = ", Versão: ";
inline constexpr std::string_view kWorkingDirLabel = "Diretorio de trabalho: ";
inline constexpr std::string_view kPickerTitle = "Seleciona arquivo";
inline constexpr std::string_view kSendButton = "Enviar Email";

// Errors found in the settings before anything is sent.
inline constexpr std::string_view kBadPortPrefix = "Porta SMTP inválida na configuração: ";
inline constexpr std::string_view kBadCharsetPrefix =
    "Conjunto de caracteres inválido na configuração (DefaultCharset): ";

}  // namespace kurno::kurnomail::texts
