/*
 * Writes a composed message to a temporary file, runs parse_message.py over it with python3 and
 * reads the script's line report into a ParsedMessage. "header " lines fill the header map, "part
 * " lines open a new ParsedPart, and other key=value lines fill fields of the last opened part.
 * Header values, file names and texts arrive as hex and are turned back into bytes. A failure to
 * write the file or run the script is put into error, with no parts read.
 */
#include "parseback.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "mail/mime/codecs.h"

namespace kurno::mime::testing {
namespace {

// Each pair of hex digits becomes one byte; a trailing odd digit is dropped.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::string Script() {
  return std::string(KURNO_MIME_TEST_DIR) + "/parse_message.py";
}

}  // namespace

// Linear search by dotted path; nullptr when no part matches, so callers check it before use.
const ParsedPart* ParsedMessage::Part(const std::string& path) const {
  for (const auto& p : parts) {
    if (p.path == path) return &p;
  }
  return nullptr;
}

std::string Md5Hex(const std::string& bytes) {
  return HexOf(Md5Digest(bytes));
}

ParsedMessage ParseWithPython(const std::string& message) {
  ParsedMessage result;
  char path[] = "/tmp/kurno-mime-XXXXXX";
  // mkstemp fills in the X's in place, so path then names the created file for the command and for
  // unlink.
  const int fd = mkstemp(path);
  if (fd < 0) {
    result.error = "cannot create a temporary file";
    return result;
  }
  // A short write counts as failure, and the file is removed before returning.
  const bool written =
      write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
  close(fd);
  if (!written) {
    unlink(path);
    result.error = "cannot write the temporary file";
    return result;
  }
  // 2>&1 folds the script's error output into output, so a failed run reports its message in
  // error.
  const std::string command = "/usr/bin/python3 " + Script() + " " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  if (pipe != nullptr) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    if (pclose(pipe) != 0) result.error = "python failed: " + output;
  } else {
    result.error = "cannot run python";
  }
  unlink(path);
  if (!result.error.empty()) return result;

  size_t pos = 0;
  while (pos < output.size()) {
    size_t end = output.find('\n', pos);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(pos, end - pos);
    pos = end + 1;
    // A header line is "header <name>=<hex>", with the name between the prefix and the first '='.
    if (line.rfind("header ", 0) == 0) {
      const size_t eq = line.find('=');
      result.headers[line.substr(7, eq - 7)] = FromHex(line.substr(eq + 1));
      continue;
    }
    if (line.rfind("part ", 0) == 0) {
      result.parts.push_back({});
      result.parts.back().path = line.substr(5);
      continue;
    }
    const size_t eq = line.find('=');
    // Lines without '=' and key=value lines before any "part " line are skipped.
    if (eq == std::string::npos || result.parts.empty()) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    ParsedPart& p = result.parts.back();
    if (key == "content_type") p.contentType = value;
    if (key == "charset") p.charset = value;
    if (key == "cte") p.cte = value;
    if (key == "content_id") p.contentId = value;
    if (key == "disposition") p.disposition = value;
    if (key == "filename") p.fileName = FromHex(value);
    if (key == "defects") p.defects = value;
    if (key == "payload") p.payloadMd5 = value;
    if (key == "size") p.size = std::stoul(value);
    if (key == "text") p.text = FromHex(value);
  }
  return result;
}

}  // namespace kurno::mime::testing
