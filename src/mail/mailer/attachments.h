#pragma once
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "mail/mailer/mailtypes.h"

namespace kurno::mailer {

// One attachment: the name its part carries, the description (also the name
// the HTML body refers to after "cid:"), the whole content, and how it is
// shown.
class TMailAttachment {
 public:
  std::string FileName;
  std::string Description;
  std::string Stream;  // the content, bytes
  TMailAttachmentDisposition Disposition = TMailAttachmentDisposition::adInline;

  // Empties name, description and content; the disposition stays.
  void Clear();
  // Clears, then takes name, description and the whole content of `source`.
  // The disposition is copied too, so that a copy of a message carries the
  // same parts.
  void Assign(const TMailAttachment& source);
};

// An owning list of attachments.
class TMailAttachments {
 public:
  // A new attachment with the start values, appended; it stays owned here.
  TMailAttachment& New();
  // Appends `obj` and answers its index.
  int Add(std::unique_ptr<TMailAttachment> obj);
  int Count() const { return static_cast<int>(items_.size()); }
  TMailAttachment& operator[](int index) { return *items_.at(static_cast<size_t>(index)); }
  const TMailAttachment& operator[](int index) const {
    return *items_.at(static_cast<size_t>(index));
  }
  void Delete(int index);
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TMailAttachment>> items_;
};

}  // namespace kurno::mailer
