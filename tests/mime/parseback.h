#pragma once
#include <map>
#include <string>
#include <vector>

// Runs Python's email package over a composed message and reads back what it
// found (see parse_message.py beside this file).
namespace kurno::mime::testing {

struct ParsedPart {
  std::string path;  // "0", "0.1", "0.1.2" ...
  std::string contentType;
  std::string charset;
  std::string cte;
  std::string contentId;
  std::string disposition;
  std::string fileName;  // UTF-8
  std::string defects;   // empty when email found nothing wrong
  std::string payloadMd5;
  size_t size = 0;
  std::string text;  // decoded content of text parts, UTF-8
};

struct ParsedMessage {
  std::map<std::string, std::string> headers;  // lower-case name -> decoded value (UTF-8)
  std::vector<ParsedPart> parts;               // in tree order
  std::string error;                           // set when the parser could not run

  const ParsedPart* Part(const std::string& path) const;
};

// Writes `message` to a temporary file and parses it.
ParsedMessage ParseWithPython(const std::string& message);

// MD5 of `bytes` as lower-case hexadecimal, to compare with payloadMd5.
std::string Md5Hex(const std::string& bytes);

}  // namespace kurno::mime::testing
