#pragma once
#include <functional>
#include <string>
#include <vector>

#include "mail/app/mail_view.h"

// A view that records what the controller told it, for tests without a
// window.
namespace kurno::kurnomail::testing {

class TRecordingView : public TMemoryView {
 public:
  void ClearLog() override { log.clear(); }
  void AppendLog(std::string_view line) override { log.emplace_back(line); }
  void ShowMessage(std::string_view text) override { boxes.emplace_back(text); }
  void SetProgress(int p) override {
    TMemoryView::SetProgress(p);
    progress.push_back(p);
  }
  std::optional<std::string> PickFile(std::string_view title) override {
    pickerTitles.emplace_back(title);
    return picked;
  }
  void ProcessPendingEvents() override {
    ++pumps;
    if (onPump) onPump();
  }

  std::vector<std::string> log;
  std::vector<std::string> boxes;
  std::vector<int> progress;
  std::vector<std::string> pickerTitles;
  std::optional<std::string> picked;
  int pumps = 0;
  // Runs where the window would handle input in the middle of a send.
  std::function<void()> onPump;
};

}  // namespace kurno::kurnomail::testing
