/*
 * Turns a Windows code page number into a mail charset by a linear search of a fixed table, and
 * gives the charset of the code page the platform layer reports. Several numbers lead to one set
 * (28598 and 38598 to ISO-8859-8; 437, 850 and 20127 to ISO-8859-1), and 0 is listed with UCS_2LE
 * beside 1200.
 */
#include "mail/charsets/charsets.h"
#include "platform/codepage.h"

namespace kurno::mime {
namespace {

using C = TMimeCharset;

// One table row: a code page number and the charset it is read as.
struct CodePageEntry {
  int codePage;
  TMimeCharset charset;
};

// Windows code page numbers and the sets they stand for; any number not
// listed gives CP1252, the code page of the users' systems.
constexpr CodePageEntry kCodePages[] = {
    {1250, C::CP1250},        {1251, C::CP1251},        {1252, C::CP1252},
    {1253, C::CP1253},        {1254, C::CP1254},        {1255, C::CP1255},
    {1256, C::CP1256},        {1257, C::CP1257},        {1258, C::CP1258},
    {28591, C::ISO_8859_1},   {28592, C::ISO_8859_2},   {28593, C::ISO_8859_3},
    {28594, C::ISO_8859_4},   {28595, C::ISO_8859_5},   {28596, C::ISO_8859_6},
    {28597, C::ISO_8859_7},   {28598, C::ISO_8859_8},   {38598, C::ISO_8859_8},
    {28599, C::ISO_8859_9},   {28605, C::ISO_8859_15},  {708, C::ISO_8859_6},
    {437, C::ISO_8859_1},     {850, C::ISO_8859_1},     {20127, C::ISO_8859_1},
    {737, C::CP737},          {775, C::CP775},          {852, C::CP852},
    {855, C::CP855},          {857, C::CP857},          {858, C::CP858},
    {860, C::CP860},          {861, C::CP861},          {862, C::CP862},
    {863, C::CP863},          {864, C::CP864},          {865, C::CP865},
    {866, C::CP866},          {869, C::CP869},          {874, C::CP874},
    {895, C::CP895},          {932, C::CP932},          {936, C::CP936},
    {949, C::CP949},          {950, C::CP950},          {1361, C::CP1361},
    {10000, C::MAC},          {10004, C::MACAR},        {10005, C::MACHEB},
    {10006, C::MACGR},        {10007, C::MACCYR},       {10010, C::MACRO},
    {10017, C::MACUK},        {10021, C::MACTH},        {10029, C::MACCE},
    {10079, C::MACICE},       {10081, C::MACTU},        {10082, C::MACCRO},
    {20866, C::KOI8_R},       {21866, C::KOI8_U},       {20932, C::JIS_X0208},
    {20936, C::GB2312},       {51936, C::GB2312},       {50220, C::ISO_2022_JP},
    {50221, C::ISO_2022_JP1}, {50222, C::ISO_2022_JP2}, {50225, C::ISO_2022_KR},
    {50227, C::ISO_2022_CN},  {50229, C::ISO_2022_CNE}, {51932, C::EUC_JP},
    {51949, C::EUC_KR},       {52936, C::HZ},           {54936, C::GB18030},
    {1200, C::UCS_2LE},       {0, C::UCS_2LE},          {1201, C::UCS_2},
    {12000, C::UCS_4LE},      {12001, C::UCS_4},        {65000, C::UTF_7},
    {65001, C::UTF_8},
};

}  // namespace

// Returns the charset of the first row whose number equals `codePage`: 850 gives ISO_8859_1, 65001
// gives UTF_8, and an unlisted number such as 1 falls through to CP1252.
TMimeCharset CharsetFromCodePage(int codePage) {
  for (const CodePageEntry& e : kCodePages) {
    if (e.codePage == codePage) return e.charset;
  }
  return C::CP1252;
}

// Whatever codepage::Ansi returns goes through the same table, so an unlisted number gives CP1252
// here too.
TMimeCharset SystemCharset() {
  return CharsetFromCodePage(codepage::Ansi());
}

}  // namespace kurno::mime
