#include "platform/ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kurno {
namespace {

void ToStderr(const char* label, const std::string& text) {
  std::string line = std::string(label) + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void ConsoleUi::ErrorBox(const std::string& text) { ToStderr("Erro", text); }
void ConsoleUi::InfoBox(const std::string& text) { ToStderr("Informação", text); }
void ConsoleUi::PlainBox(const std::string& text) { ToStderr("Mensagem", text); }
bool ConsoleUi::Confirm(const std::string& text) {
  ToStderr("Confirmação (respondido Não)", text);
  return false;
}
bool ConsoleUi::BrowseFolder(const std::string&, const std::string&, std::string&) {
  return false;
}
bool ConsoleUi::OpenFile(const std::string&, const std::string&, std::string&) { return false; }
bool ConsoleUi::SaveFile(const std::string&, const std::string&, std::string&) { return false; }

bool ScriptedUi::Confirm(const std::string& text) {
  shown.push_back({"confirm", text});
  return nextConfirm_ < confirmAnswers.size() && confirmAnswers[nextConfirm_++];
}

bool ScriptedUi::Dialog(const char* kind, const std::string& text, std::string& chosen) {
  shown.push_back({kind, text});
  if (nextDialog_ >= dialogAnswers.size()) return false;
  chosen = dialogAnswers[nextDialog_++];
  return !chosen.empty();
}
bool ScriptedUi::BrowseFolder(const std::string& dir, const std::string& caption,
                              std::string& chosen) {
  return Dialog("folder", dir + "|" + caption, chosen);
}
bool ScriptedUi::OpenFile(const std::string& dir, const std::string& filter, std::string& chosen) {
  return Dialog("open", dir + "|" + filter, chosen);
}
bool ScriptedUi::SaveFile(const std::string& dir, const std::string& filter, std::string& chosen) {
  return Dialog("save", dir + "|" + filter, chosen);
}

std::unique_ptr<IUiService> CreateUiService() {
  const char* v = std::getenv("KURNEX_UI");
  const std::string escolha = v ? v : "";
  const bool tela = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  const bool querQt = escolha == "qt" || (escolha.empty() && tela);
  // The Qt implementation lives in its own library; a program built without
  // it still runs, on the console.
  if (querQt && &CreateQtUi != nullptr) {
    if (auto ui = CreateQtUi()) return ui;
  }
  return std::make_unique<ConsoleUi>();
}

}  // namespace kurno
