/*
 * Keeps a message's attachments, each owned by a unique_ptr in TMailAttachments; New and Add
 * append at the end, and Delete removes by index, shifting later items down one.
 */
#include "mail/mailer/attachments.h"

namespace kurno::mailer {

void TMailAttachment::Clear() {
  FileName.clear();
  Description.clear();
  Stream.clear();
}

void TMailAttachment::Assign(const TMailAttachment& source) {
  Clear();
  FileName = source.FileName;
  Description = source.Description;
  Stream = source.Stream;
  Disposition = source.Disposition;
}

TMailAttachment& TMailAttachments::New() {
  items_.push_back(std::make_unique<TMailAttachment>());
  return *items_.back();
}

int TMailAttachments::Add(std::unique_ptr<TMailAttachment> obj) {
  items_.push_back(std::move(obj));
  return Count() - 1;
}

// Out-of-range indexes, negative ones included, are ignored.
void TMailAttachments::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

}  // namespace kurno::mailer
