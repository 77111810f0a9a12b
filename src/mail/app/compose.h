#pragma once
#include <string>
#include <string_view>
#include <vector>

// The pieces of one message that KurnoMail builds from its fields: the body
// text from the body file, the subject counter, the HTML body lines and the
// attachments.
namespace kurno::kurnomail {

// Each line of the body file followed by "<br />" and CR LF.
std::string BodyTextFromLines(const std::vector<std::string>& lines);

// The subject with its counter advanced: the (at most) five characters after
// the first " - " read as an integer (0 when they are not one) plus one
// replace everything after the " - ". A subject without " - " is returned
// as it is.
std::string AdvanceSubjectCounter(std::string_view subject);

// The attachment field cut into paths: at ";" and at blanks and control
// characters, except inside double quotes (two double quotes there stand for
// one). Empty pieces name no file and are left out.
std::vector<std::string> SplitAttachmentField(std::string_view field);

// The attachment field: the configured list, then `more`, joined by ";"
// when both are set.
std::string JoinAttachmentField(std::string_view configured, std::string_view more);

// A file to attach: pictures are inline under a name the HTML refers to with
// "cid:"; any other file keeps its file name as description.
struct TAttachmentItem {
  std::string path;         // as written in the field
  std::string description;  // the picture's name; empty for other files
  bool picture = false;
};

struct TMailBody {
  std::vector<std::string> lines;  // the HTML, one entry per line
  std::vector<TAttachmentItem> attachments;
};

// The HTML lines and the attachments of one message. The head line carries
// the body text (with its own line breaks); every attachment item is
// followed by "</body></html>", a picture's line first; without attachments
// the body is closed once.
TMailBody BuildMailBody(std::string_view bodyText, std::string_view attachmentField);

// The file name of a path, after its last "\" or "/".
std::string_view FileNameOf(std::string_view path);

}  // namespace kurno::kurnomail
