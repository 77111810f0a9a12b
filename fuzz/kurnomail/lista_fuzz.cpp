// The batch list line, the attachment field and the subject counter on
// arbitrary bytes: the host writes these files, so any text must split
// without a crash, and the pieces must be what the rules say.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mail/app/batch_list.h"
#include "mail/app/compose.h"

using namespace kurno::kurnomail;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool quotes = text.find('"') != std::string_view::npos;

  const auto fields = SplitBatchLine(text);
  if (!quotes) {
    // Without quotes the fields are the line cut at every "|".
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "|" : "") + fields[i];
    if (joined != text) std::abort();
  }
  const auto entry = ParseBatchLine(text);
  if (entry.has_value() != (fields.size() >= 3)) std::abort();
  if (entry && (entry->label != fields[0] || entry->recipient != fields[1] ||
                entry->attachments != fields[2])) {
    std::abort();
  }

  for (const std::string& path : SplitAttachmentField(text)) {
    if (path.empty()) std::abort();
    if (!quotes && path.find_first_of("; \t\r\n") != std::string::npos) std::abort();
  }

  const std::string subject = AdvanceSubjectCounter(text);
  if (text.find(" - ") == std::string_view::npos && subject != text) std::abort();
  return 0;
}
