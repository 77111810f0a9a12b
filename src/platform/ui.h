#pragma once
#include <memory>
#include <string>
#include <vector>

namespace kurno {

// Everything the programs show the user goes through this interface, so a
// run without a display still works and tests can script the answers.
// Implementations: the console (below), a scripted one for tests, and the Qt
// one, loaded only when something is really shown.
class IUiService {
 public:
  virtual ~IUiService() = default;
  // Modal boxes with an OK button.
  virtual void ErrorBox(const std::string& text) = 0;
  virtual void InfoBox(const std::string& text) = 0;
  virtual void PlainBox(const std::string& text) = 0;
  // A yes-or-no question; true for yes.
  virtual bool Confirm(const std::string& text) = 0;
  // Dialogs: true with the choice in `chosen`, false when cancelled.
  virtual bool BrowseFolder(const std::string& initialDir, const std::string& caption,
                            std::string& chosen) = 0;
  virtual bool OpenFile(const std::string& initialDir, const std::string& filter,
                        std::string& chosen) = 0;
  virtual bool SaveFile(const std::string& initialDir, const std::string& filter,
                        std::string& chosen) = 0;
};

// No display: boxes go to standard error, a dialog counts as cancelled and a
// question as "no".
class ConsoleUi : public IUiService {
 public:
  void ErrorBox(const std::string& text) override;
  void InfoBox(const std::string& text) override;
  void PlainBox(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool BrowseFolder(const std::string&, const std::string&, std::string&) override;
  bool OpenFile(const std::string&, const std::string&, std::string&) override;
  bool SaveFile(const std::string&, const std::string&, std::string&) override;
};

// For tests: records what was shown and answers from a script.
class ScriptedUi : public IUiService {
 public:
  struct Shown {
    std::string kind;  // "error", "info", "plain", "confirm", "folder", "open", "save"
    std::string text;
  };
  std::vector<Shown> shown;
  std::vector<bool> confirmAnswers;       // taken in order; "no" when exhausted
  std::vector<std::string> dialogAnswers;  // taken in order; an empty text cancels

  void ErrorBox(const std::string& text) override { shown.push_back({"error", text}); }
  void InfoBox(const std::string& text) override { shown.push_back({"info", text}); }
  void PlainBox(const std::string& text) override { shown.push_back({"plain", text}); }
  bool Confirm(const std::string& text) override;
  bool BrowseFolder(const std::string& dir, const std::string& caption,
                    std::string& chosen) override;
  bool OpenFile(const std::string& dir, const std::string& filter, std::string& chosen) override;
  bool SaveFile(const std::string& dir, const std::string& filter, std::string& chosen) override;

 private:
  bool Dialog(const char* kind, const std::string& text, std::string& chosen);
  size_t nextConfirm_ = 0;
  size_t nextDialog_ = 0;
};

// Defined by the Qt library when a program links it; it must not load Qt
// itself, only when something is first shown. Null when Qt is unusable.
__attribute__((weak)) std::unique_ptr<IUiService> CreateQtUi();

// The implementation for this run: KURNEX_UI=console or qt; by default Qt
// when a display is available and the Qt implementation is present.
std::unique_ptr<IUiService> CreateUiService();

}  // namespace kurno
