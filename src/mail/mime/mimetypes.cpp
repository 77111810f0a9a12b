/*
 * Finds a file's media type by its extension in a fixed table. MimeTypeFromFileName takes the
 * extension of the name's last path component and upper-cases it. It drops everything up to and
 * including the first dot, then scans the rows from the top. ListHolds checks each row's
 * blank-separated extensions; the first row holding the key gives the primary and secondary texts,
 * and no match gives application/octet-stream. The returned views point into constant tables, so
 * they never dangle.
 */
#include "mail/mime/mimetypes.h"

#include <string>

#include "mail/mime/textutil.h"
#include "platform/ascii.h"

namespace kurno::mime {
namespace {

struct TypeRow {
  std::string_view extensions;  // upper case, separated by blanks
  std::string_view primary;
  std::string_view secondary;
};

// Searched from the top; the first row naming the extension wins. The
// capitals of some subtypes are kept as the receiving programs know them.
constexpr TypeRow kTypes[] = {
    {"HTML HTM SHTML", "text", "html"},
    {"CSS", "text", "css"},
    {"XML", "text", "xml"},
    {"JS", "application", "x-javascript"},
    {"ATOM", "application", "atom+xml"},
    {"RSS", "application", "rss+xml"},
    {"MML", "text", "mathml"},
    {"TXT", "text", "plain"},
    {"JAD", "text", "vnd.sun.j2me.app-descriptor"},
    {"WML", "text", "vnd.wap.wml"},
    {"HTC", "text", "x-component"},
    {"WBMP", "image", "vnd.wap.wbmp"},
    {"ICO", "image", "x-icon"},
    {"JNG", "image", "x-jng"},
    {"SVG", "image", "svg+xml"},
    {"JAR WAR EAR", "application", "java-archive"},
    {"HQX", "application", "mac-binhex40"},
    {"EPS AI", "application", "postscript"},
    {"DOC", "application", "MSWord"},
    {"DOCX", "application", "vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"DOTX", "application", "vnd.openxmlformats-officedocument.wordprocessingml.template"},
    {"XLS", "application", "vnd.ms-excel"},
    {"XLAM", "application", "vnd.ms-excel.addin.macroEnabled.12"},
    {"XLSB", "application", "vnd.ms-excel.sheet.binary.macroEnabled.12"},
    {"XLSX", "application", "vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"XLTX", "application", "vnd.openxmlformats-officedocument.spreadsheetml.template"},
    {"PPT", "application", "vnd.ms-powerpoint"},
    {"PPTX", "application", "vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"PPSX", "application", "vnd.openxmlformats-officedocument.presentationml.slideshow"},
    {"POTX", "application", "vnd.openxmlformats-officedocument.presentationml.template"},
    {"WMLC", "application", "vnd.wap.wmlc"},
    {"XHTML", "application", "vnd.wap.xhtml+xml"},
    {"KML", "application", "vnd.google-earth.kml+xml"},
    {"KMZ", "application", "vnd.google-earth.kmz"},
    {"7Z", "application", "x-7z-compressed"},
    {"TGZ", "application", "x-tar"},
    {"GZ", "application", "x-gzip"},
    {"BZ2", "application", "x-bzip2"},
    {"CCO", "application", "x-cocoa"},
    {"JARDIFF", "application", "x-java-archive-diff"},
    {"JNLP", "application", "x-java-jnlp-file"},
    {"RUN", "application", "x-makeself"},
    {"PL PM", "application", "x-perl"},
    {"PRC PDB", "application", "x-pilot"},
    {"RAR", "application", "x-rar-compressed"},
    {"RPM", "application", "x-redhat-package-manager"},
    {"SEA", "application", "x-sea"},
    {"SWF", "application", "x-shockwave-flash"},
    {"SIT", "application", "x-stuffit"},
    {"TCL TK", "application", "x-tcl"},
    {"DER PEM CRT", "application", "x-x509-ca-cert"},
    {"XPI", "application", "x-xpinstall"},
    {"DTD", "application", "xml-dtd"},
    {"AU SND", "audio", "basic"},
    {"AVI", "video", "x-msvideo"},
    {"BMP", "image", "x-ms-bmp"},
    {"GIF", "image", "GIF"},
    {"JPEG JPG", "image", "JPEG"},
    {"MID", "audio", "midi"},
    {"MOV QT", "video", "quicktime"},
    {"MPEG MPG", "video", "MPEG"},
    {"MP2 MP3", "audio", "mpeg"},
    {"PDF", "application", "PDF"},
    {"PNG", "image", "PNG"},
    {"PS", "application", "Postscript"},
    {"RA", "audio", "x-realaudio"},
    {"RTF", "application", "RTF"},
    {"TIF TIFF", "image", "TIFF"},
    {"WAV", "audio", "x-wav"},
    {"WPD", "application", "Wordperfect5.1"},
    {"ZIP", "application", "ZIP"},
};

constexpr TMimeType kUnknownType{"application", "octet-stream"};

// Compares whole blank-separated words only, so "JARDIFF" does not match the "JAR WAR EAR" row,
// while "PM" matches the second word of "PL PM"; an empty list gives false.
bool ListHolds(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    const size_t blank = list.find(' ');
    if (list.substr(0, blank) == word) return true;
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

// The extension from the last "." of the name's last path component, dot
// included; empty when that component has no ".".
std::string_view ExtensionOf(std::string_view name) {
  // The last of any dot, backslash, slash or colon wins, so a dot in a folder name is not taken:
  // "C:\dir.v2\report" stops at the backslash and yields no extension, while "cobranca.pdf" yields
  // ".pdf".
  const size_t dot = name.find_last_of(".\\/:");
  if (dot == std::string_view::npos || name[dot] != '.') return {};
  return name.substr(dot);
}

}  // namespace

TMimeType MimeTypeFromFileName(std::string_view fileName) {
  const std::string_view ext = ExtensionOf(fileName);
  // With no extension the whole name becomes the key: "PDF" stays "PDF", but "C:\dir.v2\report"
  // becomes "C:\DIR.V2\REPORT".
  std::string key = ascii::Upper(ext.empty() ? fileName : ext);
  // Erasing through the first dot turns ".PDF" into "PDF"; the folder example becomes "V2\REPORT",
  // which no row holds.
  if (const size_t dot = key.find('.'); dot != std::string::npos) key.erase(0, dot + 1);
  for (const auto& row : kTypes) {
    // Rows are tried in table order, so an extension listed twice would take its first row's type.
    if (ListHolds(row.extensions, key)) return {row.primary, row.secondary};
  }
  return kUnknownType;
}

}  // namespace kurno::mime
